#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace trelvo {

/// What a picture file must keep to before a platform's decoder may take it:
/// at most this many bytes, and a picture of at most kMaxPictureSide pixels
/// a side and kMaxPicturePixels in all.
inline constexpr std::uint64_t kMaxPictureFileBytes = 256ull * 1024 * 1024;
inline constexpr int kMaxPictureSide = 32768;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

/// Fails with an invalid-picture error that names the file and why:
/// "LoadPicture: invalid picture '<file>': <why>".
[[noreturn]] void invalidPicture(const std::string& fileName, const std::string& why);

/// Fails as invalidPicture when a picture of that size is beyond the limits above.
void checkPictureSize(const std::string& fileName, PictureSize size);

/// The size a picture file says it has, read from its headers before any
/// pixel is decoded: a bitmap's, a PNG's, a JPEG's frame, and the larger of
/// a GIF's screen and its images. None for other formats or headers cut short.
std::optional<PictureSize> declaredPictureSize(std::span<const std::uint8_t> data);

/// Whether the bytes hold a whole file of the formats whose truncation
/// decoders accept silently, showing part of a picture (BMP, JPEG, GIF).
/// Other formats give true: their decoders tell for themselves.
bool pictureDataComplete(std::span<const std::uint8_t> data);

} // namespace trelvo
