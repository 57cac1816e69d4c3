/*
 * A chart image becomes a file in two stages: the name's extension picks a format, the image is
 * encoded into memory, and the finished bytes go to the atomic writer. Failures of the checks and
 * the encoder leave as Error, before the target is touched.
 */
#include "ImageFile.h"

#include "trelvo-qt/QtHost.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace trelvo::app {

QByteArray imageFormatFor(const QString& fileName)
{
    // Just the part after the last dot counts: "plot.v2.PNG" gives "png".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    return {};
}

QString imageExtensions()
{
    return QStringLiteral(".bmp, .png, .jpg");
}

QByteArray encodeImage(const QImage& image, const QByteArray& format, const std::string& name)
{
    if (image.isNull())
        throw Error(ErrorCategory::InvalidPicture, "cannot write '" + name + "': there is no image");
    QByteArray bytes;
    // The buffer writes straight into bytes, which must therefore outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality is set for JPEG alone; the other formats keep the writer's default.
    if (format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(image))
        throw Error(ErrorCategory::InvalidPicture,
                    "cannot encode '" + name + "' as " + format.toStdString() + ": "
                        + writer.errorString().toStdString());
    return bytes;
}

void saveImageFile(const QImage& image, const QString& fileName)
{
    const QByteArray format = imageFormatFor(fileName);
    const std::string name = QtHost::toFileName(fileName);
    if (format.isEmpty())
        throw Error(ErrorCategory::InvalidArgument,
                    "cannot write '" + name + "': the name must end in " + imageExtensions().toStdString());
    // Encoded in memory first: the file itself is only ever replaced whole.
    const QByteArray bytes = encodeImage(image, format, name);
    // The view copies nothing: bytes has to live until the call returns.
    writeFileAtomically(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        "save image");
}

} // namespace trelvo::app
