/*
 * Dialogs, menus and hotkeys of a translation are held against the reference, and each difference
 * becomes a finding. The structure check pairs resources by type and name, parses both sides and
 * compares controls or menu items, then looks for resources the reference does not have. The
 * hotkey check works on extracted texts paired by context: first text by text, then for hotkeys
 * shared within a scope. The maps used on the way hold pointers into the callers' vectors or the
 * parsed dialogs and live no longer than the call.
 */
#include "Decisions/KelRmResourceChecks.h"

#include "Image/KelRmDialogResource.h"
#include "Image/KelRmMenuResource.h"
#include "Text/KelRmHotkeys.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>

namespace {

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

void CompareDialogs(const std::wstring& group, const KelRmDialog& ref, const KelRmDialog& tr,
                    std::vector<KelRmResourceFinding>& out)
{
    // Controls with an id of their own are matched by it, the others in order.
    auto split = [](const KelRmDialog& d, std::map<long, const KelRmDialogItem*>& byId,
                    std::vector<const KelRmDialogItem*>& rest) {
        // Ids are counted before any control is sorted, since the first of two equal ids must not
        // pass for unique.
        std::map<long, int> uses;
        for (const KelRmDialogItem& c : d.controls)
            ++uses[KelRmControlId(d, c)];
        for (const KelRmDialogItem& c : d.controls) {
            long id = KelRmControlId(d, c);
            // With the ids 100, 101, 101 and -1, only 100 is matched by id; the other three are
            // matched by position.
            if (id != -1 && uses[id] == 1)
                byId[id] = &c;
            else
                rest.push_back(&c);
        }
    };
    std::map<long, const KelRmDialogItem*> refIds, trIds;
    std::vector<const KelRmDialogItem*> refRest, trRest;
    split(ref, refIds, refRest);
    split(tr, trIds, trRest);
    for (const auto& r : refIds) {
        std::wstring where = group + L" control " + std::to_wstring(r.first);
        auto t = trIds.find(r.first);
        if (t == trIds.end()) {
            out.push_back({L"structure", where, L"missing"});
            continue;
        }
        // Only the kind is compared; position, size and text may differ in a translation.
        std::wstring rk = KelRmControlKind(*r.second), tk = KelRmControlKind(*t->second);
        if (rk != tk)
            out.push_back({L"structure", where, L"kind " + tk + L", reference " + rk});
    }
    for (const auto& t : trIds) {
        if (refIds.count(t.first) == 0)
            out.push_back({L"structure", group + L" control " + std::to_wstring(t.first), L"not in the reference"});
    }
    // With different counts one extra control would shift all that follow and give a row of false
    // differences, so the count is the only finding.
    if (refRest.size() != trRest.size()) {
        out.push_back({L"structure", group,
                       std::to_wstring(trRest.size()) + L" controls without an id of their own, reference " +
                           std::to_wstring(refRest.size())});
        return;
    }
    for (size_t i = 0; i < refRest.size(); ++i) {
        std::wstring rk = KelRmControlKind(*refRest[i]), tk = KelRmControlKind(*trRest[i]);
        if (rk != tk)
            out.push_back({L"structure", group + L" control without an id " + std::to_wstring(i + 1),
                           L"kind " + tk + L", reference " + rk});
    }
}

// The tree is flattened into id and whether it is a submenu, so an item moved to another submenu
// is no difference. Entries with id 0 cannot be matched and are left out, but their children are
// still visited. When an id occurs twice, the one visited last decides.
void MenuIds(const std::vector<KelRmMenuItem>& level, bool extended, std::map<DWORD, bool>& ids)
{
    for (const KelRmMenuItem& item : level) {
        if (item.id != 0 && !item.IsSeparator(extended))
            ids[item.id] = item.popup;
        MenuIds(item.children, extended, ids);
    }
}

void CompareMenus(const std::wstring& group, const KelRmMenu& ref, const KelRmMenu& tr,
                  std::vector<KelRmResourceFinding>& out)
{
    std::map<DWORD, bool> refIds, trIds;
    MenuIds(ref.items, ref.extended, refIds);
    MenuIds(tr.items, tr.extended, trIds);
    for (const auto& r : refIds) {
        if (trIds.count(r.first) == 0)
            out.push_back({L"structure", group + L" item " + std::to_wstring(r.first), L"missing"});
        else if (trIds[r.first] != r.second)
            out.push_back({L"structure", group + L" item " + std::to_wstring(r.first),
                           r.second ? L"an item, reference a submenu" : L"a submenu, reference an item"});
    }
    for (const auto& t : trIds) {
        if (refIds.count(t.first) == 0)
            out.push_back({L"structure", group + L" item " + std::to_wstring(t.first), L"not in the reference"});
    }
}

// The resources of the types compared, one per name.
std::vector<const KelRmResourceEntry*> Compared(const std::vector<KelRmResourceEntry>& entries)
{
    std::vector<const KelRmResourceEntry*> out;
    std::set<std::wstring> seen;
    for (const KelRmResourceEntry& e : entries) {
        const KelRmResourceKind* kind = KelRmFindResourceKind(e.type);
        // The kind is tested before the insert, so only types marked for structure enter the set.
        // The first entry of a name stands for all its languages.
        if (kind != nullptr && kind->structure && seen.insert(KelRmResourceGroup(e.type, e.name)).second)
            out.push_back(&e);
    }
    return out;
}

}  // namespace

// An exact match of language wins wherever it stands in the list; otherwise the first entry of
// that type and name is given, and null only when there is none. The pointer is into entries.
const KelRmResourceEntry* KelRmFindEntry(const std::vector<KelRmResourceEntry>& entries, const KelRmResourceKey& type,
                                         const KelRmResourceKey& name, WORD language)
{
    const KelRmResourceEntry* first = nullptr;
    for (const KelRmResourceEntry& e : entries) {
        if (e.type != type || e.name != name)
            continue;
        if (e.language == language)
            return &e;
        if (first == nullptr)
            first = &e;
    }
    return first;
}

std::vector<KelRmResourceFinding> KelRmCompareStructure(const std::vector<KelRmResourceEntry>& reference,
                                                        const std::vector<KelRmResourceEntry>& translation)
{
    std::vector<KelRmResourceFinding> out;
    for (const KelRmResourceEntry* r : Compared(reference)) {
        std::wstring group = KelRmResourceGroup(r->type, r->name);
        const KelRmResourceEntry* t = KelRmFindEntry(translation, r->type, r->name);
        if (t == nullptr) {
            out.push_back({L"structure", group, L"missing"});
            continue;
        }
        // Both sides are parsed before their comparison starts. A resource that cannot be read
        // costs one finding, and the loop goes on with the next.
        try {
            // A type marked for structure that is neither a dialog nor a menu is checked for
            // presence alone.
            if (KelRmIsKind(*r, KelRmTextKind::Dialogs))
                CompareDialogs(group, KelRmParseDialog(r->data.data(), r->data.size()),
                               KelRmParseDialog(t->data.data(), t->data.size()), out);
            else if (KelRmIsKind(*r, KelRmTextKind::Menus))
                CompareMenus(group, KelRmParseMenu(r->data.data(), r->data.size()),
                             KelRmParseMenu(t->data.data(), t->data.size()), out);
        } catch (const KelRmToolError& error) {
            out.push_back({L"structure", group, L"cannot be read: " + error.reason});
        }
    }
    for (const KelRmResourceEntry* t : Compared(translation)) {
        if (KelRmFindEntry(reference, t->type, t->name) == nullptr)
            out.push_back({L"structure", KelRmResourceGroup(t->type, t->name), L"not in the reference"});
    }
    return out;
}

std::vector<KelRmResourceFinding> KelRmCheckHotkeys(const std::vector<KelRmResourceText>& reference,
                                                    const std::vector<KelRmResourceText>& translation)
{
    std::vector<KelRmResourceFinding> out;
    std::map<std::wstring, const KelRmResourceText*> refByContext;
    // When a context occurs twice, the later text is the one compared with.
    for (const KelRmResourceText& r : reference)
        refByContext[r.context] = &r;

    // scope -> hotkey -> contexts, in the translation and in the reference.
    typedef std::map<std::wstring, std::map<wchar_t, std::vector<std::wstring>>> Uses;
    auto collect = [](const std::vector<KelRmResourceText>& texts) {
        Uses uses;
        for (const KelRmResourceText& t : texts) {
            std::wstring keys = KelRmHotkeys(t.text);
            // Only a text with exactly one hotkey takes part in the clashes; one with several has
            // its own finding below.
            if (!t.hotkeyScope.empty() && keys.size() == 1)
                uses[t.hotkeyScope][keys[0]].push_back(t.context);
        }
        return uses;
    };

    for (const KelRmResourceText& t : translation) {
        auto it = refByContext.find(t.context);
        // A text without a counterpart gets no check of its own here, but still counts among the
        // clashes further down.
        if (it == refByContext.end())
            continue;
        const KelRmResourceText& r = *it->second;
        // The reference's scope decides whether hotkeys matter for this text. The branches exclude
        // one another, so a text gets at most one finding from them; a hotkey the reference does
        // not have is accepted.
        if (!r.hotkeyScope.empty()) {
            std::wstring refKeys = KelRmHotkeys(r.text), keys = KelRmHotkeys(t.text);
            if (!refKeys.empty() && keys.empty())
                out.push_back({L"hotkeys", t.context,
                               L"lost the hotkey: reference " + Quoted(r.text) + L"  translation " + Quoted(t.text)});
            else if (keys.size() > 1)
                out.push_back({L"hotkeys", t.context, std::to_wstring(keys.size()) + L" hotkeys: " + Quoted(t.text)});
            // Alt with a space opens the window menu: no hotkey of a control or an item.
            else if (keys.size() == 1 && std::iswspace(keys[0]) && !(refKeys.size() == 1 && std::iswspace(refKeys[0])))
                out.push_back({L"hotkeys", t.context, L"the hotkey is a space: " + Quoted(t.text)});
        }
        const KelRmResourceKind* kind = KelRmFindResourceKindOfGroup(r.groupType);
        // Independent of the scope test above: an accelerator shown in a text is compared wherever
        // the kind of resource has such parts, and any difference counts.
        if (kind != nullptr && kind->acceleratorParts) {
            std::wstring refAccel = KelRmAcceleratorPart(r.text), accel = KelRmAcceleratorPart(t.text);
            if (accel != refAccel)
                out.push_back(
                    {L"hotkeys", t.context,
                     L"accelerator changed: reference " + Quoted(refAccel) + L"  translation " + Quoted(accel)});
        }
    }

    Uses refUses = collect(reference);
    for (const auto& scope : collect(translation)) {
        for (const auto& key : scope.second) {
            // A hotkey used once in its scope clashes with nothing.
            if (key.second.size() < 2)
                continue;
            // Shared in the reference already, by whatever letter there (a
            // translation or a pseudo-locale changes the letter, not the
            // clash): not the translation's doing.
            bool inReference = false;
            auto rs = refUses.find(scope.first);
            if (rs != refUses.end()) {
                for (const auto& rk : rs->second) {
                    // All the contexts must share one letter in the reference. If A, B and C are
                    // on F there, A and B both on D in the translation are passed over; if only A
                    // and B share a letter there, A, B and C on D are reported.
                    inReference = inReference ||
                                  std::all_of(key.second.begin(), key.second.end(), [&](const std::wstring& context) {
                                      return std::find(rk.second.begin(), rk.second.end(), context) != rk.second.end();
                                  });
                }
            }
            if (inReference)
                continue;
            std::wstring list;
            for (const std::wstring& context : key.second)
                list += (list.empty() ? L"" : L", ") + context;
            // The finding is filed under the part of the scope before " level ": "X level 2" gives
            // "X". Without that word find gives npos, and the whole scope is used.
            out.push_back({L"hotkeys", scope.first.substr(0, scope.first.find(L" level ")),
                           L"hotkey " + std::wstring(1, key.first) + L" taken by " + list});
        }
    }
    return out;
}
