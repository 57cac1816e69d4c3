#include "trelvo-qt/PictureReader.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/InputFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdlib>

namespace trelvo {

namespace {

std::uint32_t le(const QByteArray& d, qsizetype at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + i])) << (8 * i);
    return v;
}

std::uint8_t byteAt(const QByteArray& d, qsizetype at)
{
    return static_cast<std::uint8_t>(d[at]);
}

bool bmpComplete(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (n < 26)
        return false;
    const std::uint64_t offset = le(d, 10, 4);
    const std::uint32_t header = le(d, 14, 4);
    std::uint64_t width = 0, height = 0, bpp = 0, compression = 0, imageBytes = 0;
    if (header == 12) {
        width = le(d, 18, 2);
        height = le(d, 20, 2);
        bpp = le(d, 24, 2);
    } else {
        if (n < 54)
            return false;
        width = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(le(d, 18, 4)))));
        height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(le(d, 22, 4)))));
        bpp = le(d, 28, 2);
        compression = le(d, 30, 4);
        imageBytes = le(d, 34, 4);
    }
    if (compression == 0 || compression == 3 || compression == 6) {
        const std::uint64_t rowBytes = ((width * bpp + 31) / 32) * 4;
        return offset + rowBytes * height <= static_cast<std::uint64_t>(n);
    }
    // Run-length or embedded data: its stated size must be there.
    return offset < static_cast<std::uint64_t>(n) && offset + imageBytes <= static_cast<std::uint64_t>(n);
}

// A JPEG is whole when its markers, walked from the start, reach the end-of-image marker.
bool jpegComplete(const QByteArray& d)
{
    const qsizetype n = d.size();
    qsizetype pos = 2;
    while (pos + 1 < n) {
        if (byteAt(d, pos) != 0xFF)
            return false;
        while (pos + 1 < n && byteAt(d, pos + 1) == 0xFF)
            ++pos; // fill bytes
        if (pos + 1 >= n)
            return false;
        const std::uint8_t marker = byteAt(d, pos + 1);
        pos += 2;
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            return false;
        const qsizetype length = (byteAt(d, pos) << 8) | byteAt(d, pos + 1);
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is not a stuffed
        // byte or a restart marker.
        for (;;) {
            if (pos + 1 >= n)
                return false;
            if (byteAt(d, pos) != 0xFF) {
                ++pos;
                continue;
            }
            const std::uint8_t next = byteAt(d, pos + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                pos += 2;
            else if (next == 0xFF)
                ++pos;
            else
                break;
        }
    }
    return false;
}

bool skipSubBlocks(const QByteArray& d, qsizetype& pos)
{
    for (;;) {
        if (pos >= d.size())
            return false;
        const int size = byteAt(d, pos++);
        if (size == 0)
            return true;
        pos += size;
    }
}

// A GIF is whole when its blocks reach the trailer (or end cleanly after an image).
bool gifComplete(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (n < 13)
        return false;
    qsizetype pos = 13;
    const std::uint8_t flags = byteAt(d, 10);
    if (flags & 0x80)
        pos += 3 * (qsizetype(1) << ((flags & 7) + 1));
    bool sawImage = false;
    for (;;) {
        if (pos == n)
            return sawImage;
        if (pos > n)
            return false;
        const std::uint8_t block = byteAt(d, pos);
        if (block == 0x3B)
            return true;
        if (block == 0x21) {
            pos += 2;
            if (!skipSubBlocks(d, pos))
                return false;
        } else if (block == 0x2C) {
            if (pos + 10 > n)
                return false;
            const std::uint8_t local = byteAt(d, pos + 9);
            pos += 10;
            if (local & 0x80)
                pos += 3 * (qsizetype(1) << ((local & 7) + 1));
            pos += 1; // LZW minimum code size
            if (!skipSubBlocks(d, pos))
                return false;
            sawImage = true;
        } else {
            return false;
        }
    }
}

/// Holds Qt's image-reader allocation limit at ours while a picture is read.
class AllocationLimit {
public:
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
    throw Error(ErrorCategory::InvalidPicture, "LoadPicture: invalid picture '" + path.toStdString() + "': " + why);
}

bool tooLarge(const QSize& size)
{
    return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
           || qint64(size.width()) * size.height() > kMaxPicturePixels;
}

std::string sizeText(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels is too large";
}

} // namespace

bool pictureDataComplete(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return bmpComplete(data);
    if (data.size() >= 2 && byteAt(data, 0) == 0xFF && byteAt(data, 1) == 0xD8)
        return jpegComplete(data);
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return gifComplete(data);
    return true;
}

Picture readPictureFile(const QString& path)
{
    // Only a regular file, and never more than the limit, whatever its size says.
    InputFile file(QFile::encodeName(path).toStdString(), ErrorCategory::InvalidPicture, "LoadPicture");
    const std::vector<std::uint8_t> bytes = file.readAll(kMaxPictureFileBytes);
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
    const QSize declared = reader.size();
    if (declared.isValid() && tooLarge(declared))
        invalid(path, sizeText(declared));
    if (!pictureDataComplete(data))
        invalid(path, "the file is truncated");

    QImage image;
    {
        AllocationLimit limit(kPictureAllocationLimitMb);
        if (!reader.read(&image) || image.isNull())
            invalid(path, reader.errorString().toStdString());
    }
    if (tooLarge(image.size()))
        invalid(path, sizeText(image.size()));

    Picture picture = fromQImage(image);
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 256) {
        picture.palette.reserve(256);
        for (QRgb c : image.colorTable())
            picture.palette.push_back(c & 0xFFFFFFu);
    }
    return picture;
}

} // namespace trelvo
