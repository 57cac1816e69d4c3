#pragma once
#include "trelvo/platform/host/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trelvo {

/// A Windows bitmap file of the picture: 24 bits per pixel, or 8 bits with
/// the picture's palette when it carries one of 256 entries.
std::vector<std::uint8_t> encodeBmp(const Picture& picture);

/// Reads a Windows bitmap (1, 4, 8, 24 or 32 bits per pixel, uncompressed).
/// Fails with an invalid-picture error on anything else or on a truncated file.
Picture decodeBmp(const std::vector<std::uint8_t>& bytes);

/// The picture of a bitmap file; none for an empty name. Only a regular file
/// is read, and never more than decodeBmp takes, whatever its size says; a
/// file that cannot be read or decoded fails (for a host's loadPicture).
std::shared_ptr<const Picture> readBitmapFile(const std::string& fileName);

/// Writes the picture as a bitmap file through the atomic save (for a host's savePicture).
void writeBitmapFile(const Picture& picture, const std::string& fileName);

/// The largest bitmap file decodeBmp could take: 2^26 pixels of 32 bits, headers and palette.
inline constexpr std::uint64_t kMaxBitmapFileBytes = (std::uint64_t(1) << 28) + 64 * 1024;

} // namespace trelvo
