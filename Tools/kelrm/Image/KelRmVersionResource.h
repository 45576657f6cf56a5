// The binary form of a version resource: a tree of nodes, each with a
// length, the length of its value, its type (1 text, 0 binary), a key, its
// value and its children, all DWORD-aligned. The root (VS_VERSION_INFO)
// holds the fixed file information; below it StringFileInfo holds one table
// per language and code page ("040904B0") of named texts, and VarFileInfo
// the Translation pairs (language, code page). Every byte is kept, so that
// building a parsed tree gives back its bytes.
#pragma once

#include "Image/KelRmResourceBytes.h"

#include <string>
#include <vector>

struct KelRmVersionNode
{
    std::wstring key;
    WORD type = 0;         // 1 text, 0 binary
    WORD valueLength = 0;  // as stored: tools count a text's characters with or without its NUL, or its bytes
    KelRmBytes value;      // a text leaf keeps everything up to its end, padding included
    std::vector<KelRmVersionNode> children;
    KelRmBytes trailing;  // bytes the stored length counts after the last child

    // A text leaf's text, up to its first NUL.
    std::wstring Text() const;
    // Replaces a text leaf's value, counting its length the way this node did.
    void SetText(const std::wstring& text);
    KelRmVersionNode* Child(const std::wstring& childKey);
    const KelRmVersionNode* Child(const std::wstring& childKey) const;
};

// Throws KelRmToolError{"", reason with offset} when a node's length runs
// past its parent or the data, or the tree is deeper than any version
// resource.
KelRmVersionNode KelRmParseVersion(const void* data, size_t size);
KelRmBytes KelRmBuildVersion(const KelRmVersionNode& root);

// The tables of StringFileInfo, in their order (none when there is none).
std::vector<KelRmVersionNode*> KelRmVersionStringTables(KelRmVersionNode& root);
std::vector<const KelRmVersionNode*> KelRmVersionStringTables(const KelRmVersionNode& root);

// True for the values meant for people; the version numbers, the file's
// names and the names a program looks up stay as they are.
bool KelRmVersionValueIsText(const std::wstring& key);

// The language of the first string table ("040904B0" gives 0x0409), or 0
// when there is none or its key is not hexadecimal.
WORD KelRmVersionLanguage(const KelRmVersionNode& root);

// Moves the string tables of language from, and the Translation pairs that
// name it, to language to; the code pages stay. Returns whether anything
// named from.
bool KelRmRetargetVersion(KelRmVersionNode& root, WORD from, WORD to);
