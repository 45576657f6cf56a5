// kelrm diff: what changed in the string tables between two builds.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmDiffClassify.h"
#include "Decisions/KelRmMessageUnits.h"
#include "Decisions/KelRmResourceChecks.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <map>

namespace {

// One change of one culture (none when two DLLs are compared).
struct Change : KelRmStringChange
{
    // The table prints a culture prefix only when this is not empty, while the JSON output goes by
    // --base instead.
    std::wstring culture;
    // From the DLLs' records, when they have one: "translated", "untranslated", ...
    std::wstring oldState;
    std::wstring newState;
    const wchar_t* Kind() const { return KelRmChangeName(kind); }
    // The name under which AddStates looks a text up in the DLLs' records: the context when there
    // is one, otherwise the id as text. A change with id 100 and no context has the key "100".
    std::wstring Key() const { return context.empty() ? KelRmNumber(id) : context; }
};

// A culture that only one of the two folders has. Its texts are not compared, so it adds nothing
// to the added, removed and changed counts, but a single one makes the result differ.
struct CultureChange
{
    std::wstring culture;
    std::wstring kind;  // added, removed
    std::wstring file;
};

// What diff reads of a DLL: its strings, and its dialogs, menus, version
// resources and message tables.
struct Contents
{
    // Compare puts this path into the errors it rethrows, so that the message names the DLL at
    // fault.
    std::wstring path;
    KelRmDllTexts dll;
};

// A text whose state changed while its text stayed (an untranslated "OK" now translated as "OK").
struct StateChange
{
    std::wstring culture;
    // The text's name in the record, which is the same form as Change::Key(), so the two can be
    // matched.
    std::wstring key;
    std::wstring oldState;
    std::wstring newState;
};

// The recorded state of one text. An empty result means either that the DLL has no record or that
// its record does not name the text; the output treats both as no state.
std::wstring StateOf(const KelRmDllTexts& dll, const std::wstring& key)
{
    if (!dll.record.found)
        return std::wstring();
    const KelRmRecordedText* t = dll.record.record.Find(key);
    return t != nullptr ? std::wstring(KelTextStateName(t->state)) : std::wstring();
}

// The states of the changes of one culture, and the texts whose state alone changed.
void AddStates(const std::wstring& culture, const KelRmDllTexts& before, const KelRmDllTexts& after,
               std::vector<Change>& changes, size_t first, std::vector<StateChange>& states)
{
    // Without a record on either side the changes keep their empty states, and no state is printed
    // for them.
    if (!before.record.found && !after.record.found)
        return;
    // Used as a set of the keys that are already listed as changes of this culture; the value is
    // never read.
    std::map<std::wstring, bool> changed;
    // Starts at first because the list also holds the changes of the cultures compared earlier,
    // whose states came from other DLLs. With 5 earlier changes and 2 new ones, only indices 5 and
    // 6 are filled in.
    for (size_t i = first; i < changes.size(); ++i) {
        changes[i].oldState = StateOf(before, changes[i].Key());
        changes[i].newState = StateOf(after, changes[i].Key());
        changed[changes[i].Key()] = true;
    }
    // One record is enough to give the changes above a state on one side, but a change of state
    // alone can be told only from two records.
    if (!before.record.found || !after.record.found)
        return;
    for (const KelRmRecordedText& t : after.record.record.texts) {
        const KelRmRecordedText* old = before.record.record.Find(t.name);
        // A text that the old record lacks has no state to compare with and is passed over. A text
        // in the changed set already shows both its states on its own line, so listing it here
        // would report it twice.
        if (old != nullptr && old->state != t.state && changed.count(t.name) == 0)
            states.push_back(StateChange{culture, t.name, KelTextStateName(old->state), KelTextStateName(t.state)});
    }
}

// A structural difference of one culture's dialogs and menus.
struct Structure
{
    std::wstring culture;
    KelRmResourceFinding finding;
};

// Compares one pair of DLLs and appends to the three lists without clearing them, so that the
// command can call it once per culture and print everything together.
void Compare(const std::wstring& culture, const Contents& before, const Contents& after, std::vector<Change>& changes,
             std::vector<Structure>& structure, std::vector<StateChange>& states)
{
    // Marks where this culture's changes begin; AddStates needs it, so it must be taken before the
    // first push_back.
    const size_t first = changes.size();
    for (const KelRmStringChange& change : KelRmCompareStrings(before.dll.strings, after.dll.strings)) {
        Change c;
        // Assigns only the base part of the Change; culture and the two states are fields of the
        // derived struct and are set separately.
        static_cast<KelRmStringChange&>(c) = change;
        c.culture = culture;
        changes.push_back(c);
    }
    std::vector<KelRmResourceText> oldTexts, newTexts;
    // The error is rethrown with the path of the old DLL and its reason kept. The new DLL has a
    // try block of its own below, so that a failure there names the other path.
    try {
        oldTexts = KelRmTextsOfAll(before.dll.entries);
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{before.path, error.reason};
    }
    try {
        newTexts = KelRmTextsOfAll(after.dll.entries, &before.dll.entries);
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{after.path, error.reason};
    }
    for (const KelRmStringChange& change : KelRmCompareTexts(oldTexts, newTexts)) {
        Change c;
        static_cast<KelRmStringChange&>(c) = change;
        c.culture = culture;
        changes.push_back(c);
    }
    // The old entries come first as the reference: what the new DLL lacks is "missing", and what
    // it adds is "not in the reference". Swapping the arguments would turn the two around.
    for (const KelRmResourceFinding& f : KelRmCompareStructure(before.dll.entries, after.dll.entries))
        structure.push_back(Structure{culture, f});
    // Must come after both loops that append changes. If it ran between them, a dialog text whose
    // wording and state both changed would get no states on its change and would be listed as a
    // state change as well.
    AddStates(culture, before.dll, after.dll, changes, first, states);
}

// The state part of a table line, with its two leading spaces, or nothing when neither side has a
// state.
std::wstring StatesText(const Change& c)
{
    if (c.oldState.empty() && c.newState.empty())
        return std::wstring();
    // One state is enough when both are equal or when the text exists on one side only. The new
    // state is preferred: an added text recorded as "translated" gives "  (translated)", and a
    // removed one without a new state shows the old.
    if (c.oldState == c.newState || c.kind != KelRmStringChange::Kind::Changed)
        return L"  (" + (c.newState.empty() ? c.oldState : c.newState) + L")";
    // Only changed texts with differing states get here, and one of the two may be unknown. With
    // no old state and a new one of "translated" the result is "  (? -> translated)".
    return L"  (" + (c.oldState.empty() ? std::wstring(L"?") : c.oldState) + L" -> " +
           (c.newState.empty() ? std::wstring(L"?") : c.newState) + L")";
}

// The culture folders of a set, those that are cultures only.
std::vector<KelRmCultureFolder> Cultures(const std::wstring& folder, const std::wstring& fileName)
{
    std::vector<KelRmCultureFolder> all = KelRmListCultureFolders(folder, fileName);
    std::vector<KelRmCultureFolder> cultures;
    for (const KelRmCultureFolder& f : all) {
        // Folders of another kind are dropped before the pairing, so they are neither compared nor
        // reported as added or removed.
        if (f.kind == KelRmCultureFolder::Kind::Culture)
            cultures.push_back(f);
    }
    return cultures;
}

// Keeps the order and the length of the list, because the pairing answers with indices into these
// names that are then used on the folders themselves.
std::vector<std::wstring> NamesOf(const std::vector<KelRmCultureFolder>& folders)
{
    std::vector<std::wstring> names;
    for (const KelRmCultureFolder& f : folders)
        names.push_back(f.name);
    return names;
}

Contents Read(const std::wstring& path)
{
    // A DLL without a table has no strings: everything of the other one is added or removed.
    return Contents{path, KelRmReadDllTexts(path, false)};
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

}  // namespace

// The option names here must match those that KelRmDiffCommand asks for, "base" and "json", and
// the exit codes in the last text describe its return values.
const KelRmCommandDecl kKelRmDiffDecl = {
    L"diff",
    {L"OLD NEW"},
    L"ids added, removed and changed",
    {
        {L"base", L"B", L"compare the culture folders of OLD and NEW, <B>Res.dll in each", KelRmOption::Use::Optional,
         1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
    },
    L"Compares the string tables of two resource DLLs, or with --base the\n"
    L"F\\<culture>\\<B>Res.dll of two culture folders culture by culture, and lists\n"
    L"the ids added, removed and changed, with old and new text. A culture found\n"
    L"in one folder only is listed as added or removed as a whole.\n"
    L"\n"
    L"The texts of {kinds} are\n"
    L"compared by context the same way (\"changed dialog 100 control 1004\"), and\n"
    L"changes of structure are listed: dialogs, controls (by id and kind) and menu\n"
    L"items (by id) that NEW lacks (\"missing\") or adds (\"not in the reference\").\n",
    L"Exit code 0 when the tables are equal, 1 when they differ, 2 on errors.\n"};

// Returns 0 or 1 only. A KelRmToolError from Compare is not caught here and goes on to the caller.
int KelRmDiffCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmDiffDecl);
    // Handled before the positionals are checked, so that help can be shown without naming two
    // DLLs.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmDiffDecl);
        return 0;
    }
    cmd.ExpectPositionals(2, L"the OLD and NEW DLLs (or folders with --base)");
    // Both are references into cmd, which has to stay alive until the output is written.
    const std::wstring& oldPath = cmd.Positionals()[0];
    const std::wstring& newPath = cmd.Positionals()[1];

    std::vector<Change> changes;
    std::vector<Structure> structure;
    std::vector<StateChange> states;
    std::vector<CultureChange> cultures;
    if (cmd.Has(L"base")) {
        // With --base Foo the file looked for in each culture folder is FooRes.dll.
        std::wstring fileName = cmd.Required(L"base") + L"Res.dll";
        std::vector<KelRmCultureFolder> before = Cultures(oldPath, fileName);
        std::vector<KelRmCultureFolder> after = Cultures(newPath, fileName);
        // The pairing holds indices, not names: in both, first belongs to before and second to
        // after; removed indexes before and added indexes after.
        KelRmCulturePairing pairing = KelRmPairCultures(NamesOf(before), NamesOf(after));
        // The DLL contents are temporaries that last for one call, so only one pair is held at a
        // time. The culture is named as in the old folder.
        for (const auto& pair : pairing.both)
            Compare(before[pair.first].name, Read(before[pair.first].file), Read(after[pair.second].file), changes,
                    structure, states);
        for (size_t i : pairing.removed)
            cultures.push_back(CultureChange{before[i].name, L"removed", before[i].file});
        for (size_t j : pairing.added)
            cultures.push_back(CultureChange{after[j].name, L"added", after[j].file});
    } else {
        Compare(L"", Read(oldPath), Read(newPath), changes, structure, states);
    }

    size_t added = 0, removed = 0, changed = 0;
    for (const Change& c : changes) {
        added += c.kind == KelRmStringChange::Kind::Added ? 1 : 0;
        removed += c.kind == KelRmStringChange::Kind::Removed ? 1 : 0;
        changed += c.kind == KelRmStringChange::Kind::Changed ? 1 : 0;
    }
    // A state that changed while the text stayed is shown, not counted: the texts are equal.
    const bool equal = changes.empty() && cultures.empty() && structure.empty();

    KelRmStream& out = KelRmOut();
    // The JSON is written by hand: each item but the first puts a comma in front of itself, and an
    // empty list closes on the same line as "[]".
    if (cmd.Flag(L"json")) {
        out << L"{\n  \"old\": " << KelRmJsonString(oldPath) << L",\n  \"new\": " << KelRmJsonString(newPath);
        // The key is written with --base even when the list is empty, and left out when two DLLs
        // are compared.
        if (cmd.Has(L"base")) {
            out << L",\n  \"cultures\": [";
            for (size_t i = 0; i < cultures.size(); ++i)
                out << (i != 0 ? L"," : L"") << L"\n    {\"culture\": " << KelRmJsonString(cultures[i].culture)
                    << L", \"change\": " << KelRmJsonString(cultures[i].kind) << L", \"file\": "
                    << KelRmJsonString(cultures[i].file) << L"}";
            out << (cultures.empty() ? L"]" : L"\n  ]");
        }
        out << L",\n  \"changes\": [";
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& c = changes[i];
            out << (i != 0 ? L"," : L"") << L"\n    {";
            if (cmd.Has(L"base"))
                out << L"\"culture\": " << KelRmJsonString(c.culture) << L", ";
            out << L"\"change\": " << KelRmJsonString(c.Kind()) << L", ";
            // A change has either a numeric "id" or a string "context", never both.
            if (c.context.empty())
                out << L"\"id\": " << c.id;
            else
                out << L"\"context\": " << KelRmJsonString(c.context);
            // null stands for the side on which the text does not exist, which keeps it apart from
            // a text that exists and is empty.
            out << L", \"old\": "
                << (c.kind == KelRmStringChange::Kind::Added ? std::wstring(L"null") : KelRmJsonString(c.oldText))
                << L", \"new\": "
                << (c.kind == KelRmStringChange::Kind::Removed ? std::wstring(L"null") : KelRmJsonString(c.newText));
            // An unknown state is left out rather than written as an empty string.
            if (!c.oldState.empty())
                out << L", \"oldState\": " << KelRmJsonString(c.oldState);
            if (!c.newState.empty())
                out << L", \"newState\": " << KelRmJsonString(c.newState);
            // Only a changed text has two versions whose forms can be compared; "forms" is omitted
            // when none differ.
            if (c.kind == KelRmStringChange::Kind::Changed) {
                const std::vector<std::wstring> forms = KelRmCompareMessageForms(c.oldText, c.newText);
                if (!forms.empty()) {
                    out << L", \"forms\": [";
                    for (size_t k = 0; k < forms.size(); ++k)
                        out << (k != 0 ? L", " : L"") << KelRmJsonString(forms[k]);
                    out << L"]";
                }
            }
            out << L"}";
        }
        out << (changes.empty() ? L"]" : L"\n  ]") << L",\n  \"structure\": [";
        for (size_t i = 0; i < structure.size(); ++i) {
            const Structure& s = structure[i];
            out << (i != 0 ? L"," : L"") << L"\n    {";
            if (cmd.Has(L"base"))
                out << L"\"culture\": " << KelRmJsonString(s.culture) << L", ";
            out << L"\"where\": " << KelRmJsonString(s.finding.where) << L", \"what\": "
                << KelRmJsonString(s.finding.what) << L"}";
        }
        out << (structure.empty() ? L"]" : L"\n  ]") << L",\n  \"states\": [";
        for (size_t i = 0; i < states.size(); ++i) {
            out << (i != 0 ? L"," : L"") << L"\n    {";
            if (cmd.Has(L"base"))
                out << L"\"culture\": " << KelRmJsonString(states[i].culture) << L", ";
            out << L"\"name\": " << KelRmJsonString(states[i].key) << L", \"oldState\": "
                << KelRmJsonString(states[i].oldState) << L", \"newState\": " << KelRmJsonString(states[i].newState)
                << L"}";
        }
        // "equal" follows the exit code, so it can be true while "states" has items.
        out << (states.empty() ? L"]" : L"\n  ]") << L",\n  \"added\": " << added << L",\n  \"removed\": " << removed
            << L",\n  \"changed\": " << changed << L",\n  \"equal\": " << (equal ? L"true" : L"false") << L"\n}\n";
    } else {
        for (const CultureChange& c : cultures)
            out << c.culture << L"  " << c.kind << L" culture  " << c.file << L"\n";
        for (const Structure& s : structure) {
            if (!s.culture.empty())
                out << s.culture << L"  ";
            out << L"structure " << s.finding.where << L": " << s.finding.what << L"\n";
        }
        for (const Change& c : changes) {
            if (!c.culture.empty())
                out << c.culture << L"  ";
            // The three labels are padded to eight characters, as is "state" further down, so that
            // the keys line up.
            out << (c.kind == KelRmStringChange::Kind::Changed ? L"changed "
                    : c.kind == KelRmStringChange::Kind::Added ? L"added   "
                                                               : L"removed ")
                << c.Key() << L"  ";
            if (c.kind == KelRmStringChange::Kind::Changed)
                out << Quoted(c.oldText) << L" -> " << Quoted(c.newText);
            else
                out << Quoted(c.kind == KelRmStringChange::Kind::Added ? c.newText : c.oldText);
            out << StatesText(c) << L"\n";
            // A message that counts or chooses: which of its forms changed.
            if (c.kind == KelRmStringChange::Kind::Changed) {
                for (const std::wstring& form : KelRmCompareMessageForms(c.oldText, c.newText))
                    out << L"        form " << form << L"\n";
            }
        }
        for (const StateChange& st : states) {
            if (!st.culture.empty())
                out << st.culture << L"  ";
            out << L"state   " << st.key << L"  " << st.oldState << L" -> " << st.newState << L"\n";
        }
        // The counts of changes are always printed, the structural and state parts only when there
        // are any, for example "diff: 2 added, 0 removed, 1 changed; 1 structural change; 3 states
        // changed".
        out << L"diff: " << added << L" added, " << removed << L" removed, " << changed << L" changed";
        if (!structure.empty())
            out << L"; " << structure.size() << L" structural change" << (structure.size() == 1 ? L"" : L"s");
        if (!states.empty())
            out << L"; " << states.size() << L" state" << (states.size() == 1 ? L"" : L"s") << L" changed";
        // Printed with --base even for none, as "; 0 cultures added or removed".
        if (cmd.Has(L"base"))
            out << L"; " << cultures.size() << L" culture" << (cultures.size() == 1 ? L"" : L"s")
                << L" added or removed";
        out << L"\n";
    }
    // The same result for table and JSON. A run that found nothing but state changes returns 0.
    return equal ? 0 : 1;
}
