// A dialog laid out by the system itself: created hidden from its template
// with a dialog procedure that does nothing, so that its font, its dialog
// units and every control's box are exactly those the user would get with
// the fonts at hand. Then each control's text is drawn again the way the
// control draws it, with the same calls, flags and placement, into a canvas
// larger than the control, and its ink is held against the part of the
// control the text may use:
//   - static texts (left, centred, right) wrap at the control's width
//     (DrawTextW with DT_WORDBREAK), from its top left; the whole client area
//     is theirs; one-line statics (centred vertically, or SS_SIMPLE) and
//     non-wrapping ones (SS_LEFTNOWORDWRAP) likewise, on their lines;
//   - push buttons centre their label in the whole button, on one line or,
//     with BS_MULTILINE, wrapped at the button's width, and the text must stay
//     inside the frame (2 pixels, 3 for a default button);
//   - check boxes and radio buttons place it one pixel after the glyph and
//     half a digit's gap, centred vertically, clipped at the control's edge;
//   - group boxes write their caption from 8 pixels in, and it must end
//     before the frame's right-hand line.
// Shaped scripts (Arabic) are measured as drawn, since the drawing itself
// is what is measured. A text is cut when any of its ink falls outside that
// room, in width or in height.
// Statics that end in an ellipsis are cut on purpose and not judged, nor are
// controls created hidden; icons, pictures, frames, owner-drawn controls
// and controls of other classes have no text to judge.
//
// At a scale other than 100 %, the dialog is laid out as the system lays it
// out at that DPI: its font's height scaled, the dialog units following the
// font (as the dialog manager derives them), every control moved and sized
// by them; frames, check-box glyphs and the caption bar keep their size.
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
    // The control as translators' files name it (their msgctxt after
    // "dialog N "): "control 1001", or "control #3" for the third control
    // where the id is not its own (IDC_STATIC, an id two controls share).
    std::wstring context;
    KelRmFitKind kind = KelRmFitKind::Static;
    std::wstring text;
    bool wraps = false;  // drawn over several lines at the control's width
    // The pixels the drawn text needs and the room the control has for it
    // (width x height). A text that fits needs the extent of its ink from
    // the room's start; one that does not, the room plus what its ink
    // leaves it by on either side.
    SIZE needed = {};
    SIZE available = {};
    bool cutWidth = false;   // ink outside the room on the left or right
    bool cutHeight = false;  // above or below
    RECT box = {};           // the control in the dialog's picture (window pixels, as seen)

    bool Overflows() const { return cutWidth || cutHeight; }
};

struct KelRmDialogFit
{
    int scale = 100;  // per cent
    int width = 0;    // the dialog window's size in pixels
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
    // instance, at scale per cent. Throws KelRmToolError (no file named) when
    // the template is damaged or the system refuses to create the dialog.
    KelRmLiveDialog(HMODULE module, const KelRmNamedResource& resource, int scale = 100);
    ~KelRmLiveDialog();
    KelRmLiveDialog(const KelRmLiveDialog&) = delete;
    KelRmLiveDialog& operator=(const KelRmLiveDialog&) = delete;

    const KelRmDialogTemplate& Template() const { return m_template; }
    HWND Window() const { return m_window; }

    // Every control's text judged at the controls' present sizes.
    KelRmDialogFit Measure() const;
    // Shows the dialog at the top left of the screen without activating it,
    // lets it and its controls paint, copies the whole window as the screen
    // shows it (a right-to-left dialog's pixels are not mirrored back) and
    // hides it again.
    KelRmPicture Draw() const;

private:
    void Scale(int scale);

    KelRmDialogTemplate m_template;
    HWND m_window = nullptr;
    HFONT m_scaledFont = nullptr;
    int m_scale = 100;
};

// Measure and, when picture is given, draw with the overflows outlined
// (when outline is true).
KelRmDialogFit KelRmLayOutDialog(HMODULE module, const KelRmNamedResource& resource, KelRmPicture* picture,
                                 int scale = 100, bool outline = true);

// The scales --scale takes: per cent, 100 to 400.
bool KelRmValidScale(int scale);
