/*
 * Offers earlier translations for units that have none. KelRmMemoryOfUnits turns finished units
 * into entries, and KelRmApplyMemory looks each open unit up by exact source first, then scans the
 * whole memory for near matches. That scan compares each open unit with each entry, so
 * SimilarityAtLeast gives up as early as it can on pairs that cannot reach the threshold.
 */
#include "Decisions/KelRmTranslationMemory.h"

#include "Text/KelRmToolText.h"

#include <algorithm>
#include <map>

namespace {

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

// The edit distance of a and b, or more than limit once it cannot be limit or less.
size_t Distance(const std::wstring& a, const std::wstring& b, size_t limit)
{
    // Two rows of the edit distance table are enough, since a cell needs only its left neighbour
    // and the row above.
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t best = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
            best = std::min(best, current[j]);
        }
        // The smallest value of a row never falls in later rows, so once it exceeds limit the
        // final distance does too.
        if (best > limit)
            return limit + 1;
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The similarity when it is at least minimum, else a value below it.
int SimilarityAtLeast(const std::wstring& a, const std::wstring& b, int minimum)
{
    const size_t n = std::max(a.size(), b.size());
    if (n == 0)
        return 100;
    // The distance is at least the difference of the lengths: most pairs end here.
    const size_t most = n - (static_cast<size_t>(minimum) * n + 99) / 100;
    // most is the largest distance that still reaches minimum. For n = 10 and minimum = 75 it is
    // 10 - 849 / 100 = 2: two edits give 80 %, three would give 70 %.
    const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > most)
        return minimum - 1;
    size_t d = Distance(a, b, most);
    if (d > most)
        return minimum - 1;
    return static_cast<int>(100 * (n - d) / n);
}

}  // namespace

int KelRmSimilarity(const std::wstring& a, const std::wstring& b)
{
    // With a minimum of 0 the allowed distance is n, which no edit distance exceeds, so neither
    // early exit is taken and the result is exact.
    return SimilarityAtLeast(a, b, 0);
}

std::vector<KelRmMemoryEntry> KelRmMemoryOfUnits(const std::vector<KelRmTranslationUnit>& units,
                                                 const std::wstring& origin)
{
    std::vector<KelRmMemoryEntry> out;
    for (const KelRmTranslationUnit& unit : units) {
        if (unit.fuzzy || unit.target.empty() || unit.target == unit.source)
            continue;
        out.push_back({unit.source, unit.target, origin + L", " + unit.Key()});
    }
    return out;
}

KelRmMemoryCounts KelRmApplyMemory(std::vector<KelRmTranslationUnit>& units,
                                   const std::vector<KelRmMemoryEntry>& memory)
{
    KelRmMemoryCounts counts;
    // insert keeps the first entry of a source, so the order of memory decides which translation
    // wins. The pointers refer to memory's elements.
    std::map<std::wstring, const KelRmMemoryEntry*> exact;
    for (const KelRmMemoryEntry& entry : memory)
        exact.insert({entry.source, &entry});
    for (KelRmTranslationUnit& unit : units) {
        if (!unit.target.empty() || unit.source.empty())
            continue;
        auto it = exact.find(unit.source);
        if (it != exact.end()) {
            unit.target = it->second->target;
            unit.fuzzy = true;
            unit.moreNotes.push_back(L"from the memory: " + it->second->origin);
            ++counts.exact;
            continue;
        }
        struct Match
        {
            int percent;
            const KelRmMemoryEntry* entry;
        };
        std::vector<Match> matches;
        std::vector<std::wstring> offered;  // one note per translation, at its best
        for (const KelRmMemoryEntry& entry : memory) {
            int percent = SimilarityAtLeast(unit.source, entry.source, kKelRmSimilarEnough);
            if (percent >= kKelRmSimilarEnough)
                matches.push_back({percent, &entry});
        }
        // Stable, so entries of equal similarity stay in the order of the memory.
        std::stable_sort(matches.begin(), matches.end(),
                         [](const Match& a, const Match& b) { return a.percent > b.percent; });
        for (const Match& n : matches) {
            if (offered.size() == kKelRmMostSimilar)
                break;
            // Skipped before it counts against the limit, so a repeated translation takes no place
            // from a different one. As matches run best first, the one kept has the highest
            // percentage.
            if (std::find(offered.begin(), offered.end(), n.entry->target) != offered.end())
                continue;
            offered.push_back(n.entry->target);
            unit.moreNotes.push_back(L"similar: " + Quoted(n.entry->target) + L" (" + KelRmNumber(n.percent) +
                                     L" %), source " + Quoted(n.entry->source) + L", " + n.entry->origin);
        }
        // Counts units that got at least one note, not the notes.
        counts.similar += offered.empty() ? 0 : 1;
    }
    return counts;
}
