// libFuzzer harness: late-bound calls by name with random arguments.
//
// Each call names a member of `_Trelvoctl` (in any case, or a name that is no
// member), a kind, and arguments of any type and count, some by reference.
// Invoke must give a result or an error result and never throw; the tables
// keep their rules after every call. File names always point into a scratch
// folder of the process.
#include "FuzzSupport.h"

#include "trelvo/automation/TrelvoctlDispatch.h"
#include "trelvo/automation/TypeLibrary.h"

#include <algorithm>
#include <cctype>
#include <vector>

using namespace trelvo;
using namespace trelvo::fuzz;

namespace {

constexpr const char* kHarness = "dispatch_fuzzer";

bool takesAFileName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return name == "savefigure" || name == "loadfigure" || name == "saveimage" || name == "picturefilename";
}

Variant anyValue(FuzzInput& in)
{
    switch (in.below(8)) {
    case 0: return Variant();
    case 1: return Variant(in.int16());
    case 2: return Variant(in.int32());
    case 3: return Variant(static_cast<float>(in.number()));
    case 4: return Variant(in.number());
    case 5: return Variant(Bool16{in.flip() ? kTrue : static_cast<Flag16>(in.int16())});
    case 6: {
        static const char* const kNumbers[] = {"1", "-1", "2.5", "1e400", "32768", "-0", " 7 ", "0x10", "nan", ""};
        return Variant(std::string(kNumbers[in.below(10)]));
    }
    default: return Variant(in.text(12));
    }
}

std::string memberName(FuzzInput& in, const InterfaceDesc& iface)
{
    if (in.below(16) == 0)
        return in.text(16);
    std::string name = iface.members[in.below(static_cast<int>(iface.members.size()))].name;
    if (in.below(4) == 0)
        for (char& ch : name)
            if (in.flip())
                ch = static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch));
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    HeadlessControl f;
    TrelvoctlDispatch dispatch(f.c());
    const InterfaceDesc& iface = dispatch.interfaceDesc();
    for (int calls = 0; !in.empty() && calls < 200; ++calls) {
        if (in.below(10) == 0) {
            f.host.advance(in.below(400));
            continue;
        }
        const std::string name = memberName(in, iface);
        const MemberKind kind = static_cast<MemberKind>(in.below(3));
        const bool fileMember = takesAFileName(name);
        const int count = in.below(10);
        std::vector<Variant> variables(static_cast<std::size_t>(count));
        std::vector<VariantRef> args;
        for (int i = 0; i < count; ++i) {
            Variant v = (fileMember && i == 0) ? Variant(in.flip() ? scratchFile(in) : std::string()) : anyValue(in);
            if (in.flip()) {
                variables[static_cast<std::size_t>(i)] = std::move(v);
                args.push_back(VariantRef::to(variables[static_cast<std::size_t>(i)]));
            } else {
                args.emplace_back(std::move(v));
            }
        }
        const InvokeResult r = dispatch.Invoke(name, kind, args);
        // The library's own errors have their codes; anything else escaped the control's rules.
        if (r.error && r.error->code == result_code::kUnexpected)
            fault(kHarness, r.error->message);
        checkTables(kHarness, f.c(), "Invoke of " + name);
    }
    return 0;
}
