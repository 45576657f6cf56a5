/*
 * Moves pictures between GDI, memory and encoded image bytes. A canvas gives GDI a bitmap to draw
 * on, Take copies its pixels out, boxes can then be marked on that copy, and the encoder turns it
 * into PNG bytes through WIC; the decoder goes the other way. All share one pixel layout: four
 * bytes each in blue, green, red, alpha order, top row first, no padding between rows. Encoding
 * and canvas failures throw KelRmToolError with an empty file name, whereas decoding just returns
 * false.
 */
#include "Layout/KelRmPicture.h"

#include "Text/KelRmToolText.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

namespace {

// Releases a COM interface on every path.
template <typename T>
class ComPtr
{
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    // Copying is barred because two owners would release the same reference twice.
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // Meant for an empty pointer only: whatever is stored through it replaces the old value
    // without releasing it.
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// COM for this thread for as long as the object lives; a thread that already
// has it keeps its own model.
class ComScope
{
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        // Each successful CoInitializeEx, including S_FALSE for a thread already initialized,
        // needs its own CoUninitialize. A refusal because the thread uses another model must not
        // be balanced.
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }

private:
    HRESULT m_hr;
};

void Check(HRESULT hr, const wchar_t* step)
{
    if (FAILED(hr))
        throw KelRmToolError{L"", std::wstring(L"cannot make the picture (") + step + L"): " +
                                      KelRmSystemMessage(static_cast<DWORD>(hr))};
}

void Factory(ComPtr<IWICImagingFactory>& factory)
{
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(factory.Out())),
          L"imaging component");
}

}  // namespace

void KelRmMarkBoxes(KelRmPicture& picture, const std::vector<RECT>& boxes)
{
    // A box with left 10 and right 20 gets columns 8, 9, 20 and 21 painted beside it; right and
    // bottom are exclusive. The loops are clipped to the picture, so a box at the edge loses part
    // of its frame instead of writing outside the buffer.
    const int thickness = 2;
    for (const RECT& box : boxes) {
        // Around the control, never over it: its edge pixels may be text.
        for (int y = std::max(0L, box.top - thickness); y < std::min<LONG>(picture.height, box.bottom + thickness);
             ++y) {
            for (int x = std::max(0L, box.left - thickness); x < std::min<LONG>(picture.width, box.right + thickness);
                 ++x) {
                if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                    continue;
                BYTE* p = &picture.bgra[(static_cast<size_t>(y) * picture.width + x) * 4];
                p[0] = GetBValue(kKelRmMarkColour);
                p[1] = GetGValue(kKelRmMarkColour);
                p[2] = GetRValue(kKelRmMarkColour);
                p[3] = 255;
            }
        }
    }
}

std::string KelRmEncodePng(const KelRmPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        throw KelRmToolError{L"", L"cannot make the picture: it has no pixels"};
    // Declared before the interface pointers so that it is destroyed after them: they must be
    // released while COM is still initialized.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    Factory(factory);
    ComPtr<IStream> stream;
    // TRUE makes the stream own its memory block and free it on the last release, so the handle
    // fetched below is never freed here.
    Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), L"memory stream");
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()), L"PNG encoder");
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), L"PNG encoder");
    ComPtr<IWICBitmapFrameEncode> frame;
    Check(encoder->CreateNewFrame(frame.Out(), nullptr), L"PNG frame");
    Check(frame->Initialize(nullptr), L"PNG frame");
    Check(frame->SetSize(picture.width, picture.height), L"PNG size");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    Check(frame->SetPixelFormat(&format), L"PNG pixel format");
    // SetPixelFormat writes back the format the encoder will really use. Going on with another one
    // would make it misread the four-byte pixels.
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
        throw KelRmToolError{L"", L"cannot make the picture: the PNG encoder takes no 32-bit pixels"};
    UINT stride = static_cast<UINT>(picture.width) * 4;
    Check(frame->WritePixels(picture.height, stride, stride * picture.height, const_cast<BYTE*>(picture.bgra.data())),
          L"PNG pixels");
    // The frame has to be committed before the encoder, and the stream holds a complete PNG only
    // after both.
    Check(frame->Commit(), L"PNG frame");
    Check(encoder->Commit(), L"PNG file");
    HGLOBAL memory = nullptr;
    Check(GetHGlobalFromStream(stream.Get(), &memory), L"memory stream");
    // The length comes from the stream because its memory block may be larger than the data
    // written.
    STATSTG stat = {};
    Check(stream->Stat(&stat, STATFLAG_NONAME), L"memory stream");
    const char* bytes = static_cast<const char*>(GlobalLock(memory));
    if (!bytes)
        throw KelRmToolError{L"", L"cannot make the picture: " + KelRmSystemMessage(GetLastError())};
    // Copies the bytes while the block is locked and the stream still alive.
    std::string png(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return png;
}

bool KelRmDecodePicture(const std::string& bytes, KelRmPicture& out)
{
    // Reset first, so a false return leaves an empty picture and never half a result.
    out = KelRmPicture();
    if (bytes.empty())
        return false;
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out()))))
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // The first failure ends the chain. The stream reads the caller's bytes in place, only the
    // first frame is used, and the size limit keeps the buffer within 16384 x 16384 x 4 =
    // 1073741824 bytes, which fits the UINT passed to CopyPixels.
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                            static_cast<DWORD>(bytes.size()))) ||
        FAILED(
            factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 4);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data())))
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.bgra.swap(pixels);
    return true;
}

KelRmCanvas::KelRmCanvas(int width, int height) : m_width(width), m_height(height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    if (m_dc)
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (!m_dc || !m_bitmap) {
        // Saved before DeleteDC can change it. The context is deleted by hand because a throwing
        // constructor never reaches the destructor.
        DWORD error = GetLastError();
        if (m_dc)
            DeleteDC(m_dc);
        throw KelRmToolError{L"", L"cannot make a picture of " + std::to_wstring(width) + L"x" +
                                      std::to_wstring(height) + L" pixels: " + KelRmSystemMessage(error)};
    }
    m_old = SelectObject(m_dc, m_bitmap);
}

KelRmCanvas::~KelRmCanvas()
{
    // A bitmap cannot be deleted while selected into a context, so the old one goes back first.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

KelRmPicture KelRmCanvas::Take()
{
    // GDI may batch drawing calls, so they are flushed before the bitmap memory is read directly.
    GdiFlush();
    KelRmPicture picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.bgra.resize(static_cast<size_t>(m_width) * m_height * 4);
    // One copy is enough because 32-bit rows are already DWORD-aligned and carry no padding.
    std::memcpy(picture.bgra.data(), m_bits, picture.bgra.size());
    // GDI leaves the fourth byte alone (zero); the PNG must not be transparent.
    for (size_t i = 3; i < picture.bgra.size(); i += 4)
        picture.bgra[i] = 255;
    return picture;
}
