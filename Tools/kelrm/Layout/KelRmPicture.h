// Pictures of dialogs and menus: 32-bit pixels in memory, the outlines that
// mark what does not fit, and PNG files through the system's imaging
// component (WIC), which Windows and Wine both have.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct KelRmPicture
{
    int width = 0;
    int height = 0;
    std::vector<BYTE> bgra;  // top-down rows of blue, green, red, alpha

    COLORREF Pixel(int x, int y) const
    {
        const BYTE* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return RGB(p[2], p[1], p[0]);
    }
};

// The colour of the outlines around texts that do not fit.
const COLORREF kKelRmMarkColour = RGB(230, 0, 0);

// Draws a 2-pixel outline just outside each box, leaving the box itself as
// it is (clipped to the picture).
void KelRmMarkBoxes(KelRmPicture& picture, const std::vector<RECT>& boxes);

// The picture as PNG bytes. Throws KelRmToolError when the imaging component
// is missing or fails.
std::string KelRmEncodePng(const KelRmPicture& picture);
// A PNG (or any format the imaging component reads) as pixels; false when
// the bytes are no picture.
bool KelRmDecodePicture(const std::string& bytes, KelRmPicture& out);

// A 32-bit top-down DIB section selected into a memory DC, for drawing with
// GDI; Take() moves its pixels out, opaque.
class KelRmCanvas
{
public:
    KelRmCanvas(int width, int height);
    ~KelRmCanvas();
    KelRmCanvas(const KelRmCanvas&) = delete;
    KelRmCanvas& operator=(const KelRmCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    KelRmPicture Take();

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};
