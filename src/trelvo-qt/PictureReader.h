#pragma once
#include "trelvo/platform/host/Picture.h"

#include <QByteArray>
#include <QString>

namespace trelvo {

/// Reads a picture file in any format Qt reads (decided by the content, not
/// the name), for the host's loadPicture. Fails with a trelvo::Error: FileNotFound
/// when there is no such file or it cannot be opened; InvalidPicture when it
/// is not a regular file (a folder, a device, a FIFO), is not a picture, is
/// truncated, or is larger than the limits below. An 8-bit
/// picture with a 256-entry colour table carries that palette.
Picture readPictureFile(const QString& path);

/// The limits: a picture file of at most kMaxPictureFileBytes, an image of at
/// most kMaxPictureSide pixels a side and kMaxPicturePixels in all, and
/// Qt's decoder held to kPictureAllocationLimitMb while it reads.
inline constexpr qint64 kMaxPictureFileBytes = 256ll * 1024 * 1024;
inline constexpr int kMaxPictureSide = 32768;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 26;
inline constexpr int kPictureAllocationLimitMb = 512;

/// Whether the bytes hold a whole file of the formats whose truncation Qt's
/// decoders accept silently (BMP, JPEG, GIF). Other formats give true.
bool pictureDataComplete(const QByteArray& data);

} // namespace trelvo
