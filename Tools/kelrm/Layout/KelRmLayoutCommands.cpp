/*
 * Carries out the layout, preview and report commands, and gives the coverage command its layout
 * findings. Work on a folder goes through LayOutFolder, which lays out each culture's DLL with
 * LayOut and returns one CultureLayout per culture, the reference first; the callers then only
 * count and print, as text lines, JSON or an HTML page. A single DLL is laid out directly, so that
 * its read errors reach the caller instead of being kept in a CultureLayout. Layout and preview
 * turn overflows and errors into exit code 1, while the report returns 0 whatever it finds.
 */
#include "Layout/KelRmLayoutCommands.h"

#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Image/KelRmSourceRecord.h"
#include "Layout/KelRmLayoutRun.h"
#include "Layout/KelRmReportPage.h"
#include "Layout/KelRmResourceTexts.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwchar>
#include <map>

namespace {

// The outcome for one DLL. A DLL that cannot be read has its reason in error, while a dialog that
// fails has its own in its entry of dialogs, so one bad dialog does not hide the others.
struct CultureLayout
{
    std::wstring culture;  // empty for a single DLL
    std::wstring file;
    std::wstring error;
    bool reference = false;
    // Must not be 0, as Texts and Dialogs divide by it.
    size_t scales = 1;  // each dialog is there once per scale
    std::vector<KelRmLaidOutDialog> dialogs;
    std::vector<std::wstring> menus;  // their pictures, when pictures were asked for

    // Counted over all scales: a text that is cut at 125 % and at 150 % counts twice, unlike in
    // Texts.
    size_t Overflows() const
    {
        size_t count = 0;
        for (const KelRmLaidOutDialog& d : dialogs)
            count += d.fit.OverflowCount();
        return count;
    }
    // The DLL's own error counts as one, plus one for each failed dialog at each scale.
    size_t Errors() const
    {
        size_t count = error.empty() ? 0 : 1;
        for (const KelRmLaidOutDialog& d : dialogs)
            count += d.error.empty() ? 0 : 1;
        return count;
    }
    // Each text is measured once per scale, so 40 fits at 4 scales are 10 texts.
    size_t Texts() const
    {
        size_t count = 0;
        for (const KelRmLaidOutDialog& d : dialogs)
            count += d.fit.controls.size();
        return count / scales;
    }
    size_t Dialogs() const { return dialogs.size() / scales; }
};

// Findings name their scale when any other than 100 % was asked for.
bool NamesScales(const std::vector<int>& scales)
{
    // {100} gives false; {125} and {100, 125} give true, since a finding would otherwise not tell
    // which size it was made at.
    return scales.size() != 1 || scales[0] != 100;
}

std::wstring ScalePart(int scale)
{
    return L"at " + std::to_wstring(scale) + L"%";
}

std::wstring Plural(size_t count, const wchar_t* one, const wchar_t* many)
{
    return KelRmNumber(static_cast<long long>(count)) + L" " + (count == 1 ? one : many);
}

// Text longer than width is returned whole, never cut, so a long value pushes its row out of line
// but loses nothing.
std::wstring Pad(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

std::wstring PadLeft(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : std::wstring(width - text.size(), L' ') + text;
}

std::wstring Size(const SIZE& size)
{
    return KelRmNumber(size.cx) + L"x" + KelRmNumber(size.cy);
}

// Gives, for example, "de-DE  dialog 101  at 125%  control 1001  button    needs 80x14 px, has
// 72x17" and then the quoted text. The kind is padded to 8, the length of "checkbox" and
// "groupbox", and the culture is left out for a single DLL.
std::wstring FindingLine(const std::wstring& culture, const KelRmLaidOutDialog& dialog, const KelRmControlFit& fit,
                         bool namesScale)
{
    std::wstring line = culture.empty() ? L"" : culture + L"  ";
    line += L"dialog " + dialog.name + L"  " + (namesScale ? ScalePart(dialog.scale) + L"  " : L"") + fit.context +
            L"  " + Pad(KelRmFitKindName(fit.kind), 8) + L"  needs " + Size(fit.needed) + L" px, has " +
            Size(fit.available) + L"  \"" + KelRmEscapeForTable(fit.text) + L"\"";
    return line;
}

std::wstring ErrorLine(const std::wstring& culture, const std::wstring& dialog, const std::wstring& error)
{
    std::wstring line = culture.empty() ? L"" : culture + L"  ";
    if (!dialog.empty())
        line += L"dialog " + dialog + L"  ";
    return line + L"error  " + error;
}

// The DLL's error comes first, then, dialog by dialog, its error and its overflowing texts. An
// empty result means that there is nothing to report, which KelRmRunLayout uses to decide on the
// blank line before its summary.
std::vector<std::wstring> Lines(const CultureLayout& c, bool namesScale)
{
    std::vector<std::wstring> lines;
    if (!c.error.empty())
        lines.push_back(ErrorLine(c.culture, L"", c.file + L": " + c.error));
    for (const KelRmLaidOutDialog& d : c.dialogs) {
        if (!d.error.empty())
            lines.push_back(ErrorLine(c.culture, namesScale ? d.name + L"  " + ScalePart(d.scale) : d.name, d.error));
        for (const KelRmControlFit& fit : d.fit.controls)
            if (fit.Overflows())
                lines.push_back(FindingLine(c.culture, d, fit, namesScale));
    }
    return lines;
}

// Lays out one DLL of a folder and keeps its failure in the result, so that the remaining cultures
// still get their turn. Menus are drawn only together with pictures, and after the dialogs: if
// drawing them fails, the dialogs already laid out stay in the result next to the error.
CultureLayout LayOut(const std::wstring& culture, const std::wstring& file, const std::wstring& pictures,
                     const KelRmLayoutOptions& options)
{
    CultureLayout c;
    c.culture = culture;
    c.file = file;
    c.scales = options.scales.size();
    try {
        KelRmResourceImage image(file);
        c.dialogs = KelRmLayOutDialogs(image, pictures, L"", options);
        if (!pictures.empty())
            c.menus = KelRmDrawMenus(image, pictures, options.language);
    } catch (const KelRmToolError& error) {
        // Tells the two kinds of failure apart by the file they name. One about another file than
        // the DLL, while pictures are being written, concerns the output folder and ends the whole
        // command; one about the DLL, or naming no file, belongs to this culture.
        if (!pictures.empty() && !error.file.empty() && error.file != file)
            throw;  // a picture that cannot be written
        c.error = error.reason;
    }
    return c;
}

// Every culture of the folder, the reference first. pictureRoot, when
// given, receives each culture's pictures in a folder of its own.
std::vector<CultureLayout> LayOutFolder(const std::wstring& command, const std::wstring& folder,
                                        const std::wstring& base, const std::wstring& reference,
                                        const std::wstring& pictureRoot, std::vector<std::wstring>& skipped,
                                        const std::vector<int>& scales = {100})
{
    KelRmLayoutOptions options;
    options.scales = scales;
    const std::wstring fileName = base + L"Res.dll";
    std::vector<KelRmCultureFolder> folders = KelRmListCultureFolders(folder, fileName);
    KelRmCultureFolder referenceFolder = KelRmTakeReference(folders, folder, fileName, reference);
    // The reference goes to the front because the callers read it as cultures[0], and the callback
    // below marks it by its index 0.
    folders.insert(folders.begin(), referenceFolder);
    std::vector<CultureLayout> cultures;
    KelRmEachCultureFolder(command.c_str(), folders, skipped, [&](const KelRmCultureFolder& f, size_t i) {
        // A folder where the DLL should be still gets an entry, so that it is counted and listed
        // as an error instead of dropping out of the result.
        if (f.kind == KelRmCultureFolder::Kind::DllIsFolder) {
            CultureLayout c;
            c.culture = f.name;
            c.file = f.file;
            c.error = L"is a folder, not a DLL";
            cultures.push_back(c);
            return;
        }
        // The report's url builds its links from the same KelRmFileNamePart of the culture; the
        // two must stay alike or the page's pictures will not be found.
        std::wstring pictures = pictureRoot.empty() ? L"" : KelRmJoinPath(pictureRoot, KelRmFileNamePart(f.name));
        cultures.push_back(LayOut(f.name, f.file, pictures, options));
        cultures.back().reference = i == 0;
    });
    return cultures;
}

std::wstring JsonSize(const SIZE& size)
{
    return L"{\"width\": " + KelRmNumber(size.cx) + L", \"height\": " + KelRmNumber(size.cy) + L"}";
}

// Writes the members of a culture's object without its braces, which the caller puts around them
// at its own depth. The last member, "ok", is followed by no comma, so nothing can be appended
// after the call without adding one. Unlike the text output, it lists the controls that fit as
// well, each with its "fits" value.
void WriteJsonCulture(KelRmStream& out, const CultureLayout& c, const wchar_t* indent)
{
    std::wstring in = indent;
    if (!c.culture.empty())
        out << in << L"\"culture\": " << KelRmJsonString(c.culture) << L",\n";
    out << in << L"\"file\": " << KelRmJsonString(c.file) << L",\n";
    if (!c.error.empty())
        out << in << L"\"error\": " << KelRmJsonString(c.error) << L",\n";
    out << in << L"\"dialogs\": [";
    const wchar_t* separator = L"\n";
    for (const KelRmLaidOutDialog& d : c.dialogs) {
        out << separator << in << L"  {\"dialog\": " << KelRmJsonString(d.name) << L", \"scale\": " << d.scale;
        // Moved on before the error case leaves the loop, so that a dialog after a failed one
        // still gets its comma.
        separator = L",\n";
        if (!d.error.empty()) {
            out << L", \"error\": " << KelRmJsonString(d.error) << L"}";
            continue;
        }
        out << L", \"width\": " << d.fit.width << L", \"height\": " << d.fit.height << L", \"font\": "
            << KelRmJsonString(d.fit.fontFace) << L", \"controls\": [";
        for (size_t i = 0; i < d.fit.controls.size(); ++i) {
            const KelRmControlFit& f = d.fit.controls[i];
            // The id is written signed, so that IDC_STATIC appears as -1 and not as 4294967295.
            out << (i ? L"," : L"") << L"\n"
                << in << L"    {\"id\": " << static_cast<long long>(static_cast<LONG>(f.id)) << L", \"context\": "
                << KelRmJsonString(L"dialog " + d.name + L" " + f.context) << L", \"kind\": \""
                << KelRmFitKindName(f.kind) << L"\", \"needed\": " << JsonSize(f.needed) << L", \"available\": "
                << JsonSize(f.available) << L", \"fits\": " << (f.Overflows() ? L"false" : L"true") << L", \"text\": "
                << KelRmJsonString(f.text) << L"}";
        }
        out << L"]}";
    }
    // Without dialogs the bracket closes on the same line, giving "[]".
    out << (c.dialogs.empty() ? L"" : L"\n" + in) << L"],\n";
    out << in << L"\"overflows\": " << c.Overflows() << L",\n"
        << in << L"\"ok\": " << (c.Overflows() == 0 && c.Errors() == 0 ? L"true" : L"false") << L"\n";
}

// Writes one row of counts per culture, then the findings of all cultures, then the folders that
// were passed over.
void WriteTable(const std::vector<CultureLayout>& cultures, const std::vector<std::wstring>& skipped, bool namesScale)
{
    KelRmStream& out = KelRmOut();
    // 7 is the length of the heading "culture", the least the column can be; the 2 added below
    // separate it from the next one.
    size_t width = 7;
    for (const CultureLayout& c : cultures)
        width = std::max(width, c.culture.size());
    width += 2;
    out << Pad(L"culture", width) << L"dialogs  texts  overflows\n";
    for (const CultureLayout& c : cultures) {
        out << Pad(c.culture, width);
        if (!c.error.empty()) {
            out << L"error\n";
            continue;
        }
        // The widths 7, 7 and 11 are those of "dialogs", "  texts" and "  overflows" in the
        // heading, so the numbers end under the last letter of their titles.
        out << PadLeft(KelRmNumber(static_cast<long long>(c.Dialogs())), 7)
            << PadLeft(KelRmNumber(static_cast<long long>(c.Texts())), 7)
            << PadLeft(KelRmNumber(static_cast<long long>(c.Overflows())), 11) << L"\n";
    }
    // The blank line between table and findings is written with the first finding, so a run
    // without findings has none.
    bool first = true;
    for (const CultureLayout& c : cultures)
        for (const std::wstring& line : Lines(c, namesScale)) {
            out << (first ? L"\n" : L"") << line << L"\n";
            first = false;
        }
    for (const std::wstring& name : skipped)
        out << L"skipped  " << name << L" (not a culture name)\n";
}

}  // namespace

// Reads the list given to --scale and throws on the first value it cannot use. A scale is kept at
// its first mention only, in the order given: "150,100,150%" yields 150 and 100. The result's size
// later serves as CultureLayout's divisor.
std::vector<int> KelRmScaleOption(const std::wstring& text)
{
    std::vector<int> scales;
    for (std::wstring part : KelRmSplitList(text)) {
        // One sign is taken off, so "125%" and "125" are the same, while "125%%" is refused by the
        // check on stop below.
        if (!part.empty() && part.back() == L'%')
            part.pop_back();
        wchar_t* stop = nullptr;
        long value = part.empty() ? 0 : std::wcstol(part.c_str(), &stop, 10);
        // The test for an empty part must come first, since stop is still null then. For "12x"
        // stop points at the x, which refuses the value instead of reading it as 12.
        if (part.empty() || *stop != L'\0' || !KelRmValidScale(static_cast<int>(value)))
            throw KelRmToolError{L"",
                                 L"option --scale: '" + text +
                                     L"' is not a list of per cent values from 100 to 400 (such as 100,125,150,200)"};
        if (std::find(scales.begin(), scales.end(), static_cast<int>(value)) == scales.end())
            scales.push_back(static_cast<int>(value));
    }
    return scales;
}

// Returns 0 when every text fits and no dialog or DLL failed, otherwise 1; the exit code is the
// same with and without JSON. Errors thrown on the way are left to the caller.
int KelRmRunLayout(const KelRmLayoutRequest& request)
{
    KelRmStream& out = KelRmOut();
    if (!request.dll.empty()) {
        // One DLL: no culture, and an unreadable file is the command's error.
        KelRmResourceImage image(request.dll);
        CultureLayout c;
        c.file = request.dll;
        c.scales = request.options.scales.size();
        c.dialogs = KelRmLayOutDialogs(image, L"", L"", request.options);
        // Finding no dialog is an error only when a language was asked for. Without one, a DLL
        // that has no dialogs gives "0 dialogs, 0 texts, all fit" and exit code 0.
        if (c.dialogs.empty() && request.options.language != 0)
            throw KelRmToolError{request.dll, L"has no dialog in " + KelRmLanguageName(request.options.language)};
        bool namesScale = NamesScales(request.options.scales);
        if (request.json) {
            out << L"{\n";
            WriteJsonCulture(out, c, L"  ");
            out << L"}\n";
        } else {
            for (const std::wstring& line : Lines(c, namesScale))
                out << line << L"\n";
            out << (Lines(c, namesScale).empty() ? L"" : L"\n") << L"layout: "
                << Plural(c.Dialogs(), L"dialog", L"dialogs") << L", " << Plural(c.Texts(), L"text", L"texts") << L", "
                << (c.Overflows() == 0 ? std::wstring(L"all fit") : Plural(c.Overflows(), L"does", L"do") + L" not fit")
                << L"\n";
        }
        return c.Overflows() == 0 && c.Errors() == 0 ? 0 : 1;
    }

    std::vector<std::wstring> skipped;
    std::vector<CultureLayout> cultures =
        LayOutFolder(L"layout", request.folder, request.base, request.reference, L"", skipped, request.options.scales);
    // overflows counts texts and bad counts cultures: three cut texts in one culture and an
    // unreadable DLL in another give 3 and 2. The exit code follows bad, because a culture can
    // fail with no overflow at all.
    size_t overflows = 0, bad = 0;
    for (const CultureLayout& c : cultures) {
        overflows += c.Overflows();
        bad += c.Overflows() + c.Errors() == 0 ? 0 : 1;
    }
    if (request.json) {
        out << L"{\n  \"folder\": " << KelRmJsonString(request.folder) << L",\n  \"base\": "
            << KelRmJsonString(request.base) << L",\n  \"reference\": " << KelRmJsonString(cultures[0].culture)
            << L",\n  \"cultures\": [";
        for (size_t i = 0; i < cultures.size(); ++i) {
            out << (i ? L",\n" : L"\n") << L"    {\n";
            WriteJsonCulture(out, cultures[i], L"      ");
            out << L"    }";
        }
        out << L"\n  ],\n  \"skipped\": [";
        for (size_t i = 0; i < skipped.size(); ++i)
            out << (i ? L", " : L"") << KelRmJsonString(skipped[i]);
        out << L"],\n  \"overflows\": " << overflows << L",\n  \"ok\": " << (bad == 0 ? L"true" : L"false") << L"\n}\n";
    } else {
        WriteTable(cultures, skipped, NamesScales(request.options.scales));
        out << L"\nlayout: " << Plural(cultures.size(), L"culture", L"cultures") << L" checked, ";
        if (bad == 0)
            out << L"every text fits\n";
        else
            out << Plural(overflows, L"text does", L"texts do") << L" not fit, " << bad << L" with problems\n";
    }
    return bad == 0 ? 0 : 1;
}

// Gives the coverage command its layout findings at 100 % and without pictures, in two forms made
// in one pass: text lines as the layout command prints them, and a JSON array. Nothing is printed
// here, and the names of skipped folders are not handed back.
KelRmLayoutSummary KelRmLayoutOfFolder(const std::wstring& folder, const std::wstring& base,
                                       const std::wstring& reference)
{
    std::vector<std::wstring> skipped;
    KelRmLayoutSummary summary;
    std::vector<std::wstring> items;
    for (const CultureLayout& c : LayOutFolder(L"coverage", folder, base, reference, L"", skipped)) {
        summary.overflows += c.Overflows();
        summary.errors += c.Errors();
        for (const std::wstring& line : Lines(c, false))
            summary.lines.push_back(line);
        // The array holds three shapes of object, told apart by their members: a culture with an
        // error, a dialog with an error, and a control whose text does not fit. Texts that fit are
        // left out, so a folder without findings gives "[]".
        if (!c.error.empty())
            items.push_back(L"{\"culture\": " + KelRmJsonString(c.culture) + L", \"error\": " +
                            KelRmJsonString(c.file + L": " + c.error) + L"}");
        for (const KelRmLaidOutDialog& d : c.dialogs) {
            std::wstring head =
                L"{\"culture\": " + KelRmJsonString(c.culture) + L", \"dialog\": " + KelRmJsonString(d.name);
            if (!d.error.empty())
                items.push_back(head + L", \"error\": " + KelRmJsonString(d.error) + L"}");
            for (const KelRmControlFit& f : d.fit.controls)
                if (f.Overflows())
                    items.push_back(head + L", \"id\": " + KelRmNumber(static_cast<LONG>(f.id)) + L", \"context\": " +
                                    KelRmJsonString(L"dialog " + d.name + L" " + f.context) + L", \"kind\": \"" +
                                    KelRmFitKindName(f.kind) + L"\", \"needed\": " + JsonSize(f.needed) +
                                    L", \"available\": " + JsonSize(f.available) + L", \"text\": " +
                                    KelRmJsonString(f.text) + L"}");
        }
    }
    summary.json = L"[";
    for (size_t i = 0; i < items.size(); ++i)
        summary.json += (i ? L", " : L"") + items[i];
    summary.json += L"]";
    return summary;
}

// Draws the dialogs of one DLL into outDir, and its menus too unless one dialog was named. Returns
// 1 when a dialog failed or has text outlined. A name or language that matches nothing throws
// instead, so that a mistyped request does not pass for a clean result.
int KelRmRunPreview(const KelRmPreviewRequest& request)
{
    KelRmResourceImage image(request.dll);
    std::vector<KelRmLaidOutDialog> dialogs =
        KelRmLayOutDialogs(image, request.outDir, request.dialog, request.options);
    std::wstring in = request.options.language ? L" in " + KelRmLanguageName(request.options.language) : L"";
    if (!request.dialog.empty() && dialogs.empty())
        throw KelRmToolError{request.dll, L"has no dialog " + request.dialog + in};
    std::vector<std::wstring> menus;
    if (request.dialog.empty())
        menus = KelRmDrawMenus(image, request.outDir, request.options.language);
    if (dialogs.empty() && menus.empty() && request.options.language != 0)
        throw KelRmToolError{request.dll, L"has no dialog or menu" + in};
    const bool namesScale = NamesScales(request.options.scales);
    // Counts dialogs, not texts, and once for each scale: a dialog with three cut texts at two
    // scales adds 2.
    size_t bad = 0;
    KelRmStream& out = KelRmOut();
    for (const KelRmLaidOutDialog& d : dialogs) {
        if (!d.error.empty()) {
            ++bad;
            // Errors are written even in quiet mode, which holds back only the progress lines.
            KelRmErr() << L"kelrm preview: dialog " << d.name << (namesScale ? L" " + ScalePart(d.scale) : L"") << L": "
                       << d.error << L"\n";
            continue;
        }
        bad += d.fit.OverflowCount() ? 1 : 0;
        if (!KelRmQuiet())
            out << L"preview: dialog " << d.name << (namesScale ? L" " + ScalePart(d.scale) : L"") << L" ("
                << d.fit.width << L"x" << d.fit.height << L", "
                << (d.fit.OverflowCount() ? Plural(d.fit.OverflowCount(), L"text", L"texts") + L" outlined"
                                          : std::wstring(L"every text fits"))
                << L") -> " << d.picture << L"\n";
    }
    if (!KelRmQuiet())
        for (const std::wstring& file : menus)
            out << L"preview: menu -> " << file << L"\n";
    return bad == 0 ? 0 : 1;
}

// Lays out the folder with pictures, adds each culture's texts, progress and coverage, and writes
// index.html last, when everything it links to has been drawn. The exit code is 0 even when texts
// do not fit; only a thrown error makes the command fail.
int KelRmRunReport(const KelRmReportRequest& request)
{
    const std::wstring pictureRoot = KelRmJoinPath(request.outDir, L"pictures");
    KelRmMakeFolders(request.outDir);
    std::vector<std::wstring> skipped;
    std::vector<CultureLayout> cultures =
        LayOutFolder(L"report", request.folder, request.base, request.reference, pictureRoot, skipped, request.scales);

    KelRmReport report;
    report.base = request.base;
    report.referenceCulture = cultures[0].culture;
    report.referenceFile = KelRmReferenceFileName(cultures[0].file);
    report.skipped = skipped;

    KelRmResourceTexts referenceTexts;
    // Read once and kept beyond the image's scope, since every culture is compared with them. This
    // read is not guarded: if the reference DLL cannot be read, the error ends the command before
    // any page is written, whereas another culture's failure only marks that culture.
    std::vector<KelRmResourceEntry> referenceEntries;
    {
        KelRmResourceImage image(cultures[0].file);
        referenceEntries = KelRmReadTextEntries(image);
        referenceTexts = KelRmReadResourceTexts(image, &referenceEntries);
    }
    // Turns a picture's path into a link relative to index.html: "out\pictures\de-DE\x.png"
    // becomes "pictures/de-DE/x.png". No picture gives an empty link. A path without a backslash
    // works too, as npos + 1 is 0 and the whole string is taken.
    auto url = [&](const std::wstring& culture, const std::wstring& picture) {
        if (picture.empty())
            return std::wstring();
        std::wstring name = picture.substr(picture.find_last_of(L'\\') + 1);
        return L"pictures/" + KelRmFileNamePart(culture) + L"/" + name;
    };
    std::map<std::wstring, std::wstring> referencePictures;
    // Name and scale together make the key, such as "101@125", so that a translated dialog is set
    // beside the reference at the same scale.
    for (const KelRmLaidOutDialog& d : cultures[0].dialogs)
        referencePictures[d.name + L"@" + std::to_wstring(d.scale)] = url(cultures[0].culture, d.picture);
    // Menus pair by their pictures' names (menu-<name>.png).
    auto fileName = [](const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); };
    std::map<std::wstring, std::wstring> referenceMenus;
    for (const std::wstring& menu : cultures[0].menus)
        referenceMenus[fileName(menu)] = url(cultures[0].culture, menu);

    size_t overflows = 0;
    for (const CultureLayout& c : cultures) {
        KelRmReportCulture rc;
        rc.culture = c.culture;
        rc.file = c.file;
        rc.error = c.error;
        rc.reference = c.reference;
        // A DLL that could not be laid out is not opened again for its texts or its coverage; it
        // appears on the page with its error alone.
        if (c.error.empty()) {
            try {
                KelRmResourceImage image(c.file);
                KelRmResourceTexts texts = KelRmReadResourceTexts(image, &referenceEntries);
                KelRmFoundRecord record = KelRmReadSourceRecord(image);
                // The source record is optional, and a null pointer stands for a DLL that has
                // none.
                rc.progress = KelRmMeasureProgress(referenceTexts, texts, record.found ? &record.record : nullptr);
            } catch (const KelRmToolError& error) {
                rc.error = error.reason;
            }
            // The callback may be empty, and the reference is not compared with itself. A failure
            // becomes a line of this culture's coverage, so the page is still written for the
            // others.
            if (!c.reference && request.coverage) {
                try {
                    rc.coverage = request.coverage(cultures[0].file, c.culture, c.file);
                } catch (const KelRmToolError& error) {
                    rc.coverage.push_back(L"error    " + (error.file.empty() ? c.file : error.file) + L": " +
                                          error.reason);
                }
            }
        }
        for (const KelRmLaidOutDialog& d : c.dialogs) {
            KelRmReportDialog rd;
            rd.name = d.name;
            rd.scale = d.scale;
            rd.error = d.error;
            rd.picture = url(c.culture, d.picture);
            auto ref = referencePictures.find(d.name + L"@" + std::to_wstring(d.scale));
            if (ref != referencePictures.end())
                rd.referencePicture = ref->second;
            for (const KelRmControlFit& f : d.fit.controls) {
                // Boxes are kept for texts that fit as well as for those that do not; overflows
                // holds the latter only. The context is the key, so it has to be unique within a
                // dialog.
                rd.controls[f.context] = f.box;
                if (f.Overflows())
                    rd.overflows.push_back(f);
            }
            // The first dialog with a known font speaks for the culture; one that failed may have
            // left the face empty.
            if (rc.fontFace.empty())
                rc.fontFace = d.fit.fontFace;
            rc.dialogs.push_back(rd);
        }
        for (const std::wstring& menu : c.menus) {
            KelRmReportMenu rm;
            std::wstring name = fileName(menu);
            // Takes off the 5 characters of "menu-" and the 4 of ".png": "menu-101.png" has 12, so
            // 3 are taken from position 5, giving "101". The numbers must change together with the
            // pattern of the file names.
            rm.name = name.substr(5, name.size() - 9);  // menu-<name>.png
            rm.picture = url(c.culture, menu);
            auto ref = referenceMenus.find(name);
            if (ref != referenceMenus.end())
                rm.referencePicture = ref->second;
            rc.menus.push_back(rm);
        }
        overflows += c.Overflows();
        report.cultures.push_back(rc);
    }
    const std::wstring page = KelRmJoinPath(request.outDir, L"index.html");
    KelRmWriteFileBytes(page, KelRmRenderReport(report));
    if (!KelRmQuiet())
        KelRmOut() << L"report: " << Plural(cultures.size(), L"culture", L"cultures") << L", "
                   << Plural(overflows, L"text does", L"texts do") << L" not fit -> " << page << L"\n";
    return 0;
}
