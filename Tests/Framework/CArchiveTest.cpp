/*
 * Checks the byte format and error behaviour of CArchive over memory and disk files, along with
 * CMemFile limits and SerializeElements. Most tests store values, compare the file with literal
 * bytes or a computed length, then rewind and load them again. A storing archive buffers its
 * output, so it has to be flushed, closed or destroyed before the file is examined. FileBytes,
 * LoadFile and ArchiveCause supply the file's content, prepared input and the cause of a raised
 * exception.
 */
#include <KelFramework.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Copies the whole content whatever the current position is. Bytes still in an archive's buffer
// are not part of it.
Bytes FileBytes(const CMemFile& file)
{
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// A memory file holding exactly the given bytes, positioned at the start.
struct LoadFile
{
    // Writing copies the bytes into memory the file owns, so a temporary list may be passed and
    // the file can still grow. The write leaves the position at the end, hence the seek.
    explicit LoadFile(const Bytes& bytes)
    {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
    }
    CMemFile file;
};

// Runs f and turns the outcome into a number: the cause of an archive exception, -1 for another
// framework exception, -2 if nothing was raised. The exception is deleted here, so callers have
// nothing to release.
template <typename F>
int ArchiveCause(F&& f)
{
    try {
        f();
    } catch (CException* e) {
        auto* pArchive = dynamic_cast<CArchiveException*>(e);
        // The cause is read before Delete, which ends the object's life.
        int nCause = pArchive ? pArchive->m_cause : -1;
        e->Delete();
        return nCause;
    }
    return -2;  // nothing raised
}

}  // namespace

// The prefix on each side of every change of width, and round trips of
// strings of those lengths.
TEST(CArchiveStrings, WidePrefixAtEveryWidthChange)
{
    struct Case
    {
        int nLength;
        Bytes prefix;
    };
    // FF FE FF announces wide text, and the length follows. Up to 254 it is one byte; 255 is
    // written as FF and a word. Since FF with the word FFFE is the wide mark itself, 65534
    // (0xFFFE) cannot be a word and moves on to FF, FFFF and a dword.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        CString str;
        // The length is fixed by this call, so the NUL placed at index 7 later does not shorten
        // the string.
        wchar_t* p = str.GetBufferSetLength(c.nLength);
        // The values run from 0x100 to 0x30FF, so the high byte is never zero and losing it would
        // be noticed.
        for (int i = 0; i < c.nLength; ++i)
            p[i] = static_cast<wchar_t>(0x100 + i % 0x3000);
        if (c.nLength > 10)
            p[7] = 0;  // a NUL inside the length travels too

        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << str;
            ar.Close();
        }
        Bytes bytes = FileBytes(file);
        // The prefix counts characters while the file holds two bytes for each: length 254 gives 4
        // + 508 = 512 bytes.
        ASSERT_EQ(c.prefix.size() + 2u * c.nLength, bytes.size());
        EXPECT_EQ(c.prefix, Bytes(bytes.begin(), bytes.begin() + c.prefix.size()));
        EXPECT_EQ(0, memcmp(bytes.data() + c.prefix.size(), str.GetString(), 2u * c.nLength));

        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        // The old text shows that loading a length of 0 really empties the string.
        CString back(L"old");
        ar >> back;
        EXPECT_EQ(c.nLength, back.GetLength());
        EXPECT_EQ(0, memcmp(back.GetString(), str.GetString(), 2u * c.nLength));
    }
}

TEST(CArchiveStrings, LengthPrefixBothFormsAndEveryWidth)
{
    struct Case
    {
        UINT_PTR nLength;
        BOOL bUnicode;
        Bytes bytes;
    };
    // Narrow lengths have no mark: 300 is 0x012C, stored as FF 2C 01. 0xFFFFFFFE is the largest
    // length in the dword form; 0xFFFFFFFF fills the dword with ones, which announces a qword, so
    // it is itself written as a qword.
    const Case cases[] = {
        {3, FALSE, {0x03}},
        {300, FALSE, {0xFF, 0x2C, 0x01}},
        {0xFFFE, FALSE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0xFFFFFFFEull, TRUE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFFull,
         TRUE,
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {0x123456789Aull,
         FALSE,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x9A, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // No Close is needed here, because the archive's destructor at the end of the block
            // writes the buffer out.
            AfxWriteStringLength(ar, c.nLength, c.bUnicode);
        }
        EXPECT_EQ(c.bytes, FileBytes(file));

        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        int nCharSize = 0;
        // The length is the return value, and the size of one character, 1 or 2, comes back
        // through the second argument.
        EXPECT_EQ(c.nLength, AfxReadStringLength(ar, nCharSize));
        EXPECT_EQ(c.bUnicode ? 2 : 1, nCharSize);
    }
}

TEST(CArchiveStrings, NarrowStringIsReadAsWide)
{
    // After "abc" comes only the prefix of a second string, FF 2C 01 for 300 narrow characters.
    // Its text is appended below, which needs a seek to the end because the constructor has
    // rewound the file.
    LoadFile in({0x03, 'a', 'b', 'c', 0xFF, 0x2C, 0x01});
    Bytes longText(300, 'x');
    in.file.SeekToEnd();
    in.file.Write(longText.data(), 300);
    in.file.SeekToBegin();

    CArchive ar(&in.file, CArchive::load);
    CString s, t;
    ar >> s >> t;
    EXPECT_STREQ(L"abc", s.GetString());
    EXPECT_EQ(CString(L'x', 300), t);
}

TEST(CArchiveStrings, ShortStringRaisesEndOfFileAndKeepsTheOldText)
{
    // Announces 5 wide characters, holds 3.
    LoadFile in({0xFF, 0xFE, 0xFF, 0x05, 'a', 0, 'b', 0, 'c', 0});
    CArchive ar(&in.file, CArchive::load);
    CString s(L"previous");
    try {
        ar >> s;
        FAIL() << "no exception";
    } catch (CException* e) {
        auto* pArchive = dynamic_cast<CArchiveException*>(e);
        ASSERT_NE(nullptr, pArchive);
        EXPECT_EQ(CArchiveException::endOfFile, pArchive->m_cause);
        // Pins the number behind the name, so a reordered enumeration would be noticed.
        EXPECT_EQ(3, pArchive->m_cause);
        EXPECT_TRUE(pArchive->m_strFileName.IsEmpty());
        e->Delete();
    }
    // Three characters could be read, yet none of them reaches s: a string that fails halfway
    // keeps its old text.
    EXPECT_STREQ(L"previous", s.GetString());
}

TEST(CArchiveStrings, DamagedHugeLengthFailsWithoutReadingForEver)
{
    // A qword count of 2^40 characters with nothing behind it.
    LoadFile in({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0});
    CArchive ar(&in.file, CArchive::load);
    CString s;
    try {
        ar >> s;
        FAIL() << "no exception";
    } catch (CException* e) {
        // 2^40 does not fit the int length of a CString, so the count itself is refused, and not
        // the lack of data.
        EXPECT_NE(nullptr, dynamic_cast<CMemoryException*>(e));
        e->Delete();
    }
    // A large but representable count still ends at the data's end.
    LoadFile in2({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 'a', 0});
    // The dword here is 0x10000000, or 268435456 characters, and only one is present.
    CArchive ar2(&in2.file, CArchive::load);
    EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] { ar2 >> s; }));
}

// The smallest own buffer and a caller's buffer smaller than one value:
// values and strings straddle the refills.
TEST(CArchive, ValuesRoundTripAcrossBufferBoundaries)
{
    // Larger than both buffer sizes used below, 128 and 3, so one Write or Read has to cope with
    // more than a whole buffer.
    BYTE bigBlock[1000];
    for (int i = 0; i < 1000; ++i)
        bigBlock[i] = static_cast<BYTE>(i * 7);
    struct Case
    {
        int nBufSize;
        bool bUserBuffer;
    };
    for (const Case& c : {Case{128, false}, Case{3, true}}) {
        SCOPED_TRACE(c.nBufSize);
        // Declared outside both archives because they use it one after the other; the storing
        // archive is gone before the loading one starts.
        BYTE userBuffer[3];
        void* pBuf = c.bUserBuffer ? userBuffer : nullptr;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store, c.nBufSize, pBuf);
            for (int i = 0; i < 300; ++i) {
                // The factor 0x100000001 puts i into both halves of the 64-bit value, so swapped
                // or lost halves are found. The byte wraps: i = 299 is stored as 43.
                ar << static_cast<BYTE>(i) << static_cast<WORD>(i * 3) << static_cast<DWORD>(i * 100000u)
                   << static_cast<ULONGLONG>(i) * 0x100000001ull;
                ar << CString(L'a', i % 40);
                if (i % 50 == 0)
                    ar.Write(bigBlock, sizeof(bigBlock));
            }
            ar.Close();
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load, c.nBufSize, pBuf);
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(i);
            BYTE b;
            WORD w;
            DWORD dw;
            ULONGLONG qw;
            CString s;
            // Nothing in the stream tells the types apart, so the order must match the store loop
            // exactly. The assertions stop at the first difference, since every later value would
            // be misplaced too.
            ar >> b >> w >> dw >> qw >> s;
            ASSERT_EQ(static_cast<BYTE>(i), b);
            ASSERT_EQ(static_cast<WORD>(i * 3), w);
            ASSERT_EQ(static_cast<DWORD>(i * 100000u), dw);
            ASSERT_EQ(static_cast<ULONGLONG>(i) * 0x100000001ull, qw);
            ASSERT_EQ(CString(L'a', i % 40), s);
            if (i % 50 == 0) {
                BYTE back[1000];
                ASSERT_EQ(1000u, ar.Read(back, sizeof(back)));
                ASSERT_EQ(0, memcmp(bigBlock, back, sizeof(back)));
            }
        }
        BYTE extra;
        // At the end of the data Read returns 0 instead of raising, which also shows that no stray
        // bytes were written.
        EXPECT_EQ(0u, ar.Read(&extra, 1));
    }
}

TEST(CArchive, ReadReturnsWhatThereIsAndValuesRaise)
{
    LoadFile in({1, 2, 3});
    CArchive ar(&in.file, CArchive::load);
    BYTE buf[8] = {};
    EXPECT_EQ(3u, ar.Read(buf, sizeof(buf)));
    EXPECT_EQ(3, buf[2]);

    LoadFile in2({1, 2, 3});
    CArchive ar2(&in2.file, CArchive::load);
    DWORD dw = 0;
    // A DWORD needs 4 bytes and the file has 3. Unlike Read, the operator has no way to return a
    // partial result, so it raises.
    EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] { ar2 >> dw; }));
}

TEST(CArchive, DirectionIsChecked)
{
    CMemFile file;
    CArchive store(&file, CArchive::store);
    EXPECT_TRUE(store.IsStoring());
    EXPECT_FALSE(store.IsLoading());
    BYTE b = 0;
    // The names tell what the archive is, not what was tried: reading from a storing archive gives
    // writeOnly, writing to a loading one gives readOnly.
    EXPECT_EQ(CArchiveException::writeOnly, ArchiveCause([&] { store.Read(&b, 1); }));

    CMemFile file2;
    CArchive load(&file2, CArchive::load);
    EXPECT_TRUE(load.IsLoading());
    EXPECT_EQ(CArchiveException::readOnly, ArchiveCause([&] { load << b; }));

    // A closed archive writes nothing more into its buffer.
    store << b;
    store.Close();
    EXPECT_EQ(CArchiveException::genericException, ArchiveCause([&] { store << b; }));
    // The one byte is from before the close; the refused one added nothing.
    EXPECT_EQ(1u, file.GetLength());
}

TEST(CArchive, StoringReachesTheFileOnFlushCloseOrDestruction)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(0x04030201);
        EXPECT_EQ(0u, file.GetLength()) << "buffered until flushed";
        ar.Flush();
        EXPECT_EQ(4u, file.GetLength());
        // This byte is not flushed by hand, so it can reach the file only through the destructor.
        ar << static_cast<BYTE>(5);
    }
    // The DWORD 0x04030201 is stored low byte first, which gives 1, 2, 3, 4.
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), FileBytes(file));
}

TEST(CArchive, ClosingALoadGivesBackTheReadAhead)
{
    LoadFile in({1, 2, 3, 4, 5, 6});
    {
        CArchive ar(&in.file, CArchive::load);
        BYTE b;
        ar >> b;
        ar.Close();
    }
    // The archive may have taken all six bytes into its buffer to deliver one. Close moves the
    // file back to just behind the last byte consumed, so another reader can go on from there.
    EXPECT_EQ(1u, in.file.GetPosition());
}

TEST(CArchive, WorksOverADiskFile)
{
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, dir));
    // With 0 as the number, Windows picks a unique name and creates the file, so the test has to
    // delete it at the end.
    ASSERT_NE(0u, GetTempFileNameW(dir, L"kfw", 0, path));
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, the archive is destroyed first and can still write its buffer
        // to the open file.
        CArchive ar(&file, CArchive::store);
        ar << CString(L"on disk") << static_cast<int>(-7);
    }
    {
        CFile file(path, CFile::modeRead);
        // A 4-byte prefix, 7 wide characters in 14 bytes and a 4-byte int: 22 bytes.
        EXPECT_EQ(4u + 14u + 4u, file.GetLength());
        CArchive ar(&file, CArchive::load);
        CString s;
        int n = 0;
        ar >> s >> n;
        EXPECT_STREQ(L"on disk", s.GetString());
        EXPECT_EQ(-7, n);
    }
    DeleteFileW(path);

    CFile missing;
    CFileException error;
    // Given an exception object, Open reports a failure by returning FALSE and filling in the
    // cause.
    EXPECT_FALSE(missing.Open(L"Z:\\no\\such\\kelfw.bin", CFile::modeRead, &error));
    EXPECT_NE(CFileException::none, error.m_cause);
}

TEST(CMemFile, SeekGapsReadAsZerosAndFixedBuffersDoNotGrow)
{
    CMemFile file;
    // Seeking past the end is allowed, and the four skipped bytes read as zeros once something is
    // written behind them.
    file.Seek(4, CFile::begin);
    file.Write("x", 1);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 'x'}), FileBytes(file));
    try {
        // The position is 5, so this would lead to -5, before the start of the file.
        file.Seek(-10, CFile::current);
        FAIL() << "no exception";
    } catch (CException* e) {
        EXPECT_NE(nullptr, dynamic_cast<CFileException*>(e));
        e->Delete();
    }

    BYTE fixed[4] = {9, 8, 7, 6};
    // A file over a caller's array starts with the array's size as its length and cannot grow, so
    // writing at its end raises a memory exception.
    CMemFile reader(fixed, sizeof(fixed));
    EXPECT_EQ(4u, reader.GetLength());
    reader.SeekToEnd();
    try {
        reader.Write("y", 1);
        FAIL() << "no exception";
    } catch (CException* e) {
        EXPECT_NE(nullptr, dynamic_cast<CMemoryException*>(e));
        e->Delete();
    }
    EXPECT_EQ(9, fixed[0]);
}

// Element serialization: plain values as their bytes, strings through the
// string form; a null array with a count is refused before the archive is used.
TEST(SerializeElements, RoundTripsAndRefusesANullArray)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int values[3] = {1, -2, 3};
        CString strings[2] = {CString(L"ab"), CString()};
        SerializeElements(ar, values, 3);
        SerializeElements(ar, strings, 2);
        SerializeElements(ar, static_cast<int*>(nullptr), 0);
        try {
            // The refusal leaves the archive usable and adds no bytes, as the length check below
            // confirms.
            SerializeElements(ar, static_cast<CString*>(nullptr), 1);
            FAIL() << "no exception";
        } catch (CException* e) {
            EXPECT_NE(nullptr, dynamic_cast<CInvalidArgException*>(e));
            e->Delete();
        }
    }
    // Three ints take 12 bytes, "ab" takes a 4-byte prefix and 4 bytes of text, and the empty
    // string is a 4-byte prefix alone.
    EXPECT_EQ(12u + 8u + 4u, file.GetLength());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    int values[3] = {};
    CString strings[2] = {CString(L"x"), CString(L"y")};
    SerializeElements(ar, values, 3);
    SerializeElements(ar, strings, 2);
    EXPECT_EQ(-2, values[1]);
    EXPECT_STREQ(L"ab", strings[0].GetString());
    EXPECT_TRUE(strings[1].IsEmpty());
}
