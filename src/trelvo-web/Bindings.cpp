// The module's face to JavaScript: the chart object behind each element.
#include "trelvo-web/WebChart.h"

#include "trelvo/platform/raster/Bitmap.h"

#include <emscripten/bind.h>

namespace trelvo::web {

namespace {

// A picture the page decoded (RGBA bytes) as a bitmap file of the in-memory
// file system, which the control's PictureFileName reads; "" or the error.
std::string writeBitmap(const std::string& fileName, const emscripten::val& rgba, int width, int height)
{
    try {
        const std::vector<std::uint8_t> bytes = emscripten::convertJSArrayToNumberVector<std::uint8_t>(rgba);
        // Four bytes a pixel, so a picture of 2 by 3 takes exactly 24. The sign tests come first,
        // as a negative size turned into size_t would become a huge number. Once this holds, the
        // index 4 * i + 2 below stays inside the bytes.
        if (width <= 0 || height <= 0 || bytes.size() != static_cast<std::size_t>(width) * height * 4)
            throw Error(ErrorCategory::InvalidPicture, "Invalid picture: the pixels do not fill the picture");
        Picture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(bytes.size() / 4);
        // Packs each pixel with full opacity: the bytes 12 34 56 80 (hex) become 0xFF123456, so
        // the page's alpha byte is dropped, not blended.
        for (std::size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = 0xFF000000u | (std::uint32_t{bytes[4 * i]} << 16) | (std::uint32_t{bytes[4 * i + 1]} << 8)
                                | bytes[4 * i + 2];
        writeBitmapFile(picture, fileName);
        return {};
    } catch (const Error& e) {
        // An Error comes back as its text, so the page tells success by the empty string; an
        // exception of another type passes through.
        return e.what();
    }
}

} // namespace

// The script finds these by their strings, so changing one breaks its callers even when the C++
// still builds. The constructor takes the page object, the width, the height and the pixel ratio,
// in that order.
EMSCRIPTEN_BINDINGS(trelvo_web)
{
    emscripten::function("writeBitmap", &writeBitmap);
    emscripten::class_<WebChart>("WebChart")
        .constructor<emscripten::val, double, double, double>()
        .function("start", &WebChart::start)
        .function("resize", &WebChart::resize)
        .function("call", &WebChart::call)
        .function("setEventArgument", &WebChart::setEventArgument)
        .function("persistedAttributes", &WebChart::persistedAttributes)
        .function("persistedAttribute", &WebChart::persistedAttribute)
        .function("loadFigureReport", &WebChart::loadFigureReport)
        .function("setOption", &WebChart::setOption)
        .function("resetView", &WebChart::resetView)
        .function("svg", &WebChart::svg)
        .function("fitToFigure", &WebChart::fitToFigure)
        .function("pointer", &WebChart::pointer)
        .function("wheel", &WebChart::wheel)
        .function("key", &WebChart::key)
        .function("text", &WebChart::text)
        .function("focus", &WebChart::focus)
        .function("hasFocus", &WebChart::hasFocus)
        .function("timerDue", &WebChart::timerDue)
        .function("present", &WebChart::present);
}

} // namespace trelvo::web
