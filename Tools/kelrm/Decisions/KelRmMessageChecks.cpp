/*
 * Findings come from parsing both texts of a pair, gathering the arguments of each message tree
 * into an Arguments record and comparing the two records. Names, kinds and select keys are held
 * against the reference; plural branches are held against the culture's categories instead, since
 * another language needs other ones. The category sets are fetched once per call, as bit masks.
 * Findings come out in the order of the pairs.
 */
#include "Decisions/KelRmMessageChecks.h"

#include <KelMessageFormat.h>
#include <KelSystemToolsExtras.h>

#include <map>
#include <set>

namespace {

using KelMessage::Message;
using KelMessage::Part;
using KelMessage::PartKind;

// Collect files simple arguments under Number, so a plain {n} is called a number in a finding, not
// an argument.
const wchar_t* KindName(PartKind kind)
{
    switch (kind) {
    case PartKind::Plural:
        return L"plural";
    case PartKind::Ordinal:
        return L"selectordinal";
    case PartKind::Select:
        return L"select";
    case PartKind::Number:
        return L"number";
    default:
        return L"argument";
    }
}

struct Arguments
{
    std::map<std::wstring, PartKind> kinds;                     // the first kind each name has
    std::map<std::wstring, std::set<std::wstring>> selectKeys;  // every key of every select of a name
    // These point into the Message given to Collect, which must outlive this record and stay
    // unchanged.
    std::vector<const Part*> choices;                           // every plural and selectordinal
};

void Collect(const Message& message, Arguments& args)
{
    for (const Part& part : message) {
        if (!part.IsArgument())
            continue;
        // {n} and {n, number} are the same kind of argument for a caller.
        const PartKind kind = part.kind == PartKind::Simple ? PartKind::Number : part.kind;
        // emplace leaves an existing entry alone, so a name used again with another kind keeps its
        // first one. An outer argument is entered before those inside its branches.
        args.kinds.emplace(part.text, kind);
        if (part.kind == PartKind::Select) {
            for (const KelMessage::Branch& branch : part.branches)
                args.selectKeys[part.text].insert(branch.key);
        }
        if (part.kind == PartKind::Plural || part.kind == PartKind::Ordinal)
            args.choices.push_back(&part);
        for (const KelMessage::Branch& branch : part.branches)
            Collect(branch.message, args);
    }
}

// A simple argument takes a text or a number, so only choices and numbers
// of different kinds clash.
bool Clash(PartKind a, PartKind b)
{
    return a != b && !(a == PartKind::Number && b == PartKind::Number);
}

// Bit i stands for kKeywords[i]: bits 0x22 give the keywords at 1 and 5, with a space between.
std::wstring Keywords(UINT bits)
{
    std::wstring out;
    for (int i = 0; i < 6; ++i) {
        if ((bits & (1u << i)) != 0)
            out += (out.empty() ? L"" : L" ") + std::wstring(KelMessage::kKeywords[i]);
    }
    return out;
}

}  // namespace

std::vector<KelRmResourceFinding> KelRmCheckMessages(const std::vector<KelRmTextPair>& pairs,
                                                     const std::wstring& culture)
{
    std::vector<KelRmResourceFinding> out;
    const UINT cardinal = KelGetPluralCategories(culture.c_str(), FALSE);
    const UINT ordinal = KelGetPluralCategories(culture.c_str(), TRUE);
    for (const KelRmTextPair& pair : pairs) {
        Message reference;
        KelMessage::Error error;
        // A source that does not parse is passed over like one without a choice: there is nothing
        // to measure the translation by.
        if (!KelMessage::Parse(pair.source, reference, error) || !KelMessage::HasChoice(reference))
            continue;
        Message target;
        if (!KelMessage::Parse(pair.target, target, error)) {
            out.push_back(
                {L"messages", pair.key, L"syntax: column " + std::to_wstring(error.nColumn) + L": " + error.text});
            // Without a parsed translation the other checks would report every argument as lost,
            // so the syntax error stands alone.
            continue;
        }
        Arguments ref;
        Arguments tr;
        Collect(reference, ref);
        Collect(target, tr);
        for (const auto& arg : ref.kinds) {
            auto it = tr.kinds.find(arg.first);
            if (it == tr.kinds.end())
                out.push_back({L"messages", pair.key, L"argument '" + arg.first + L"' lost"});
            else if (Clash(arg.second, it->second))
                out.push_back({L"messages", pair.key,
                               L"argument '" + arg.first + L"' is a " + KindName(it->second) + L", reference a " +
                                   KindName(arg.second)});
        }
        for (const auto& arg : tr.kinds) {
            if (ref.kinds.count(arg.first) == 0)
                out.push_back({L"messages", pair.key, L"argument '" + arg.first + L"' is not the reference's"});
        }
        for (const auto& keys : ref.selectKeys) {
            const std::set<std::wstring>& kept = tr.selectKeys[keys.first];
            for (const std::wstring& key : keys.second) {
                // An argument lost altogether has its own finding above, so its keys are not
                // listed too. One that is still there but no longer a select lacks every key,
                // besides the clash of kinds.
                if (kept.count(key) == 0 && tr.kinds.count(keys.first) != 0)
                    out.push_back({L"messages", pair.key, L"select '" + keys.first + L"' lacks " + key});
            }
        }
        for (const Part* pChoice : tr.choices) {
            // Each choice is judged by itself, nested ones too, so a plural repeated in two select
            // branches can give two findings.
            const UINT uses = pChoice->kind == PartKind::Ordinal ? ordinal : cardinal;
            UINT has = 0;
            for (const KelMessage::Branch& branch : pChoice->branches) {
                const int category = KelMessage::KeywordCategory(branch.key);
                // A key without a category sets no bit, so it neither fills a gap nor counts as a
                // superfluous category.
                if (category >= 0)
                    has |= 1u << category;
            }
            const std::wstring name = std::wstring(KindName(pChoice->kind)) + L" '" + pChoice->text + L"'";
            // With uses 0x22 and has 0x21, the first mask leaves 0x02, a lacking category, and the
            // one below leaves 0x01, a category too many.
            if ((uses & ~has) != 0)
                out.push_back(
                    {L"messages", pair.key,
                     name + L" lacks " + Keywords(uses & ~has) + L" (" + culture + L": " + Keywords(uses) + L")"});
            if ((has & ~uses) != 0)
                out.push_back({L"categories", pair.key,
                               name + L" has " + Keywords(has & ~uses) + L", which " + culture + L" never uses"});
        }
    }
    return out;
}
