/*
 * Turns the command line into one call of a command function and its outcome into an exit code.
 * KelRmMain looks the first argument up in kCommands and runs the matching function with the
 * remaining arguments. A normal return passes through Finish, which flushes the output and may
 * change the code to 2; an exception passes through Fail, which prints one message to stderr and
 * returns 2. The commands therefore report errors by throwing and leave the final flush to these
 * two functions.
 */
#include "Commands/KelRmCommands.h"

#include "Text/KelRmToolText.h"

#include <exception>
#include <new>

namespace {

// Ties a declaration to the function that runs it. The name is not repeated here: KelRmMain
// matches against decl->name, so a row that pairs the wrong two would run one command under
// another's name and help.
struct Command
{
    const KelRmCommandDecl* decl;
    int (*run)(const KelRmArgs&);
};

// In the overview's order.
const Command kCommands[] = {
    {&kKelRmStringsDecl, KelRmStringsCommand}, {&kKelRmTextsDecl, KelRmTextsCommand},
    {&kKelRmResolveDecl, KelRmResolveCommand}, {&kKelRmCoverageDecl, KelRmCoverageCommand},
    {&kKelRmPseudoDecl, KelRmPseudoCommand},   {&kKelRmExportDecl, KelRmExportCommand},
    {&kKelRmImportDecl, KelRmImportCommand},   {&kKelRmDiffDecl, KelRmDiffCommand},
    {&kKelRmLayoutDecl, KelRmLayoutCommand},   {&kKelRmPreviewDecl, KelRmPreviewCommand},
    {&kKelRmReportDecl, KelRmReportCommand},
};

// Built from kCommands, so a command added to the table is listed without a change here.
std::wstring Overview()
{
    std::vector<const KelRmCommandDecl*> decls;
    for (const Command& command : kCommands)
        decls.push_back(command.decl);
    return KelRmOverview(decls);
}

// An answer cut short by a full disk is no answer: exit 2. A reader that
// closed its end of a pipe (kelrm strings X | head) has all it wanted: the
// command ends as it would have, without a word.
int Finish(const std::wstring& command, int rc)
{
    // Flushed before Failed is asked, because an error may show only when the last buffered text
    // is written.
    KelRmOut().Flush();
    if (KelRmOut().Failed() && !KelRmOut().ReaderGone()) {
        KelRmStream& err = KelRmErr();
        err << L"kelrm";
        if (!command.empty())
            err << L" " << command;
        err << L": standard output: " << KelRmSystemMessage(KelRmOut().Error(), L"standard output") << L"\n";
        err.Flush();
        return 2;
    }
    KelRmErr().Flush();
    return rc;
}

// Adds the hint to the command's help only when the error names no file, as a wrong option does;
// for an unreadable file the help would be of no use.
int Fail(const std::wstring& command, const KelRmToolError& error)
{
    // What the command has already printed goes out first, so the error follows it when both
    // streams end in the same console.
    KelRmOut().Flush();
    KelRmStream& err = KelRmErr();
    err << L"kelrm";
    if (!command.empty())
        err << L" " << command;
    err << L": ";
    if (!error.file.empty())
        err << error.file << L": ";
    err << error.reason << L"\n";
    if (error.file.empty() && !command.empty())
        err << L"see 'kelrm " << command << L" --help'\n";
    err.Flush();
    return 2;
}

}  // namespace

int KelRmMain(int argc, wchar_t** argv)
{
    KelRmArgs args;
    // The command's own arguments start at 2, after the program and the command name.
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    std::wstring name = argc > 1 ? argv[1] : L"";
    if (name == L"--version" || name == L"version") {
        KelRmOut() << L"kelrm " << KELRM_VERSION << L"\n";
        return Finish(L"", 0);
    }
    if (name.empty() || name == L"--help" || name == L"-h" || name == L"help" || name == L"/?") {
        // 'help layout' is rewritten to 'layout --help' and falls through to the table search
        // below; words after the command name are dropped.
        if (name == L"help" && !args.empty()) {
            name = args[0];
            args.assign(1, L"--help");
        } else {
            // An overview that was asked for is an answer: stdout and 0. With no arguments at all
            // it is a usage error: stderr and 2.
            KelRmStream& out = name.empty() ? KelRmErr() : KelRmOut();
            out << Overview();
            return Finish(L"", name.empty() ? 2 : 0);
        }
    }
    for (const Command& command : kCommands) {
        if (name != command.decl->name)
            continue;
        // The order of the handlers matters: bad_alloc derives from std::exception and would be
        // reported as an internal error if that handler came first.
        try {
            return Finish(name, command.run(args));
        } catch (const KelRmToolError& error) {
            return Fail(name, error);
        } catch (const std::bad_alloc&) {
            return Fail(name, KelRmToolError{L"", L"out of memory"});
        } catch (const std::exception& e) {
            return Fail(
                name,
                KelRmToolError{L"", L"internal error: " +
                                        std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what()))});
        }
    }
    // The command is passed as empty because an unknown name has no help page for Fail to point
    // to; the reason carries its own hint.
    return Fail(L"", KelRmToolError{L"", L"unknown command '" + name + L"'; see 'kelrm --help'"});
}
