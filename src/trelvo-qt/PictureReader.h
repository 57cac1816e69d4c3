#pragma once
#include "trelvo/platform/host/Picture.h"
#include "trelvo/platform/raster/PictureData.h"

#include <QByteArray>
#include <QString>

namespace trelvo {

/// Reads a picture file in any format Qt reads (decided by the content, not
/// the name): BMP, PNG, JPEG, GIF, ICO, SVG, PBM, PGM, PPM, XBM and XPM with
/// Qt's own readers and the plugins Debian installs with it (qt6-svg for
/// SVG), for the host's loadPicture. Transparent parts come out white. Fails
/// with a trelvo::Error: FileNotFound when there is no such file or it
/// cannot be opened; InvalidPicture when it is not a regular file (a folder,
/// a device, a FIFO), is not a picture, is truncated, or is larger than the
/// limits of PictureData.h. An 8-bit picture with a 256-entry colour table
/// carries that palette.
Picture readPictureFile(const QString& path);

/// Qt's decoder is held to this while it reads.
inline constexpr int kPictureAllocationLimitMb = 512;

/// pictureDataComplete of the bytes.
inline bool pictureDataComplete(const QByteArray& data)
{
    return pictureDataComplete(
        std::span(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
}

} // namespace trelvo
