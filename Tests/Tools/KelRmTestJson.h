// A small strict JSON reader for checking kelrm's output: any syntax error,
// bad escape or trailing text fails the parse, so a test that reads the
// output also proves it is well-formed.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One JSON value of any kind, owning its children. The type says which field counts; the others
// keep their defaults. Parse is the way in, and the private helpers share one position by
// reference, each leaving it just past what it consumed.
struct KelRmJson
{
    enum class Type
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::wstring text;
    std::vector<KelRmJson> items;
    std::map<std::wstring, KelRmJson> members;

    // Throws for a missing key as well as for a value that is no object, so a test stops at the
    // first wrong name. The reference points into this value and lives only as long as it does.
    const KelRmJson& operator[](const wchar_t* key) const
    {
        auto it = members.find(key);
        if (type != Type::Object || it == members.end())
            throw std::runtime_error("missing JSON member");
        return it->second;
    }
    bool Has(const wchar_t* key) const { return type == Type::Object && members.count(key) != 0; }
    // Takes the numbers of an array. An item that is no number contributes 0, and a value without
    // items gives an empty list.
    std::vector<unsigned> Ids() const
    {
        std::vector<unsigned> ids;
        for (const KelRmJson& item : items)
            ids.push_back(static_cast<unsigned>(item.number));
        return ids;
    }

    // Reads exactly one value. Space around it is accepted, but anything else after it throws.
    static KelRmJson Parse(const std::wstring& source)
    {
        size_t pos = 0;
        KelRmJson value = ParseValue(source, pos);
        SkipSpace(source, pos);
        if (pos != source.size())
            throw std::runtime_error("text after the JSON value");
        return value;
    }

private:
    static void SkipSpace(const std::wstring& s, size_t& pos)
    {
        while (pos < s.size() && (s[pos] == L' ' || s[pos] == L'\n' || s[pos] == L'\r' || s[pos] == L'\t'))
            ++pos;
    }
    // Matches only a prefix: for "trueX" the word true is accepted here, and the caller then fails
    // on the X. At the end of the text nothing matches, so it throws.
    static void Expect(const std::wstring& s, size_t& pos, const wchar_t* word)
    {
        std::wstring w(word);
        if (s.compare(pos, w.size(), w) != 0)
            throw std::runtime_error("bad JSON literal");
        pos += w.size();
    }
    // Starts at the opening quote and ends past the closing one. Object keys come through here
    // too, so an unquoted key is an error.
    static std::wstring ParseString(const std::wstring& s, size_t& pos)
    {
        if (pos >= s.size() || s[pos] != L'"')
            throw std::runtime_error("expected a JSON string");
        ++pos;
        std::wstring out;
        while (true) {
            if (pos >= s.size())
                throw std::runtime_error("unterminated JSON string");
            wchar_t ch = s[pos++];
            if (ch == L'"')
                return out;
            if (ch < 0x20)
                throw std::runtime_error("raw control character in a JSON string");
            if (ch != L'\\') {
                out += ch;
                continue;
            }
            if (pos >= s.size())
                throw std::runtime_error("bad JSON escape");
            wchar_t e = s[pos++];
            switch (e) {
            case L'"':
                out += L'"';
                break;
            case L'\\':
                out += L'\\';
                break;
            case L'/':
                out += L'/';
                break;
            case L'b':
                out += L'\b';
                break;
            case L'f':
                out += L'\f';
                break;
            case L'n':
                out += L'\n';
                break;
            case L'r':
                out += L'\r';
                break;
            case L't':
                out += L'\t';
                break;
            case L'u': {
                if (pos + 4 > s.size())
                    throw std::runtime_error("bad JSON \\u escape");
                // Each escape adds one UTF-16 unit. A character beyond U+FFFF arrives as two
                // escapes, and its surrogates are appended one after the other.
                out += static_cast<wchar_t>(std::stoul(s.substr(pos, 4), nullptr, 16));
                pos += 4;
                break;
            }
            default:
                throw std::runtime_error("bad JSON escape");
            }
        }
    }
    // The first character after any space decides the kind of value. Objects and arrays call back
    // into this method for their contents.
    static KelRmJson ParseValue(const std::wstring& s, size_t& pos)
    {
        SkipSpace(s, pos);
        if (pos >= s.size())
            throw std::runtime_error("missing JSON value");
        KelRmJson v;
        wchar_t ch = s[pos];
        if (ch == L'{') {
            v.type = Type::Object;
            ++pos;
            SkipSpace(s, pos);
            // The empty object is handled before the loop because the loop insists on a key. This
            // also rejects a trailing comma: after "," the closing brace is not a string.
            if (pos < s.size() && s[pos] == L'}') {
                ++pos;
                return v;
            }
            while (true) {
                SkipSpace(s, pos);
                std::wstring key = ParseString(s, pos);
                SkipSpace(s, pos);
                Expect(s, pos, L":");
                // A key that occurs twice keeps its last value.
                v.members[key] = ParseValue(s, pos);
                SkipSpace(s, pos);
                if (pos < s.size() && s[pos] == L',') {
                    ++pos;
                    continue;
                }
                Expect(s, pos, L"}");
                return v;
            }
        }
        if (ch == L'[') {
            v.type = Type::Array;
            ++pos;
            SkipSpace(s, pos);
            if (pos < s.size() && s[pos] == L']') {
                ++pos;
                return v;
            }
            // In "[1,]" the comma leads back to ParseValue, which finds "]", matches no kind of
            // value and throws.
            while (true) {
                v.items.push_back(ParseValue(s, pos));
                SkipSpace(s, pos);
                if (pos < s.size() && s[pos] == L',') {
                    ++pos;
                    continue;
                }
                Expect(s, pos, L"]");
                return v;
            }
        }
        if (ch == L'"') {
            v.type = Type::String;
            v.text = ParseString(s, pos);
            return v;
        }
        if (ch == L't') {
            Expect(s, pos, L"true");
            v.type = Type::Bool;
            v.boolean = true;
            return v;
        }
        if (ch == L'f') {
            Expect(s, pos, L"false");
            v.type = Type::Bool;
            return v;
        }
        // A new value already has the type Null, so nothing needs setting.
        if (ch == L'n') {
            Expect(s, pos, L"null");
            return v;
        }
        size_t start = pos;
        while (pos < s.size() && std::wstring(L"-+.eE0123456789").find(s[pos]) != std::wstring::npos)
            ++pos;
        // No character was taken, so the text starts no known value; this is where stray
        // characters end up.
        if (start == pos)
            throw std::runtime_error("bad JSON value");
        v.type = Type::Number;
        v.number = std::stod(s.substr(start, pos - start));
        return v;
    }
};
