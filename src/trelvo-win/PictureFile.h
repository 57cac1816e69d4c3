#pragma once
#include "trelvo/platform/host/Picture.h"

#include <memory>
#include <string>

namespace trelvo::win {

/// The picture of a file in any format the platform's picture object reads
/// (OleLoadPicture: bitmaps, GIF, JPEG, icons and cursors, metafiles, and
/// whatever else the system's loader takes), decided by the content; none
/// for an empty name. Bitmaps go through the core's decoder, which keeps a
/// 256-colour bitmap's palette. A metafile or an icon is drawn at its own
/// size in pixels of the screen; transparent parts come out white.
///
/// Fails with the core's error: FileNotFound (or PathNotFound) for a missing
/// file; InvalidPicture for what is not a regular file, not a picture, cut
/// short, or larger than the limits of PictureData.h, which are checked on
/// the file's headers before the system's decoder sees it.
std::shared_ptr<const Picture> readPictureFile(const std::string& fileName);

} // namespace trelvo::win
