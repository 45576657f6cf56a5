/*
 * Turns the list of texts a DLL was made from into the bytes of one resource and back, and finds
 * that resource among entries read from a file or in a mapped image. Building writes the fields in
 * a fixed order and parsing hands the bytes to KelSourceRecordReader, so both must keep to one
 * layout. Both ways of finding a record end in the same parse. The other functions derive a
 * version, file name, culture and text names.
 */
#include "Image/KelRmSourceRecord.h"

#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmDllWriter.h"
#include "Image/KelRmResourceBytes.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmResourceKinds.h"
#include "Text/KelRmToolText.h"

namespace {

// A string goes out as a 16-bit count of UTF-16 units, then the units, without a terminator:
// "XRes.dll" takes 2 + 8 * 2 = 18 bytes. A longer text is refused, since a count of 65536 would be
// stored as 0.
void Text(KelRmByteWriter& w, const std::wstring& text)
{
    if (text.size() > 0xFFFF)
        throw KelRmToolError{L"", L"a text of the record is longer than 65535 UTF-16 units"};
    w.Word(static_cast<WORD>(text.size()));
    for (wchar_t ch : text)
        w.Word(static_cast<WORD>(ch));
}

}  // namespace

// The first match wins. The pointer goes into texts, so a later Add can leave it dangling.
const KelRmRecordedText* KelRmSourceRecord::Find(const std::wstring& name) const
{
    for (const KelRmRecordedText& t : texts) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

void KelRmSourceRecord::Add(const std::wstring& name, KelTextState state, const std::wstring& source)
{
    KelRmRecordedText t;
    t.name = name;
    t.state = state;
    // Hashed from the very source stored beside it; parsing keeps the hash it finds and does not
    // compute it again.
    t.hash = KelSourceTextHash(source.data(), source.size());
    t.source = source;
    texts.push_back(std::move(t));
}

KelRmBytes KelRmBuildSourceRecord(const KelRmSourceRecord& record)
{
    KelRmByteWriter w;
    for (char ch : {'K', 'R', 'S', 'R'})
        w.Byte(static_cast<BYTE>(ch));
    w.Word(1);
    w.Word(0);
    Text(w, record.referenceFile);
    Text(w, record.referenceVersion);
    Text(w, record.referenceCulture);
    w.Dword(static_cast<DWORD>(record.texts.size()));
    for (const KelRmRecordedText& t : record.texts) {
        Text(w, t.name);
        w.Byte(static_cast<BYTE>(t.state));
        w.Byte(0);
        // The 64-bit hash goes out as two halves, the low one first.
        w.Dword(static_cast<DWORD>(t.hash));
        w.Dword(static_cast<DWORD>(t.hash >> 32));
        Text(w, t.source);
    }
    return w.Take();
}

KelRmSourceRecord KelRmParseSourceRecord(const void* data, size_t size)
{
    KelSourceRecordReader reader(data, size);
    KelRmSourceRecord record;
    if (!reader.Open(&record.referenceFile, &record.referenceVersion, &record.referenceCulture))
        throw KelRmToolError{L"", L"the record of what the DLL was made from is damaged or of an unknown form"};
    // A count the data cannot hold is caught by the walk, not reserved for.
    KelSourceRecordReader::Text t;
    while (reader.Next(&t)) {
        KelRmRecordedText text;
        text.name = KelSourceRecordReader::Copy(t.pName, t.nName);
        text.state = t.state;
        text.hash = t.hash;
        text.source = KelSourceRecordReader::Copy(t.pSource, t.nSource);
        record.texts.push_back(std::move(text));
    }
    // Next ends the loop at the last text and at a damaged one alike, so only this question tells
    // them apart. With three texts read, the message names text 4.
    if (reader.Damaged())
        throw KelRmToolError{L"", L"the record of what the DLL was made from is damaged (text " +
                                      KelRmNumber(static_cast<long long>(record.texts.size()) + 1) + L")"};
    return record;
}

bool KelRmIsSourceRecord(const KelRmResourceEntry& entry)
{
    const KelRmResourceKind* kind = KelRmFindResourceKind(entry.type);
    // typeName can be null, which must be ruled out before a std::wstring is made from it.
    return kind != nullptr && kind->typeName != nullptr && std::wstring(kind->typeName) == KEL_SOURCE_RECORD_TYPE;
}

KelRmResourceEntry KelRmSourceRecordEntry(const KelRmSourceRecord& record)
{
    KelRmResourceEntry e;
    e.type = KelRmResourceKey::Named(KEL_SOURCE_RECORD_TYPE);
    e.name = KelRmResourceKey::Id(KEL_SOURCE_RECORD_NAME);
    e.language = 0;
    e.data = KelRmBuildSourceRecord(record);
    return e;
}

KelRmFoundRecord KelRmFindSourceRecord(const std::vector<KelRmResourceEntry>& entries)
{
    KelRmFoundRecord found;
    for (const KelRmResourceEntry& e : entries) {
        // Language plays no part: the first entry with this type and name is taken. If it is
        // damaged, the error carries an empty path, as entries do not name their file.
        if (KelRmIsSourceRecord(e) && e.name == KelRmResourceKey::Id(KEL_SOURCE_RECORD_NAME)) {
            found.record = KelRmParseSourceRecord(e.data.data(), e.data.size());
            found.found = true;
            break;
        }
    }
    return found;
}

namespace {

// The bytes of one resource of a mapped image, false when it has none.
bool ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, KelRmBytes& bytes)
{
    // Each call runs only if the one before gave something, so one null test covers all three. The
    // memory belongs to the mapping, hence the copy into bytes.
    HRSRC res = FindResourceW(module, name, type);
    HGLOBAL loaded = res != nullptr ? LoadResource(module, res) : nullptr;
    const BYTE* p = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (p == nullptr)
        return false;
    bytes.assign(p, p + SizeofResource(module, res));
    return true;
}

}  // namespace

KelRmFoundRecord KelRmReadSourceRecord(const KelRmResourceImage& image)
{
    KelRmFoundRecord found;
    KelRmBytes bytes;
    if (!ResourceBytes(image.Handle(), MAKEINTRESOURCEW(KEL_SOURCE_RECORD_NAME), KEL_SOURCE_RECORD_TYPE, bytes))
        return found;
    try {
        found.record = KelRmParseSourceRecord(bytes.data(), bytes.size());
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{image.Path(), error.reason};
    }
    found.found = true;
    return found;
}

KelRmFoundRecord KelRmReadSourceRecord(const std::wstring& path)
{
    // The image is unmapped on return; the record holds its own strings and stays valid.
    KelRmResourceImage image(path);
    return KelRmReadSourceRecord(image);
}

std::wstring KelRmImageVersion(const KelRmResourceImage& image)
{
    KelRmBytes bytes;
    if (!ResourceBytes(image.Handle(), MAKEINTRESOURCEW(1),
                       MAKEINTRESOURCEW(KelRmResourceKindOf(KelRmTextKind::VersionTexts).typeId), bytes))
        return std::wstring();
    return KelFixedFileVersion(bytes.data(), bytes.size());
}

std::wstring KelRmVersionOfEntries(const std::vector<KelRmResourceEntry>& entries)
{
    for (const KelRmResourceEntry& e : entries) {
        // Takes the first version resource whatever its name, while KelRmImageVersion asks for
        // number 1.
        if (KelRmIsKind(e, KelRmTextKind::VersionTexts))
            return KelFixedFileVersion(e.data.data(), e.data.size());
    }
    return std::wstring();
}

std::map<std::wstring, std::wstring> KelRmTextsByName(const KelRmStringMap& strings,
                                                       const std::vector<KelRmResourceText>& texts)
{
    std::map<std::wstring, std::wstring> byName;
    // Strings go in first, so a text whose context equals a string's decimal id replaces it.
    for (const auto& s : strings)
        byName[KelRmNumber(s.first)] = s.second;
    for (const KelRmResourceText& t : texts)
        byName[t.context] = t.text;
    return byName;
}

std::wstring KelRmReferenceFileName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring KelRmReferenceCulture(const std::wstring& path, const std::wstring& named)
{
    // The reference's own folder names its culture (en-US\XRes.dll); else what the file says.
    size_t slash = path.find_last_of(L"\\/");
    // For C:\app\en-US\XRes.dll, folder is first C:\app\en-US, then en-US. The hyphen is required
    // as well, so a folder called de is passed over and named or the default decides.
    if (slash != std::wstring::npos) {
        std::wstring folder = path.substr(0, slash);
        size_t before = folder.find_last_of(L"\\/");
        folder = before == std::wstring::npos ? folder : folder.substr(before + 1);
        if (folder.find(L'-') != std::wstring::npos && KelRmCultureLanguage(folder) != 0)
            return folder;
    }
    return named.empty() ? std::wstring(kKelRmDefaultReference) : named;
}
