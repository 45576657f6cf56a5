/*
 * Compares translated texts with their sources for slips a reader would notice, then weighs
 * findings by configurable levels. KelRmCheckTextPairs sends each pair through CheckOne and
 * remembers earlier pairs, to find one source translated two ways or one translation used for two
 * sources. Findings carry no level until KelRmApplyLevels looks it up in the settings and drops
 * those that are off or accepted. Settings come from lines of text, and the check names in them
 * must stand in kChecks, which also holds the default levels. Separately, the Alt keys read from
 * an accelerator table are held against the hotkeys of a menu bar.
 */
#include "Decisions/KelRmTextChecks.h"

#include "Text/KelRmHotkeys.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwctype>

namespace {

typedef KelRmCheckLevel L;

// The check in a finding has to match a name here exactly to get the default level beside it. Not
// all of these are raised by the functions below: structure and hotkeys, for example, are only
// given their level here. The vector is filled during static initialization, so static
// initializers in other source files must not depend on it.
const std::vector<KelRmCheckInfo> kChecks = {
    {L"missing", L::Error, L"ids of the reference that the culture lacks"},
    {L"extra", L::Error, L"ids of the culture that the reference lacks"},
    {L"empty", L::Error, L"translations that are blank where the reference is not"},
    {L"inserts", L::Error, L"FormatMessage inserts or printf conversions differ"},
    {L"messages", L::Error, L"messages: syntax, a plural's categories, arguments, select keys"},
    {L"categories", L::Warn, L"a plural's categories that the culture never uses"},
    {L"language", L::Error, L"string tables in another language than the culture"},
    {L"structure", L::Error, L"dialogs, control ids and kinds, menu items differ"},
    {L"hotkeys", L::Error, L"'&' lost or doubled, one hotkey twice, accelerator changed"},
    {L"accelerators", L::Error, L"a menu bar's hotkey that an Alt accelerator takes"},
    {L"untranslated", L::Off, L"texts with letters identical to the reference's"},
    {L"stale", L::Warn, L"translations made for an older text of the reference"},
    {L"layout", L::Off, L"dialog texts that do not fit their controls"},
    {L"length", L::Error, L"longer than its max-length (not dialog texts)"},
    {L"punctuation", L::Warn, L"end punctuation differs (. : ? ! ..., CJK, Arabic forms)"},
    {L"whitespace", L::Warn, L"leading or trailing spaces or line breaks differ"},
    {L"newlines", L::Warn, L"another number of line breaks"},
    {L"doublespace", L::Warn, L"two spaces in a row the reference does not have"},
    {L"script", L::Warn, L"a text in another script than the culture's"},
    {L"zerowidth", L::Warn, L"zero-width characters the reference does not have"},
    {L"inconsistent", L::Warn, L"the same source translated differently"},
    {L"reused", L::Warn, L"different sources translated the same"},
};

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

std::wstring Trimmed(std::wstring text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::iswspace(text[start]))
        ++start;
    return text.substr(start);
}

// A fixed set, unlike iswspace in Trimmed, whose answer depends on the C locale. It includes the
// no-break space, the ideographic space and the narrow no-break space that French puts before some
// punctuation.
bool IsSpace(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == 0x00A0 || ch == 0x3000 || ch == 0x202F;
}

// A menu text without its accelerator part, which the hotkey checks judge.
std::wstring Shown(const KelRmTextPair& pair, const std::wstring& text)
{
    if (!pair.menu)
        return text;
    return text.substr(0, text.size() - KelRmAcceleratorPart(text).size());
}

// The text as it reads: without the hotkey marks ("&&" is one '&').
std::wstring WithoutHotkeys(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps over the mark and copies the character after it, whatever it is: "&File" gives
        // "File", "Save && Close" gives "Save & Close". A single '&' at the very end has nothing
        // after it and is dropped.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        out += text[i];
    }
    return out;
}

// --- end punctuation ---------------------------------------------------------

enum class End
{
    None,
    Period,
    Colon,
    Question,
    Exclamation,
    Ellipsis
};

const wchar_t* EndName(End end)
{
    switch (end) {
    case End::Period:
        return L"a full stop";
    case End::Colon:
        return L"a colon";
    case End::Question:
        return L"a question mark";
    case End::Exclamation:
        return L"an exclamation mark";
    case End::Ellipsis:
        return L"an ellipsis";
    case End::None:
        break;
    }
    return L"no punctuation";
}

// Greek writes its question mark as ';' (or U+037E).
End EndOf(const std::wstring& raw, bool greek)
{
    std::wstring text = raw;
    while (!text.empty() && IsSpace(text.back()))
        text.pop_back();
    if (text.empty())
        return End::None;
    // Has to come before the switch, which sees only the last character and would take "Open..."
    // for a full stop. Two dots do count as one: "Open.." ends in a Period.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, L"...") == 0)
        return End::Ellipsis;
    switch (text.back()) {
    case L'.':
    case 0x3002:  // ideographic full stop
    case 0xFF0E:  // fullwidth full stop
    case 0xFF61:  // halfwidth ideographic full stop
    case 0x06D4:  // Arabic full stop
    case 0x0964:  // Devanagari danda
        return End::Period;
    case L':':
    case 0xFF1A:  // fullwidth colon
        return End::Colon;
    case L'?':
    case 0xFF1F:  // fullwidth question mark
    case 0x061F:  // Arabic question mark
    case 0x037E:  // Greek question mark
        return End::Question;
    case L';':
        return greek ? End::Question : End::None;
    case L'!':
    case 0xFF01:  // fullwidth exclamation mark
        return End::Exclamation;
    case 0x2026:  // horizontal ellipsis
    case 0x22EF:  // midline ellipsis
        return End::Ellipsis;
    default:
        return End::None;
    }
}

// --- scripts ------------------------------------------------------------------

enum Script : unsigned
{
    // One bit for each script, so that a mask can hold all the scripts of a culture: Korean is
    // kHangul | kHan, and a letter belongs to the culture when its bit is in the mask.
    kNone = 0,
    kLatin = 1u << 0,
    kGreek = 1u << 1,
    kCyrillic = 1u << 2,
    kArmenian = 1u << 3,
    kHebrew = 1u << 4,
    kArabic = 1u << 5,
    kDevanagari = 1u << 6,
    kThai = 1u << 7,
    kGeorgian = 1u << 8,
    kHangul = 1u << 9,
    kKana = 1u << 10,
    kHan = 1u << 11,
};

// Expects a single bit; a mask of several scripts falls through to the default.
const wchar_t* ScriptName(unsigned script)
{
    switch (script) {
    case kLatin:
        return L"Latin";
    case kGreek:
        return L"Greek";
    case kCyrillic:
        return L"Cyrillic";
    case kArmenian:
        return L"Armenian";
    case kHebrew:
        return L"Hebrew";
    case kArabic:
        return L"Arabic";
    case kDevanagari:
        return L"Devanagari";
    case kThai:
        return L"Thai";
    case kGeorgian:
        return L"Georgian";
    case kHangul:
        return L"Hangul";
    case kKana:
        return L"Kana";
    case kHan:
        return L"Han";
    default:
        return L"another script";
    }
}

unsigned ScriptOf(unsigned cp)
{
    struct Range
    {
        unsigned first, last;
        unsigned script;
    };
    // Both ends belong to a range, and what lies in none counts for no script, as digits and ASCII
    // punctuation do. The gaps matter: U+00D7 and U+00F7, the multiplication and division signs,
    // are left out between the Latin ranges, and U+0964, the danda, between the Devanagari ones.
    static const Range kRanges[] = {
        {'A', 'Z', kLatin},
        {'a', 'z', kLatin},
        {0x00C0, 0x00D6, kLatin},
        {0x00D8, 0x00F6, kLatin},
        {0x00F8, 0x02AF, kLatin},
        {0x1E00, 0x1EFF, kLatin},
        {0xFF21, 0xFF3A, kLatin},
        {0xFF41, 0xFF5A, kLatin},
        {0x0370, 0x03FF, kGreek},
        {0x1F00, 0x1FFF, kGreek},
        {0x0400, 0x052F, kCyrillic},
        {0x2DE0, 0x2DFF, kCyrillic},
        {0xA640, 0xA69F, kCyrillic},
        {0x0531, 0x058F, kArmenian},
        {0x05D0, 0x05FF, kHebrew},
        {0x0620, 0x064A, kArabic},
        {0x066E, 0x06D3, kArabic},
        {0x06D5, 0x06FF, kArabic},
        {0x0750, 0x077F, kArabic},
        {0x08A0, 0x08FF, kArabic},
        {0xFB50, 0xFDFF, kArabic},
        {0xFE70, 0xFEFC, kArabic},
        {0x0900, 0x0963, kDevanagari},
        {0x0966, 0x097F, kDevanagari},
        {0x0E00, 0x0E7F, kThai},
        {0x10A0, 0x10FF, kGeorgian},
        {0x1100, 0x11FF, kHangul},
        {0x3130, 0x318F, kHangul},
        {0xAC00, 0xD7AF, kHangul},
        {0x3041, 0x309F, kKana},
        {0x30A1, 0x30FF, kKana},
        {0x31F0, 0x31FF, kKana},
        {0xFF66, 0xFF9F, kKana},
        {0x3400, 0x4DBF, kHan},
        {0x4E00, 0x9FFF, kHan},
        {0xF900, 0xFAFF, kHan},
        {0x20000, 0x3FFFF, kHan},
    };
    for (const Range& r : kRanges) {
        if (cp >= r.first && cp <= r.last)
            return r.script;
    }
    return kNone;
}

// The scripts a culture writes in; 0 when it is not known here (no check).
unsigned CultureScripts(const std::wstring& culture)
{
    std::wstring lower;
    // Brings both spellings to one form: "sr_Latn_RS" becomes "sr-latn-rs", whose language is
    // "sr". A culture without a '-' is its own language.
    for (wchar_t ch : culture)
        lower += static_cast<wchar_t>(std::towlower(ch == L'_' ? L'-' : ch));
    std::wstring language = lower.substr(0, lower.find(L'-'));
    // A script subtag decides (sr-Latn-RS, uz-Cyrl-UZ, az-Arab).
    struct Subtag
    {
        const wchar_t* tag;
        unsigned scripts;
    };
    static const Subtag kSubtags[] = {{L"-latn", kLatin}, {L"-cyrl", kCyrillic}, {L"-arab", kArabic},
                                      {L"-hans", kHan},   {L"-hant", kHan},      {L"-mong", kNone}};
    // Comes before the languages because it is narrower: "sr" alone allows Latin and Cyrillic,
    // "sr-Latn" only Latin. The kNone of "-mong" switches the script check off, just as an unknown
    // language does.
    for (const Subtag& s : kSubtags) {
        if (lower.find(s.tag) != std::wstring::npos)
            return s.scripts;
    }
    struct Language
    {
        const wchar_t* names;  // space-separated, each with a space after
        unsigned scripts;
    };
    static const Language kLanguages[] = {
        {L"ru uk be bg mk kk ky mn tg tt ba ", kCyrillic},
        {L"sr az uz bs ", kLatin | kCyrillic},
        {L"el ", kGreek},
        {L"hy ", kArmenian},
        {L"he yi ", kHebrew},
        {L"ar fa ur ps ug ckb sd ", kArabic},
        {L"hi mr ne sa kok ", kDevanagari},
        {L"th ", kThai},
        {L"ka ", kGeorgian},
        {L"ko ", kHangul | kHan},
        {L"ja ", kKana | kHan},
        {L"zh ", kHan},
        {L"en de fr es it pt nl sv da nb nn no fi pl cs sk hu ro tr hr sl et lv lt id ms vi ca eu gl is ga sq af sw "
         L"cy mt lb fil tl fo rm br co fy ha ig yo zu xh tn st so om qps ",
         kLatin},
    };
    for (const Language& l : kLanguages) {
        // Blanks around the name make it match whole entries only: "ko" is not found in "kok ",
        // nor "il" in "fil ". The first name of a list has no blank in front, hence the separate
        // test at position 0.
        if (std::wstring(l.names).find(language + L" ") == 0 ||
            std::wstring(l.names).find(L" " + language + L" ") != std::wstring::npos)
            return l.scripts;
    }
    return 0;
}

// Letters per script, inserts and hotkey marks left out.
std::map<unsigned, size_t> ScriptsOf(const std::wstring& text)
{
    std::wstring plain = text;
    std::vector<KelRmPlaceholder> placeholders = KelRmScanPlaceholders(plain);
    // Erased from the last to the first, so that the positions of those still to go stay valid.
    // This relies on the scan listing them in the order of the text.
    for (auto it = placeholders.rbegin(); it != placeholders.rend(); ++it)
        plain.erase(it->pos, it->length);
    std::map<unsigned, size_t> counts;
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned cp = plain[i];
        // On Windows a wchar_t has 16 bits, so characters above U+FFFF come as two units. 0xD842
        // 0xDFB7 gives 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7, a Han character. Half a pair on
        // its own stays as it is and falls in no range.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < plain.size() && plain[i + 1] >= 0xDC00 && plain[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (plain[i + 1] - 0xDC00);
            ++i;
        }
        unsigned script = ScriptOf(cp);
        if (script != kNone)
            ++counts[script];
    }
    return counts;
}

// --- invisible characters -------------------------------------------------------

bool IsZeroWidth(wchar_t ch, unsigned cultureScripts)
{
    switch (ch) {
    case 0x200B:  // zero width space
    case 0x2060:  // word joiner
    case 0xFEFF:  // zero width no-break space (a byte order mark inside a text)
    case 0x00AD:  // soft hyphen
    case 0x180E:  // Mongolian vowel separator
        return true;
    case 0x200C:  // zero width non-joiner and joiner: part of the spelling in
    case 0x200D:  // Persian, the Indic scripts and Arabic
        return (cultureScripts & (kArabic | kDevanagari)) == 0;
    default:
        return false;
    }
}

// Characters as a reader counts them: a surrogate pair is one, hotkey marks none.
size_t ShownLength(const std::wstring& text)
{
    size_t n = 0;
    for (wchar_t ch : WithoutHotkeys(text)) {
        // Leaves out the second half of a pair, so that the first half counts for both. "&Öffnen"
        // has length 6.
        if (ch < 0xDC00 || ch > 0xDFFF)
            ++n;
    }
    return n;
}

size_t LineBreaks(const std::wstring& text)
{
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "\r\n" counts once, at its '\n'; a '\r' counts itself only when no '\n' follows.
        // "a\r\nb\rc" has two line breaks.
        if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')))
            ++n;
    }
    return n;
}

std::wstring LeadingSpace(const std::wstring& text)
{
    size_t n = 0;
    while (n < text.size() && IsSpace(text[n]))
        ++n;
    return text.substr(0, n);
}

// The text's own blanks, not just their number, so that a tab in place of a space shows up as a
// difference. A text of blanks only is returned whole, here and by LeadingSpace.
std::wstring TrailingSpace(const std::wstring& text)
{
    size_t n = 0;
    while (n < text.size() && IsSpace(text[text.size() - 1 - n]))
        ++n;
    return text.substr(text.size() - n);
}

// Sources that differ only in case, surrounding space and end punctuation
// are one text for reused.
std::wstring Folded(const std::wstring& text)
{
    std::wstring out = Trimmed(WithoutHotkeys(text));
    // Takes off one character at a time: "Open..." goes through "Open.." and "Open." to "Open". As
    // EndOf looks past trailing blanks, the character removed may be a blank before the
    // punctuation; blanks left at the end go with the last Trimmed.
    while (!out.empty() && (EndOf(out, false) != End::None))
        out.pop_back();
    for (wchar_t& ch : out)
        ch = static_cast<wchar_t>(std::towlower(ch));
    return Trimmed(out);
}

// Runs the checks that need nothing but the pair itself; one text can get findings from several of
// them. source and target come without a menu's accelerator part, while pair supplies the key and
// the kind of text. A 0 for scripts or for maxLength switches that check off.
void CheckOne(const KelRmTextPair& pair, const std::wstring& source, const std::wstring& target, bool greek,
              unsigned scripts, size_t maxLength, std::vector<KelRmResourceFinding>& out)
{
    const std::wstring& key = pair.key;
    // The reference is read as not Greek whatever the culture, so for Greek a target ending in ';'
    // agrees with a reference ending in '?'.
    End se = EndOf(source, false), te = EndOf(target, greek);
    if (se != te)
        out.push_back(
            {L"punctuation", key,
             std::wstring(L"ends in ") + EndName(te) + L", reference in " + EndName(se) + L": " + Quoted(target)});

    std::wstring sl = LeadingSpace(source), tl = LeadingSpace(target);
    std::wstring st = TrailingSpace(source), tt = TrailingSpace(target);
    if (sl != tl)
        out.push_back({L"whitespace", key, L"starts with " + Quoted(tl) + L", reference with " + Quoted(sl)});
    if (st != tt)
        out.push_back({L"whitespace", key, L"ends with " + Quoted(tt) + L", reference with " + Quoted(st)});

    size_t sb = LineBreaks(source), tb = LineBreaks(target);
    if (sb != tb)
        out.push_back(
            {L"newlines", key,
             std::to_wstring(tb) + L" line breaks, reference " + std::to_wstring(sb) + L": " + Quoted(target)});

    // Looks at the inside only, since blanks at the ends belong to the whitespace check. One
    // double space inside the reference is enough to allow them in the translation.
    const std::wstring inner = Trimmed(target);
    if (inner.find(L"  ") != std::wstring::npos && Trimmed(source).find(L"  ") == std::wstring::npos)
        out.push_back({L"doublespace", key, L"two spaces in a row: " + Quoted(target)});

    if (scripts != 0) {
        std::map<unsigned, size_t> counts = ScriptsOf(WithoutHotkeys(target));
        size_t own = 0, other = 0;
        unsigned most = kNone;
        // One letter in a script of the culture is enough to pass: a Russian text may contain a
        // Latin name, but one with Latin letters only is reported.
        for (const auto& c : counts) {
            if (c.first & scripts) {
                own += c.second;
            } else {
                other += c.second;
                // Keeps the foreign script with the most letters, to name it in the finding. On a
                // tie the one met first stays, which is the lower bit, as the map is sorted by
                // script.
                if (most == kNone || c.second > counts[most])
                    most = c.first;
            }
        }
        // Two letters at least: a lone "x" of "3 x 4" is no text.
        if (own == 0 && other >= 2)
            out.push_back({L"script", key, std::wstring(ScriptName(most)) + L" text: " + Quoted(target)});
    }

    // A character the source has as well is no finding, and the first one it lacks ends the loop,
    // so a text is reported once however many it holds.
    for (wchar_t ch : target) {
        if (IsZeroWidth(ch, scripts) && source.find(ch) == std::wstring::npos) {
            out.push_back({L"zerowidth", key, L"invisible U+" + KelRmHex(ch, 4) + L": " + Quoted(target)});
            break;
        }
    }

    // 0 stands for no limit, which cannot be confused with a configured one because AddMaxLength
    // refuses 0.
    if (maxLength != 0 && !pair.dialog) {
        size_t length = ShownLength(target);
        if (length > maxLength)
            out.push_back({L"length", key,
                           std::to_wstring(length) + L" characters, at most " + std::to_wstring(maxLength) + L": " +
                               Quoted(target)});
    }
}

// Accepts the three words in lower case only; "Warn" throws like any other text. origin opens the
// message, so the user sees which setting it came from.
KelRmCheckLevel ParseLevel(const std::wstring& text, const std::wstring& origin)
{
    if (text == L"off")
        return L::Off;
    if (text == L"warn")
        return L::Warn;
    if (text == L"error")
        return L::Error;
    throw KelRmToolError{L"", origin + L": a level is off, warn or error, not '" + text + L"'"};
}

// Turns an unknown name into an error that names the place of the setting, so a misspelt check
// cannot pass unnoticed. The reference returned points into kChecks.
const KelRmCheckInfo& CheckNamed(const std::wstring& name, const std::wstring& origin)
{
    const KelRmCheckInfo* info = KelRmFindCheck(name);
    if (info == nullptr)
        throw KelRmToolError{L"", origin + L": no check is named '" + name + L"' (kelrm coverage --help lists them)"};
    return *info;
}

}  // namespace

const std::vector<KelRmCheckInfo>& KelRmChecks()
{
    return kChecks;
}

// Gives a pointer into kChecks, which the caller does not own, or null for a name not in the
// table. Names are compared exactly, case included.
const KelRmCheckInfo* KelRmFindCheck(const std::wstring& name)
{
    for (const KelRmCheckInfo& info : kChecks) {
        if (name == info.name)
            return &info;
    }
    return nullptr;
}

const wchar_t* KelRmLevelName(KelRmCheckLevel level)
{
    return level == L::Off ? L"off" : level == L::Warn ? L"warn" : L"error";
}

KelRmCheckLevel KelRmCheckSettings::Level(const std::wstring& check) const
{
    // A configured level goes before the table's default. A name that is in neither counts as an
    // error, so that its findings are shown rather than lost.
    auto it = levels.find(check);
    if (it != levels.end())
        return it->second;
    const KelRmCheckInfo* info = KelRmFindCheck(check);
    return info != nullptr ? info->level : L::Error;
}

bool KelRmCheckSettings::IsOk(const std::wstring& check, const std::wstring& key) const
{
    return ok.count({check, key}) != 0;
}

void KelRmCheckSettings::Default(const std::wstring& check, KelRmCheckLevel level)
{
    // insert leaves an existing entry alone, so a level the user has set survives whether this
    // runs before or after SetLevel. Of two defaults for one check the first stays.
    levels.insert({check, level});
}

void KelRmCheckSettings::SetLevel(const std::wstring& item, const std::wstring& origin)
{
    size_t eq = item.find(L'=');
    if (eq == std::wstring::npos)
        throw KelRmToolError{L"", origin + L": give NAME=LEVEL, not '" + item + L"'"};
    // Blanks around either part do not matter: " length = warn " sets length to warn. A later
    // setting for the same check replaces the earlier one.
    const KelRmCheckInfo& info = CheckNamed(Trimmed(item.substr(0, eq)), origin);
    levels[info.name] = ParseLevel(Trimmed(item.substr(eq + 1)), origin);
}

void KelRmCheckSettings::AddOk(const std::wstring& item, const std::wstring& origin)
{
    // Splits at the first colon, so the key may contain more of them. The key has to equal the
    // where of the finding to accept, as in "hotkeys:dialog 100 control 1004".
    size_t colon = item.find(L':');
    if (colon == std::wstring::npos || colon + 1 == item.size())
        throw KelRmToolError{L"", origin + L": give NAME:KEY (a string id or a context), not '" + item + L"'"};
    const KelRmCheckInfo& info = CheckNamed(Trimmed(item.substr(0, colon)), origin);
    ok.insert({info.name, Trimmed(item.substr(colon + 1))});
}

void KelRmCheckSettings::AddMaxLength(const std::wstring& item, const std::wstring& origin)
{
    // Splits at the last '=', so the key may contain one itself: "a=b=20" limits "a=b" to 20
    // characters.
    size_t eq = item.rfind(L'=');
    std::wstring key = eq == std::wstring::npos ? std::wstring() : Trimmed(item.substr(0, eq));
    std::wstring number = eq == std::wstring::npos ? std::wstring() : Trimmed(item.substr(eq + 1));
    wchar_t* end = nullptr;
    unsigned long n = number.empty() ? 0 : std::wcstoul(number.c_str(), &end, 10);
    // The order matters: end is still null when number is empty, so that has to be ruled out
    // before *end is read. A character left over after the digits, as in "12x", makes *end nonzero
    // and is refused.
    if (key.empty() || number.empty() || *end != 0 || n == 0 || n > kKelRmMaxEntry)
        throw KelRmToolError{L"",
                             origin + L": give KEY=N (a string id or a context, a length from 1), not '" + item + L"'"};
    maxLength[key] = n;
}

namespace {

// Each line of a settings file without its comment and surrounding blanks,
// with the place it stands at; empty lines are passed over.
template <typename F>
void EachSettingLine(const std::wstring& text, const std::wstring& file, F take)
{
    // An editor's byte order mark is no part of the first name.
    size_t start = !text.empty() && text[0] == 0xFEFF ? 1 : 0, lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // After a last line without a line break, start is one past the size, which ends the loop.
        start = end + 1;
        // Counted before blank and comment lines are passed over, so the number agrees with what
        // an editor shows.
        ++lineNumber;
        size_t hash = line.find(L'#');
        // A '#' starts a comment wherever it stands, so a name or key in a settings file cannot
        // contain one.
        if (hash != std::wstring::npos)
            line.erase(hash);
        // Also removes the '\r' that a file with "\r\n" line ends leaves on each line.
        line = Trimmed(line);
        if (!line.empty())
            take(line, file + L" line " + std::to_wstring(lineNumber));
    }
}

}  // namespace

void KelRmReadChecksText(const std::wstring& text, const std::wstring& file, KelRmCheckSettings& settings)
{
    // The first word decides, for example "ok length:42", "max-length 42=20" or "layout=warn". A
    // line with neither prefix goes to SetLevel, whose error then reports anything that is not
    // NAME=LEVEL.
    EachSettingLine(text, file, [&](const std::wstring& line, const std::wstring& origin) {
        if (line.compare(0, 3, L"ok ") == 0)
            settings.AddOk(line.substr(3), origin);
        else if (line.compare(0, 11, L"max-length ") == 0)
            settings.AddMaxLength(line.substr(11), origin);
        else
            settings.SetLevel(line, origin);
    });
}

// Here a line is KEY=N alone, without the "max-length " in front that a checks file needs.
void KelRmReadMaxLengthText(const std::wstring& text, const std::wstring& file, KelRmCheckSettings& settings)
{
    EachSettingLine(text, file,
                    [&](const std::wstring& line, const std::wstring& origin) { settings.AddMaxLength(line, origin); });
}

std::vector<KelRmResourceFinding> KelRmCheckTextPairs(const std::vector<KelRmTextPair>& pairs,
                                                      const std::wstring& culture,
                                                      const std::map<std::wstring, size_t>& maxLength)
{
    std::vector<KelRmResourceFinding> out;
    const unsigned scripts = CultureScripts(culture);
    const bool greek = (scripts & kGreek) != 0;
    // source -> (target, key) as first met, for inconsistent; target -> (source, key), for reused.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> bySource, byTarget;
    for (const KelRmTextPair& pair : pairs) {
        // Blank and unchanged texts are left to the checks empty and untranslated. As they do not
        // enter the two maps either, an untranslated text never makes a later translation
        // inconsistent.
        if (Trimmed(pair.target).empty() || pair.target == pair.source)
            continue;
        const std::wstring source = Shown(pair, pair.source), target = Shown(pair, pair.target);
        auto limit = maxLength.find(pair.key);
        CheckOne(pair, source, target, greek, scripts, limit == maxLength.end() ? 0 : limit->second, out);

        // Hotkeys differ between scopes for good reasons (another letter was free there).
        const std::wstring plainSource = WithoutHotkeys(source), plainTarget = WithoutHotkeys(target);
        // insert keeps the first translation met, and each later one is compared with that, not
        // with the one before. With the translations A, B, B of one source, the second and the
        // third are both reported.
        auto s = bySource.insert({plainSource, {plainTarget, pair.key}});
        if (!s.second && s.first->second.first != plainTarget)
            out.push_back({L"inconsistent", pair.key,
                           Quoted(plainSource) + L" is " + Quoted(plainTarget) + L" here, " +
                               Quoted(s.first->second.first) + L" at " + s.first->second.second});
        auto t = byTarget.insert({plainTarget, {plainSource, pair.key}});
        // Compares folded sources, so "Open" and "open..." may share a translation without a
        // finding.
        if (!t.second && Folded(t.first->second.first) != Folded(plainSource))
            out.push_back({L"reused", pair.key,
                           Quoted(plainTarget) + L" translates " + Quoted(plainSource) + L" here, " +
                               Quoted(t.first->second.first) + L" at " + t.first->second.second});
    }
    return out;
}

std::vector<KelRmResourceFinding> KelRmCheckMenuAccelerators(const std::vector<KelRmResourceText>& texts,
                                                             const std::wstring& altKeys)
{
    std::vector<KelRmResourceFinding> out;
    if (altKeys.empty())
        return out;
    for (const KelRmResourceText& t : texts) {
        // A menu bar's own items: the first level, whose position has no '/'.
        if (!KelRmIsKind(t, KelRmTextKind::Menus) || t.position.find(L'/') != std::wstring::npos ||
            t.hotkeyScope.empty())
            continue;
        std::wstring keys = KelRmHotkeys(t.text);
        // Only a text with exactly one hotkey is judged. The comparison is exact, and the letters
        // from KelRmAcceleratorAltKeys are upper case.
        if (keys.size() == 1 && altKeys.find(keys[0]) != std::wstring::npos)
            out.push_back({L"accelerators", t.context,
                           L"Alt+" + keys + L" is an accelerator's, so " + Quoted(t.text) + L" does not open"});
    }
    return out;
}

std::wstring KelRmAcceleratorAltKeys(const unsigned char* data, size_t size)
{
    const unsigned kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10, kLast = 0x80;
    std::wstring keys;
    // An entry has 8 bytes, of which the first four are read, low byte first: the flags, then the
    // key. 11 00 46 00 is kAlt | kVirtKey with 'F', which adds "F" to the result. Bytes at the end
    // that do not fill an entry are not read.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        unsigned flags = data[at] | (data[at + 1] << 8);
        wchar_t key = static_cast<wchar_t>(data[at + 2] | (data[at + 3] << 8));
        // Alt alone with a letter or digit (a virtual key of one is its upper-case character).
        if ((flags & kAlt) && !(flags & (kControl | kShift)) && (flags & kVirtKey) &&
            ((key >= L'A' && key <= L'Z') || (key >= L'0' && key <= L'9')) && keys.find(key) == std::wstring::npos)
            keys += key;
        // Tested after the key was taken, because the entry that carries the flag is itself still
        // valid.
        if (flags & kLast)
            break;
    }
    return keys;
}

std::vector<KelRmCheckedFinding> KelRmApplyLevels(const std::vector<KelRmResourceFinding>& findings,
                                                  const KelRmCheckSettings& settings)
{
    std::vector<KelRmCheckedFinding> out;
    for (const KelRmResourceFinding& f : findings) {
        KelRmCheckLevel level = settings.Level(f.check);
        // An acceptance holds for one check at one place only: the same check elsewhere, or
        // another check at that place, still reports. Findings that stay keep their order.
        if (level == L::Off || settings.IsOk(f.check, f.where))
            continue;
        out.push_back({f.check, f.where, f.what, level});
    }
    return out;
}
