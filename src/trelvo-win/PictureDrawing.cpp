/*
 * Describes a picture's pixels to GDI as an uncompressed 32-bit bitmap and has them stretched onto
 * a device context.
 */
#include "trelvo-win/PictureDrawing.h"

namespace trelvo::win {

BITMAPINFO topDownBitmapInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the first row in memory at the top; a positive one would draw it
    // upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool stretchPicture(HDC dc, const Picture& picture, int left, int top, int width, int height)
{
    if (picture.width <= 0 || picture.height <= 0)
        return true;
    const BITMAPINFO info = topDownBitmapInfo(picture.width, picture.height);
    return StretchDIBits(dc, left, top, width, height, 0, 0, picture.width, picture.height, picture.pixels.data(),
                         &info, DIB_RGB_COLORS, SRCCOPY)
           != 0;
}

} // namespace trelvo::win
