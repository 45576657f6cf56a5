// The kinds of resource whose texts people read, one row each: the string
// tables, dialogs, menus, version resources and message tables; then the
// kinds kelrm writes that hold no text (the record of what a written DLL was
// made from, Image/KelRmSourceRecord.h), each with textKind Count. Every
// command, check, note and help text that deals with kinds goes through this
// table, so that a new kind is one row here (with its text walk) and its
// codec (parse and build) in a file of its own.
#pragma once

#include "Image/KelRmResourceBytes.h"
#include "Image/KelRmResourceWriter.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The kinds of text a translation's completeness is counted in, one per row
// of the table and in its order.
enum class KelRmTextKind
{
    Strings,
    Dialogs,
    Menus,
    VersionTexts,
    MessageTables,
    Count
};

struct KelRmResourceText;  // Image/KelRmResourceEntries.h

// Called once per text with the text in t.text; returns true when it put a
// new text there, which the walk then stores.
typedef std::function<bool(KelRmResourceText& t)> KelRmTextVisit;

// What a text of a kind is (its restype) and how a note to translators says it.
struct KelRmRestypeWords
{
    const wchar_t* restype;  // "caption", "menuitem", ...
    const wchar_t* words;    // "dialog caption", "menu item", ...
};

struct KelRmResourceKind
{
    WORD typeId;  // the resource type: 6 string table, 5 dialog, ...
    // A type named by a string rather than a number ("KELRMSOURCE"); null for a numbered one.
    const wchar_t* typeName = nullptr;
    // The group word that names one resource of the kind ("dialog 100").
    const wchar_t* groupWord;
    // The group's restype in translators' files ("x-dialog"); empty for the
    // string tables, whose strings are named by their ids alone.
    const wchar_t* groupType;
    KelRmTextKind textKind;
    const wchar_t* textKindName;  // the kind of text: "dialogs", "version texts"
    const wchar_t* helpName;      // the resources in help texts: "dialogs", "version resources"
    // The restypes of the kind's texts with their words; a dialog control's
    // restype is its own kind of control.
    std::vector<KelRmRestypeWords> restypes;
    // The texts end in an accelerator part after a tab ("\tCtrl+O"), kept as it is.
    bool acceleratorParts = false;
    // The texts take FormatMessage inserts (%1, %2!d!).
    bool formatInserts = false;
    // Translations are checked for the structure of the reference (ids and kinds).
    bool structure = false;
    // Parses the entry, calls visit for each text (base names its group and
    // resource) and, when write, builds the entry again; null for the string
    // tables, read and written by id (Image/KelRmStringTable.h). Throws
    // KelRmToolError{"", reason} on damaged data.
    KelRmBytes (*walk)(const KelRmResourceEntry& entry, const KelRmResourceText& base, const KelRmTextVisit& visit,
                       bool write) = nullptr;
    // The data laid out right to left; null when the kind has no layout of its own.
    KelRmBytes (*mirror)(const KelRmBytes& data) = nullptr;
    // The data with the language it states itself moved to language (a
    // version's Translation); null when the data states none.
    KelRmBytes (*toLanguage)(const KelRmBytes& data, WORD language) = nullptr;
};

// Every kind, the string tables first, in the order of KelRmTextKind, then
// the kinds without texts.
const std::vector<KelRmResourceKind>& KelRmResourceKinds();
// The kind of a resource type; null for a type kelrm neither reads texts
// from nor writes itself (such resources are copied as they are).
const KelRmResourceKind* KelRmFindResourceKind(const KelRmResourceKey& type);
// The kind whose groups have the restype groupType ("x-menu"); null for none.
const KelRmResourceKind* KelRmFindResourceKindOfGroup(const std::wstring& groupType);
const KelRmResourceKind& KelRmResourceKindOf(KelRmTextKind kind);
// True for an entry of the kind, and for a text of one.
bool KelRmIsKind(const KelRmResourceEntry& entry, KelRmTextKind kind);
bool KelRmIsKind(const KelRmResourceText& text, KelRmTextKind kind);

// "strings", "dialogs", "menus", "version texts", "message tables".
const wchar_t* KelRmTextKindName(KelRmTextKind kind);

// The help names of the kinds, as a sentence lists them: "dialogs, menus,
// version resources and message tables" (the kinds walked for texts) with
// conjunction "and"; withStrings puts "string tables" first.
std::wstring KelRmResourceKindList(const wchar_t* conjunction, bool withStrings = false);
