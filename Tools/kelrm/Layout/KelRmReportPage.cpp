/*
 * Turns a filled KelRmReport into one HTML page, built up in a single wide string and converted to
 * UTF-8 at the very end. The matrix comes first, and the totals row is summed up while its rows
 * are written. Each culture then gets a section in which the findings are rendered before the
 * pictures, because rendering a finding also records which control to mark on its dialog's
 * picture. Links and their targets meet because the same helpers build the anchor at both ends.
 * Layout results, boxes and picture URLs arrive ready in the report.
 */
#include "Layout/KelRmReportPage.h"

#include "Formats/KelRmTranslation.h"
#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

// The class names here must match those written by the code below, such as the full, part and none
// that Cell() picks. The .mark:target rule makes a mark stand out once the reader has followed a
// finding's link to it, which is how the page does this without script.
const wchar_t kStyle[] =
    L"body{font-family:sans-serif;margin:1.5em;color:#222}"
    L"table{border-collapse:collapse;margin:1em 0}"
    L"th,td{border:1px solid #bbb;padding:.3em .7em;text-align:right;vertical-align:top}"
    L"th:first-child,td:first-child{text-align:left}"
    L"table.todo td{text-align:left}"
    L"td.nothing{color:#888}td.full{background:#e3f4e3}td.part{background:#fbf0d0}td.none{background:#f8dcdc}"
    L"tfoot td{font-weight:bold}"
    L".bar{display:block;width:6em;height:.5em;background:#ddd;margin:.2em 0 .2em auto}"
    L".bar span{display:block;height:100%;background:#3a8a3a}"
    L"small{color:#555}"
    L"section{border-top:2px solid #ccc;margin-top:2em}"
    L".pair{display:flex;flex-wrap:wrap;gap:1.5em;align-items:flex-start}"
    L"figure{margin:1em 0}figcaption{font-size:90%;color:#555}"
    L"img{border:1px solid #999;display:block}"
    L".pic{position:relative;display:inline-block}"
    L".mark{position:absolute;box-sizing:border-box;border:2px dashed #06c}"
    L".mark:target{border:3px solid #06c;background:rgba(0,102,204,.15)}"
    L"li.overflow,li.error{color:#a00000}li.warning{color:#8a5a00}"
    L"code{background:#f2f2f2;padding:0 .2em}";

// Sorts coverage lines into warnings and errors by their ending alone: "dialog 100: x (warning)"
// is a warning, while "(warning)" earlier in the line does not count. The size test comes first
// because the subtraction would wrap around on a line shorter than the suffix.
bool IsWarning(const std::wstring& line)
{
    static const std::wstring suffix = L" (warning)";
    return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::wstring Count(size_t n)
{
    return KelRmNumber(static_cast<long long>(n));
}

// One cell of the matrix: a bar, the per cent translated, and the counts.
std::wstring Cell(const KelRmProgress& p)
{
    // Percent() gives 100 when there is nothing to translate, which would paint the cell as fully
    // translated; a dash is shown instead.
    if (p.reference == 0)
        return L"<td class=\"nothing\" title=\"the reference has no texts of this kind\">&ndash;</td>";
    // The per cent is rounded down, so 199 of 200 gives 99 and stays "part"; "full" appears only
    // when no text is left.
    int percent = p.Percent();
    const wchar_t* kind = percent == 100 ? L"full" : percent == 0 ? L"none" : L"part";
    std::wstring title = Count(p.translated) + L" of " + Count(p.reference) + L" translated; " + Count(p.missing) +
                         L" missing, " + Count(p.untranslated) + L" untranslated, " + Count(p.stale) + L" stale";
    std::wstring cell = L"<td class=\"" + std::wstring(kind) + L"\" title=\"" + title +
                        L"\"><span class=\"bar\"><span style=\"width:" + KelRmNumber(percent) + L"%\"></span></span>" +
                        KelRmNumber(percent) + L"&#8239;% <small>" + Count(p.translated) + L"/" + Count(p.reference);
    std::wstring counts;
    if (p.missing)
        counts += L", " + Count(p.missing) + L" missing";
    if (p.untranslated)
        counts += L", " + Count(p.untranslated) + L" untranslated";
    if (p.stale)
        counts += L", " + Count(p.stale) + L" stale";
    // Each count brings its own leading comma and space, and substr(2) drops the first pair: ", 3
    // missing, 1 stale" becomes "3 missing, 1 stale".
    if (!counts.empty())
        cell += L"<br>" + counts.substr(2);
    return cell + L"</small></td>";
}

// The key of a text as translators' files give it: its msgctxt, and the
// "#:" reference that translate-toolkit's conversions keep.
std::wstring PoKey(const std::wstring& referenceFile, const std::wstring& key)
{
    // A key of digits alone, such as 2001, is a string id and goes into the reference unchanged; a
    // context such as "dialog 100 control 1001" is encoded first. An empty key is handled as a
    // context.
    bool isString = !key.empty() && key.find_first_not_of(L"0123456789") == std::wstring::npos;
    return L"<code>msgctxt &quot;" + KelRmHtmlEscape(key) + L"&quot;</code> <code>#: " +
           KelRmHtmlEscape(referenceFile + L":" + (isString ? key : KelRmEncodeReferencePlace(key))) + L"</code>";
}

// Serves both the matrix's links and the section ids, so a change here keeps the two in step.
std::wstring CultureId(const std::wstring& culture)
{
    return L"culture-" + KelRmFileNamePart(culture);
}

// A control a coverage finding names, marked on its dialog's picture.
struct Mark
{
    std::wstring id;  // the mark's anchor
    RECT box;         // in the picture's pixels
};

// Places the marks as absolutely positioned spans in the same box as the picture, so their offsets
// count from its corner. The URL and caption are escaped here and must come in as plain text; mark
// ids are written as they are.
std::wstring Figure(const std::wstring& url, const std::wstring& caption, const std::vector<Mark>& marks = {})
{
    if (url.empty())
        return L"<figure><figcaption>" + KelRmHtmlEscape(caption) + L": no picture</figcaption></figure>";
    std::wstring figure = L"<figure><span class=\"pic\"><a href=\"" + KelRmHtmlEscape(url) + L"\"><img src=\"" +
                          KelRmHtmlEscape(url) + L"\" alt=\"" + KelRmHtmlEscape(caption) + L"\"></a>";
    // Over the picture, inside its 1-pixel border.
    for (const Mark& m : marks)
        figure += L"<span class=\"mark\" id=\"" + m.id + L"\" style=\"left:" + KelRmNumber(m.box.left + 1) +
                  L"px;top:" + KelRmNumber(m.box.top + 1) + L"px;width:" + KelRmNumber(m.box.right - m.box.left) +
                  L"px;height:" + KelRmNumber(m.box.bottom - m.box.top) + L"px\"></span>";
    return figure + L"</span><figcaption>" + KelRmHtmlEscape(caption) + L"</figcaption></figure>";
}

// The dialog at 100 % (else its first scale) a coverage line names ("dialog
// 100 control 1001: ..."), the longest name that fits, and the control it
// names in it, if any.
const KelRmReportDialog* NamedDialog(const std::wstring& line, const std::vector<KelRmReportDialog>& dialogs,
                                     std::wstring& control)
{
    const KelRmReportDialog* best = nullptr;
    size_t bestLength = 0, bestEnd = 0;
    for (const KelRmReportDialog& d : dialogs) {
        // Keeps the dialogs at 100 % and those at the first entry's scale. With 150, 200 and 100
        // listed, the ones at 200 are passed over.
        if (d.scale != dialogs.front().scale && d.scale != 100)
            continue;
        const std::wstring name = L"dialog " + d.name;
        // Tries every occurrence, since the first may be part of a longer name: "dialog 10" is
        // found in "dialog 100: ..." but is followed by a 0, so it is not whole.
        for (size_t at = line.find(name); at != std::wstring::npos; at = line.find(name, at + 1)) {
            size_t end = at + name.size();
            bool whole =
                (at == 0 || line[at - 1] == L' ') && (end == line.size() || line[end] == L':' || line[end] == L' ');
            // A dialog listed at 150 and later at 100 has the same name length both times, so the
            // length test alone would keep the first; the second condition lets the 100 % entry
            // replace it.
            if (whole && (name.size() > bestLength || (best && best->scale != 100 && d.scale == 100))) {
                best = &d;
                bestLength = name.size();
                bestEnd = end;
            }
        }
    }
    control.clear();
    // For "dialog 100 control 1001: ..." bestEnd is 10, the space after the name. The nine
    // characters of " control " match there, start is 11, and the search from 19 stops at the
    // colon at 23, which gives "control 1001".
    if (best && line.compare(bestEnd, 9, L" control ") == 0) {
        size_t start = bestEnd + 1, stop = line.find_first_of(L": ", bestEnd + 9);
        std::wstring named = line.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        // Hands back only a control whose box is known, so the caller can look it up with at()
        // without a check of its own.
        if (best->controls.count(named))
            control = named;
    }
    return best;
}

}  // namespace

size_t KelRmReportCulture::Overflows() const
{
    size_t count = 0;
    for (const KelRmReportDialog& dialog : dialogs)
        count += dialog.overflows.size();
    return count;
}

size_t KelRmReportCulture::Errors() const
{
    // With two overflows, one dialog that has an error text, and three coverage lines of which one
    // is a warning, this gives 2 + 1 + 2 = 5.
    size_t count = Overflows();
    for (const KelRmReportDialog& dialog : dialogs)
        count += dialog.error.empty() ? 0 : 1;
    for (const std::wstring& line : coverage)
        count += IsWarning(line) ? 0 : 1;
    return count;
}

size_t KelRmReportCulture::Warnings() const
{
    size_t count = 0;
    for (const std::wstring& line : coverage)
        count += IsWarning(line) ? 1 : 0;
    return count;
}

std::wstring KelRmReportAnchor(const std::wstring& culture, const std::wstring& dialog, int scale)
{
    // At 100 % nothing is appended, while 150 adds "-at150", so the same dialog drawn at several
    // scales keeps separate anchors.
    return KelRmFileNamePart(culture) + L"-dialog-" + KelRmFileNamePart(dialog) +
           (scale == 100 ? L"" : L"-at" + std::to_wstring(scale));
}

std::wstring KelRmHtmlEscape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    // Works through the input once, character by character, so the ampersands of the entities it
    // writes are not escaped again. Text that is already escaped must not be passed in: "&lt;"
    // would become "&amp;lt;".
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&#39;";
            break;
        default:
            // Control characters would make the page invalid; show them as escapes.
            if (c < 0x20 && c != L'\t')
                out += KelRmEscapeForTable(std::wstring(1, c));
            else
                out.push_back(c);
        }
    }
    return out;
}

std::string KelRmRenderReport(const KelRmReport& report)
{
    std::wstring page =
        L"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Translations of " +
        KelRmHtmlEscape(report.base) + L"</title>\n<style>" + kStyle + L"</style>\n</head>\n<body>\n";
    page += L"<h1>Translations of " + KelRmHtmlEscape(report.base) + L"</h1>\n";
    page += L"<p>Reference culture: <strong>" + KelRmHtmlEscape(report.referenceCulture) +
            L"</strong>. Each cell is the share of the reference's texts the culture has translated: not missing, "
            L"not kept in the reference's language (untranslated), not translated from a reference text that has "
            L"changed since (stale). Layout figures are those of the fonts at hand";
    // Names the font of the first reference entry that has one; the break keeps the sentence to a
    // single font.
    for (const KelRmReportCulture& c : report.cultures)
        if (c.reference && !c.fontFace.empty()) {
            page += L" (the dialogs were drawn in " + KelRmHtmlEscape(c.fontFace) + L")";
            break;
        }
    page += L".</p>\n";

    // The matrix.
    const int kinds = static_cast<int>(KelRmTextKind::Count);
    page += L"<table id=\"matrix\">\n<thead><tr><th>culture</th>";
    for (int k = 0; k < kinds; ++k)
        page += L"<th>" + std::wstring(KelRmTextKindName(static_cast<KelRmTextKind>(k))) + L"</th>";
    page += L"<th>all texts</th><th>errors</th><th>warnings</th></tr></thead>\n<tbody>\n";
    // Sums over the translations only. Counts are added, not percentages averaged: 50 of 100 and
    // 100 of 100 make 150 of 200, shown as 75 %.
    KelRmTranslationProgress totals;
    size_t totalErrors = 0, totalWarnings = 0, counted = 0;
    for (const KelRmReportCulture& c : report.cultures) {
        page += L"<tr><td><a href=\"#" + CultureId(c.culture) + L"\">" + KelRmHtmlEscape(c.culture) + L"</a>" +
                (c.reference ? L" (reference)" : L"") + L"</td>";
        // The one wide cell spans the kinds plus the three columns after them. The continue also
        // keeps the culture out of the totals and out of the number of translations in the footer.
        if (!c.error.empty()) {
            page += L"<td colspan=\"" + KelRmNumber(kinds + 3) + L"\" class=\"none\">cannot be read</td></tr>\n";
            continue;
        }
        if (c.reference) {
            // The reference's own texts: what every culture is counted against.
            for (int k = 0; k < kinds; ++k)
                page += c.progress.kinds[k].reference == 0
                            ? std::wstring(L"<td class=\"nothing\">&ndash;</td>")
                            : L"<td>" + Count(c.progress.kinds[k].reference) + L" <small>texts</small></td>";
            page += L"<td>" + Count(c.progress.Total().reference) + L" <small>texts</small></td>";
        } else {
            for (int k = 0; k < kinds; ++k) {
                page += Cell(c.progress.kinds[k]);
                totals.kinds[k].Add(c.progress.kinds[k]);
            }
            page += Cell(c.progress.Total());
            ++counted;
        }
        // Runs for the reference too, so its own errors and warnings are in the footer's sums
        // although its texts are not.
        totalErrors += c.Errors();
        totalWarnings += c.Warnings();
        page += L"<td>" + Count(c.Errors()) + L"</td><td>" + Count(c.Warnings()) + L"</td></tr>\n";
    }
    page += L"</tbody>\n<tfoot><tr><td>all " + Count(counted) + L" translations</td>";
    // With no translation counted the sums are all zero, and Cell() would then blame the reference
    // for having no texts; a plain dash is written instead.
    for (int k = 0; k < kinds; ++k)
        page += counted ? Cell(totals.kinds[k]) : std::wstring(L"<td class=\"nothing\">&ndash;</td>");
    page += (counted ? Cell(totals.Total()) : std::wstring(L"<td class=\"nothing\">&ndash;</td>")) + L"<td>" +
            Count(totalErrors) + L"</td><td>" + Count(totalWarnings) + L"</td></tr></tfoot>\n</table>\n";
    if (!report.skipped.empty()) {
        page += L"<p>Skipped (not culture names):";
        for (const std::wstring& name : report.skipped)
            page += L" <code>" + KelRmHtmlEscape(name) + L"</code>";
        page += L"</p>\n";
    }

    // Each culture.
    for (const KelRmReportCulture& c : report.cultures) {
        page += L"<section id=\"" + CultureId(c.culture) + L"\">\n<h2>" + KelRmHtmlEscape(c.culture) +
                (c.reference ? L" (reference)" : L"") + L"</h2>\n<p><code>" + KelRmHtmlEscape(c.file) +
                L"</code></p>\n";
        // Has to close the section itself, because the continue skips the closing tag at the end
        // of the loop.
        if (!c.error.empty()) {
            page += L"<p class=\"error\">Cannot be read: " + KelRmHtmlEscape(c.error) + L"</p>\n</section>\n";
            continue;
        }
        if (!c.reference) {
            page += L"<h3>Left to translate</h3>\n";
            if (c.progress.left.empty()) {
                page += L"<p>Every text of the reference is translated.</p>\n";
            } else {
                page += L"<table class=\"todo\">\n<thead><tr><th>kind</th><th>state</th><th>entry</th>"
                        L"<th>reference text</th></tr></thead>\n<tbody>\n";
                for (const KelRmTextToDo& t : c.progress.left) {
                    // The state word doubles as the row's class and goes in unescaped, so it must
                    // stay one of the fixed words that KelRmTextToDo lists.
                    page += L"<tr class=\"" + std::wstring(t.state) + L"\"><td>" + KelRmTextKindName(t.kind) +
                            L"</td><td>" + t.state + L"</td><td>" + PoKey(report.referenceFile, t.key) + L"</td><td>";
                    // Only a stale text has an earlier wording; showing both lets the translator
                    // see what changed in the reference.
                    if (!t.was.empty())
                        page += L"was &ldquo;" + KelRmHtmlEscape(t.was) + L"&rdquo;, now ";
                    page += L"&ldquo;" + KelRmHtmlEscape(t.reference) + L"&rdquo;</td></tr>\n";
                }
                page += L"</tbody>\n</table>\n";
            }
        }
        // Coverage's findings that name a dialog link to it, and to a mark on
        // its picture when they name one of its controls.
        std::map<const KelRmReportDialog*, std::vector<Mark>> marks;
        // Renders one coverage line and, if it names a known control, adds a mark for it. The map
        // is keyed by the address of an entry in c.dialogs, the same vector the picture loop below
        // walks, so marks[&d] finds what was stored here.
        auto finding = [&](const std::wstring& line, const wchar_t* kind) {
            std::wstring control;
            const KelRmReportDialog* d = NamedDialog(line, c.dialogs, control);
            std::wstring item = KelRmHtmlEscape(line);
            if (d) {
                std::wstring anchor = KelRmReportAnchor(c.culture, d->name, d->scale);
                if (!control.empty()) {
                    std::vector<Mark>& list = marks[d];
                    // Numbers the marks per dialog, errors and warnings in one run: the second
                    // finding on a dialog's controls ends in "-mark-2". Two findings on the same
                    // control get a mark each, with the same box.
                    anchor += L"-mark-" + KelRmNumber(static_cast<long long>(list.size() + 1));
                    list.push_back({anchor, d->controls.at(control)});
                }
                item = L"<a href=\"#" + anchor + L"\">" + item + L"</a>";
            }
            return L"<li class=\"" + std::wstring(kind) + L"\">" + item + L"</li>\n";
        };
        page += L"<h3>Errors</h3>\n";
        // Collected apart from the page, since whether the list is empty decides between the
        // "None" sentence and the list.
        std::wstring errors;
        for (const std::wstring& line : c.coverage)
            if (!IsWarning(line))
                errors += finding(line, L"error");
        for (const KelRmReportDialog& d : c.dialogs) {
            // Already HTML, with an entity for the narrow space, so it is added below without
            // escaping.
            std::wstring at = d.scale == 100 ? L"" : L" at " + KelRmNumber(d.scale) + L"&#8239;%";
            if (!d.error.empty())
                errors += L"<li class=\"error\">dialog " + KelRmHtmlEscape(d.name) + at + L": " +
                          KelRmHtmlEscape(d.error) + L"</li>\n";
            std::wstring anchor = L"#" + KelRmReportAnchor(c.culture, d.name, d.scale);
            for (const KelRmControlFit& f : d.overflows) {
                std::wstring control =
                    f.context.empty() ? L"control " + KelRmNumber(static_cast<LONG>(f.id)) : f.context;
                // The entry key at the end is put together from the dialog's name and the control,
                // such as "dialog 100 control 1001", and passes through PoKey() like the keys in
                // the table above.
                errors += L"<li class=\"overflow\"><a href=\"" + anchor + L"\">dialog " + KelRmHtmlEscape(d.name) +
                          L", " + KelRmHtmlEscape(control) + L" (" + KelRmFitKindName(f.kind) + L")</a>" + at +
                          L": needs " + KelRmNumber(f.needed.cx) + L"&times;" + KelRmNumber(f.needed.cy) +
                          L" px, has " + KelRmNumber(f.available.cx) + L"&times;" + KelRmNumber(f.available.cy) +
                          L": &ldquo;" + KelRmHtmlEscape(f.text) + L"&rdquo; " +
                          PoKey(report.referenceFile, L"dialog " + d.name + L" " + control) + L"</li>\n";
            }
        }
        page += errors.empty() ? L"<p>None: every text fits its control" +
                                     std::wstring(c.reference ? L"." : L" and coverage finds no error.") + L"</p>\n"
                               : L"<ul class=\"errors\">\n" + errors + L"</ul>\n";
        // Must stay ahead of the dialogs' pictures: these lines add marks too, and a mark added
        // after its picture was written would leave the link without a target.
        if (c.Warnings() != 0) {
            page += L"<h3>Warnings</h3>\n<ul class=\"warnings\">\n";
            for (const std::wstring& line : c.coverage)
                if (IsWarning(line))
                    page += finding(line, L"warning");
            page += L"</ul>\n";
        }
        if (!c.dialogs.empty())
            page += L"<h3>Dialogs</h3>\n";
        for (const KelRmReportDialog& d : c.dialogs) {
            page += L"<div class=\"pair\" id=\"" + KelRmReportAnchor(c.culture, d.name, d.scale) + L"\">\n";
            // Plain text this time, unlike the one in the error list, because Figure() escapes the
            // caption and an entity would show up literally.
            std::wstring at = d.scale == 100 ? L"" : L" at " + KelRmNumber(d.scale) + L" %";
            // The reference has nothing to be compared with, so its sections show one picture
            // instead of a pair.
            if (!c.reference)
                page += Figure(d.referencePicture, L"dialog " + d.name + at + L", " + report.referenceCulture);
            // For a dialog without marked controls the lookup in marks creates an empty list, and
            // the picture is drawn without marks.
            page += Figure(d.picture,
                           L"dialog " + d.name + at + L", " + c.culture +
                               (d.overflows.empty()
                                    ? L""
                                    : L" (" + KelRmNumber(static_cast<long long>(d.overflows.size())) + L" outlined)"),
                           marks[&d]);
            page += L"</div>\n";
        }
        if (!c.menus.empty())
            page += L"<h3>Menus</h3>\n";
        for (const KelRmReportMenu& m : c.menus) {
            page += L"<div class=\"pair\" id=\"" + KelRmFileNamePart(c.culture) + L"-menu-" +
                    KelRmFileNamePart(m.name) + L"\">\n";
            if (!c.reference)
                page += Figure(m.referencePicture, L"menu " + m.name + L", " + report.referenceCulture);
            page += Figure(m.picture, L"menu " + m.name + L", " + c.culture) + L"</div>\n";
        }
        page += L"</section>\n";
    }
    page += L"</body>\n</html>\n";
    // The head declares utf-8, so the bytes returned have to be in that encoding.
    return KelRmToUtf8(page);
}
