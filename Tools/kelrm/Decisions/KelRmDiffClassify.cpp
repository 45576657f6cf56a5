/*
 * Finds the differences between two builds: strings by id, resource texts by context and cultures
 * by name. KelRmCompareStrings walks two sorted maps side by side, while KelRmCompareTexts builds
 * lookup maps because its lists are in document order, not sorted by context. Both return
 * KelRmStringChange records, whose kind KelRmChangeName turns into a word. KelRmPairCultures
 * instead returns indexes into the caller's two lists, which stay meaningful only while those
 * lists keep their order.
 */
#include "Decisions/KelRmDiffClassify.h"

#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmResourceEntries.h"

#include <map>

// Changed leaves the switch for the final return, so a string literal comes back on every path.
const wchar_t* KelRmChangeName(KelRmStringChange::Kind kind)
{
    switch (kind) {
    case KelRmStringChange::Kind::Added:
        return L"added";
    case KelRmStringChange::Kind::Removed:
        return L"removed";
    case KelRmStringChange::Kind::Changed:
        break;
    }
    return L"changed";
}

std::vector<KelRmStringChange> KelRmCompareStrings(const KelRmStringMap& before, const KelRmStringMap& after)
{
    std::vector<KelRmStringChange> changes;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // The end tests come first so that neither iterator is dereferenced at its end. With ids
        // 1, 2 before and 2, 3 after, 1 is removed, 2 is compared by text and 3 is added.
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            changes.push_back(KelRmStringChange{KelRmStringChange::Kind::Removed, b->first, b->second, L"", L""});
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            changes.push_back(KelRmStringChange{KelRmStringChange::Kind::Added, a->first, L"", a->second, L""});
            ++a;
        } else {
            if (a->second != b->second)
                changes.push_back(
                    KelRmStringChange{KelRmStringChange::Kind::Changed, a->first, b->second, a->second, L""});
            ++a;
            ++b;
        }
    }
    return changes;
}

KelRmCulturePairing KelRmPairCultures(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after)
{
    auto find = [](const std::vector<std::wstring>& names, const std::wstring& name) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (KelRmEqualNoCase(names[i], name))
                return i;
        }
        // The size is never a valid index and so stands for "not found"; both loops below test for
        // it.
        return names.size();
    };
    KelRmCulturePairing pairing;
    // With de-DE, fr-FR before and FR-fr, it-IT after, both holds (1, 0), removed holds 0 and
    // added holds 1.
    for (size_t i = 0; i < before.size(); ++i) {
        size_t j = find(after, before[i]);
        if (j == after.size())
            pairing.removed.push_back(i);
        else
            pairing.both.emplace_back(i, j);
    }
    for (size_t j = 0; j < after.size(); ++j) {
        if (find(before, after[j]) == before.size())
            pairing.added.push_back(j);
    }
    return pairing;
}

std::vector<KelRmStringChange> KelRmCompareTexts(const std::vector<KelRmResourceText>& before,
                                                 const std::vector<KelRmResourceText>& after)
{
    // The maps point into the two vectors, which stay untouched here. If a context occurs twice,
    // the later text is the one found.
    std::map<std::wstring, const KelRmResourceText*> old, now;
    for (const KelRmResourceText& t : before)
        old[t.context] = &t;
    for (const KelRmResourceText& t : after)
        now[t.context] = &t;
    std::vector<KelRmStringChange> changes;
    for (const KelRmResourceText& b : before) {
        auto a = now.find(b.context);
        KelRmStringChange c;
        c.context = b.context;
        c.oldText = b.text;
        if (a == now.end()) {
            c.kind = KelRmStringChange::Kind::Removed;
        } else if (a->second->text != b.text) {
            c.kind = KelRmStringChange::Kind::Changed;
            c.newText = a->second->text;
        } else {
            continue;
        }
        changes.push_back(c);
    }
    // Texts in both lists were settled by the first loop, so this one looks for additions alone.
    for (const KelRmResourceText& a : after) {
        if (old.count(a.context) == 0) {
            KelRmStringChange c;
            c.kind = KelRmStringChange::Kind::Added;
            c.context = a.context;
            c.newText = a.text;
            changes.push_back(c);
        }
    }
    return changes;
}
