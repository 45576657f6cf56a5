// The kelrm commands. Each takes the arguments after its name and returns the
// process exit code: 0 done, 1 done and found problems (coverage, diff,
// import checks), 2 failed
// (the reason is on stderr and nothing was half-written).
#pragma once

#include "CommandLine/KelRmOptions.h"

#include <string>
#include <vector>

typedef std::vector<std::wstring> KelRmArgs;

// What each command accepts, beside it in the command's own file.
extern const KelRmCommandDecl kKelRmStringsDecl;
extern const KelRmCommandDecl kKelRmResolveDecl;
extern const KelRmCommandDecl kKelRmCoverageDecl;
extern const KelRmCommandDecl kKelRmPseudoDecl;
extern const KelRmCommandDecl kKelRmExportDecl;
extern const KelRmCommandDecl kKelRmImportDecl;
extern const KelRmCommandDecl kKelRmDiffDecl;
extern const KelRmCommandDecl kKelRmTextsDecl;
extern const KelRmCommandDecl kKelRmLayoutDecl;
extern const KelRmCommandDecl kKelRmPreviewDecl;
extern const KelRmCommandDecl kKelRmReportDecl;

int KelRmStringsCommand(const KelRmArgs& args);
int KelRmResolveCommand(const KelRmArgs& args);
int KelRmCoverageCommand(const KelRmArgs& args);
int KelRmPseudoCommand(const KelRmArgs& args);
int KelRmExportCommand(const KelRmArgs& args);
int KelRmImportCommand(const KelRmArgs& args);
int KelRmDiffCommand(const KelRmArgs& args);
int KelRmTextsCommand(const KelRmArgs& args);
int KelRmLayoutCommand(const KelRmArgs& args);
int KelRmPreviewCommand(const KelRmArgs& args);
int KelRmReportCommand(const KelRmArgs& args);

// What coverage finds for one culture's DLL against the reference DLL, one
// line each as its table lists them (without the culture); the report shows
// them.
std::vector<std::wstring> KelRmCoverageLinesOf(const std::wstring& referenceFile, const std::wstring& culture,
                                               const std::wstring& file);

// The whole tool: argv[1] names the command. Catches every error and turns it
// into a message on stderr and exit code 2; so is an answer that could not be
// written to standard output in full.
int KelRmMain(int argc, wchar_t** argv);
