// A dialog laid out by the system itself: created hidden from its template
// with a dialog procedure that does nothing, so that its font, its dialog
// units and every control's box are exactly those the user would get with
// the fonts at hand. Then each control's text is measured the way the
// control draws it:
//   - static texts (left, centred, right) wrap: DrawTextW with DT_WORDBREAK at
//     the control's width; the text needs the height (and the width of its
//     longest word) that comes out;
//   - one-line statics, buttons, check boxes, radio buttons and group-box
//     captions take one line; the room is the control's width less what its
//     frame, check box or radio glyph, or caption inset takes;
//   - multi-line buttons wrap inside their frame.
// Statics that end in an ellipsis are cut on purpose and not judged, nor are
// controls created hidden; icons,
// pictures, frames, owner-drawn controls and controls of other classes have
// no text to judge.
#pragma once

#include "Layout/KelRmDialogTemplate.h"
#include "Layout/KelRmPicture.h"

#include <windows.h>

#include <string>
#include <vector>

enum class KelRmFitKind
{
    Static,
    Button,
    CheckBox,
    RadioButton,
    GroupBox
};

// Window class names compare without regard to case.
bool KelRmEqualClass(const std::wstring& a, const wchar_t* b);

// "static", "button", "checkbox", "radio", "groupbox".
const wchar_t* KelRmFitKindName(KelRmFitKind kind);

struct KelRmControlFit
{
    size_t index = 0;  // the control's place in the template
    DWORD id = 0;
    KelRmFitKind kind = KelRmFitKind::Static;
    std::wstring text;
    bool wraps = false;   // measured over several lines at the control's width
    SIZE needed = {};     // pixels the text takes
    SIZE available = {};  // pixels the control has for it
    RECT box = {};        // the control in the dialog's picture (window pixels)

    bool Overflows() const { return needed.cx > available.cx || (wraps && needed.cy > available.cy); }
};

struct KelRmDialogFit
{
    int width = 0;  // the dialog window's size in pixels
    int height = 0;
    std::wstring fontFace;                  // the font the dialog really got
    int fontHeight = 0;                     // its cell height in pixels
    std::vector<KelRmControlFit> controls;  // every control with a text to judge, in template order

    size_t OverflowCount() const;
};

class KelRmLiveDialog
{
public:
    // Creates the dialog from resource's bytes, hidden, with module as its
    // instance. Throws KelRmToolError (no file named) when the template is
    // damaged or the system refuses to create the dialog.
    KelRmLiveDialog(HMODULE module, const KelRmNamedResource& resource);
    ~KelRmLiveDialog();
    KelRmLiveDialog(const KelRmLiveDialog&) = delete;
    KelRmLiveDialog& operator=(const KelRmLiveDialog&) = delete;

    const KelRmDialogTemplate& Template() const { return m_template; }
    HWND Window() const { return m_window; }

    KelRmDialogFit Measure() const;
    // Shows the dialog at the top left of the screen without activating it,
    // lets it and its controls paint, copies the whole window and hides it
    // again.
    KelRmPicture Draw() const;

private:
    KelRmDialogTemplate m_template;
    HWND m_window = nullptr;
};

// Measure and, when picture is given, draw with the overflows outlined.
KelRmDialogFit KelRmLayOutDialog(HMODULE module, const KelRmNamedResource& resource, KelRmPicture* picture);
