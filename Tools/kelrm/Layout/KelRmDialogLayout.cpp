#include "Layout/KelRmDialogLayout.h"

#include "Text/KelRmToolText.h"

#include <commctrl.h>

#include <algorithm>

namespace {

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE to WM_INITDIALOG too: no control takes the focus, so no focus
    // rectangle appears in the pictures.
    return FALSE;
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

void LoadCommonControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                                  ICC_COOL_CLASSES | ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS |
                                                  ICC_NATIVEFNTCTL_CLASS | ICC_LINK_CLASS};
    InitCommonControlsEx(&init);
}

bool ClassKnown(HMODULE module, const std::wstring& name)
{
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    return GetClassInfoExW(nullptr, name.c_str(), &info) || GetClassInfoExW(module, name.c_str(), &info) ||
           GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &info);
}

// A class the program registers itself (a custom control, a dialog class)
// is not registered here: a plain window stands in for it, so that the rest
// of the dialog can still be created and judged.
void EnsureClass(HMODULE module, const std::wstring& name, bool dialogClass)
{
    if (name.empty() || name[0] == L'#' || ClassKnown(module, name))
        return;
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    info.style = CS_GLOBALCLASS;
    info.lpfnWndProc = dialogClass ? DefDlgProcW : StandInProc;
    info.cbWndExtra = dialogClass ? DLGWINDOWEXTRA : 0;
    info.hInstance = GetModuleHandleW(nullptr);
    info.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    info.lpszClassName = name.c_str();
    RegisterClassExW(&info);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What kind of text a control shows, and whether it is judged at all.
bool KindOf(const KelRmDialogControl& control, KelRmFitKind& kind, bool& wraps)
{
    // A control created hidden is one the program shows when it wants to,
    // if ever (a placeholder, an advanced part): not judged.
    if (control.textIsOrdinal || control.text.empty() || !(control.style & WS_VISIBLE))
        return false;
    DWORD style = control.style;
    if (KelRmEqualClass(control.className, L"Static")) {
        if (style & SS_ELLIPSISMASK)
            return false;
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            kind = KelRmFitKind::Static;
            // A text centred vertically is drawn on one line.
            wraps = (style & SS_CENTERIMAGE) == 0;
            return true;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            kind = KelRmFitKind::Static;
            wraps = false;
            return true;
        default:
            return false;
        }
    }
    if (KelRmEqualClass(control.className, L"Button")) {
        if (style & (BS_ICON | BS_BITMAP))
            return false;
        wraps = (style & BS_MULTILINE) != 0;
        DWORD type = style & BS_TYPEMASK;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
        case BS_SPLITBUTTON:
        case BS_DEFSPLITBUTTON:
            kind = KelRmFitKind::Button;
            return true;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            kind = (style & BS_PUSHLIKE) ? KelRmFitKind::Button : KelRmFitKind::CheckBox;
            return true;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            kind = (style & BS_PUSHLIKE) ? KelRmFitKind::Button : KelRmFitKind::RadioButton;
            return true;
        case BS_GROUPBOX:
            kind = KelRmFitKind::GroupBox;
            wraps = false;
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Selects a font into a DC for the length of a scope.
class FontScope
{
public:
    FontScope(HDC dc, HFONT font) : m_dc(dc), m_old(SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT))) {}
    ~FontScope() { SelectObject(m_dc, m_old); }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The family of the font GDI really selected, from the font's own name
// table: GetTextFaceW and the outline metrics give back the name asked for
// (such as "MS Shell Dlg") when a substitute stands in for it.
std::wstring FamilyOf(HDC dc)
{
    const DWORD nameTable = 'n' | ('a' << 8) | ('m' << 16) | ('e' << 24);
    DWORD size = GetFontData(dc, nameTable, 0, nullptr, 0);
    std::vector<BYTE> data;
    if (size != GDI_ERROR && size >= 6 && size < (1u << 24)) {
        data.resize(size);
        if (GetFontData(dc, nameTable, 0, data.data(), size) != size)
            data.clear();
    }
    auto word = [&](size_t at) { return static_cast<unsigned>(data[at] << 8 | data[at + 1]); };
    std::wstring best;
    int bestScore = -1;
    if (data.size() >= 6) {
        size_t count = word(2), strings = word(4);
        for (size_t i = 0; i < count && 6 + i * 12 + 12 <= data.size(); ++i) {
            size_t r = 6 + i * 12;
            unsigned platform = word(r), language = word(r + 4), id = word(r + 6), length = word(r + 8),
                     offset = word(r + 10);
            if (platform != 3 || id != 1 || strings + offset + length > data.size())
                continue;
            int score = language == 0x409 ? 2 : 1;
            if (score <= bestScore)
                continue;
            best.clear();
            for (size_t c = 0; c + 1 < length; c += 2)
                best.push_back(static_cast<wchar_t>(word(strings + offset + c)));
            bestScore = score;
        }
    }
    if (best.empty()) {
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        best = face;
    }
    return best;
}

}  // namespace

bool KelRmEqualClass(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

const wchar_t* KelRmFitKindName(KelRmFitKind kind)
{
    switch (kind) {
    case KelRmFitKind::Static:
        return L"static";
    case KelRmFitKind::Button:
        return L"button";
    case KelRmFitKind::CheckBox:
        return L"checkbox";
    case KelRmFitKind::RadioButton:
        return L"radio";
    case KelRmFitKind::GroupBox:
        return L"groupbox";
    }
    return L"control";
}

size_t KelRmDialogFit::OverflowCount() const
{
    return static_cast<size_t>(
        std::count_if(controls.begin(), controls.end(), [](const KelRmControlFit& fit) { return fit.Overflows(); }));
}

KelRmLiveDialog::KelRmLiveDialog(HMODULE module, const KelRmNamedResource& resource)
{
    std::wstring error;
    if (!KelRmReadDialogTemplate(resource.bytes.data(), resource.bytes.size(), m_template, error))
        throw KelRmToolError{L"", L"dialog " + resource.name + L": " + error};
    LoadCommonControls();
    if (!m_template.parsed.windowClass.isId)
        EnsureClass(module, m_template.parsed.windowClass.name, true);
    for (const KelRmDialogControl& control : m_template.controls)
        EnsureClass(module, control.className, false);

    // Hidden, and a window of its own even when it is meant to be a child
    // (a property page): there is no parent here.
    KelRmDialog hidden = m_template.parsed;
    if (hidden.style & WS_CHILD)
        hidden.style = (hidden.style & ~WS_CHILD) | WS_POPUP;
    hidden.style &= ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    KelRmBytes bytes = KelRmBuildDialog(hidden);
    // DWORD-aligned for the dialog manager, whatever the vector's allocator gives.
    std::vector<DWORD> aligned((bytes.size() + 3) / 4);
    memcpy(aligned.data(), bytes.data(), bytes.size());
    m_window = CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), nullptr,
                                          QuietDialogProc, 0);
    if (!m_window) {
        DWORD code = GetLastError();
        std::wstring reason =
            L"dialog " + resource.name + L": the system cannot create it: " + KelRmSystemMessage(code);
        if (code == ERROR_INVALID_WINDOW_HANDLE || code == 0)
            reason += L" (is there no display? Wine needs its null graphics driver: HKCU\\Software\\Wine\\Drivers "
                      L"Graphics=null)";
        throw KelRmToolError{L"", reason};
    }
}

KelRmLiveDialog::~KelRmLiveDialog()
{
    DestroyWindow(m_window);
    Pump();
}

KelRmDialogFit KelRmLiveDialog::Measure() const
{
    KelRmDialogFit fit;
    RECT frame = {};
    GetWindowRect(m_window, &frame);
    fit.width = frame.right - frame.left;
    fit.height = frame.bottom - frame.top;

    std::vector<HWND> children;
    for (HWND child = GetWindow(m_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        throw KelRmToolError{L"", L"cannot measure texts: " + KelRmSystemMessage(GetLastError())};
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    {
        FontScope scope(dc, dialogFont);
        fit.fontFace = FamilyOf(dc);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        fit.fontHeight = metrics.tmHeight;
    }
    const int edgeX = GetSystemMetrics(SM_CXEDGE);
    const int edgeY = GetSystemMetrics(SM_CYEDGE);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);

    // The dialog manager creates the controls in template order, each at the
    // bottom of the z-order: the children in z-order are the template's.
    size_t count = std::min(children.size(), m_template.controls.size());
    for (size_t i = 0; i < count; ++i) {
        const KelRmDialogControl& control = m_template.controls[i];
        KelRmControlFit item;
        if (!KindOf(control, item.kind, item.wraps))
            continue;
        HWND child = children[i];
        // Should a control have made a sibling of its own, the order no
        // longer pairs windows with template entries: judge none wrongly.
        if (static_cast<WORD>(GetDlgCtrlID(child)) != static_cast<WORD>(control.id))
            continue;
        item.index = i;
        item.id = control.id;
        item.text = control.text;

        RECT units = {control.x, control.y, control.x + control.cx, control.y + control.cy};
        MapDialogRect(m_window, &units);
        RECT outer = {}, inner = {};
        GetWindowRect(child, &outer);
        GetClientRect(child, &inner);
        int width = (units.right - units.left) - ((outer.right - outer.left) - inner.right);
        int height = (units.bottom - units.top) - ((outer.bottom - outer.top) - inner.bottom);
        item.box = {outer.left - frame.left, outer.top - frame.top, outer.right - frame.left, outer.bottom - frame.top};

        HFONT font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        FontScope scope(dc, font);
        UINT flags = DT_CALCRECT | DT_EXPANDTABS;
        bool isStatic = item.kind == KelRmFitKind::Static;
        if (isStatic && (control.style & SS_NOPREFIX))
            flags |= DT_NOPREFIX;
        if (isStatic && (control.style & SS_EDITCONTROL))
            flags |= DT_EDITCONTROL;

        SIZE room = {width, height};
        switch (item.kind) {
        case KelRmFitKind::Static:
            break;
        case KelRmFitKind::Button: {
            DWORD type = control.style & BS_TYPEMASK;
            // A default button draws one more frame around its edge.
            int frameWidth = (type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON) ? 1 : 0;
            room.cx -= 2 * (edgeX + frameWidth);
            room.cy -= 2 * (edgeY + frameWidth);
            break;
        }
        case KelRmFitKind::CheckBox:
        case KelRmFitKind::RadioButton: {
            // The glyph, half a digit's width of gap, and the pixel the label
            // keeps free for its focus rectangle.
            int glyph = MulDiv(12, dpiX, 96) + 1;
            int digit = 0;
            GetCharWidth32W(dc, L'0', L'0', &digit);
            room.cx -= glyph + digit / 2 + 1;
            break;
        }
        case KelRmFitKind::GroupBox:
            // The caption sits 8 pixels in from the left edge of the frame and
            // ends 7 before the right one.
            room.cx -= 15;
            break;
        }
        item.available = room;
        RECT text = {0, 0, std::max(room.cx, 1L), 0};
        if (item.wraps)
            DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, flags | DT_WORDBREAK);
        else
            DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, flags | DT_SINGLELINE);
        item.needed = {text.right - text.left, text.bottom - text.top};
        fit.controls.push_back(std::move(item));
    }
    DeleteDC(dc);
    return fit;
}

KelRmPicture KelRmLiveDialog::Draw() const
{
    SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    RECT frame = {};
    GetWindowRect(m_window, &frame);
    KelRmCanvas canvas(frame.right - frame.left, frame.bottom - frame.top);
    HDC window = GetWindowDC(m_window);
    BOOL copied =
        window && BitBlt(canvas.Dc(), 0, 0, frame.right - frame.left, frame.bottom - frame.top, window, 0, 0, SRCCOPY);
    DWORD error = GetLastError();
    if (window)
        ReleaseDC(m_window, window);
    ShowWindow(m_window, SW_HIDE);
    Pump();
    if (!copied)
        throw KelRmToolError{L"", L"cannot copy the dialog's pixels: " + KelRmSystemMessage(error)};
    return canvas.Take();
}

KelRmDialogFit KelRmLayOutDialog(HMODULE module, const KelRmNamedResource& resource, KelRmPicture* picture)
{
    KelRmLiveDialog dialog(module, resource);
    KelRmDialogFit fit = dialog.Measure();
    if (picture) {
        *picture = dialog.Draw();
        std::vector<RECT> marks;
        for (const KelRmControlFit& control : fit.controls)
            if (control.Overflows())
                marks.push_back(control.box);
        KelRmMarkBoxes(*picture, marks);
    }
    return fit;
}
