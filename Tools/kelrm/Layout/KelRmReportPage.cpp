#include "Layout/KelRmReportPage.h"

#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

const wchar_t kStyle[] =
    L"body{font-family:sans-serif;margin:1.5em;color:#222}"
    L"table{border-collapse:collapse;margin:1em 0}"
    L"th,td{border:1px solid #bbb;padding:.3em .7em;text-align:right}"
    L"th:first-child,td:first-child{text-align:left}"
    L"td.nothing{color:#888}td.full{background:#e3f4e3}td.part{background:#fbf0d0}td.none{background:#f8dcdc}"
    L"section{border-top:2px solid #ccc;margin-top:2em}"
    L".pair{display:flex;flex-wrap:wrap;gap:1.5em;align-items:flex-start}"
    L"figure{margin:1em 0}figcaption{font-size:90%;color:#555}"
    L"img{border:1px solid #999}"
    L"li.overflow{color:#a00000}"
    L"code{background:#f2f2f2;padding:0 .2em}";

std::wstring Cell(const KelRmCompleteness& c)
{
    if (c.reference == 0)
        return L"<td class=\"nothing\" title=\"the reference has no texts of this kind\">&ndash;</td>";
    int percent = c.Percent();
    const wchar_t* kind = percent == 100 ? L"full" : percent == 0 ? L"none" : L"part";
    return L"<td class=\"" + std::wstring(kind) + L"\" title=\"" + KelRmNumber(static_cast<long long>(c.present)) +
           L" of " + KelRmNumber(static_cast<long long>(c.reference)) + L"\">" + KelRmNumber(percent) +
           L"&#8239;%</td>";
}

std::wstring CultureId(const std::wstring& culture)
{
    return L"culture-" + KelRmFileNamePart(culture);
}

std::wstring Figure(const std::wstring& url, const std::wstring& caption)
{
    if (url.empty())
        return L"<figure><figcaption>" + KelRmHtmlEscape(caption) + L": no picture</figcaption></figure>";
    return L"<figure><a href=\"" + KelRmHtmlEscape(url) + L"\"><img src=\"" + KelRmHtmlEscape(url) + L"\" alt=\"" +
           KelRmHtmlEscape(caption) + L"\"></a><figcaption>" + KelRmHtmlEscape(caption) + L"</figcaption></figure>";
}

}  // namespace

size_t KelRmReportCulture::Overflows() const
{
    size_t count = 0;
    for (const KelRmReportDialog& dialog : dialogs)
        count += dialog.overflows.size();
    return count;
}

std::wstring KelRmReportAnchor(const std::wstring& culture, const std::wstring& dialog, int scale)
{
    return KelRmFileNamePart(culture) + L"-dialog-" + KelRmFileNamePart(dialog) +
           (scale == 100 ? L"" : L"-at" + std::to_wstring(scale));
}

std::wstring KelRmHtmlEscape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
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
            L"</strong>. Completeness counts the reference's texts each culture has (not empty). Layout figures are "
            L"those of the fonts at hand";
    for (const KelRmReportCulture& c : report.cultures)
        if (c.reference && !c.fontFace.empty()) {
            page += L" (the dialogs were drawn in " + KelRmHtmlEscape(c.fontFace) + L")";
            break;
        }
    page += L".</p>\n";

    // The matrix.
    page += L"<table id=\"matrix\">\n<thead><tr><th>culture</th>";
    for (int k = 0; k < static_cast<int>(KelRmTextKind::Count); ++k)
        page += L"<th>" + std::wstring(KelRmTextKindName(static_cast<KelRmTextKind>(k))) + L"</th>";
    page += L"<th>coverage findings</th><th>layout findings</th></tr></thead>\n<tbody>\n";
    for (const KelRmReportCulture& c : report.cultures) {
        page += L"<tr><td><a href=\"#" + CultureId(c.culture) + L"\">" + KelRmHtmlEscape(c.culture) + L"</a>" +
                (c.reference ? L" (reference)" : L"") + L"</td>";
        if (!c.error.empty()) {
            page += L"<td colspan=\"" + KelRmNumber(static_cast<int>(KelRmTextKind::Count) + 2) +
                    L"\" class=\"none\">cannot be read</td></tr>\n";
            continue;
        }
        for (int k = 0; k < static_cast<int>(KelRmTextKind::Count); ++k)
            page += Cell(c.kinds[k]);
        page += L"<td>" + KelRmNumber(static_cast<long long>(c.coverage.size())) + L"</td><td>" +
                KelRmNumber(static_cast<long long>(c.Overflows())) + L"</td></tr>\n";
    }
    page += L"</tbody>\n</table>\n";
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
        if (!c.error.empty()) {
            page += L"<p class=\"error\">Cannot be read: " + KelRmHtmlEscape(c.error) + L"</p>\n</section>\n";
            continue;
        }
        if (!c.reference) {
            page += L"<h3>Coverage</h3>\n";
            if (c.coverage.empty()) {
                page += L"<p>Every string of the reference is there.</p>\n";
            } else {
                page += L"<ul class=\"coverage\">\n";
                for (const std::wstring& line : c.coverage)
                    page += L"<li>" + KelRmHtmlEscape(line) + L"</li>\n";
                page += L"</ul>\n";
            }
        }
        page += L"<h3>Layout</h3>\n";
        bool any = false;
        for (const KelRmReportDialog& d : c.dialogs) {
            if (d.overflows.empty() && d.error.empty())
                continue;
            if (!any)
                page += L"<ul class=\"layout\">\n";
            any = true;
            std::wstring anchor = L"#" + KelRmReportAnchor(c.culture, d.name, d.scale);
            if (!d.error.empty())
                page += L"<li class=\"error\">dialog " + KelRmHtmlEscape(d.name) + L": " + KelRmHtmlEscape(d.error) +
                        L"</li>\n";
            for (const KelRmControlFit& f : d.overflows) {
                page += L"<li class=\"overflow\"><a href=\"" + anchor + L"\">dialog " + KelRmHtmlEscape(d.name) +
                        L", control " + KelRmNumber(static_cast<LONG>(f.id)) + L" (" + KelRmFitKindName(f.kind) +
                        L")</a>: needs " + KelRmNumber(f.needed.cx) + L"&times;" + KelRmNumber(f.needed.cy) +
                        L" px, has " + KelRmNumber(f.available.cx) + L"&times;" + KelRmNumber(f.available.cy) +
                        L": &ldquo;" + KelRmHtmlEscape(f.text) + L"&rdquo;</li>\n";
            }
        }
        if (any)
            page += L"</ul>\n";
        else
            page += L"<p>Every text fits its control.</p>\n";
        if (!c.dialogs.empty())
            page += L"<h3>Dialogs</h3>\n";
        for (const KelRmReportDialog& d : c.dialogs) {
            page += L"<div class=\"pair\" id=\"" + KelRmReportAnchor(c.culture, d.name, d.scale) + L"\">\n";
            if (!c.reference)
                page += Figure(d.referencePicture, L"dialog " + d.name + L", " + report.referenceCulture);
            page += Figure(d.picture,
                           L"dialog " + d.name + L", " + c.culture +
                               (d.overflows.empty()
                                    ? L""
                                    : L" (" + KelRmNumber(static_cast<long long>(d.overflows.size())) + L" outlined)"));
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
    return KelRmToUtf8(page);
}
