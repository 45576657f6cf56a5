// kelrm export: the strings of a reference DLL as a file for translators.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmExportReview.h"
#include "Decisions/KelRmMessageUnits.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Decisions/KelRmTextStates.h"
#include "Decisions/KelRmTranslationMemory.h"
#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Formats/KelRmTranslationFile.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmStringTable.h"
#include "Layout/KelRmLayoutRun.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <map>

namespace {

// The two flags are equal when neither or both were given, so the one comparison refuses both
// cases. Past it exactly one is set, and testing po alone decides the format.
KelRmTranslationFormat Format(const KelRmCommandLine& cmd)
{
    bool po = cmd.Flag(L"po");
    bool xliff = cmd.Flag(L"xliff");
    if (po == xliff)
        throw KelRmToolError{L"", L"give one of --po and --xliff"};
    return po ? KelRmTranslationFormat::Po : KelRmTranslationFormat::Xliff;
}

// The part after the last separator of either kind: "in\de/AppRes.dll" gives "AppRes.dll". A path
// without a separator comes back whole, and one that ends in a separator gives an empty name.
std::wstring FileName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A language lookup of 0 marks a name that is no culture. The error's file part stays empty
// because the fault lies in an option, and the text names that option instead.
void CheckCulture(const std::wstring& option, const std::wstring& culture)
{
    if (KelRmCultureLanguage(culture) == 0)
        throw KelRmToolError{L"", L"option --" + option + L": '" + culture + L"' is not a culture name"};
}

struct ExportCounts
{
    KelRmReviewCounts review;
    KelRmMemoryCounts memory;
    // Tells a run without memory from one whose memory matched nothing: Report prints the memory
    // part for the second, with zeros.
    bool withMemory = false;
    size_t strings = 0;
    size_t texts = 0;  // of dialogs, menus, version resources and message tables
};

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end)
{
    // The length test has to come first: for a text shorter than the ending the unsigned
    // subtraction would wrap and substr would throw. For "a.dll" and ".dll" the tail starts at 5 -
    // 4 = 1.
    return text.size() >= end.size() && KelRmEqualNoCase(text.substr(text.size() - end.size()), end);
}

// The memory of --memory's files: PO or XLIFF files of the same language (a
// file of another one is skipped, with a warning), and translated DLLs
// with their reference, given as TRANSLATED.dll=REFERENCE.dll.
std::vector<KelRmMemoryEntry> ReadMemory(const std::vector<std::wstring>& files, const std::wstring& culture)
{
    std::vector<KelRmMemoryEntry> memory;
    for (const std::wstring& item : files) {
        // Only the first '=' splits an item. An item with '=' is taken as a DLL pair whatever its
        // extension, and a lone .dll or .exe enters the branch just to be refused with a message
        // that shows the expected form.
        const size_t eq = item.find(L'=');
        if (eq != std::wstring::npos || EndsWithNoCase(item, L".dll") || EndsWithNoCase(item, L".exe")) {
            // Refuses an item without '=', one with nothing before it ("=R.dll", eq is 0) and one
            // with nothing after it ("T.dll=", eq + 1 is the length).
            if (eq == std::wstring::npos || eq == 0 || eq + 1 == item.size())
                throw KelRmToolError{L"", L"option --memory: a translated DLL goes with its reference: "
                                          L"TRANSLATED.dll=REFERENCE.dll, not '" + item + L"'"};
            const std::wstring translatedPath = item.substr(0, eq), referencePath = item.substr(eq + 1);
            KelRmDllTexts reference = KelRmReadDllTexts(referencePath, true);
            KelRmDllTexts translated = KelRmReadDllTexts(translatedPath, false);
            // Strings pair up by id, and ids found in only one DLL are passed over. An empty text
            // or one equal to the reference's holds no translation, so neither becomes an entry;
            // the third field says where the text came from.
            for (const auto& s : reference.strings) {
                auto t = translated.strings.find(s.first);
                if (t != translated.strings.end() && !t->second.empty() && t->second != s.second)
                    memory.push_back({s.second, t->second, translatedPath + L", " + KelRmNumber(s.first)});
            }
            std::vector<KelRmResourceText> referenceTexts, translatedTexts;
            // KelRmTextsOfAll is given entries and no path, so its error is thrown again with the
            // path of the DLL at hand. Each DLL has its own try block so that the message names
            // the right one of the pair.
            try {
                referenceTexts = KelRmTextsOfAll(reference.entries);
            } catch (const KelRmToolError& error) {
                throw KelRmToolError{referencePath, error.reason};
            }
            try {
                // The reference's entries go in along with the translated DLL's, as Export also
                // does; the resulting contexts are then looked up among the reference's.
                translatedTexts = KelRmTextsOfAll(translated.entries, &reference.entries);
            } catch (const KelRmToolError& error) {
                throw KelRmToolError{translatedPath, error.reason};
            }
            // The map holds pointers into referenceTexts, so that vector must not grow or be
            // reordered while the map is in use. If a context occurs twice, the last text wins.
            std::map<std::wstring, const KelRmResourceText*> byContext;
            for (const KelRmResourceText& t : referenceTexts)
                byContext[t.context] = &t;
            for (const KelRmResourceText& t : translatedTexts) {
                auto r = byContext.find(t.context);
                if (r != byContext.end() && t.text != r->second->text)
                    memory.push_back({r->second->text, t.text, translatedPath + L", " + t.context});
            }
            // The pair is fully handled here; what follows would read the whole item as the name
            // of one PO or XLIFF file.
            continue;
        }
        KelRmTranslation file = KelRmReadTranslation(item);
        // Only the primary language is compared, so a de-AT file serves as memory for de-DE. A
        // file that states no culture is accepted without the test.
        if (!file.culture.empty() &&
            PRIMARYLANGID(KelRmCultureLanguage(file.culture)) != PRIMARYLANGID(KelRmCultureLanguage(culture))) {
            KelRmErr() << L"kelrm export: " << item << L": skipped as memory: its language " << file.culture
                       << L" is not " << culture << L"'s\n";
            continue;
        }
        for (KelRmMemoryEntry& entry : KelRmMemoryOfUnits(file.units, item))
            memory.push_back(std::move(entry));
    }
    return memory;
}

// Where each dialog text of the reference is seen: every dialog drawn once
// to folder (as preview draws it, without outlines), and for each text's
// context a note naming the picture and the place in it.
struct PictureNotes
{
    // Keyed by the context of a unit, such as "dialog 100 control 1004", since Export looks notes
    // up by unit.context. A key built differently would simply never be found, without an error.
    std::map<std::wstring, std::wstring> notes;
    // Counts the dialogs that got a picture, not the notes; ReportPictures prints it.
    size_t pictures = 0;
};

// Position, then size, where the size is the difference of the edges: left 12, top 40, right 72,
// bottom 54 gives "12,40 60x14 px".
std::wstring RectText(const RECT& r)
{
    return KelRmNumber(r.left) + L"," + KelRmNumber(r.top) + L" " + KelRmNumber(r.right - r.left) + L"x" +
           KelRmNumber(r.bottom - r.top) + L" px";
}

// Lays out and draws the dialogs of the reference, then turns each result into notes. The result
// depends on the reference alone, which is why one call can serve the files of many cultures.
PictureNotes DrawPictures(const std::wstring& referencePath, const std::wstring& folder)
{
    PictureNotes out;
    KelRmResourceImage image(referencePath);
    KelRmLayoutOptions options;
    options.outline = false;
    for (const KelRmLaidOutDialog& d : KelRmLayOutDialogs(image, folder, std::wstring(), options)) {
        // Without a picture there is nothing for a note to point to, so such a dialog adds neither
        // notes nor to the count.
        if (d.picture.empty())
            continue;
        ++out.pictures;
        // Forward slashes: the note is read on every platform, and a PO file's readers split at neither.
        std::wstring picture = d.picture;
        std::replace(picture.begin(), picture.end(), L'\\', L'/');
        // Start of the context shared by the texts of one dialog: for the name 100 the keys become
        // "dialog 100 caption" and "dialog 100 " followed by the control's own context.
        const std::wstring group = L"dialog " + d.name;
        // The caption has no control box of its own, so its note gives the whole dialog, from 0,0
        // with the fitted width and height.
        out.notes[group + L" caption"] = L"picture: " + picture + L", the dialog at 0,0 " +
                                         KelRmNumber(d.fit.width) + L"x" + KelRmNumber(d.fit.height) + L" px";
        for (const KelRmControlFit& c : d.fit.controls)
            out.notes[group + L" " + c.context] = L"picture: " + picture + L", control at " + RectText(c.box);
    }
    return out;
}

// The line must stay out of standard output when the exported file itself goes there, hence the
// test for "-". The folder run passes an empty out, which selects standard output for the message.
void ReportPictures(const PictureNotes& pictures, const std::wstring& folder, const std::wstring& out)
{
    if (KelRmQuiet())
        return;
    (out == L"-" ? KelRmErr() : KelRmOut())
        << L"export: " << pictures.pictures << (pictures.pictures == 1 ? L" dialog" : L" dialogs") << L" drawn -> "
        << folder << L"\n";
}

// Builds one unit list from the DLLs, lets the record, the memory and the picture notes change it
// in that order, writes it and counts the result. Both pointers may be null, are only read, and
// must stay valid during the call. Errors leave as KelRmToolError, and the folder run decides by
// their file name whether to go on.
ExportCounts Export(const std::wstring& referencePath, const std::wstring& translationPath,
                    const std::wstring& previousPath, const std::wstring& sourceCulture, const std::wstring& culture,
                    KelRmTranslationFormat format, const std::wstring& out,
                    const std::vector<KelRmMemoryEntry>* memory = nullptr, const PictureNotes* pictures = nullptr)
{
    KelRmDllTexts reference = KelRmReadDllTexts(referencePath, true);
    // Without a translation path this stays as constructed, and the reference's strings are
    // matched against its string table as it is.
    KelRmDllTexts translation;
    if (!translationPath.empty())
        translation = KelRmReadDllTexts(translationPath, false);
    // A translation that records what it was made from says itself what is
    // stale and what was never translated; the previous reference is then
    // not needed (the two agree where both are given).
    const bool recorded = translation.record.found;
    // From here on previousUsed is tested, not previousPath. When the translation has a record it
    // is empty, so the old DLL is not opened and the builders below get null.
    const std::wstring previousUsed = recorded ? std::wstring() : previousPath;
    KelRmDllTexts previous;
    if (!previousUsed.empty())
        previous = KelRmReadDllTexts(previousUsed, false);

    // Reads the resource texts of one DLL and adds its path to an error. The path must be the very
    // one the caller passed in: the folder run compares it with the culture's file to tell a bad
    // culture DLL from a bad reference.
    auto texts = [](const KelRmDllTexts& dll, const std::wstring& path, const KelRmDllTexts* named) {
        try {
            return KelRmTextsOfAll(dll.entries, named != nullptr ? &named->entries : nullptr);
        } catch (const KelRmToolError& error) {
            throw KelRmToolError{path, error.reason};
        }
    };
    std::vector<KelRmResourceText> referenceTexts = texts(reference, referencePath, nullptr);
    // The translation and the previous DLL are both read against the reference's entries; the
    // reference itself is read with none.
    std::vector<KelRmResourceText> translationTexts =
        translationPath.empty() ? std::vector<KelRmResourceText>() : texts(translation, translationPath, &reference);
    std::vector<KelRmResourceText> previousTexts =
        previousUsed.empty() ? std::vector<KelRmResourceText>() : texts(previous, previousUsed, &reference);

    KelRmTranslation file;
    // Only the bare file name goes into original; the full path is kept apart in referencePath.
    file.original = FileName(referencePath);
    file.sourceCulture = sourceCulture;
    file.culture = culture;
    file.referencePath = referencePath;
    file.translationPath = translationPath;
    // Null says that there is no previous reference to compare with, which is different from
    // passing one whose table is empty.
    file.units =
        KelRmBuildUnits(reference.strings, translation.strings, previousUsed.empty() ? nullptr : &previous.strings);
    ExportCounts counts;
    // Must be taken while the list holds string units only, because the resource units are
    // appended to the same list next.
    counts.strings = file.units.size();
    for (KelRmTranslationUnit& unit :
         KelRmBuildResourceUnits(referenceTexts, translationTexts, previousUsed.empty() ? nullptr : &previousTexts))
        file.units.push_back(std::move(unit));
    // Waits until strings and resource texts are both in the list, so that the record is applied
    // to all of them. It precedes the memory, which fills texts left untranslated, and the record
    // has a say in which those are.
    if (recorded)
        KelRmApplyRecord(file.units, translation.record.record);
    // What the list gained since the strings were counted: 165 units with 120 strings leave 45
    // texts.
    counts.texts = file.units.size() - counts.strings;
    if (memory != nullptr) {
        counts.memory = KelRmApplyMemory(file.units, *memory);
        counts.withMemory = true;
    }
    if (pictures != nullptr) {
        // String units are left out even if a context should match, since the notes describe
        // dialog texts. A dialog text without a note is left as it is.
        for (KelRmTranslationUnit& unit : file.units) {
            auto note = pictures->notes.find(unit.context);
            if (!unit.IsString() && note != pictures->notes.end())
                unit.moreNotes.push_back(note->second);
        }
    }
    // Messages that count as plural entries in the target language's forms
    // (after the memory, which gives whole messages).
    KelRmMessagesForExport(file);
    // "-" is standard output, as for msgcat -o -.
    if (out == L"-") {
        KelRmOut().WriteBytes(KelRmWriteTranslation(file, format));
        // Written through before the summary says so: a full disk is an error, not a success.
        KelRmOut().Flush();
        // A reader that closed the pipe early, as head does, is not treated as an error; another
        // failed write, such as a full disk, is.
        if (KelRmOut().Failed() && !KelRmOut().ReaderGone())
            throw KelRmToolError{L"standard output", KelRmSystemMessage(KelRmOut().Error(), L"standard output")};
    } else
        KelRmWriteFileBytes(out, KelRmWriteTranslation(file, format));
    // Only warns, as the file is already written at this point. The warnings go to the error
    // stream, so they cannot mix with a file sent to standard output.
    for (const KelRmTranslationUnit& unit : file.units) {
        if (KelRmHasLoneSurrogate(unit.source) || KelRmHasLoneSurrogate(unit.target))
            KelRmErr() << L"kelrm export: " << out << L": " << (unit.IsString() ? L"id " : L"") << unit.Key()
                       << L": half a surrogate pair, written as U+FFFD (an import will not restore it)\n";
    }
    // Counted last, so that the summary reflects the units as they were written, with the record,
    // the memory and the plural step applied.
    counts.review = KelRmCountReview(file.units);
    return counts;
}

// Prints one summary line per exported file. Texts of other resources are mentioned only if there
// are some, while the memory part depends on whether a memory was given.
void Report(const std::wstring& culture, const ExportCounts& all, const std::wstring& out)
{
    if (KelRmQuiet())
        return;
    const KelRmReviewCounts& counts = all.review;
    // With the file itself on standard output the summary goes beside it.
    KelRmStream& stream = out == L"-" ? KelRmErr() : KelRmOut();
    stream << L"export: " << culture << L": " << all.strings << L" strings, ";
    if (all.texts > 0)
        stream << all.texts << L" texts of dialogs, menus and other resources, ";
    // Untranslated is what remains of the total: 165 units with 120 translated and 15 to review
    // leave 30.
    stream << counts.translated << L" translated, " << counts.fuzzy << L" to review, "
           << (counts.total - counts.translated - counts.fuzzy) << L" untranslated";
    if (all.withMemory)
        stream << L" (memory: " << all.memory.exact << L" to review, " << all.memory.similar << L" with similar texts)";
    stream << L" -> "
           << (out == L"-" ? std::wstring(L"standard output") : out) << L"\n";
}

}  // namespace

// The number after each Use tells which form of the command reads the option: 1 for a single
// reference DLL, 2 for --folder, 3 for both. It has to agree with the two branches of
// KelRmExportCommand, so an option that starts to be read in the other branch needs its number
// changed too.
const KelRmCommandDecl kKelRmExportDecl = {
    L"export",
    {L"REFERENCE.dll", L""},
    L"the strings as a file for translators",
    {
        {L"translation", L"DLL", L"the current translation DLL", KelRmOption::Use::Optional, 1},
        {L"language", L"C", L"the translation's culture", KelRmOption::Use::Required, 1, L"-l"},
        KelRmFolderOption(2),
        KelRmBaseOption(2),
        KelRmReferenceOption(2),
        {L"po", nullptr, L"write gettext PO", KelRmOption::Use::OneOf, 3},
        {L"xliff", nullptr, L"write XLIFF 1.2", KelRmOption::Use::OneOf, 3},
        {L"out", L"FILE", L"the file to write (- is stdout)", KelRmOption::Use::Required, 1, L"-o"},
        {L"out-dir", L"D", L"with --folder: the folder to write to", KelRmOption::Use::Required, 2},
        {L"previous-reference", L"OLD.dll", L"the reference the translation was made from", KelRmOption::Use::Optional,
         1},
        {L"source-language", L"C", L"the reference's culture", KelRmOption::Use::Optional, 1, nullptr, false,
         kKelRmDefaultReference},
        {L"memory", L"FILE", L"a PO, XLIFF or T.dll=REF.dll to reuse", KelRmOption::Use::Optional, 1,
         nullptr, true},
        {L"pictures", L"DIR", L"draw the dialogs to DIR, notes name them", KelRmOption::Use::Optional, 3},
    },
    L"Writes the strings of the reference DLL (the source language) as a gettext PO\n"
    L"or an XLIFF 1.2 file for translators of culture C: one entry per string id\n"
    L"(PO msgctxt, XLIFF resname), the reference text as the source, the text of\n"
    L"the current translation DLL (--translation) as the translation, or empty.\n"
    L"Notes name the inserts and printf conversions a translation must keep.\n"
    L"\n"
    L"The texts of {kinds} (of a version resource, the values meant\n"
    L"for people) come with them, each under a context that names its place\n"
    L"(\"dialog 100 control 1004\", \"menu 200 item 40001\", a menu path where an\n"
    L"item has no id of its own, \"version FileDescription\", \"message 0x1001\"), with\n"
    L"notes on its kind, its room in dialog units and pixels, and the hotkey '&'\n"
    L"and accelerator part to keep; XLIFF groups them per resource (restype\n"
    L"x-dialog, x-menu, ...) and gives each text its restype, coord and font.\n"
    L"\n"
    L"A translation DLL written by kelrm import records what it was made from: a\n"
    L"text whose reference changed since then (stale) is marked for review (PO\n"
    L"fuzzy with the old text as #| msgid, XLIFF needs-review-translation with the\n"
    L"old text in a note), and a text it kept in the reference's language, a pseudo\n"
    L"text and one new since then are untranslated, never translated. For a DLL\n"
    L"without that record, --previous-reference names the reference it was made\n"
    L"from, with the same effect.\n"
    L"\n"
    L"With --pictures DIR, every dialog of the reference is drawn once to\n"
    L"DIR\\dialog-<N>.png (as preview draws it); each dialog text gets a note\n"
    L"naming its picture and its place there in the window's pixels (\"picture:\n"
    L"DIR/dialog-100.png, control at 12,40 60x14 px\"; a caption: the dialog).\n"
    L"\n"
    L"With --memory (a translation memory: earlier PO or XLIFF files of the same\n"
    L"language, translated DLLs as TRANSLATED.dll=REFERENCE.dll), a text left\n"
    L"untranslated whose source a memory file translates gets that translation for\n"
    L"review (PO fuzzy, XLIFF needs-review-translation; import does not take it\n"
    L"until a translator confirms it) with a note naming the file; otherwise up to\n"
    L"three similar sources (75 % or more: 100 * (1 - edit distance / longer\n"
    L"length)) are named in notes, \"similar: \"...\" (92 %)\".\n",
    L"With --folder, every culture folder F\\<C>\\<B>Res.dll other than the reference\n"
    L"is exported against F\\<reference>\\<B>Res.dll, to D\\<C>.po or D\\<C>.xlf; a\n"
    L"culture DLL that cannot be read is reported and the others are written\n"
    L"(exit 1).\n"
    L"A translation whose inserts differ from the reference's is marked for review.\n"
    L"Files are written to a temporary name and renamed when complete.\n"};

// Without --folder it exports one file and returns 0, and errors leave as exceptions. With
// --folder it writes one file per culture, and returns 1 if a culture's DLL failed while the run
// could go on.
int KelRmExportCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmExportDecl);
    // Comes before the checks, so that help is shown even when a format or another required option
    // is absent.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmExportDecl);
        return 0;
    }
    KelRmTranslationFormat format = Format(cmd);

    if (!cmd.Has(L"folder")) {
        // The count is checked before element 0 is taken; with no argument the index would be out
        // of range.
        cmd.ExpectPositionals(1, L"the reference DLL");
        const std::wstring& reference = cmd.Positionals()[0];
        std::wstring culture = cmd.Required(L"language");
        CheckCulture(L"language", culture);
        // Value rather than Required, because the declaration gives this option a default. The
        // default goes through the same culture check as a typed name.
        std::wstring sourceCulture = cmd.Value(L"source-language");
        CheckCulture(L"source-language", sourceCulture);
        std::wstring out = cmd.Required(L"out");
        // The overwrite checks all run before memory is read or a dialog is drawn, so a refused
        // output name leaves no pictures behind.
        for (const wchar_t* input : {L"translation", L"previous-reference"}) {
            if (cmd.Has(input))
                KelRmRefuseOverwrite(cmd.Value(input), out);
        }
        KelRmRefuseOverwrite(reference, out);
        const std::vector<std::wstring> memoryFiles = cmd.Values(L"memory");
        // For "T.dll=R.dll" this compares "T.dll" with the output. A plain file name has no '=',
        // find returns npos, and substr then gives the whole name.
        for (const std::wstring& item : memoryFiles)
            KelRmRefuseOverwrite(item.substr(0, item.find(L'=')), out);
        std::vector<KelRmMemoryEntry> memory = ReadMemory(memoryFiles, culture);
        PictureNotes pictures;
        if (cmd.Has(L"pictures")) {
            pictures = DrawPictures(reference, cmd.Value(L"pictures"));
            ReportPictures(pictures, cmd.Value(L"pictures"), out);
        }
        // Null, not an empty list, is passed when --memory or --pictures is absent: Export takes a
        // non-null memory as given and would report it with zeros.
        ExportCounts counts = Export(reference, cmd.Value(L"translation"), cmd.Value(L"previous-reference"),
                                     sourceCulture, culture, format, out, memoryFiles.empty() ? nullptr : &memory,
                                     cmd.Has(L"pictures") ? &pictures : nullptr);
        Report(culture, counts, out);
        return 0;
    }

    cmd.ExpectPositionals(0, L"");
    std::wstring folder = cmd.Required(L"folder");
    std::wstring base = cmd.Required(L"base");
    std::wstring referenceCulture = cmd.Value(L"reference");
    std::wstring outDir = cmd.Required(L"out-dir");
    // The output folder has to exist already; it is not created here. It is checked before the
    // culture folders are listed, so a mistyped name fails at once.
    DWORD attributes = GetFileAttributesW(KelRmLongPath(outDir).c_str());
    // Must precede the directory test: INVALID_FILE_ATTRIBUTES has every bit set, so a missing
    // path would otherwise pass as a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw KelRmToolError{outDir, L"folder not found"};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{outDir, L"is a file, not a folder"};

    // The base is extended to the DLL's file name: "App" looks for "AppRes.dll" in the culture
    // folders.
    std::vector<KelRmCultureFolder> folders = KelRmListCultureFolders(folder, base + L"Res.dll");
    // Supplies the DLL that each culture is exported against, and its folder name becomes the
    // source culture of the files.
    KelRmCultureFolder referenceFolder = KelRmTakeReference(folders, folder, base + L"Res.dll", referenceCulture);
    // The reference's dialogs are drawn once, for every culture's file.
    PictureNotes pictures;
    if (cmd.Has(L"pictures")) {
        pictures = DrawPictures(referenceFolder.file, cmd.Value(L"pictures"));
        ReportPictures(pictures, cmd.Value(L"pictures"), L"");
    }

    // Skipped folders count as neither done nor failed, so a run in which everything was skipped
    // ends in the error after the loop.
    size_t done = 0;
    size_t failed = 0;
    for (size_t i = 0; i < folders.size(); ++i) {
        const KelRmCultureFolder& f = folders[i];
        // A skipped entry is only a notice: it does not change the exit code, and quiet mode drops
        // the message.
        if (f.kind != KelRmCultureFolder::Kind::Culture) {
            if (!KelRmQuiet())
                KelRmErr() << L"kelrm export: " << f.file << L": skipped ("
                           << (f.kind == KelRmCultureFolder::Kind::NotACulture ? L"not a culture name"
                                                                               : L"a folder, not a DLL")
                           << L")\n";
            continue;
        }
        // The position counts skipped entries as well, so the shown numbers can jump, from [2/5]
        // to [4/5] for example.
        if (KelRmShowProgress()) {
            KelRmErr() << L"kelrm export: [" << (i + 1) << L"/" << folders.size() << L"] " << f.name << L"\n";
            KelRmErr().Flush();
        }
        // The culture's folder name becomes the file name: de-DE gives de-DE.po or de-DE.xlf in
        // the output folder.
        std::wstring out = KelRmJoinPath(outDir, f.name + (format == KelRmTranslationFormat::Po ? L".po" : L".xlf"));
        // Only an error that names this culture's own DLL is reported and counted. One about the
        // reference or the output file is thrown on and ends the run, since it is not a matter of
        // this one culture.
        try {
            ExportCounts counts = Export(referenceFolder.file, f.file, L"", referenceFolder.name, f.name, format, out,
                                         nullptr, cmd.Has(L"pictures") ? &pictures : nullptr);
            Report(f.name, counts, out);
            ++done;
        } catch (const KelRmToolError& error) {
            // One unreadable culture does not hold up the others' files.
            if (error.file != f.file)
                throw;
            KelRmErr() << L"kelrm export: " << error.file << L": " << error.reason << L"\n";
            ++failed;
        }
    }
    // Not a single culture was tried, so the run is an error rather than an empty success.
    if (done == 0 && failed == 0)
        throw KelRmToolError{folder, L"holds no culture besides the reference " + referenceFolder.name};
    // One failed culture is enough for exit code 1, even though the other files were written.
    return failed == 0 ? 0 : 1;
}
