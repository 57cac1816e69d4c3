/*
 * Saves the control's properties to a COM stream and loads them back, as property bag text behind
 * a fixed header. Size and write both take their text from propertiesText, so they agree as long
 * as the control does not change in between. A read checks magic, version and length before it
 * allocates the text, and the control is touched only after the bag has parsed it.
 */
#include "trelvo-win/PropertyStream.h"

#include "trelvo/control/Trelvoctl.h"
#include "trelvo/io/FilePropertyBag.h"
#include "trelvo/platform/basics/Error.h"

#include <array>
#include <string>

namespace trelvo::win {

namespace {

constexpr std::array<char, 4> kMagic{'T', 'R', 'V', 'P'};
constexpr std::uint32_t kVersion = 1;
// Magic at offset 0, version at 4, text length at 8; the length does not count the header.
constexpr std::size_t kHeaderBytes = 12;
// What a bag file holds, so that whatever is written reads back.
constexpr std::uint32_t kMaxText = kMaxPropertyBagFileBytes;

std::string propertiesText(Trelvoctl& control)
{
    FilePropertyBag bag;
    control.WriteProperties(bag);
    return bag.toText();
}

// Stores the low byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
void putWord(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t getWord(const unsigned char* p)
{
    // Each byte is widened to unsigned first; shifting a promoted int by 24 would run a byte of
    // 0x80 or more into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A stream may deliver less than asked without failing, so this loops: 12 bytes may come as 8 and
// then 4. A size of 0 returns without reading, which lets an empty text through.
void readExactly(IStream& stream, void* data, ULONG size)
{
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        ULONG n = 0;
        const HRESULT hr = stream.Read(p, size, &n);
        if (FAILED(hr))
            throw Error(ErrorCategory::IoError, "ReadProperties: the stream cannot be read");
        if (n == 0)
            throw Error(ErrorCategory::InvalidPropertyValue, "ReadProperties: the stream ends early");
        p += n;
        size -= n;
    }
}

} // namespace

std::uint64_t propertyStreamSize(Trelvoctl& control)
{
    // The whole text is built just to be measured; 100 bytes of text give 112.
    return kHeaderBytes + propertiesText(control).size();
}

void writePropertyStream(IStream& stream, Trelvoctl& control)
{
    const std::string text = propertiesText(control);
    std::string bytes(kHeaderBytes, '\0');
    auto* header = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < kMagic.size(); ++i)
        header[i] = static_cast<unsigned char>(kMagic[i]);
    putWord(header + 4, kVersion);
    putWord(header + 8, static_cast<std::uint32_t>(text.size()));
    bytes += text;
    ULONG written = 0;
    const HRESULT hr = stream.Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // A short write can come with a success code, so the count is checked as well.
    if (FAILED(hr) || written != bytes.size())
        throw Error(ErrorCategory::IoError, "WriteProperties: the stream cannot be written");
}

void readPropertyStream(IStream& stream, Trelvoctl& control)
{
    unsigned char header[kHeaderBytes];
    readExactly(stream, header, sizeof header);
    for (std::size_t i = 0; i < kMagic.size(); ++i)
        if (header[i] != static_cast<unsigned char>(kMagic[i]))
            throw Error(ErrorCategory::InvalidPropertyValue, "ReadProperties: the stream holds no Trelvo properties");
    if (getWord(header + 4) != kVersion)
        throw Error(ErrorCategory::InvalidPropertyValue,
                    "ReadProperties: the stream's format " + std::to_string(getWord(header + 4)) + " is not known");
    const std::uint32_t length = getWord(header + 8);
    // The length comes from the stream, so it is bounded before memory is taken for it; a damaged
    // word could ask for nearly 4 GiB.
    if (length > kMaxText)
        throw Error(ErrorCategory::InvalidPropertyValue, "ReadProperties: the stream's properties are too long");
    std::string text(length, '\0');
    readExactly(stream, text.data(), length);
    FilePropertyBag bag;
    bag.fromText(text);
    control.ReadProperties(bag);
}

} // namespace trelvo::win
