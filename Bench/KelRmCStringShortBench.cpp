// The short strings a client handles all day: each operation on 16-character
// texts (and once more on 256 characters) against std::wstring doing the same
// work on the same texts.
//
// Each figure is the median, over interleaved rounds, of the ratio of the two
// times taken in the same round (ours first in even rounds, the standard
// library's first in odd ones), so that a busy moment of a shared machine
// slows one round of both rather than one side. Aims: every operation at
// most 1.1x std::wstring; Format at most 1.0x a std::wstring made from
// swprintf's buffer and at most 1.5x swprintf into a caller's buffer.
#include <KelRmCString.h>

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// Odd, so that Median has a true middle: it sorts the 21 ratios and takes index 21 / 2 = 10, with
// ten ratios on either side. Of the rounds, 11 time ours first and 10 theirs.
constexpr int kRounds = 21;

// Keeps every result alive, so that no work is optimised away.
volatile size_t g_nSink = 0;

// A text of n characters, every one of them a letter, with "cd" and 'a' at
// several places (the searches and replacements find something to do).
std::wstring MakeText(size_t n)
{
    // Steps of 7 visit all 26 letters before repeating, as 7 and 26 share no factor. 16 characters
    // give "ahovcjqxelszgnub", with "hov" at 1 and "nub" at 13; in 256 characters "hov" and 'a'
    // occur ten times each. Neighbouring letters always differ, so "zzz" is never found. The
    // searches in Rows depend on these places.
    std::wstring text;
    for (size_t i = 0; text.size() < n; ++i)
        text += static_cast<wchar_t>(L'a' + (i * 7) % 26);
    text.resize(n);
    return text;
}

// One line of the report. Both functions must do the same work the same number of times, since
// only the quotient of their times is used and nothing divides by the repeat count.
struct Row
{
    std::string name;
    std::function<void()> ours;
    std::function<void()> theirs;
    // The largest ratio of ours to theirs that still meets the aim; PrintAim compares with <=, so
    // reaching it exactly counts as met.
    double aim;
};

// Takes the quotient inside each round and only then the median. The median of each side's times
// divided afterwards could pair a quiet round of one with a busy round of the other.
double MedianRatio(const Row& row)
{
    std::vector<double> ratios;
    for (int i = 0; i < kRounds; ++i) {
        double tOurs;
        double tTheirs;
        // The side that runs second finds caches and heap as the first left them; swapping the
        // order each round keeps that from favouring one side throughout.
        if (i % 2 == 0) {
            tOurs = KelBench::Seconds(row.ours);
            tTheirs = KelBench::Seconds(row.theirs);
        } else {
            tTheirs = KelBench::Seconds(row.theirs);
            tOurs = KelBench::Seconds(row.ours);
        }
        ratios.push_back(tOurs / tTheirs);
    }
    return KelBench::Median(ratios);
}

// The rows of one text length; nRepeat calls of each operation per timing.
std::vector<Row> Rows(size_t nLength, int nRepeat, bool bAll)
{
    const std::wstring text = MakeText(nLength);
    const int nLen = static_cast<int>(nLength);
    const KelRmCString ours(text);
    const KelRmCString oursEqual(text);  // equal, in a block of its own
    const std::wstring theirs(text);
    const std::wstring theirsEqual(text);
    const std::string suffix = " (" + std::to_string(nLength) + " chars)";
    const std::wstring piece = MakeText(16);
    // At least four pieces, so that the string has to grow even in the short case: length 16 gives
    // 16 / 16 = 1, raised to 4, and builds 64 characters; length 256 gives 16 pieces and builds
    // 256.
    const int nPieces = nLength / 16 > 4 ? static_cast<int>(nLength / 16) : 4;
    // Near the end of the short text; nowhere in the long one, which is then
    // searched whole.
    const wchar_t* pszFind = nLength <= 16 ? L"nub" : L"zzz";
    // The rows outlive this call, so every lambda captures by value and owns its copies of the
    // texts. Capturing by reference would leave them with destroyed locals; for the same reason
    // c_str() is taken inside the lambdas, from the captured copy. The find texts may be captured
    // as pointers because they are literals.
    std::vector<Row> rows;

    rows.push_back({"append one character at a time" + suffix,
                    [=] {
                        size_t n = 0;
                        const wchar_t* psz = text.c_str();
                        for (int r = 0; r < nRepeat; ++r) {
                            // A new string in each repetition, with no room reserved, so the cost
                            // of growing from empty is part of the figure on both sides.
                            KelRmCString s;
                            for (int i = 0; i < nLen; ++i)
                                s += psz[i];
                            n += static_cast<size_t>(s.GetLength());
                        }
                        // The lengths are summed in a local and stored once per batch: the
                        // volatile store keeps the work from being dropped without adding its cost
                        // to each repetition.
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        const wchar_t* psz = text.c_str();
                        for (int r = 0; r < nRepeat; ++r) {
                            std::wstring s;
                            for (int i = 0; i < nLen; ++i)
                                s += psz[i];
                            n += s.size();
                        }
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"append 16-character pieces" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            KelRmCString s;
                            for (int i = 0; i < nPieces; ++i)
                                s += piece.c_str();
                            n += static_cast<size_t>(s.GetLength());
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            std::wstring s;
                            for (int i = 0; i < nPieces; ++i)
                                s += piece.c_str();
                            n += s.size();
                        }
                        g_nSink += n;
                    },
                    1.1});
    // With bAll false the caller gets the two append rows alone.
    if (!bAll)
        return rows;

    rows.push_back({"copy, then Replace(text) with a longer text" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            // The copy is timed too: Replace changes the string, so each
                            // repetition has to start again from the unchanged text.
                            KelRmCString s(ours);
                            n += static_cast<size_t>(s.Replace(L"hov", L"HOVER", -1) + s.GetLength());
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        // Made once per batch, outside the loop, so that building the two search
                        // texts is not charged to each repetition of the standard side.
                        const std::wstring from(L"hov");
                        const std::wstring to(L"HOVER");
                        for (int r = 0; r < nRepeat; ++r) {
                            std::wstring s(theirs);
                            int nCount = 0;
                            // The search resumes behind the inserted text: a match at 1 is
                            // replaced by five characters and the next search starts at 6. For 16
                            // characters that is one replacement and a length of 18, adding 19 to
                            // n.
                            for (size_t at = s.find(from); at != std::wstring::npos;
                                 at = s.find(from, at + to.size())) {
                                s.replace(at, from.size(), to);
                                ++nCount;
                            }
                            n += static_cast<size_t>(nCount) + s.size();
                        }
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"copy, then Replace(char)" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            KelRmCString s(ours);
                            n += static_cast<size_t>(s.Replace(L'a', L'A', -1) + s.GetLength());
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            std::wstring s(theirs);
                            int nCount = 0;
                            for (wchar_t& c : s) {
                                if (c == L'a') {
                                    c = L'A';
                                    ++nCount;
                                }
                            }
                            n += static_cast<size_t>(nCount) + s.size();
                        }
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"CharFind(text)" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r)
                            n += static_cast<size_t>(ours.CharFind(pszFind, r & 1));
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        // The start alternates between 0 and 1, so the call is not the same in
                        // every repetition. In the long text find returns npos, the largest
                        // size_t; adding it wraps n around, which is well defined for unsigned
                        // types and harmless in a sum that is only kept alive.
                        for (int r = 0; r < nRepeat; ++r)
                            n += theirs.find(pszFind, static_cast<size_t>(r & 1));
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"Mid/Left/Right" + suffix,
                    [=] {
                        size_t n = 0;
                        const int nPart = nLen / 2;
                        for (int r = 0; r < nRepeat; ++r) {
                            n += static_cast<size_t>(ours.Mid(3, nPart).GetLength());
                            n += static_cast<size_t>(ours.Left(nPart).GetLength());
                            n += static_cast<size_t>(ours.Right(nPart).GetLength());
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        // Half the length from offset 3 must lie inside the text for the three
                        // parts to be equally long: with 16 characters, nPart is 8 and the parts
                        // cover 3 to 10, 0 to 7 and 8 to 15, adding 24 to n.
                        const size_t nPart = nLength / 2;
                        for (int r = 0; r < nRepeat; ++r) {
                            n += theirs.substr(3, nPart).size();
                            n += theirs.substr(0, nPart).size();
                            n += theirs.substr(nLength - nPart).size();
                        }
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"== / Compare" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            n += ours == oursEqual;
                            n += static_cast<size_t>(ours.Compare(oursEqual) + 1);
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        // Equal texts have no early difference to stop at, so both comparisons
                        // have to go through the whole length. Each repetition adds 2: one for ==,
                        // and compare's 0 plus 1.
                        for (int r = 0; r < nRepeat; ++r) {
                            n += theirs == theirsEqual;
                            n += static_cast<size_t>(theirs.compare(theirsEqual) + 1);
                        }
                        g_nSink += n;
                    },
                    1.1});
    rows.push_back({"copy, then SetAt" + suffix,
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            KelRmCString s(ours);
                            s.SetAt(5, L'X');
                            n += static_cast<size_t>(s.GetString()[5]);
                        }
                        g_nSink += n;
                    },
                    [=] {
                        size_t n = 0;
                        for (int r = 0; r < nRepeat; ++r) {
                            std::wstring s(theirs);
                            // at() checks the index and throws std::out_of_range on a text of five
                            // characters or fewer, so the row needs a longer nLength. Reading the
                            // character back below makes the result depend on the write.
                            s.at(5) = L'X';
                            n += static_cast<size_t>(s[5]);
                        }
                        g_nSink += n;
                    },
                    1.1});
    return rows;
}

// Format(L"Item %d of %d: %ls", ...) against swprintf into a caller's buffer
// and against a std::wstring made from that buffer.
void FormatRows(int nRepeat, std::vector<Row>& rows)
{
    const wchar_t* pszName = L"settings";
    // One lambda serves both rows, which therefore differ only in the yardstick; it is timed
    // afresh for each. The string lives across the repetitions, so later calls format into one
    // that already holds text.
    const auto ours = [=] {
        size_t n = 0;
        KelRmCString s;
        for (int r = 0; r < nRepeat; ++r) {
            s.Format(L"Item %d of %d: %ls", r, nRepeat, pszName);
            n += static_cast<size_t>(s.GetLength());
        }
        g_nSink += n;
    };
    rows.push_back({"Format (16 chars) / swprintf into a buffer", ours,
                    [=] {
                        size_t n = 0;
                        // Room enough for any int values: the fixed text and the name take 19
                        // characters and each number at most 11, so 41 and the terminator.
                        // swprintf thus does not run out of room and return a negative count,
                        // which the cast to size_t would turn into a huge length.
                        wchar_t buffer[64];
                        for (int r = 0; r < nRepeat; ++r)
                            n += static_cast<size_t>(swprintf(buffer, 64, L"Item %d of %d: %ls", r, nRepeat, pszName));
                        g_nSink += n;
                    },
                    1.5});
    rows.push_back({"Format (16 chars) / std::wstring made from that buffer", ours,
                    [=] {
                        size_t n = 0;
                        wchar_t buffer[64];
                        std::wstring s;
                        for (int r = 0; r < nRepeat; ++r) {
                            const int nChars = swprintf(buffer, 64, L"Item %d of %d: %ls", r, nRepeat, pszName);
                            // Builds a new string from the buffer each time and moves it into s,
                            // so the cost of making a std::wstring is counted in every repetition.
                            s = std::wstring(buffer, static_cast<size_t>(nChars));
                            n += s.size();
                        }
                        g_nSink += n;
                    },
                    1.0});
}

}  // namespace

int main()
{
    std::printf("Short strings against std::wstring: median of %d interleaved rounds of each ratio\n", kRounds);
    // Fewer repeats for the longer texts keep the batches of comparable size: 16 x 20,000 is
    // 320,000 characters, 256 x 2,000 is 512,000.
    std::vector<Row> rows = Rows(16, 20000, true);
    FormatRows(20000, rows);
    // The returned vector lives until the loop ends, and its rows are not const, so they can be
    // moved out instead of copying every text their lambdas hold.
    for (Row& row : Rows(256, 2000, true))
        rows.push_back(std::move(row));
    // The measuring happens here, row by row, just before each line is printed. PrintAim's result
    // is not used: a missed aim shows in the printed line, and the exit code stays 0.
    for (const Row& row : rows)
        KelBench::PrintAim(("  " + row.name).c_str(), MedianRatio(row), row.aim);
    return 0;
}
