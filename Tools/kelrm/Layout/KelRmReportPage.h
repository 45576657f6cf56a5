// The translation report as one static HTML page: readable from a file://
// URL with no network and no script. It says what is left to do: a matrix
// of cultures by kind of text, each cell the share of the reference's texts
// the culture has translated (a bar, the per cent and the counts: missing,
// untranslated, stale), a column for all kinds and a totals row; then for
// each culture the texts still to translate by their keys in translators'
// files (msgctxt and "#:" reference), its errors apart from its warnings
// (coverage's findings and every text that does not fit, each with the
// key of the entry that fixes it) and, for every dialog and menu, the
// reference's and the translation's pictures side by side; each layout
// finding links to the picture that shows it. Every text from the DLLs is
// escaped.
#pragma once

#include "Layout/KelRmDialogLayout.h"
#include "Layout/KelRmResourceTexts.h"

#include <map>
#include <string>
#include <vector>

struct KelRmReportDialog
{
    std::wstring name;
    int scale = 100;                // per cent
    std::wstring referencePicture;  // URLs relative to the page; empty when there is none
    std::wstring picture;
    std::wstring error;                      // why the dialog could not be laid out
    std::vector<KelRmControlFit> overflows;  // the translation's texts that do not fit
    // Every control with a text by its context ("control 1001"), with its
    // box in the picture: a coverage finding that names one marks it there.
    std::map<std::wstring, RECT> controls;
};

struct KelRmReportMenu
{
    std::wstring name;
    std::wstring referencePicture;  // URLs relative to the page
    std::wstring picture;
};

struct KelRmReportCulture
{
    std::wstring culture;
    std::wstring file;
    std::wstring error;  // the DLL could not be read at all
    bool reference = false;
    KelRmTranslationProgress progress;
    // Coverage's findings, one line each; those that end in " (warning)" are
    // warnings, the others errors.
    std::vector<std::wstring> coverage;
    std::vector<KelRmReportDialog> dialogs;
    std::vector<KelRmReportMenu> menus;
    std::wstring fontFace;  // the dialogs' font as the system chose it

    size_t Overflows() const;
    size_t Errors() const;    // coverage's errors, texts that do not fit, dialogs that cannot be laid out
    size_t Warnings() const;  // coverage's warnings
};

struct KelRmReport
{
    std::wstring base;
    std::wstring referenceCulture;
    std::wstring referenceFile;                // its file name, as translators' files name it in "#:" references
    std::vector<KelRmReportCulture> cultures;  // the reference first
    std::vector<std::wstring> skipped;         // folders that are no culture
};

// The anchor of a culture's dialog (at a scale) on the page.
std::wstring KelRmReportAnchor(const std::wstring& culture, const std::wstring& dialog, int scale = 100);

// The page, as UTF-8 bytes.
std::string KelRmRenderReport(const KelRmReport& report);

// Text made safe inside HTML elements and quoted attributes.
std::wstring KelRmHtmlEscape(const std::wstring& text);
