/*
 * Turns one resource text into the lines a translator reads: first what the text is and how much
 * room it has, then what must be kept. The pixel figures rest on base units that are passed in, in
 * the form KelRmMeasureDialogFont returns them, so building notes needs no device context.
 * Measuring falls back to computed units when GDI gives nothing, and either result stays in a
 * static map for the life of the process.
 */
#include "Formats/KelRmResourceNotes.h"

#include "Text/KelRmHotkeys.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <windows.h>

#include <map>
#include <utility>

namespace {

// Closes on every path what measuring opens.
struct MeasureDc
{
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    ~MeasureDc()
    {
        // The order matters: GDI needs the font out of the DC before it is deleted, and the DC
        // must still exist for that. Members still null are skipped, so a measurement that stopped
        // halfway cleans up too.
        if (old != nullptr)
            SelectObject(dc, old);
        if (font != nullptr)
            DeleteObject(font);
        if (dc != nullptr)
            DeleteDC(dc);
    }
};

std::wstring KindWords(const KelRmResourceText& t)
{
    // This test comes before the table: a restype "x-Foo" gives "control of class Foo" whatever
    // the group's kind lists.
    if (t.restype.compare(0, 2, L"x-") == 0)
        return L"control of class " + t.restype.substr(2);
    const KelRmResourceKind* kind = KelRmFindResourceKindOfGroup(t.groupType);
    if (kind != nullptr) {
        for (const KelRmRestypeWords& words : kind->restypes) {
            if (t.restype == words.restype)
                return words.words;
        }
    }
    return t.restype;
}

}  // namespace

KelRmDialogBaseUnits KelRmMeasureDialogFont(const std::wstring& face, WORD pointSize)
{
    // Measured once per font: a DLL has many dialogs in few fonts.
    static std::map<std::pair<std::wstring, WORD>, KelRmDialogBaseUnits> s_measured;
    // The key keeps the size as passed, so 0 and 8 are separate entries though both measure 8
    // points.
    auto key = std::make_pair(face, pointSize);
    auto known = s_measured.find(key);
    if (known != s_measured.end())
        return known->second;

    KelRmDialogBaseUnits base;
    // Without a font the dialog manager uses the system font: 8 points' worth.
    WORD size = pointSize != 0 ? pointSize : 8;
    base.x = (size * 3 + 2) / 4;   // 6 at 8 points, 7 at 9
    base.y = (size * 13 + 4) / 8;  // 13 at 8 points, 15 at 9
    MeasureDc m;
    m.dc = CreateCompatibleDC(nullptr);
    if (m.dc != nullptr) {
        // The negative height asks for character height, without internal leading. The fixed 96
        // keeps results independent of the screen's setting: 8 points give 11 pixels, 9 give 12.
        m.font = CreateFontW(-MulDiv(size, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             face.empty() ? L"MS Shell Dlg" : face.c_str());
        if (m.font != nullptr)
            m.old = SelectObject(m.dc, m.font);
        TEXTMETRICW metrics = {};
        SIZE extent = {};
        static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The dialog manager's average: the alphabet's width over 26, halved and rounded.
        if (m.old != nullptr && GetTextMetricsW(m.dc, &metrics) &&
            GetTextExtentPoint32W(m.dc, kAlphabet, 52, &extent) && extent.cx > 0 && metrics.tmHeight > 0) {
            // For an extent of 338, 338 / 26 is 13, twice the average, and (13 + 1) / 2 gives 7.
            base.x = (extent.cx / 26 + 1) / 2;
            base.y = metrics.tmHeight;
        }
    }
    // Fallback units are stored as well, so a font that failed is not tried again.
    s_measured[key] = base;
    return base;
}

int KelRmDialogUnitsToPixelsX(int units, const KelRmDialogBaseUnits& base)
{
    // MulDiv rounds to nearest: 50 units at a base of 6 are 75 pixels.
    return MulDiv(units, base.x, 4);
}

int KelRmDialogUnitsToPixelsY(int units, const KelRmDialogBaseUnits& base)
{
    return MulDiv(units, base.y, 8);
}

std::vector<std::wstring> KelRmResourceTextNotes(const KelRmResourceText& t, const KelRmDialogBaseUnits& base)
{
    std::vector<std::wstring> notes;
    std::wstring kind = KindWords(t);
    const KelRmResourceKind* resourceKind = KelRmFindResourceKindOfGroup(t.groupType);
    if (t.hasCoord) {
        std::wstring font = t.fontName.empty() ? std::wstring(L"the system font")
                                               : t.fontName + L" " + KelRmNumber(t.fontSize) + L" pt";
        notes.push_back(kind + L", " + KelRmNumber(t.cx) + L" x " + KelRmNumber(t.cy) + L" dialog units (" +
                        KelRmNumber(KelRmDialogUnitsToPixelsX(t.cx, base)) + L" x " +
                        KelRmNumber(KelRmDialogUnitsToPixelsY(t.cy, base)) + L" pixels at " + font + L")");
    } else {
        notes.push_back(kind);
    }
    if (!t.hotkeyScope.empty() && !KelRmHotkeys(t.text).empty())
        notes.push_back(L"keep: one hotkey '&' (on any letter; '&&' is a plain '&')");
    std::wstring accelerator = KelRmAcceleratorPart(t.text);
    if (!accelerator.empty() && resourceKind != nullptr && resourceKind->acceleratorParts)
        notes.push_back(L"keep: the accelerator part \"" + KelRmEscapeForTable(accelerator) + L"\" as it is");
    // A group of no known kind gets neither this note nor the accelerator one.
    if (resourceKind != nullptr && resourceKind->formatInserts) {
        std::wstring keep = KelRmDescribePlaceholders(t.text);
        if (!keep.empty())
            notes.push_back(L"keep: " + keep);
    }
    return notes;
}
