#include "Text/KelRmPseudo.h"

#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <KelMessageFormat.h>

#include <windows.h>

#include <vector>

namespace {

// One accented look-alike per letter, all in the Basic Multilingual Plane so
// a letter stays one UTF-16 unit and lengths stay comparable.
const wchar_t kUpper[] = L"\u00C5\u0181\u00C7\u010E\u00C9\u0191\u011C\u0124\u00CD\u0134\u0136\u0139\u1E40"
                         L"\u00D1\u00D6\u00DE\u01EA\u0154\u0160\u0162\u00DC\u1E7C\u0174\u1E8A\u00DD\u017D";
const wchar_t kLower[] = L"\u00E1\u0180\u00E7\u010F\u00E9\u0192\u011D\u0125\u00ED\u0135\u0137\u013A\u1E41"
                         L"\u00F1\u00F6\u00FE\u01EB\u0155\u0161\u0163\u00FC\u1E7D\u0175\u1E8B\u00FD\u017E";
static_assert(sizeof kUpper / sizeof kUpper[0] == 27 && sizeof kLower / sizeof kLower[0] == 27,
              "one look-alike per letter");

const size_t kMaxEntry = kKelRmMaxEntry;

wchar_t Accent(wchar_t ch)
{
    if (ch >= L'A' && ch <= L'Z')
        return kUpper[ch - L'A'];
    if (ch >= L'a' && ch <= L'z')
        return kLower[ch - L'a'];
    return ch;
}

// Marks the literal text of a message: what a translator writes, not the
// argument names, keywords, braces and '#' around it.
void MarkLiteral(const KelMessage::Message& message, std::vector<bool>& literal)
{
    for (const KelMessage::Part& part : message) {
        if (part.kind == KelMessage::PartKind::Text) {
            for (size_t k = part.nBegin; k < part.nEnd && k < literal.size(); ++k)
                literal[k] = true;
        }
        for (const KelMessage::Branch& branch : part.branches)
            MarkLiteral(branch.message, literal);
    }
}

bool HasArgument(const KelMessage::Message& message)
{
    for (const KelMessage::Part& part : message) {
        if (part.IsArgument())
            return true;
    }
    return false;
}

}  // namespace

std::wstring KelRmPseudoText(const std::wstring& text, int expandPercent)
{
    if (text.empty())
        return text;
    std::wstring out;
    out.reserve(text.size() * 2 + 2);
    out += L'[';
    // A message that counts or chooses changes only in its literal text.
    std::vector<bool> literal(text.size(), true);
    KelMessage::Message message;
    KelMessage::Error error;
    if (text.find(L'{') != std::wstring::npos && KelMessage::Parse(text, message, error) && HasArgument(message)) {
        literal.assign(text.size(), false);
        MarkLiteral(message, literal);
    }
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        for (size_t k = p.pos; k < p.pos + p.length && k < literal.size(); ++k)
            literal[k] = false;
    }
    for (size_t i = 0; i < text.size(); ++i)
        out += literal[i] ? Accent(text[i]) : text[i];
    // A table entry holds at most 0xFFFF units: the padding gives way first,
    // then the brackets, so that no insert is ever cut off.
    if (text.size() + 2 > kMaxEntry)
        return out.substr(1);
    unsigned long long pad = 0;
    if (expandPercent > 0)
        pad = (static_cast<unsigned long long>(text.size()) * static_cast<unsigned>(expandPercent) + 99) / 100;
    if (pad > kMaxEntry - text.size() - 2)
        pad = kMaxEntry - text.size() - 2;
    out.append(static_cast<size_t>(pad), L'~');
    out += L']';
    return out;
}
