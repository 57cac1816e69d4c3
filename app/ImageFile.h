#pragma once
#include <QByteArray>
#include <QString>
#include <string>

class QImage;

namespace trelvo::app {

/// The image format a file name asks for by its extension: "bmp", "png" or
/// "jpeg" (.jpg, .jpeg), case-insensitively; empty for any other extension.
QByteArray imageFormatFor(const QString& fileName);

/// The extensions imageFormatFor() accepts, for messages: ".bmp, .png, .jpg".
QString imageExtensions();

/// The image as the bytes of a file in `format` ("bmp", "png", "jpeg").
/// Throws trelvo::Error naming the file `name` when it cannot be encoded.
QByteArray encodeImage(const QImage& image, const QByteArray& format, const std::string& name);

/// Encodes the image in the format its name asks for and writes it with the
/// atomic save, so a failed write leaves an earlier file as it was. Throws
/// trelvo::Error naming the file and the cause (an extension it cannot
/// write, an image that cannot be encoded, the write itself).
void saveImageFile(const QImage& image, const QString& fileName);

} // namespace trelvo::app
