#include <KelRmCStringSerialize.h>

#include <KelFramework.h>

#include <gtest/gtest.h>

#include <psapi.h>

#include <string>

#include <vector>

namespace {

// The bytes of an archive stored by fill.
template <typename Fill>
std::vector<BYTE> Stored(Fill fill)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fill(ar);
        ar.Close();
    }
    const BYTE* p = file.GetData();
    return std::vector<BYTE>(p, p + file.GetLength());
}

// Loads the given bytes through load.
template <typename Load>
void Loaded(std::vector<BYTE> bytes, Load load)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
}

TEST(KelRmCStringSerializeTest, RoundTripOfSeveralStrings)
{
    KelRmCString stored[] = {KelRmCString(L"ab"), KelRmCString(), KelRmCString(CString(L"x\0y", 3)),
                             KelRmCString(CString(L'L', 300)), KelRmCString(L"\x00E9\x4E00")};
    const INT_PTR nCount = sizeof(stored) / sizeof(stored[0]);
    const std::vector<BYTE> bytes = Stored([&](CArchive& ar) { SerializeElements(ar, stored, nCount); });

    KelRmCString loaded[nCount];
    for (KelRmCString& s : loaded)
        s = L"previous";
    Loaded(bytes, [&](CArchive& ar) { SerializeElements(ar, loaded, nCount); });
    for (INT_PTR i = 0; i < nCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(stored[i].GetLength(), loaded[i].GetLength());
        EXPECT_EQ(0, memcmp(stored[i].GetString(), loaded[i].GetString(), stored[i].GetByteLength()));
    }
}

TEST(KelRmCStringSerializeTest, WritesWhatTheFrameworkWritesForACString)
{
    KelRmCString stored[] = {KelRmCString(L"ab"), KelRmCString(), KelRmCString(CString(L'L', 300))};
    const std::vector<BYTE> ours = Stored([&](CArchive& ar) { SerializeElements(ar, stored, 3); });
    const std::vector<BYTE> framework = Stored([&](CArchive& ar) {
        for (const KelRmCString& s : stored)
            ar << static_cast<const CString&>(s);
    });
    EXPECT_EQ(framework, ours);

    // Between the prefix of 'ab' and that of the empty string: exactly the
    // four bytes of 'ab'.
    const std::vector<BYTE> prefixAb = Stored([](CArchive& ar) { AfxWriteStringLength(ar, 2, TRUE); });
    const std::vector<BYTE> prefixEmpty = Stored([](CArchive& ar) { AfxWriteStringLength(ar, 0, TRUE); });
    std::vector<BYTE> expected = prefixAb;
    expected.insert(expected.end(), {'a', 0, 'b', 0});
    expected.insert(expected.end(), prefixEmpty.begin(), prefixEmpty.end());
    EXPECT_EQ(expected, Stored([&](CArchive& ar) { SerializeElements(ar, stored, 2); }));
}

TEST(KelRmCStringSerializeTest, ReadsNarrowStrings)
{
    const std::vector<BYTE> bytes = Stored([](CArchive& ar) {
        AfxWriteStringLength(ar, 3, FALSE);
        ar.Write("abc", 3);
        AfxWriteStringLength(ar, 0, FALSE);
        AfxWriteStringLength(ar, 1, TRUE);
        ar.Write(L"w", 2);
    });
    KelRmCString loaded[3] = {KelRmCString(L"p"), KelRmCString(L"q"), KelRmCString(L"r")};
    Loaded(bytes, [&](CArchive& ar) { SerializeElements(ar, loaded, 3); });
    EXPECT_EQ(CString(L"abc"), loaded[0]);
    EXPECT_EQ(0, loaded[1].GetLength());
    EXPECT_EQ(CString(L"w"), loaded[2]);
}

namespace {
// The two forms a length prefix can announce.
struct StringForm
{
    BOOL bWide;
    const char* what;
};
const StringForm kForms[] = {{TRUE, "wide"}, {FALSE, "narrow"}};
}  // namespace

TEST(KelRmCStringSerializeTest, ShortReadRaisesEndOfFileAndKeepsTheElement)
{
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.what);
        // 'x' complete, then a string announcing 5 characters with only 3.
        const std::vector<BYTE> bytes = Stored([&](CArchive& ar) {
            AfxWriteStringLength(ar, 1, TRUE);
            ar.Write(L"x", 2);
            AfxWriteStringLength(ar, 5, form.bWide);
            if (form.bWide)
                ar.Write(L"abc", 6);
            else
                ar.Write("abc", 3);
        });
        KelRmCString loaded[3] = {KelRmCString(L"p"), KelRmCString(L"q"), KelRmCString(L"r")};
        int nCause = -1;
        Loaded(bytes, [&](CArchive& ar) {
            try {
                SerializeElements(ar, loaded, 3);
            } catch (CArchiveException* e) {
                nCause = e->m_cause;
                EXPECT_TRUE(e->m_strFileName.IsEmpty());
                e->Delete();
            }
        });
        EXPECT_EQ(CArchiveException::endOfFile, nCause);
        EXPECT_EQ(CString(L"x"), loaded[0]);
        EXPECT_EQ(CString(L"q"), loaded[1]);
        EXPECT_EQ(CString(L"r"), loaded[2]);
    }
}

// A count that no string can hold is refused before any buffer is sized
// from it (twice the count would not even fit a byte count).
TEST(KelRmCStringSerializeTest, ImpossibleCountRaisesMemoryExceptionAndKeepsTheElement)
{
    const std::vector<BYTE> bytes = Stored([](CArchive& ar) {
        AfxWriteStringLength(ar, 0x80000000u, TRUE);
        ar.Write(L"abcd", 8);
    });
    KelRmCString loaded(L"kept");
    bool bMemory = false;
    Loaded(bytes, [&](CArchive& ar) {
        try {
            SerializeElements(ar, &loaded, 1);
        } catch (CMemoryException* e) {
            bMemory = true;
            e->Delete();
        } catch (CException* e) {
            e->Delete();
        }
    });
    EXPECT_TRUE(bMemory);
    EXPECT_EQ(CString(L"kept"), loaded);
}

SIZE_T PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PeakWorkingSetSize;
}

// A damaged prefix that announces nearly INT_MAX characters before a few
// bytes: the read ends at the end of the data, without first taking (and
// clearing) a block of the announced size.
TEST(KelRmCStringSerializeTest, HugeAnnouncedCountEndsAtTheEndOfTheData)
{
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.what);
        const std::vector<BYTE> bytes = Stored([&](CArchive& ar) {
            AfxWriteStringLength(ar, 0x7FFFFFFFu, form.bWide);
            ar.Write(L"abc", 6);
        });
        KelRmCString loaded(L"kept");
        const SIZE_T nPeakBefore = PeakWorkingSet();
        int nCause = -1;
        Loaded(bytes, [&](CArchive& ar) {
            try {
                SerializeElements(ar, &loaded, 1);
            } catch (CArchiveException* e) {
                nCause = e->m_cause;
                e->Delete();
            } catch (CException* e) {
                e->Delete();
            }
        });
        EXPECT_EQ(CArchiveException::endOfFile, nCause);
        EXPECT_EQ(CString(L"kept"), loaded);
        EXPECT_LT(PeakWorkingSet() - nPeakBefore, static_cast<SIZE_T>(256) << 20);
    }
}

// Strings longer than one read step arrive whole, in both forms.
TEST(KelRmCStringSerializeTest, LongStringsArriveWhole)
{
    const int n = (3 << 20) + 5;
    CString wide(L'w', n);
    wide.SetAt(0, L'\x4E00');
    wide.SetAt(n - 1, L'z');
    std::string narrow(static_cast<size_t>(n), 'n');
    narrow[static_cast<size_t>(n) - 1] = 'y';
    const std::vector<BYTE> bytes = Stored([&](CArchive& ar) {
        AfxWriteStringLength(ar, static_cast<UINT_PTR>(n), TRUE);
        ar.Write(wide.GetString(), static_cast<UINT>(n) * 2);
        AfxWriteStringLength(ar, static_cast<UINT_PTR>(n), FALSE);
        ar.Write(narrow.data(), static_cast<UINT>(n));
    });
    KelRmCString loaded[2];
    Loaded(bytes, [&](CArchive& ar) { SerializeElements(ar, loaded, 2); });
    EXPECT_TRUE(loaded[0] == wide);
    EXPECT_EQ(n, loaded[0].GetLength());
    EXPECT_TRUE(loaded[1] == CString(narrow.c_str()));
    EXPECT_EQ(n, loaded[1].GetLength());
}

TEST(KelRmCStringSerializeTest, NullArray)
{
    // A count of 0 touches nothing, not even an archive with nothing to read.
    Loaded({}, [](CArchive& ar) { EXPECT_NO_THROW(SerializeElements<KelRmCString>(ar, nullptr, 0)); });

    // A count of 1 is refused before the archive is read: an empty stream
    // would otherwise end in an archive exception.
    bool bInvalidArg = false;
    Loaded({}, [&](CArchive& ar) {
        try {
            SerializeElements<KelRmCString>(ar, nullptr, 1);
        } catch (CInvalidArgException* e) {
            bInvalidArg = true;
            e->Delete();
        } catch (CException* e) {
            e->Delete();
        }
    });
    EXPECT_TRUE(bInvalidArg);

    // Nor is anything written.
    const std::vector<BYTE> bytes = Stored([](CArchive& ar) {
        try {
            SerializeElements<KelRmCString>(ar, nullptr, 1);
        } catch (CException* e) {
            e->Delete();
        }
    });
    EXPECT_TRUE(bytes.empty());
}

TEST(KelRmCStringSerializeTest, CompareElements)
{
    const KelRmCString key(L"Key");
    const KelRmCString keyAgain(L"Key");
    const KelRmCString lower(L"key");
    const KelRmCString withNul(CString(L"Key\0x", 5));
    EXPECT_EQ(TRUE, CompareElements(&key, &keyAgain));
    EXPECT_EQ(FALSE, CompareElements(&key, &lower));
    EXPECT_EQ(TRUE, CompareElements(&key, &withNul));
    const KelRmCString empty;
    EXPECT_EQ(FALSE, CompareElements(&key, &empty));
    EXPECT_EQ(TRUE, CompareElements(&empty, &empty));
}

TEST(KelRmCStringSerializeTest, HashKeySeesTheTextUpToTheFirstNul)
{
    const KelRmCString a(L"Some key");
    const KelRmCString b(CString(L"Some key").GetString());
    ASSERT_NE(a.GetString(), b.GetString());
    EXPECT_EQ(HashKey<const KelRmCString&>(a), HashKey<const KelRmCString&>(b));
    EXPECT_EQ(HashKey<LPCWSTR>(L"Some key"), HashKey<const KelRmCString&>(a));
    EXPECT_EQ(HashKey<const KelRmCString&>(a),
              HashKey<const KelRmCString&>(KelRmCString(CString(L"Some key\0tail", 13))));
    EXPECT_NE(HashKey<const KelRmCString&>(a), HashKey<const KelRmCString&>(KelRmCString(L"Some kez")));
}

TEST(KelRmCStringSerializeTest, GetEmptyStringIsOneEmptyObject)
{
    const CString& first = KelRmCString::GetEmptyString();
    EXPECT_EQ(&first, &KelRmCString::GetEmptyString());
    EXPECT_EQ(0, first.GetLength());
    EXPECT_EQ(L'\0', first.GetString()[0]);
}

}  // namespace
