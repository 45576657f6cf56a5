#include "Layout/KelRmDialogLayout.h"

#include "Text/KelRmToolText.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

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

// How a control places its text, in its client coordinates: the flags it
// draws with, the rectangle it places the label in, and the part of the
// control the ink may cover without being clipped or touching a frame.
struct Placement
{
    UINT flags = 0;
    RECT area = {};     // where the label is placed (a button's) or drawn (a static's)
    bool label = true;  // placed as a button's label; else drawn straight into area
    RECT room = {};
    SIZE cell = {};  // the label's size as the control computes it (DT_CALCRECT)
};

// The flags a button draws its label with, from its styles.
UINT ButtonTextFlags(DWORD style, DWORD exStyle)
{
    UINT flags = DT_NOCLIP;
    DWORD type = style & BS_TYPEMASK;
    if (style & BS_PUSHLIKE)
        type = BS_PUSHBUTTON;
    flags |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_CENTER) {
    case BS_LEFT:
        break;
    case BS_RIGHT:
        flags |= DT_RIGHT;
        break;
    case BS_CENTER:
        flags |= DT_CENTER;
        break;
    default:
        if (type <= BS_DEFPUSHBUTTON)
            flags |= DT_CENTER;
    }
    if (exStyle & WS_EX_RIGHT)
        flags = DT_RIGHT | (flags & ~(DT_LEFT | DT_CENTER));
    if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
        flags |= DT_SINGLELINE;
    } else {
        switch (style & BS_VCENTER) {
        case BS_TOP:
            break;
        case BS_BOTTOM:
            flags |= DT_BOTTOM;
            break;
        default:
            flags |= DT_VCENTER;
        }
    }
    return flags;
}

UINT StaticTextFlags(DWORD style, DWORD exStyle)
{
    UINT flags = 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        flags = DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        flags = DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        flags = DT_LEFT | DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        flags = DT_LEFT | DT_EXPANDTABS;
        break;
    default:
        flags = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
    }
    if (exStyle & WS_EX_RIGHT)
        flags = DT_RIGHT | (flags & ~(DT_LEFT | DT_CENTER));
    if (style & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    if ((style & SS_TYPEMASK) != SS_SIMPLE) {
        if (style & SS_CENTERIMAGE)
            flags |= DT_SINGLELINE | DT_VCENTER;
        if (style & SS_EDITCONTROL)
            flags |= DT_EDITCONTROL;
    }
    return flags | DT_NOCLIP;
}

Placement PlacementOf(const KelRmDialogControl& control, KelRmFitKind kind, int width, int height, HDC dc)
{
    Placement p;
    RECT client = {0, 0, width, height};
    p.area = client;
    p.room = client;
    switch (kind) {
    case KelRmFitKind::Static:
        p.flags = StaticTextFlags(control.style, control.exStyle);
        p.label = false;
        break;
    case KelRmFitKind::Button: {
        p.flags = ButtonTextFlags(control.style, control.exStyle);
        DWORD type = control.style & BS_TYPEMASK;
        // A default button draws one more frame around its edge; the label
        // is centred in what is inside it, the 3-D frame included.
        if (!(control.style & BS_PUSHLIKE) && (type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON))
            InflateRect(&p.area, -1, -1);
        p.room = p.area;
        InflateRect(&p.room, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        break;
    }
    case KelRmFitKind::CheckBox:
    case KelRmFitKind::RadioButton: {
        p.flags = ButtonTextFlags(control.style, control.exStyle);
        // The glyph and half a digit's width of gap come before the label.
        int glyph = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSX), 96) + 1;
        int digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        if ((control.style & BS_LEFTTEXT) || (control.exStyle & WS_EX_RIGHT))
            p.area.right -= glyph + digit / 2;
        else
            p.area.left += glyph + digit / 2;
        p.room = {p.area.left, 0, p.area.right, height};
        break;
    }
    case KelRmFitKind::GroupBox:
        p.flags = ButtonTextFlags(control.style, control.exStyle);
        p.area = {7, -1, width - 7, height + 1};
        // The caption's background covers the frame's top line; it must end
        // before the right-hand line and above the bottom one.
        p.room = {7, 0, width - 2, height - 2};
        break;
    }
    return p;
}

// Where a button puts its label of size n x h inside area.
RECT PlaceLabel(UINT flags, const RECT& area, LONG n, LONG h)
{
    RECT r = {area.left, area.top, area.left + n, area.top + h};
    switch (flags & (DT_CENTER | DT_RIGHT)) {
    case DT_CENTER:
        r.left = area.left + ((area.right - area.left) - n) / 2;
        break;
    case DT_RIGHT:
        r.left = area.right - 1 - n;
        break;
    default:
        r.left = area.left + 1;
    }
    switch (flags & (DT_VCENTER | DT_BOTTOM)) {
    case DT_VCENTER:
        r.top = area.top + ((area.bottom - area.top) - h) / 2;
        break;
    case DT_BOTTOM:
        r.top = area.bottom - 1 - h;
        break;
    default:
        r.top = area.top + 1;
    }
    r.right = r.left + n;
    r.bottom = r.top + h;
    return r;
}

// The text drawn as the control draws it, into a white canvas with a margin
// all round the control, in the control's direction; the box of its ink in
// the control's client coordinates as seen (for a right-to-left control,
// mirrored), and whether there was any.
bool InkOf(HFONT font, bool mirrored, const std::wstring& text, Placement& p, int width, int height, RECT& ink)
{
    HDC measure = CreateCompatibleDC(nullptr);
    if (!measure)
        return false;
    HGDIOBJ old = SelectObject(measure, font ? font : GetStockObject(SYSTEM_FONT));
    RECT cell = p.area;
    DrawTextW(measure, text.c_str(), static_cast<int>(text.size()), &cell, p.flags | DT_CALCRECT);
    SelectObject(measure, old);
    DeleteDC(measure);
    const LONG n = cell.right - cell.left, h = cell.bottom - cell.top;
    p.cell = {n, h};
    // Room for the ink that leaves the control, up to a limit: a text that
    // reaches the canvas's edge is cut all the same, and a hostile one
    // (thousands of lines) must not ask for a huge canvas.
    const int marginX = static_cast<int>(std::min<LONG>(std::max<LONG>(n, width), 1024)) + 8;
    const int marginY = static_cast<int>(std::min<LONG>(std::max<LONG>(h, height), 1024)) + 8;
    KelRmCanvas canvas(width + 2 * marginX, height + 2 * marginY);
    HDC dc = canvas.Dc();
    RECT all = {0, 0, width + 2 * marginX, height + 2 * marginY};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (mirrored)
        SetLayout(dc, LAYOUT_RTL);
    SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT where = p.label ? PlaceLabel(p.flags, p.area, n, h) : p.area;
    OffsetRect(&where, marginX, marginY);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &where, p.flags);
    KelRmPicture drawn = canvas.Take();
    LONG left = LONG_MAX, top = LONG_MAX, right = LONG_MIN, bottom = LONG_MIN;
    for (int y = 0; y < drawn.height; ++y) {
        const BYTE* row = &drawn.bgra[static_cast<size_t>(y) * drawn.width * 4];
        for (int x = 0; x < drawn.width; ++x) {
            const BYTE* px = row + x * 4;
            if (px[0] == 255 && px[1] == 255 && px[2] == 255)
                continue;
            left = std::min<LONG>(left, x);
            right = std::max<LONG>(right, x + 1);
            top = std::min<LONG>(top, y);
            bottom = std::max<LONG>(bottom, y + 1);
        }
    }
    if (left == LONG_MAX)
        return false;
    ink = {left - marginX, top - marginY, right - marginX, bottom - marginY};
    return true;
}

// What the dialog manager takes as a font's dialog units: the average width
// of the Latin letters, rounded, and the cell height.
SIZE BaseUnits(HDC dc)
{
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size = {};
    GetTextExtentPoint32W(dc, letters, 52, &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    return {(size.cx / 26 + 1) / 2, metrics.tmHeight};
}

// The control's name in translators' files, by the rule the translation loop
// names them by: its id, unless it has none of its own.
std::wstring ContextOf(const KelRmDialogTemplate& dialog, size_t index)
{
    const KelRmDialogItem& item = dialog.parsed.controls[index];
    long id = KelRmControlId(dialog.parsed, item);
    int uses = 0;
    for (const KelRmDialogItem& other : dialog.parsed.controls)
        uses += KelRmControlId(dialog.parsed, other) == id ? 1 : 0;
    if (id == -1 || uses != 1)
        return L"control #" + std::to_wstring(index + 1);
    return L"control " + std::to_wstring(id);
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

KelRmLiveDialog::KelRmLiveDialog(HMODULE module, const KelRmNamedResource& resource, int scale)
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
    if (scale != 100)
        Scale(scale);
}

KelRmLiveDialog::~KelRmLiveDialog()
{
    DestroyWindow(m_window);
    Pump();
    if (m_scaledFont)
        DeleteObject(m_scaledFont);
}

bool KelRmValidScale(int scale)
{
    return scale >= 100 && scale <= 400;
}

void KelRmLiveDialog::Scale(int scale)
{
    m_scale = scale;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    LOGFONTW logFont = {};
    if (!GetObjectW(font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT), sizeof logFont, &logFont))
        return;
    // The font the dialog manager would make at that DPI: the template's
    // points at scale per cent of 96 pixels an inch.
    const int dpi = MulDiv(96, scale, 100);
    if (m_template.parsed.HasFont() && m_template.parsed.pointSize != 0x7FFF && m_template.parsed.pointSize != 0)
        logFont.lfHeight = -MulDiv(m_template.parsed.pointSize, dpi, 72);
    else
        logFont.lfHeight = MulDiv(logFont.lfHeight, scale, 100);
    logFont.lfWidth = 0;
    m_scaledFont = CreateFontIndirectW(&logFont);
    if (!m_scaledFont)
        throw KelRmToolError{L"", L"cannot make the dialog's font at " + std::to_wstring(scale) + L" %: " +
                                      KelRmSystemMessage(GetLastError())};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_scaledFont);
    SIZE units = BaseUnits(dc);
    SelectObject(dc, old);
    DeleteDC(dc);

    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_scaledFont), FALSE);
    size_t i = 0;
    for (HWND child = GetWindow(m_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++i) {
        if (i >= m_template.controls.size())
            break;
        const KelRmDialogControl& c = m_template.controls[i];
        if (reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)) == font)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_scaledFont), FALSE);
        SetWindowPos(child, nullptr, MulDiv(c.x, units.cx, 4), MulDiv(c.y, units.cy, 8), MulDiv(c.cx, units.cx, 4),
                     MulDiv(c.cy, units.cy, 8), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame = {0, 0, MulDiv(m_template.parsed.cx, units.cx, 4), MulDiv(m_template.parsed.cy, units.cy, 8)};
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    AdjustWindowRectEx(&frame, style, GetMenu(m_window) != nullptr, exStyle);
    SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

KelRmDialogFit KelRmLiveDialog::Measure() const
{
    KelRmDialogFit fit;
    fit.scale = m_scale;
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
    // The dialog manager keeps answering WM_GETFONT with the font it made.
    HFONT dialogFont = m_scaledFont ? m_scaledFont : reinterpret_cast<HFONT>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    {
        FontScope scope(dc, dialogFont);
        fit.fontFace = FamilyOf(dc);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        fit.fontHeight = metrics.tmHeight;
    }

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
        item.context = ContextOf(m_template, i);
        item.text = control.text;

        // The room is the control's own client area, as it paints.
        RECT outer = {}, inner = {};
        GetWindowRect(child, &outer);
        GetClientRect(child, &inner);
        const int width = inner.right, height = inner.bottom;
        item.box = {outer.left - frame.left, outer.top - frame.top, outer.right - frame.left, outer.bottom - frame.top};

        HFONT font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        const bool mirrored = (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        Placement placement;
        {
            FontScope scope(dc, font);
            placement = PlacementOf(control, item.kind, width, height, dc);
        }
        // The room as seen: a right-to-left control's is mirrored.
        RECT room = placement.room;
        if (mirrored)
            room = {width - placement.room.right, placement.room.top, width - placement.room.left,
                    placement.room.bottom};
        item.available = {std::max<LONG>(room.right - room.left, 0), std::max<LONG>(room.bottom - room.top, 0)};
        RECT ink = {};
        if (!InkOf(font, mirrored, item.text, placement, width, height, ink)) {
            // Nothing drawn (blanks only): nothing to cut.
            fit.controls.push_back(std::move(item));
            continue;
        }
        item.cutWidth = ink.left < room.left || ink.right > room.right;
        item.cutHeight = ink.top < room.top || ink.bottom > room.bottom;
        if (item.kind == KelRmFitKind::GroupBox) {
            // The caption's background, a pixel wider than the caption and a
            // pixel lower, wipes out what it covers of the frame's lines.
            RECT label = PlaceLabel(placement.flags, placement.area, placement.cell.cx, placement.cell.cy);
            if (mirrored)
                label = {width - label.right, label.top, width - label.left, label.bottom};
            RECT fill = {label.left - 1, label.top, label.right + 1, label.bottom + 1};
            if (fill.left < room.left || fill.right > room.right) {
                item.cutWidth = true;
                ink.left = std::min(ink.left, fill.left);
                ink.right = std::max(ink.right, fill.right);
            }
            if (fill.bottom > room.bottom) {
                item.cutHeight = true;
                ink.bottom = std::max(ink.bottom, fill.bottom);
            }
        }
        // Measured from where the text starts: the room's left edge, or its
        // right one for a right-to-left control.
        if (item.cutWidth)
            item.needed.cx =
                item.available.cx + std::max<LONG>(0, room.left - ink.left) + std::max<LONG>(0, ink.right - room.right);
        else
            item.needed.cx = mirrored ? room.right - ink.left : ink.right - room.left;
        if (item.cutHeight)
            item.needed.cy =
                item.available.cy + std::max<LONG>(0, room.top - ink.top) + std::max<LONG>(0, ink.bottom - room.bottom);
        else
            item.needed.cy = ink.bottom - std::max(ink.top, room.top);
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
    // A right-to-left window's DC is mirrored: copied as it is, its pixels
    // would come out mirrored again. Unmirrored, the copy is what the
    // screen shows.
    DWORD layout = window ? GetLayout(window) : 0;
    if (window && layout != GDI_ERROR && (layout & LAYOUT_RTL))
        SetLayout(window, 0);
    BOOL copied =
        window && BitBlt(canvas.Dc(), 0, 0, frame.right - frame.left, frame.bottom - frame.top, window, 0, 0, SRCCOPY);
    DWORD error = GetLastError();
    if (window) {
        if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
            SetLayout(window, layout);
        ReleaseDC(m_window, window);
    }
    ShowWindow(m_window, SW_HIDE);
    Pump();
    if (!copied)
        throw KelRmToolError{L"", L"cannot copy the dialog's pixels: " + KelRmSystemMessage(error)};
    return canvas.Take();
}

KelRmDialogFit KelRmLayOutDialog(HMODULE module, const KelRmNamedResource& resource, KelRmPicture* picture, int scale,
                                 bool outline)
{
    KelRmLiveDialog dialog(module, resource, scale);
    KelRmDialogFit fit = dialog.Measure();
    if (picture) {
        *picture = dialog.Draw();
        std::vector<RECT> marks;
        for (const KelRmControlFit& control : fit.controls)
            if (outline && control.Overflows())
                marks.push_back(control.box);
        KelRmMarkBoxes(*picture, marks);
    }
    return fit;
}
