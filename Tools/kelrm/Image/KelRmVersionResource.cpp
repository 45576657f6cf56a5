/*
 * Turns the bytes of a version resource into a tree of nodes and back, and edits that tree in
 * place. ParseNode and BuildNode walk the same layout, one through a reader and the other through
 * a writer, so a change to the layout has to be made in both. The lookups hand out pointers into
 * the tree's own child vectors, which hold only until those vectors change. An edit reaches the
 * binary form once KelRmBuildVersion runs on the tree.
 */
#include "Image/KelRmVersionResource.h"

#include "Text/KelRmToolText.h"

#include <cwchar>

namespace {

// The tree has four levels (root, StringFileInfo, table, value); a little
// room beyond that, and no more, so a damaged tree cannot exhaust the stack.
const int kMaxDepth = 8;
const size_t kHeaderSize = 6;

// On return the reader stands exactly at this node's end, which the parent's loop relies on to
// find the next child.
KelRmVersionNode ParseNode(KelRmByteReader& in, size_t limit, int depth)
{
    if (depth > kMaxDepth)
        in.Fail(L"version nodes nested deeper than " + std::to_wstring(kMaxDepth) + L" levels");
    size_t start = in.Offset();
    KelRmVersionNode node;
    WORD length = in.Word();
    node.valueLength = in.Word();
    node.type = in.Word();
    // The subtraction cannot wrap: a child is parsed only when six bytes remain before its
    // parent's end. The lower bound makes every child advance the reader, so the loop over
    // children ends.
    if (length < kHeaderSize || length > limit - start)
        in.Fail(L"a node's length (" + std::to_wstring(length) + L") runs past its parent");
    size_t end = start + length;
    node.key = in.String();
    if (in.Offset() > end)
        in.Fail(L"a node's key runs past its length");
    in.Align(4);
    // Alignment can step past the end of a node without a value, so the position is pulled back to
    // the end.
    size_t at = in.Offset() < end ? in.Offset() : end;
    in.Seek(at);
    size_t valueBytes = node.type == 1 ? static_cast<size_t>(node.valueLength) * 2 : node.valueLength;
    // A text length stored in bytes is doubled above as if it counted characters. For "Kit" stored
    // as 8, that gives 16 bytes where 8 remain, and the cut brings it back to 8.
    if (valueBytes > end - at)
        valueBytes = end - at;
    size_t afterValue = (at + valueBytes + 3) / 4 * 4;
    if (afterValue + kHeaderSize > end) {
        // A leaf: everything up to its end is its value.
        node.value = in.Bytes(end - at);
        return node;
    }
    node.value = in.Bytes(valueBytes);
    size_t lastEnd = in.Offset();
    for (;;) {
        in.Align(4);
        if (in.Offset() + kHeaderSize > end)
            break;
        node.children.push_back(ParseNode(in, end, depth + 1));
        lastEnd = in.Offset();
    }
    // Back to the last child's unaligned end, so that padding skipped in search of another child
    // is kept in trailing.
    in.Seek(lastEnd);
    node.trailing = in.Bytes(end - lastEnd);
    return node;
}

void BuildNode(KelRmByteWriter& out, const KelRmVersionNode& node)
{
    out.Align(4);
    // Taken after the alignment, so the padding before a node counts in its parent's length and
    // not in its own.
    size_t start = out.Offset();
    out.Word(0);
    out.Word(node.valueLength);
    out.Word(node.type);
    out.String(node.key);
    out.Align(4);
    out.Bytes(node.value);
    for (const KelRmVersionNode& child : node.children)
        BuildNode(out, child);
    out.Bytes(node.trailing);
    out.PatchWord(start, static_cast<WORD>(out.Offset() - start));
}

int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// On failure value may hold the digits read so far, so it counts only when the result is true.
bool ParseHex4(const std::wstring& text, size_t pos, WORD& value)
{
    if (text.size() < pos + 4)
        return false;
    value = 0;
    for (size_t i = pos; i < pos + 4; ++i) {
        int d = HexDigit(text[i]);
        if (d < 0)
            return false;
        value = static_cast<WORD>(value * 16 + d);
    }
    return true;
}

bool HasLowerHex(const std::wstring& text)
{
    for (wchar_t ch : text) {
        if (ch >= L'a' && ch <= L'f')
            return true;
    }
    return false;
}

}  // namespace

std::wstring KelRmVersionNode::Text() const
{
    std::wstring text;
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
        wchar_t ch = static_cast<wchar_t>(value[i] | (value[i + 1] << 8));
        if (ch == 0)
            break;
        text += ch;
    }
    return text;
}

void KelRmVersionNode::SetText(const std::wstring& text)
{
    // Measured before value is replaced, because the old text shows how valueLength was counted.
    // With "Kit" stored as 3, 8 or 4, the new text "Tools" is stored as 5, 12 or 6.
    size_t old = Text().size();
    KelRmByteWriter out;
    out.String(text);
    size_t length = text.size() + 1;  // what most tools store: characters with the NUL
    if (valueLength == old && old != 0)
        length = text.size();
    else if (valueLength == (old + 1) * 2)
        length = (text.size() + 1) * 2;
    valueLength = static_cast<WORD>(length);
    value = out.Take();
}

KelRmVersionNode* KelRmVersionNode::Child(const std::wstring& childKey)
{
    for (KelRmVersionNode& child : children) {
        if (child.key == childKey)
            return &child;
    }
    return nullptr;
}

const KelRmVersionNode* KelRmVersionNode::Child(const std::wstring& childKey) const
{
    return const_cast<KelRmVersionNode*>(this)->Child(childKey);
}

KelRmVersionNode KelRmParseVersion(const void* data, size_t size)
{
    KelRmByteReader in(static_cast<const BYTE*>(data), size, L"version");
    return ParseNode(in, size, 0);
}

KelRmBytes KelRmBuildVersion(const KelRmVersionNode& root)
{
    KelRmByteWriter out;
    BuildNode(out, root);
    return out.Take();
}

std::vector<KelRmVersionNode*> KelRmVersionStringTables(KelRmVersionNode& root)
{
    std::vector<KelRmVersionNode*> tables;
    // Every child of StringFileInfo is taken, whatever its key; callers check the key themselves.
    if (KelRmVersionNode* info = root.Child(L"StringFileInfo")) {
        for (KelRmVersionNode& table : info->children)
            tables.push_back(&table);
    }
    return tables;
}

std::vector<const KelRmVersionNode*> KelRmVersionStringTables(const KelRmVersionNode& root)
{
    std::vector<const KelRmVersionNode*> tables;
    for (KelRmVersionNode* table : KelRmVersionStringTables(const_cast<KelRmVersionNode&>(root)))
        tables.push_back(table);
    return tables;
}

bool KelRmVersionValueIsText(const std::wstring& key)
{
    static const wchar_t* const keys[] = {L"FileDescription", L"ProductName",     L"CompanyName",
                                          L"LegalCopyright",  L"LegalTrademarks", L"Comments"};
    for (const wchar_t* k : keys) {
        if (key == k)
            return true;
    }
    return false;
}

WORD KelRmVersionLanguage(const KelRmVersionNode& root)
{
    std::vector<const KelRmVersionNode*> tables = KelRmVersionStringTables(root);
    WORD language = 0;
    // A first table whose key starts with "0000" also gives 0, the same as no table.
    if (tables.empty() || !ParseHex4(tables.front()->key, 0, language))
        return 0;
    return language;
}

bool KelRmRetargetVersion(KelRmVersionNode& root, WORD from, WORD to)
{
    bool found = false;
    for (KelRmVersionNode* table : KelRmVersionStringTables(root)) {
        WORD language = 0;
        if (ParseHex4(table->key, 0, language) && language == from) {
            // Only the first four digits change, in the letter case the old key used; ParseHex4
            // has already made sure they exist, so substr cannot throw.
            table->key = KelRmHex(to, 4, HasLowerHex(table->key)) + table->key.substr(4);
            found = true;
        }
    }
    if (KelRmVersionNode* vars = root.Child(L"VarFileInfo")) {
        if (KelRmVersionNode* translation = vars->Child(L"Translation")) {
            // Pairs of WORDs: language, code page.
            for (size_t i = 0; i + 3 < translation->value.size(); i += 4) {
                // The low byte comes first: 0x0409 is stored as 09 04. An incomplete pair at the
                // end is left alone by the loop's bound.
                WORD language = static_cast<WORD>(translation->value[i] | (translation->value[i + 1] << 8));
                if (language == from) {
                    translation->value[i] = static_cast<BYTE>(to & 0xFF);
                    translation->value[i + 1] = static_cast<BYTE>(to >> 8);
                    found = true;
                }
            }
        }
    }
    return found;
}
