/*
 * Decodes a picture file into the core's Picture, with the cheap checks ahead of the costly
 * decoding. The bytes are read up to a fixed limit, then the format, the declared size and the
 * completeness are checked, and only then are pixels decoded and converted. A failed check ends
 * the read with an exception.
 */
#include "trelvo-qt/PictureReader.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/InputFile.h"
#include "trelvo/platform/raster/PictureData.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace trelvo {

namespace {

/// Holds Qt's image-reader allocation limit at ours while a picture is read.
class AllocationLimit {
public:
    // The limit is one static setting for the whole process, so the old value is saved before the
    // new one is set, and the destructor puts it back even when a failed read throws.
    explicit AllocationLimit(int mb) : m_saved(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_saved); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int m_saved;
};

[[noreturn]] void invalid(const QString& path, const std::string& why)
{
    invalidPicture(path.toStdString(), why);
}

void refuseIfTooLarge(const QString& path, const QSize& size)
{
    checkPictureSize(path.toStdString(), PictureSize{size.width(), size.height()});
}

} // namespace

Picture readPictureFile(const QString& path)
{
    // Only a regular file, and never more than the limit, whatever its size says.
    InputFile file(QFile::encodeName(path).toStdString(), ErrorCategory::InvalidPicture, "LoadPicture");
    const std::vector<std::uint8_t> bytes = file.readAll(kMaxPictureFileBytes);
    // This does not copy: bytes must stay alive and unchanged for as long as the buffer and the
    // reader use it.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (data.isEmpty())
        invalid(path, "the file is empty");

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        invalid(path, "not a picture file");
    // Some formats cannot tell their size before decoding; for those the check after the read
    // decides.
    const QSize declared = reader.size();
    if (declared.isValid())
        refuseIfTooLarge(path, declared);
    if (!pictureDataComplete(bytes))
        invalid(path, "the file is truncated");

    QImage image;
    {
        AllocationLimit limit(kPictureAllocationLimitMb);
        if (!reader.read(&image) || image.isNull())
            invalid(path, reader.errorString().toStdString());
    }
    refuseIfTooLarge(path, image.size());

    // Transparent parts come out white, as the platforms' picture objects draw them on a white page.
    if (image.hasAlphaChannel()) {
        // The result has no colour table, so an indexed picture with transparency gets no palette
        // below.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    Picture picture = fromQImage(image);
    // A shorter colour table is not carried over. The mask drops the alpha byte: 0xFF102030
    // becomes 0x102030.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 256) {
        picture.palette.reserve(256);
        for (QRgb c : image.colorTable())
            picture.palette.push_back(c & 0xFFFFFFu);
    }
    return picture;
}

} // namespace trelvo
