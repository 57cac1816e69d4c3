// libFuzzer harness for the bitmap decoder.
//
// Any bytes either decode, or fail with an invalid-picture error. What
// decodes must survive the encoder: encoding it and decoding that gives the
// same pixels, and the same palette where the encoder keeps one.
#include "FuzzSupport.h"

#include "trelvo/platform/raster/Bitmap.h"

#include <vector>

using namespace trelvo;
using namespace trelvo::fuzz;

namespace {

constexpr const char* kHarness = "bitmap_fuzzer";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    Picture picture;
    try {
        picture = decodeBmp(bytes);
    } catch (const Error& e) {
        if (e.category() != ErrorCategory::InvalidPicture)
            fault(kHarness, std::string("an error of another kind: ") + e.what());
        return 0;
    }
    if (picture.width <= 0 || picture.height <= 0
        || picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        fault(kHarness, "a decoded picture whose size and pixels disagree");

    Picture again;
    try {
        again = decodeBmp(encodeBmp(picture));
    } catch (const Error& e) {
        fault(kHarness, std::string("the decoder refuses what the encoder wrote: ") + e.what());
    }
    if (again.width != picture.width || again.height != picture.height || again.pixels != picture.pixels)
        fault(kHarness, "an encoded picture decodes to other pixels");
    if (picture.palette.size() == 256 && again.palette != picture.palette)
        fault(kHarness, "an encoded picture loses its 256-colour palette");
    return 0;
}
