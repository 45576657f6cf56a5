/*
 * Turns the text of a gettext PO file into a KelRmTranslation and back. For reading, KelRmParsePo
 * brings the bytes to UTF-8 and PoReader collects lines into an Entry; Finish checks each complete
 * entry and stores one unit per place it names, or takes the file's settings from the header
 * entry. Broken syntax throws with a line number, while doubtful translations are only listed in
 * faults. For writing, KelRmWritePo builds the header and then the units in their order, with
 * Field, Comment and Escape producing the lines. What is written has to keep to the order that
 * Read demands.
 */
#include "Formats/KelRmPoFile.h"

#include "Formats/KelRmCharset.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <set>

namespace {

// "2026-12-23 12:00+0000", the date form of PO headers.
std::string NowUtc()
{
    // GetSystemTime gives UTC, which is why the offset in the format is a fixed +0000.
    SYSTEMTIME t = {};
    GetSystemTime(&t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u+0000", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return buf;
}

// One C string literal's body: the escapes gettext reads back.
std::string Escape(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        // Bytes of UTF-8 sequences are 0x80 and up; as a signed char they would be negative and
        // pass the test for control characters below.
        unsigned char ch = static_cast<unsigned char>(c);
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\v':
            out += "\\v";
            break;
        default:
            // Other control characters take exactly three octal digits, so a digit after them is
            // not drawn in: 0x1B followed by "1" gives \0331, which Literal reads as 27 and then
            // "1".
            if (ch < 0x20 || ch == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", ch);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// keyword "text", split after each line break the way gettext writes it.
std::string Field(const char* keyword, const std::wstring& text)
{
    std::string utf8 = KelRmToUtf8(text);
    size_t firstBreak = utf8.find('\n');
    std::string out = keyword;
    // A single line break at the very end does not split the text: "a\n" stays on the keyword's
    // line, while "a\nb" gives an empty string there, then "a\n" and "b" on lines of their own.
    if (firstBreak == std::string::npos || firstBreak + 1 == utf8.size())
        return out + " \"" + Escape(utf8) + "\"\n";
    out += " \"\"\n";
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        // end lies one past the break, so each piece keeps the break that closes it.
        end = end == std::string::npos ? utf8.size() : end + 1;
        out += "\"" + Escape(utf8.substr(start, end - start)) + "\"\n";
        start = end;
    }
    return out;
}

// mark selects the kind of comment: "#" a plain one, "#." a note, "#:" a reference.
std::string Comment(const char* mark, const std::wstring& text)
{
    // A comment ends at its line: a break inside would start a line gettext cannot read.
    std::string utf8 = KelRmToUtf8(text);
    for (char& c : utf8) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return std::string(mark) + " " + utf8 + "\n";
}

// ---- reading ----

struct Entry
{
    // The first line of the entry, its comments included; 0 until one is read.
    size_t line = 0;
    bool obsolete = false;
    bool fuzzy = false;
    bool cFormat = false;
    // The has flags tell a keyword with an empty string from a missing one: the header has a msgid
    // that is empty.
    bool hasContext = false;
    bool hasId = false;
    // Set by msgstr and by msgstr[n] alike. From then on the entry may be complete, and the next
    // comment, msgid or msgctxt begins a new one.
    bool hasStr = false;
    bool plural = false;
    std::string context;
    std::string id;
    std::string idPlural;
    // The plain msgstr; the forms of a plural entry go to strs instead.
    std::string str;
    std::vector<std::string> strs;  // msgstr[0], msgstr[1], ...
    std::vector<std::string> references;
};

// Reads one file in one pass, so each file needs a new reader. It keeps references to the bytes
// and the path, and both must outlive it.
class PoReader
{
public:
    PoReader(const std::string& bytes, const std::wstring& path) : m_bytes(bytes), m_path(path) {}

    KelRmTranslation Read()
    {
        size_t pos = m_bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        // The string that a continuation line adds to. It points into entry, and is null after a
        // comment, where no string may follow.
        std::string* field = nullptr;
        Entry entry;
        bool started = false;
        size_t lineNo = 0;
        // "<=" lets the last line through when it has no line break. After a final break it yields
        // one more, empty line, which is skipped.
        while (pos <= m_bytes.size()) {
            size_t end = m_bytes.find('\n', pos);
            if (end == std::string::npos)
                end = m_bytes.size();
            std::string line = m_bytes.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            m_line = lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Blank lines separate nothing in gettext's grammar: a comment
            // block, a msgid and its msgstr may each stand apart.
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos)
                continue;
            line = line.substr(first);
            if (line.compare(0, 2, "#~") == 0) {
                // An obsolete entry is kept by tools for memory, never used.
                if (!started || entry.hasStr)
                    Finish(entry, started);
                started = true;
                entry.obsolete = true;
                if (entry.line == 0)
                    entry.line = lineNo;
                field = nullptr;
                continue;
            }
            if (line[0] == '#') {
                // A comment after a msgstr already belongs to the next entry.
                if (entry.hasStr || entry.obsolete)
                    Finish(entry, started);
                // A comment inside an entry ends it where msgfmt does: before its msgstr.
                if (entry.hasContext || entry.hasId) {
                    m_line = lineNo;
                    Fail(entry.hasId ? L"a comment between msgid and msgstr (msgstr missing)"
                                     : L"a comment between msgctxt and msgid (msgid missing)");
                }
                if (!started) {
                    started = true;
                    entry.line = lineNo;
                }
                // "#, fuzzy, c-format" sets both marks; other flags are ignored, as are the
                // remaining kinds of comment, such as "#." and "#|".
                if (line.compare(0, 2, "#,") == 0) {
                    for (const std::string& flag : Split(line.substr(2), ",")) {
                        if (flag == "fuzzy")
                            entry.fuzzy = true;
                        else if (flag == "c-format")
                            entry.cFormat = true;
                    }
                } else if (line.compare(0, 2, "#:") == 0) {
                    // One line may hold several references, and an entry several such lines; they
                    // are collected in order.
                    for (const std::string& ref : Split(line.substr(2), " \t"))
                        entry.references.push_back(ref);
                }
                field = nullptr;
                continue;
            }
            if (line[0] == '"') {
                if (field == nullptr || entry.obsolete)
                    Fail(L"a string without a keyword before it");
                *field += Literal(line);
                continue;
            }
            // The keyword ends at a blank or at the quote, so msgid"x" is read like msgid "x".
            std::string keyword = line.substr(0, line.find_first_of(" \t\""));
            std::string rest = line.substr(keyword.size());
            size_t quote = rest.find_first_not_of(" \t");
            if (quote == std::string::npos || rest[quote] != '"')
                Fail(L"'" + Wide(keyword) + L"' needs a quoted string");
            rest = rest.substr(quote);
            // Only msgctxt and msgid begin a new entry after a msgstr; msgstr[1] must stay with
            // msgstr[0]. After an obsolete entry any keyword begins a new one.
            if (((keyword == "msgctxt" || keyword == "msgid") && entry.hasStr) || entry.obsolete)
                Finish(entry, started);
            if (!started) {
                started = true;
                entry.line = lineNo;
            }
            if (keyword == "msgctxt") {
                // The order within an entry is fixed: msgctxt, msgid, msgid_plural, then msgstr or
                // msgstr[n].
                if (entry.hasContext || entry.hasId)
                    Fail(L"msgctxt out of place");
                entry.hasContext = true;
                field = &entry.context;
            } else if (keyword == "msgid") {
                if (entry.hasId)
                    Fail(L"a second msgid in one entry");
                entry.hasId = true;
                field = &entry.id;
            } else if (keyword == "msgid_plural") {
                if (!entry.hasId || entry.plural || entry.hasStr)
                    Fail(L"msgid_plural out of place");
                entry.plural = true;
                field = &entry.idPlural;
            } else if (keyword == "msgstr") {
                if (!entry.hasId || entry.hasStr)
                    Fail(L"msgstr without its msgid");
                entry.hasStr = true;
                field = &entry.str;
            } else if (keyword.compare(0, 7, "msgstr[") == 0) {
                if (!entry.hasId || !entry.plural)
                    Fail(L"msgstr[] without its msgid_plural");
                // msgstr[0], msgstr[1], ... in their order.
                if (keyword != "msgstr[" + std::to_string(entry.strs.size()) + "]")
                    Fail(L"'" + Wide(keyword) + L"' out of order (msgstr[" +
                         KelRmNumber(static_cast<long long>(entry.strs.size())) + L"] expected)");
                entry.hasStr = true;
                // Growing strs may move its strings, so field is taken again from the new last
                // one.
                entry.strs.emplace_back();
                field = &entry.strs.back();
            } else {
                Fail(L"unknown keyword '" + Wide(keyword) + L"'");
            }
            *field += Literal(rest);
        }
        // No further line closes the last entry, so it is finished here.
        Finish(entry, started);
        return m_result;
    }

private:
    [[noreturn]] void Fail(const std::wstring& reason) const
    {
        throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(m_line)) + L": " + reason};
    }

    std::wstring Wide(const std::string& utf8) const
    {
        return KelRmFromUtf8(utf8, m_path, L"line " + KelRmNumber(static_cast<long long>(m_line)));
    }

    // Leading separators and blanks are skipped and trailing blanks cut, so no part is empty: "
    // fuzzy, c-format" split at "," gives "fuzzy" and "c-format".
    static std::vector<std::string> Split(const std::string& text, const char* separators)
    {
        std::vector<std::string> parts;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t start = text.find_first_not_of(std::string(separators) + " \t", pos);
            if (start == std::string::npos)
                break;
            size_t end = text.find_first_of(separators, start);
            if (end == std::string::npos)
                end = text.size();
            std::string part = text.substr(start, end - start);
            while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
                part.pop_back();
            parts.push_back(part);
            pos = end;
        }
        return parts;
    }

    // The value of "...": escapes resolved, bytes as written.
    std::string Literal(const std::string& text) const
    {
        // The last quote on the line is taken as the closing one; at position 0 it is the opening
        // quote itself, so the string has no end.
        size_t close = text.find_last_of('"');
        if (text.empty() || text[0] != '"' || close == 0)
            Fail(L"unterminated string");
        if (text.find_first_not_of(" \t", close + 1) != std::string::npos)
            Fail(L"text after the closing quote");
        std::string out;
        for (size_t i = 1; i < close; ++i) {
            char c = text[i];
            if (c == '"')
                Fail(L"an unescaped quote inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // Here the closing quote is itself escaped: in "abc\" the backslash is at 4 and the
            // last quote at 5, so nothing is left to escape.
            if (++i >= close)
                Fail(L"a string ends in a backslash");
            char e = text[i];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '?':
                out += '?';
                break;
            case 'x': {
                int value = 0;
                size_t digits = 0;
                // At most two digits are taken, so \x41B is "A" (4 * 16 + 1 = 65) followed by "B".
                // Or-ing with 0x20 makes a letter lower case: "F" becomes "f", 5 + 10 = 15.
                while (i + 1 < close && digits < 2 && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                    char h = text[++i];
                    value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++digits;
                }
                if (digits == 0)
                    Fail(L"\\x without hex digits");
                out += static_cast<char>(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    // One to three octal digits: \033 gives (0 * 8 + 3) * 8 + 3 = 27.
                    for (int k = 0; k < 2 && i + 1 < close && text[i + 1] >= '0' && text[i + 1] <= '7'; ++k)
                        value = value * 8 + (text[++i] - '0');
                    out += static_cast<char>(value);
                } else {
                    Fail(std::wstring(L"unknown escape \\") + static_cast<wchar_t>(static_cast<unsigned char>(e)));
                }
            }
        }
        return out;
    }

    // True for a decimal number from 0 to 65535. The limit of five digits keeps std::stoul from
    // overflowing; 65536 passes it and is refused by value. On false id is left as it was.
    bool ParseId(const std::string& text, UINT& id) const
    {
        if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        unsigned long value = std::stoul(text);
        if (value > 0xFFFF)
            return false;
        id = static_cast<UINT>(value);
        return true;
    }

    // Closes the entry read so far and does nothing when none was started. Read's field may still
    // point into the old entry afterwards, so Read must set it again before adding to it.
    void Finish(Entry& entry, bool& started)
    {
        if (!started)
            return;
        // Both are reset before any return below, so that Read can go on with an empty entry.
        started = false;
        Entry e = entry;
        entry = Entry();
        if (e.obsolete)
            return;
        // Errors about the entry as a whole name its first line, not the line where its end was
        // noticed.
        m_line = e.line;
        // Comments with no entry after them (the end of the file) are no entry.
        if (!e.hasContext && !e.hasId)
            return;
        if (!e.hasId)
            Fail(L"an entry without msgid");
        if (!e.hasStr)
            Fail(L"an entry without msgstr");
        if (e.plural && e.strs.empty())
            Fail(L"a plural entry without msgstr[0]");
        // The header is the entry with an empty msgid and no msgctxt. It gives no unit, and it is
        // read even when marked fuzzy.
        if (!e.hasContext && e.id.empty()) {
            Header(Wide(e.str));
            return;
        }
        // msgfmt --check's checks of a translation it would use.
        if (!e.fuzzy && !e.str.empty() && !e.id.empty()) {
            const std::wstring at = L"line " + KelRmNumber(static_cast<long long>(e.line)) + L": ";
            // Compares two yes-or-no answers: msgid "Name:\n" with msgstr "Name:" is a fault at
            // the end, while two texts without breaks agree.
            if ((e.id.front() == '\n') != (e.str.front() == '\n'))
                m_result.faults.push_back(at + L"msgid and msgstr do not both begin with a line break (\\n)");
            if ((e.id.back() == '\n') != (e.str.back() == '\n'))
                m_result.faults.push_back(at + L"msgid and msgstr do not both end with a line break (\\n)");
            if (e.cFormat && KelRmIsCFormatText(Wide(e.id)) && !KelRmIsCFormatText(Wide(e.str)))
                m_result.faults.push_back(at + L"msgstr is not a C format string, unlike msgid (the entry is "
                                               L"marked c-format): every '%' starts a conversion or is \"%%\"");
        }
        KelRmTranslationUnit unit;
        unit.line = e.line;
        unit.source = Wide(e.id);
        unit.target = Wide(e.str);
        // Fuzzy units are kept with their mark, which leaves their use to the caller.
        unit.fuzzy = e.fuzzy;
        // A message that counts, in gettext's forms: import makes the message again.
        if (e.plural) {
            unit.plural = true;
            unit.sourcePlural = Wide(e.idPlural);
            for (const std::string& form : e.strs)
                unit.targetForms.push_back(Wide(form));
        }
        // The "#: file:place" references name where a text belongs in every
        // tool's hands; msgctxt does not: translate-toolkit drops kelrm's and
        // writes its own for identical sources (the places run together), so
        // a reference wins over a msgctxt that says otherwise. An entry that
        // a tool merged from several places (msguniq, msgcat) has one
        // reference per place, and each place gets the translation.
        std::vector<KelRmTranslationUnit> placed;
        for (const std::string& ref : e.references) {
            // Each place works on a copy of its own; a reference that names no place leaves
            // nothing behind.
            KelRmTranslationUnit at = unit;
            if (Place(ref, at))
                placed.push_back(at);
        }
        if (placed.empty()) {
            // Without a usable reference msgctxt decides: "1004" is string id 1004, "dialog 100
            // control 1004" is a context.
            bool found = e.hasContext && ParseId(e.context, unit.id);
            // Any other context names a text of a dialog, a menu, a version or a message table.
            if (e.hasContext && !found && !e.context.empty()) {
                unit.context = Wide(e.context);
                found = true;
            }
            if (!found)
                Fail(L"the entry names no string id (msgctxt or a \"#: file:id\" reference)");
            placed.push_back(unit);
        }
        for (const KelRmTranslationUnit& u : placed) {
            // insert reports whether the key is new. Ids and contexts are kept apart, and each may
            // occur once in the whole file, whether the second one comes from another entry or
            // from the same one.
            if (u.IsString() ? !m_ids.insert(u.id).second : !m_contexts.insert(u.context).second)
                Fail((u.IsString() ? L"string id " + KelRmNumber(u.id) : L"context \"" + u.context + L"\"") +
                     L" appears twice");
            m_result.units.push_back(u);
        }
    }

    // The id or the context a "#:" reference names: "file:1000" and
    // "file:dialog%20100%20control%201004" as kelrm writes them, the same
    // place URL-encoded with '+' for a space as translate-toolkit writes it
    // ("file:menu+137+item+32784"), or an XLIFF unit's id made a reference.
    bool Place(const std::string& ref, KelRmTranslationUnit& unit) const
    {
        // Only what follows the last colon counts, so colons in the file's name do no harm:
        // "C:\x\a.dll:1000" names id 1000.
        size_t colon = ref.find_last_of(':');
        std::string place = colon == std::string::npos ? ref : ref.substr(colon + 1);
        if (ParseId(place, unit.id))
            return true;
        // Refused here: an empty place, a number too large for an id, and a word without a colon
        // that shows no encoding, such as the first half of a file name containing a blank.
        if (place.empty() || place.find_first_not_of("0123456789") == std::string::npos ||
            (colon == std::string::npos && place.find_first_of("+%") == std::string::npos))
            return false;
        // Every context has a space, which kelrm writes %20: a place without
        // one is in the form whose '+' is a space (a '+' of its own is %2B there).
        bool plusIsSpace = place.find("%20") == std::string::npos;
        // "menu+137+item+32784" has no %20, so it becomes "menu 137 item 32784"; in
        // "dialog%20100%20control%201004" a "+" would stay a "+".
        unit.context = KelRmDecodeReferencePlace(Wide(place), plusIsSpace);
        return !unit.context.empty() && unit.context.find(L' ') != std::wstring::npos;
    }

    // Takes the settings from the header's "Name: value" lines. Names must match exactly in case,
    // lines without a colon are ignored, and a repeated name overrides the earlier one.
    void Header(const std::wstring& text)
    {
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find(L'\n', pos);
            if (end == std::wstring::npos)
                end = text.size();
            std::wstring line = text.substr(pos, end - pos);
            pos = end + 1;
            size_t colon = line.find(L':');
            if (colon == std::wstring::npos)
                continue;
            std::wstring name = line.substr(0, colon);
            std::wstring value = line.substr(colon + 1);
            // For a value of blanks only the search gives npos, and erase then empties it.
            value.erase(0, value.find_first_not_of(L" \t"));
            while (!value.empty() && (value.back() == L' ' || value.back() == L'\t'))
                value.pop_back();
            if (name == L"Language") {
                m_result.culture = KelRmCultureOfGettext(value);
            } else if (name == L"X-Source-Language") {
                m_result.sourceCulture = value;
            } else if (name == L"Plural-Forms") {
                m_result.pluralForms = value;
            }
        }
    }

    const std::string& m_bytes;
    const std::wstring& m_path;
    // The line that errors name: Read sets it to the line at hand, Finish to the first line of the
    // entry.
    size_t m_line = 0;
    std::set<UINT> m_ids;
    std::set<std::wstring> m_contexts;
    KelRmTranslation m_result;
};

}  // namespace

namespace {

// True when every '%' in text belongs to a standard printf conversion or to "%%". With
// conversionsRequired at least one conversion must be there as well, so plain text such as "Open"
// fails with it and passes without.
bool CFormat(const std::wstring& text, bool conversionsRequired)
{
    bool conversions = false;
    size_t covered = 0;
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        // Any '%' the scanner passed over as text is one msgfmt would reject.
        if (text.find(L'%', covered) < p.pos)
            return false;
        covered = p.pos + p.length;
        if (p.kind == KelRmPlaceholder::Kind::Escape) {
            if (text.compare(p.pos, 2, L"%%") != 0)
                return false;
            continue;
        }
        // A single placeholder of another kind makes the whole text no C format.
        if (p.kind != KelRmPlaceholder::Kind::Printf)
            return false;
        std::wstring type = p.type;
        // Stars at the front of type are dropped, so that "*d" is judged as "d".
        while (!type.empty() && type[0] == L'*')
            type.erase(0, 1);
        static const wchar_t* const kStandard[] = {L"", L"hh", L"h", L"l", L"ll", L"L", L"z", L"j", L"t"};
        bool standard = false;
        // All but the last character is the length modifier: "lld" gives "ll" and 'd', while
        // "I64d" gives "I64", which is not in the list. For an empty type the size wraps round to
        // npos and the modifier is empty; the missing conversion is refused below.
        std::wstring modifier = type.substr(0, type.size() - 1);
        for (const wchar_t* m : kStandard)
            standard = standard || modifier == m;
        wchar_t conversion = type.empty() ? L'\0' : type.back();
        if (!standard || std::wstring(L"diouxXeEfFgGaAcsp").find(conversion) == std::wstring::npos ||
            conversion == L'\0')
            return false;
        conversions = true;
    }
    // The loop looks only in front of each placeholder, so the text after the last one is searched
    // here.
    return (conversions || !conversionsRequired) && text.find(L'%', covered) == std::wstring::npos;
}

}  // namespace

// Decides whether KelRmWritePo marks an entry c-format: only a source with a conversion gets the
// flag.
bool KelRmIsCFormat(const std::wstring& text)
{
    return CFormat(text, true);
}

// Used on reading, where a text marked c-format may do without conversions as long as its '%'
// signs are valid.
bool KelRmIsCFormatText(const std::wstring& text)
{
    return CFormat(text, false);
}

// Builds the whole file in memory as UTF-8 with "\n" line ends; nothing is written to disk here.
std::string KelRmWritePo(const KelRmTranslation& translation)
{
    std::string now = NowUtc();
    std::string out;
    out += Comment("#", L"Strings of " + translation.original + L" for " + translation.culture + L", from the " +
                            translation.sourceCulture + L" reference.");
    bool places = false;
    for (const KelRmTranslationUnit& unit : translation.units)
        places = places || !unit.IsString();
    out += Comment("#", places ? L"msgctxt is the string id or the place of the text: keep it as it is."
                               : L"msgctxt is the string id: keep it as it is.");
    // The empty msgid makes this the header entry, from which Header later takes Language,
    // X-Source-Language and Plural-Forms.
    out += "msgid \"\"\nmsgstr \"\"\n";
    std::string header;
    header += "Project-Id-Version: " + KelRmToUtf8(translation.original) + "\n";
    header += "Report-Msgid-Bugs-To: \n";
    header += "POT-Creation-Date: " + now + "\n";
    header += "PO-Revision-Date: " + now + "\n";
    header += "Last-Translator: \n";
    header += "Language-Team: \n";
    header += "Language: " + KelRmToUtf8(KelRmGettextLanguage(translation.culture)) + "\n";
    header += "MIME-Version: 1.0\n";
    header += "Content-Type: text/plain; charset=UTF-8\n";
    header += "Content-Transfer-Encoding: 8bit\n";
    if (!translation.pluralForms.empty())
        header += "Plural-Forms: " + KelRmToUtf8(translation.pluralForms) + "\n";
    header += "X-Source-Language: " + KelRmToUtf8(translation.sourceCulture) + "\n";
    header += "X-Generator: kelrm\n";
    size_t start = 0;
    while (start < header.size()) {
        // Each header line must end in "\n". Without one find would give npos, end would wrap to
        // 0, and the loop would start over without end.
        size_t end = header.find('\n', start) + 1;
        out += "\"" + Escape(header.substr(start, end - start)) + "\"\n";
        start = end;
    }

    for (const KelRmTranslationUnit& unit : translation.units) {
        out += "\n";
        for (const std::wstring& note : KelRmNotesOf(unit))
            out += Comment("#.", note);
        // The place is written here as well as in msgctxt, and on reading this one wins. Blanks in
        // a context are encoded, so Split keeps the reference in one piece.
        out += Comment("#:", translation.original + L":" +
                                 (unit.IsString() ? KelRmNumber(unit.id) : KelRmEncodeReferencePlace(unit.context)));
        std::string flags;
        if (unit.fuzzy)
            flags = "fuzzy";
        if (KelRmIsCFormat(unit.source))
            flags += flags.empty() ? "c-format" : ", c-format";
        if (unit.icuMessage)
            flags += flags.empty() ? "icu-message-format" : ", icu-message-format";
        if (!flags.empty())
            out += "#, " + flags + "\n";
        // The earlier source is shown to the translator on "#|" lines, one for each line Field
        // made. PoReader skips them as comments.
        if (unit.fuzzy && !unit.previousSource.empty()) {
            std::string previous = Field("msgid", unit.previousSource);
            size_t lineStart = 0;
            while (lineStart < previous.size()) {
                size_t end = previous.find('\n', lineStart) + 1;
                out += "#| " + previous.substr(lineStart, end - lineStart);
                lineStart = end;
            }
        }
        // msgctxt has to come before msgid: Read refuses it afterwards.
        out += Field("msgctxt", unit.Key());
        out += Field("msgid", unit.source);
        if (!unit.plural) {
            out += Field("msgstr", unit.target);
            continue;
        }
        out += Field("msgid_plural", unit.sourcePlural);
        // The forms are numbered from 0 without gaps, as Read requires. The temporary string
        // behind c_str() lives until Field has returned.
        for (size_t k = 0; k < unit.targetForms.size(); ++k)
            out += Field(("msgstr[" + std::to_string(k) + "]").c_str(), unit.targetForms[k]);
    }
    return out;
}

// Settles the charset first and then runs one PoReader over UTF-8 text. Errors name path, which
// need not be a file that can be opened, as only bytes is read.
KelRmTranslation KelRmParsePo(const std::string& bytes, const std::wstring& path)
{
    // Converted whole before parsing: in a double-byte charset a second byte
    // may be '\\' or '"', which the parser must never see as such.
    std::wstring charset = KelRmPoCharset(bytes);
    // A file that names no charset is taken as UTF-8; 0 stands for a name that is not known.
    UINT codePage = charset.empty() ? CP_UTF8 : KelRmCodePageOfCharset(charset);
    if (codePage == 0)
        throw KelRmToolError{path, L"charset " + charset +
                                       L" is not one kelrm knows; convert the file to UTF-8 (msgconv -t UTF-8)"};
    if (codePage == CP_UTF8)
        return PoReader(bytes, path).Read();
    std::string utf8;
    size_t badLine = 0;
    if (!KelRmConvertToUtf8(bytes, codePage, utf8, badLine)) {
        if (badLine == 0)
            throw KelRmToolError{path, L"charset " + charset + L" cannot be converted on this system"};
        throw KelRmToolError{path,
                             L"line " + KelRmNumber(static_cast<long long>(badLine)) + L": text is not " + charset};
    }
    KelRmTranslation result = PoReader(utf8, path).Read();
    // Set only for converted files; for UTF-8 the function has returned above without touching it.
    result.charset = charset;
    return result;
}
