/*
 * Parses a dialog template, rebuilds it without its menu and WS_VISIBLE, and has the system create
 * it as a modeless dialog. The caption and the children's texts are then copied into a map, so the
 * result outlives the window, which is destroyed before returning.
 */
#include "KelRmShownDialog.h"

#include <Image/KelRmDialogResource.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>

std::map<int, std::wstring> ShownDialogTexts(const std::vector<BYTE>& dialogTemplate, DWORD* exStyle)
{
    std::map<int, std::wstring> texts;
    KelRmDialog d = KelRmParseDialog(dialogTemplate.data(), dialogTemplate.size());
    d.menu = KelRmNameOrId();
    d.style &= ~WS_VISIBLE;
    KelRmBytes built = KelRmBuildDialog(d);
    // The dialog manager wants the template DWORD-aligned.
    std::vector<DWORD> aligned((built.size() + 3) / 4);
    std::memcpy(aligned.data(), built.data(), built.size());
    InitCommonControls();
    HWND hwnd = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (hwnd == nullptr) {
        ADD_FAILURE() << "CreateDialogIndirectParamW failed: " << GetLastError();
        return texts;
    }
    wchar_t buffer[512];
    GetWindowTextW(hwnd, buffer, 512);
    texts[0] = buffer;
    // Only direct children are walked. Controls sharing an id overwrite each other, so the last
    // one visited stays.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextW(child, buffer, 512);
        texts[GetDlgCtrlID(child)] = buffer;
    }
    if (exStyle != nullptr)
        *exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    DestroyWindow(hwnd);
    return texts;
}
