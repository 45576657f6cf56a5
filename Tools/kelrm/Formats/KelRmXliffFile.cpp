#include "Formats/KelRmXliffFile.h"

#include "Text/KelRmToolText.h"

#include <objbase.h>
#include <xmllite.h>

#include <cstring>
#include <cwchar>
#include <set>

namespace {

const wchar_t kXliffNamespace[] = L"urn:oasis:names:tc:xliff:document:1.2";

// XmlLite has no import library in the toolchain: its two factories are
// looked up in xmllite.dll when first needed.
typedef HRESULT(WINAPI* XmlFactory)(REFIID, void**, IMalloc*);

XmlFactory Factory(const char* name)
{
    static HMODULE s_module = LoadLibraryW(L"xmllite.dll");
    if (s_module == nullptr)
        throw KelRmToolError{L"", L"xmllite.dll cannot be loaded: " + KelRmSystemMessage(GetLastError())};
    FARPROC proc = GetProcAddress(s_module, name);
    if (proc == nullptr)
        throw KelRmToolError{L"",
                             L"xmllite.dll lacks " + std::wstring(name, name + std::char_traits<char>::length(name))};
    XmlFactory factory;
    static_assert(sizeof factory == sizeof proc, "a function pointer");
    std::memcpy(&factory, &proc, sizeof factory);
    return factory;
}

// Releases a COM pointer on every path.
template <class T>
class Com
{
public:
    Com() = default;
    ~Com()
    {
        if (m_p != nullptr)
            m_p->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T** Out() { return &m_p; }
    void** OutVoid() { return reinterpret_cast<void**>(&m_p); }

private:
    T* m_p = nullptr;
};

std::wstring Hex(unsigned long value, int digits)
{
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%0*lX", digits, value);
    return buf;
}

void Check(HRESULT hr, const std::wstring& path, const wchar_t* what)
{
    if (FAILED(hr))
        throw KelRmToolError{path, std::wstring(what) + L" (XmlLite error 0x" + Hex(static_cast<unsigned long>(hr), 8) +
                                       L")"};
}

// ---- writing ----

std::string StreamBytes(IStream* stream)
{
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER size = {};
    stream->Seek(zero, STREAM_SEEK_CUR, &size);
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory)))
        throw KelRmToolError{L"", L"out of memory"};
    const char* bytes = static_cast<const char*>(GlobalLock(memory));
    std::string out(bytes, bytes + size.QuadPart);
    GlobalUnlock(memory);
    return out;
}

// Not every XmlLite escapes attribute values (Wine's writes '&' as it is,
// and its reader then rejects the file). Measured once: the writer's own
// output for a value that needs escaping.
bool WriterEscapesAttributes()
{
    static const bool s_escapes = [] {
        Com<IStream> stream;
        Com<IXmlWriter> writer;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
            FAILED(Factory("CreateXmlWriter")(__uuidof(IXmlWriter), writer.OutVoid(), nullptr)) ||
            FAILED(writer->SetOutput(stream.Get())) || FAILED(writer->WriteStartElement(nullptr, L"a", nullptr)) ||
            FAILED(writer->WriteAttributeString(nullptr, L"b", nullptr, L"&")) || FAILED(writer->WriteEndElement()) ||
            FAILED(writer->Flush()))
            return true;
        return StreamBytes(stream.Get()).find("&amp;") != std::string::npos;
    }();
    return s_escapes;
}

std::wstring EscapeAttribute(const std::wstring& value)
{
    std::wstring out;
    for (wchar_t ch : value) {
        switch (ch) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

class Writer
{
public:
    explicit Writer(IXmlWriter* writer) : m_w(writer) {}

    void Start(const wchar_t* name)
    {
        Check(m_w->WriteStartElement(nullptr, name, nullptr), L"", L"XLIFF not written");
    }
    void End() { Check(m_w->WriteEndElement(), L"", L"XLIFF not written"); }
    void Attribute(const wchar_t* name, const std::wstring& value)
    {
        std::wstring text = WriterEscapesAttributes() ? value : EscapeAttribute(value);
        Check(m_w->WriteAttributeString(nullptr, name, nullptr, text.c_str()), L"", L"XLIFF not written");
    }
    // Character data through WriteString, which escapes '&', '<' and '>'
    // (WriteElementString does not, in every implementation). A carriage
    // return is written as a character reference: a reader turns a literal
    // one into a line feed.
    void Text(const std::wstring& text, UINT id)
    {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            wchar_t ch = i < text.size() ? text[i] : L'\0';
            bool special = i < text.size() && ch < 0x20 && ch != L'\t' && ch != L'\n';
            if (i < text.size() && !special)
                continue;
            if (i > start)
                Check(m_w->WriteString(text.substr(start, i - start).c_str()), L"", L"XLIFF not written");
            if (special) {
                if (ch != L'\r')
                    throw KelRmToolError{L"", L"string " + KelRmNumber(id) + L" holds the control character U+" +
                                                  Hex(ch, 4) + L", which XML 1.0 cannot carry; export it as PO"};
                Check(m_w->WriteCharEntity(ch), L"", L"XLIFF not written");
            }
            start = i + 1;
        }
    }
    void Element(const wchar_t* name, const std::wstring& text, UINT id)
    {
        Start(name);
        Text(text, id);
        // A full end tag: "<target></target>" reads as an empty translation everywhere.
        Check(m_w->WriteFullEndElement(), L"", L"XLIFF not written");
    }

private:
    IXmlWriter* m_w;
};

// ---- reading ----

// A carriage return can only travel in XML as a character reference, and
// Wine's XmlLite reads "&#xD;" as a space. The references are swapped for a
// noncharacter before the reader sees them and turned back afterwards; a file
// that holds that noncharacter itself is read as it is.
const char kReturnMark[] = "\xEF\xB7\x90";  // U+FDD0
const wchar_t kReturnMarkWide = 0xFDD0;

std::string MarkReturns(const std::string& bytes)
{
    if (bytes.find(kReturnMark) != std::string::npos)
        return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '&' && bytes[i + 1] == '#') {
            size_t semi = bytes.find(';', i);
            if (semi != std::string::npos && semi - i <= 8) {
                std::string ref = bytes.substr(i + 2, semi - i - 2);
                for (char& c : ref)
                    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (ref == "xd" || ref == "x0d" || ref == "x000d" || ref == "13" || ref == "013") {
                    out += kReturnMark;
                    i = semi;
                    continue;
                }
            }
        }
        out += bytes[i];
    }
    return out;
}

void RestoreReturns(std::wstring& text)
{
    for (wchar_t& ch : text) {
        if (ch == kReturnMarkWide)
            ch = L'\r';
    }
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& ch : text) {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
    }
    return text;
}

bool ParseId(const std::wstring& text, UINT& id)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    unsigned long value = std::wcstoul(text.c_str(), nullptr, 10);
    if (value > 0xFFFF)
        return false;
    id = static_cast<UINT>(value);
    return true;
}

struct Unit
{
    size_t line = 0;
    std::wstring id;
    std::wstring resname;
    std::wstring restype;
    std::wstring approved;
    std::wstring state;
    std::wstring source;
    std::wstring target;
    bool hasTarget = false;
    std::wstring referenceFile;
    std::wstring referenceLine;
};

class Reader
{
public:
    Reader(IXmlReader* reader, const std::wstring& path, bool restoreReturns)
        : m_r(reader), m_path(path), m_restoreReturns(restoreReturns)
    {}

    KelRmTranslation Read()
    {
        XmlNodeType type = XmlNodeType_None;
        bool sawRoot = false;
        for (;;) {
            HRESULT hr = m_r->Read(&type);
            if (hr == S_FALSE)
                break;
            if (FAILED(hr))
                Fail(L"not well-formed XML", hr);
            if (type == XmlNodeType_Element) {
                std::wstring name = LocalName();
                bool empty = m_r->IsEmptyElement() != FALSE;
                if (!empty)
                    m_open.push_back(name);
                if (!sawRoot && name != L"xliff")
                    Fail(L"the root element is <" + name + L">, not <xliff>", S_OK);
                sawRoot = true;
                Open(name);
                if (empty)
                    Close(name);
            } else if (type == XmlNodeType_EndElement) {
                std::wstring name = LocalName();
                if (m_open.empty() || m_open.back() != name)
                    Fail(L"</" + name + L"> closes no open element", S_OK);
                m_open.pop_back();
                Close(name);
            } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
                if (m_text != nullptr)
                    *m_text += Value();
            }
        }
        if (!sawRoot)
            Fail(L"no <xliff> element", S_OK);
        // A file cut short (where the reader does not close its elements by itself).
        if (!m_open.empty())
            Fail(L"the file ends inside <" + m_open.back() + L">", S_OK);
        for (KelRmTranslationUnit& unit : m_result.units) {
            if (m_restoreReturns) {
                RestoreReturns(unit.source);
                RestoreReturns(unit.target);
            }
        }
        return m_result;
    }

private:
    [[noreturn]] void Fail(const std::wstring& reason, HRESULT hr) const
    {
        UINT line = 0;
        m_r->GetLineNumber(&line);
        std::wstring text = L"line " + KelRmNumber(line) + L": " + reason;
        if (FAILED(hr))
            text += L" (XmlLite error 0x" + Hex(static_cast<unsigned long>(hr), 8) + L")";
        throw KelRmToolError{m_path, text};
    }

    std::wstring LocalName() const
    {
        const wchar_t* p = nullptr;
        UINT n = 0;
        m_r->GetLocalName(&p, &n);
        return p != nullptr ? std::wstring(p, n) : std::wstring();
    }
    std::wstring Value() const
    {
        const wchar_t* p = nullptr;
        UINT n = 0;
        m_r->GetValue(&p, &n);
        return p != nullptr ? std::wstring(p, n) : std::wstring();
    }
    std::wstring Attribute(const wchar_t* name) const
    {
        std::wstring value;
        if (m_r->MoveToAttributeByName(name, nullptr) == S_OK)
            value = Value();
        m_r->MoveToElement();
        return value;
    }

    void Open(const std::wstring& name)
    {
        if (name == L"file") {
            ++m_files;
            if (m_files == 1) {
                m_result.original = Attribute(L"original");
                m_result.sourceCulture = Attribute(L"source-language");
                m_result.culture = Attribute(L"target-language");
            }
        } else if (name == L"trans-unit") {
            if (m_inUnit)
                Fail(L"<trans-unit> inside <trans-unit>", S_OK);
            m_inUnit = true;
            m_unit = Unit();
            UINT line = 0;
            m_r->GetLineNumber(&line);
            m_unit.line = line;
            m_unit.id = Attribute(L"id");
            m_unit.resname = Attribute(L"resname");
            m_unit.restype = Attribute(L"restype");
            m_unit.approved = Attribute(L"approved");
        } else if (m_inUnit && m_depthInAlt == 0 && name == L"source" && m_text == nullptr) {
            m_text = &m_unit.source;
            m_textElement = name;
        } else if (m_inUnit && m_depthInAlt == 0 && name == L"target" && m_text == nullptr) {
            m_unit.hasTarget = true;
            m_unit.state = Attribute(L"state");
            m_text = &m_unit.target;
            m_textElement = name;
        } else if (m_inUnit && name == L"alt-trans") {
            ++m_depthInAlt;
        } else if (m_inUnit && name == L"context-group") {
            m_referenceGroup = Attribute(L"name") == L"po-reference";
        } else if (m_inUnit && m_referenceGroup && name == L"context" && m_text == nullptr) {
            std::wstring kind = Attribute(L"context-type");
            if (kind == L"sourcefile" || kind == L"linenumber") {
                m_text = kind == L"sourcefile" ? &m_unit.referenceFile : &m_unit.referenceLine;
                m_text->clear();
                m_textElement = name;
            }
        }
    }

    void Close(const std::wstring& name)
    {
        if (m_text != nullptr && name == m_textElement) {
            m_text = nullptr;
            m_textElement.clear();
        } else if (name == L"alt-trans" && m_depthInAlt > 0) {
            --m_depthInAlt;
        } else if (name == L"context-group") {
            m_referenceGroup = false;
        } else if (name == L"trans-unit" && m_inUnit) {
            m_inUnit = false;
            Finish();
        }
    }

    void Finish()
    {
        const Unit& u = m_unit;
        if (u.restype == L"x-gettext-domain-header") {
            // What a PO file's header becomes: its Language names the culture.
            size_t at = u.source.find(L"Language:");
            if (at != std::wstring::npos && m_result.culture.empty()) {
                std::wstring value = u.source.substr(at + 9, u.source.find(L'\n', at) - at - 9);
                value.erase(0, value.find_first_not_of(L" \t"));
                while (!value.empty() && (value.back() == L' ' || value.back() == L'\r'))
                    value.pop_back();
                m_result.culture = KelRmCultureOfGettext(value);
            }
            return;
        }
        KelRmTranslationUnit unit;
        unit.line = u.line;
        // Our own files name the id in resname; files converted from PO keep
        // it only as the entry's "file:id" reference, their unit ids are counters.
        bool found = ParseId(u.resname, unit.id) || ParseId(u.referenceLine, unit.id) ||
                     ParseId(u.referenceFile, unit.id) ||
                     (u.referenceFile.empty() && u.referenceLine.empty() && ParseId(u.id, unit.id));
        if (!found) {
            throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(u.line)) + L": trans-unit \"" +
                                             u.id + L"\" names no string id (resname or id)"};
        }
        if (!m_ids.insert(unit.id).second)
            throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(u.line)) + L": string id " +
                                             KelRmNumber(unit.id) + L" appears twice"};
        unit.source = u.source;
        unit.target = u.target;
        // Only a translation marked done is used as it stands: "needs-..."
        // states and approved="no" mean a translator has not finished with it.
        std::wstring state = Lower(u.state);
        bool done =
            !u.target.empty() && state.compare(0, 6, L"needs-") != 0 && state != L"new" && Lower(u.approved) != L"no";
        unit.fuzzy = !u.target.empty() && !done;
        m_result.units.push_back(unit);
    }

    IXmlReader* m_r;
    const std::wstring& m_path;
    bool m_restoreReturns;
    KelRmTranslation m_result;
    std::set<UINT> m_ids;
    int m_files = 0;
    bool m_inUnit = false;
    bool m_referenceGroup = false;
    int m_depthInAlt = 0;
    Unit m_unit;
    std::wstring* m_text = nullptr;
    std::wstring m_textElement;
    std::vector<std::wstring> m_open;
};

}  // namespace

std::string KelRmWriteXliff(const KelRmTranslation& translation)
{
    Com<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())))
        throw KelRmToolError{L"", L"out of memory"};
    Com<IXmlWriter> writer;
    Check(Factory("CreateXmlWriter")(__uuidof(IXmlWriter), writer.OutVoid(), nullptr), L"",
          L"the XML writer cannot be created");
    Check(writer->SetProperty(XmlWriterProperty_Indent, TRUE), L"", L"XLIFF not written");
    Check(writer->SetOutput(stream.Get()), L"", L"XLIFF not written");
    Check(writer->WriteStartDocument(XmlStandalone_Omit), L"", L"XLIFF not written");

    Writer w(writer.Get());
    Check(writer->WriteStartElement(nullptr, L"xliff", kXliffNamespace), L"", L"XLIFF not written");
    w.Attribute(L"version", L"1.2");
    w.Start(L"file");
    w.Attribute(L"original", translation.original);
    w.Attribute(L"source-language", translation.sourceCulture);
    w.Attribute(L"target-language", translation.culture);
    w.Attribute(L"datatype", L"winres");
    w.Start(L"body");
    for (const KelRmTranslationUnit& unit : translation.units) {
        std::wstring id = KelRmNumber(unit.id);
        w.Start(L"trans-unit");
        w.Attribute(L"id", id);
        w.Attribute(L"resname", id);
        w.Attribute(L"maxwidth", KelRmNumber(static_cast<long long>(kKelRmMaxEntry)));
        w.Attribute(L"size-unit", L"char");
        bool translated = !unit.target.empty() && !unit.fuzzy;
        if (translated)
            w.Attribute(L"approved", L"yes");
        Check(writer->WriteAttributeString(L"xml", L"space", nullptr, L"preserve"), L"", L"XLIFF not written");
        w.Element(L"source", unit.source, unit.id);
        w.Start(L"target");
        w.Attribute(L"state", translated   ? L"translated"
                              : unit.fuzzy ? L"needs-review-translation"
                                           : L"needs-translation");
        w.Text(unit.target, unit.id);
        Check(writer->WriteFullEndElement(), L"", L"XLIFF not written");
        for (const std::wstring& note : KelRmTranslatorNotes(unit.source))
            w.Element(L"note", note, unit.id);
        if (unit.fuzzy && !unit.previousSource.empty())
            w.Element(L"note", L"the source was: " + unit.previousSource, unit.id);
        w.End();
    }
    w.End();
    w.End();
    Check(writer->WriteEndDocument(), L"", L"XLIFF not written");
    Check(writer->Flush(), L"", L"XLIFF not written");

    std::string out = StreamBytes(stream.Get());
    // Some writers start with a byte-order mark; the file's declaration says UTF-8 already.
    if (out.compare(0, 3, "\xEF\xBB\xBF") == 0)
        out.erase(0, 3);
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

KelRmTranslation KelRmParseXliff(const std::string& original, const std::wstring& path)
{
    const bool restore = original.find(kReturnMark) == std::string::npos;
    const std::string bytes = MarkReturns(original);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (memory == nullptr)
        throw KelRmToolError{path, L"out of memory"};
    char* p = static_cast<char*>(GlobalLock(memory));
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    Com<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Out()))) {
        GlobalFree(memory);
        throw KelRmToolError{path, L"out of memory"};
    }
    ULARGE_INTEGER size = {};
    size.QuadPart = bytes.size();
    stream->SetSize(size);

    Com<IXmlReader> reader;
    Check(Factory("CreateXmlReader")(__uuidof(IXmlReader), reader.OutVoid(), nullptr), path,
          L"the XML reader cannot be created");
    // No document type definitions: a translation file has no business with entities of its own.
    Check(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit), path, L"XLIFF not read");
    Check(reader->SetInput(stream.Get()), path, L"XLIFF not read");
    return Reader(reader.Get(), path, restore).Read();
}
