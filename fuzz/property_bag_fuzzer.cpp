// libFuzzer harness for the text property bag.
//
// Any text either reads, or fails with an invalid-property-value error that
// names its line. What reads must survive the writer: writing it and reading
// that back gives the same values, and writing again the same text. A
// control restored from the bag writes back a bag that restores the same.
#include "FuzzSupport.h"

#include "trelvo/io/FilePropertyBag.h"

#include <string_view>

using namespace trelvo;
using namespace trelvo::fuzz;

namespace {

constexpr const char* kHarness = "property_bag_fuzzer";

bool isFloating(const Variant& v)
{
    return v.type() == VarType::Single || v.type() == VarType::Double;
}

// Equal, with NaN equal to NaN (a bag may hold one).
bool sameValue(const Variant& a, const Variant& b)
{
    if (a == b)
        return true;
    return a.type() == b.type() && isFloating(a) && std::isnan(a.toDouble()) && std::isnan(b.toDouble());
}

bool sameValues(const MemoryPropertyBag& a, const MemoryPropertyBag& b)
{
    if (a.values().size() != b.values().size())
        return false;
    auto j = b.values().begin();
    for (const auto& [key, value] : a.values()) {
        if (key != j->first || !sameValue(value, j->second))
            return false;
        ++j;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FilePropertyBag bag;
    try {
        bag.fromText(text);
    } catch (const Error& e) {
        if (e.category() != ErrorCategory::InvalidPropertyValue || std::string_view(e.what()).substr(0, 5) != "line ")
            fault(kHarness, std::string("an error without its line: ") + e.what());
        return 0;
    }

    std::string written;
    try {
        written = bag.toText();
    } catch (const Error& e) {
        // Only a text past what a bag file holds may be refused (raw control
        // characters are read as they are and written four bytes each).
        if (e.category() != ErrorCategory::InvalidPropertyValue
            || std::string_view(e.what()).find("a bag file holds") == std::string_view::npos)
            fault(kHarness, std::string("the writer refuses what the reader read: ") + e.what());
        return 0;
    }
    FilePropertyBag again;
    try {
        again.fromText(written);
    } catch (const Error& e) {
        fault(kHarness, std::string("the reader refuses what the writer wrote: ") + e.what() + "\n" + written);
    }
    if (!sameValues(bag, again))
        fault(kHarness, "a written bag reads back different:\n" + written);
    if (again.toText() != written)
        fault(kHarness, "writing twice gives different text:\n" + written);

    // A control restored from it: the bag's values as the control keeps them
    // go out and come back unchanged.
    HeadlessControl f;
    try {
        f.c().ReadProperties(bag);
    } catch (const Error&) {
        return 0; // a value the field's type cannot take: the rules let it fail there
    }
    MemoryPropertyBag out;
    f.c().WriteProperties(out);
    HeadlessControl restored;
    restored.c().ReadProperties(out);
    MemoryPropertyBag back;
    restored.c().WriteProperties(back);
    if (!sameValues(out, back))
        fault(kHarness, "a restored control writes other values back:\n" + written);
    return 0;
}
