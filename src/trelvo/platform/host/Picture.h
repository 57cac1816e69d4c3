#pragma once
#include <cstdint>
#include <vector>

namespace trelvo {

/// A bitmap picture: pixels 0xFFRRGGBB row by row from the top, and the
/// palette it carries (empty when the display had none).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> palette;

    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

} // namespace trelvo
