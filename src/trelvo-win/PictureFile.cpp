#include "trelvo-win/PictureFile.h"

#include "trelvo-win/PictureDrawing.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/InputFile.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/PictureData.h"

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <wrl/client.h>

#include <cstring>

using Microsoft::WRL::ComPtr;

namespace trelvo::win {

namespace {

/// The bytes as a stream on memory of their own, which the stream frees.
ComPtr<IStream> memoryStream(const std::vector<std::uint8_t>& bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        throw Error(ErrorCategory::OutOfMemory, "LoadPicture: no memory for the picture file");
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.GetAddressOf()))) {
        GlobalFree(memory);
        throw Error(ErrorCategory::OutOfMemory, "LoadPicture: no memory for the picture file");
    }
    return stream;
}

/// The picture's size in pixels: a bitmap's own, else its HIMETRIC size on the screen.
PictureSize pixelSize(IPicture& picture, OLE_XSIZE_HIMETRIC width, OLE_YSIZE_HIMETRIC height)
{
    SHORT type = PICTYPE_UNINITIALIZED;
    picture.get_Type(&type);
    OLE_HANDLE handle = 0;
    BITMAP bitmap{};
    if (type == PICTYPE_BITMAP && SUCCEEDED(picture.get_Handle(&handle))
        && GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap))
        return {bitmap.bmWidth, bitmap.bmHeight < 0 ? -std::int64_t(bitmap.bmHeight) : bitmap.bmHeight};
    HDC screen = GetDC(nullptr);
    const int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return {MulDiv(width, dpiX, 2540), MulDiv(height, dpiY, 2540)};
}

/// Draws the picture at its own size on white, as a page shows it.
Picture drawn(const std::string& fileName, IPicture& picture)
{
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture.get_Width(&width);
    picture.get_Height(&height);
    const PictureSize size = pixelSize(picture, width, height);
    if (size.width <= 0 || size.height <= 0)
        invalidPicture(fileName, "the picture has no pixels");
    checkPictureSize(fileName, size);

    Picture out;
    out.width = static_cast<int>(size.width);
    out.height = static_cast<int>(size.height);
    const BITMAPINFO info = topDownBitmapInfo(out.width, out.height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dib || !dc) {
        if (dib)
            DeleteObject(dib);
        if (dc)
            DeleteDC(dc);
        throw Error(ErrorCategory::OutOfMemory, "LoadPicture: no memory for the picture '" + fileName + "'");
    }
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + count, 0x00FFFFFFu);
    HGDIOBJ old = SelectObject(dc, dib);
    // HIMETRIC runs upwards: the source starts at the bottom and goes up.
    const HRESULT hr = picture.Render(dc, 0, 0, out.width, out.height, 0, height, width, -height, nullptr);
    GdiFlush();
    if (SUCCEEDED(hr)) {
        out.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.pixels[i] = 0xFF000000u | pixels[i];
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    if (FAILED(hr))
        invalidPicture(fileName, "the picture cannot be drawn");
    return out;
}

} // namespace

std::shared_ptr<const Picture> readPictureFile(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    // Only a regular file, and never more than the limit, whatever its size says.
    InputFile file(fileName, ErrorCategory::InvalidPicture, "LoadPicture");
    const std::vector<std::uint8_t> bytes = file.readAll(kMaxPictureFileBytes);
    if (bytes.empty())
        invalidPicture(fileName, "the file is empty");
    // The system's decoders allocate what the headers ask for and show what a cut file holds.
    if (const std::optional<PictureSize> declared = declaredPictureSize(bytes))
        checkPictureSize(fileName, *declared);
    if (!pictureDataComplete(bytes))
        invalidPicture(fileName, "the file is truncated");
    // A bitmap the core reads keeps its palette; the system's loader takes the rest (compressed bitmaps too).
    if (bytes[0] == 'B' && bytes.size() > 1 && bytes[1] == 'M') {
        try {
            return std::make_shared<Picture>(decodeBmp(bytes));
        } catch (const Error&) {
        }
    }
    ComPtr<IPicture> picture;
    if (FAILED(OleLoadPicture(memoryStream(bytes).Get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(picture.GetAddressOf())))
        || !picture)
        invalidPicture(fileName, "not a picture file");
    return std::make_shared<Picture>(drawn(fileName, *picture.Get()));
}

} // namespace trelvo::win
