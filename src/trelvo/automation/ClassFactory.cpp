/*
 * Hands out the library's single factory, a static built on the first call, and answers both
 * objectCount and the unload test from the same live count that TrelvoctlObject keeps.
 */
#include "trelvo/automation/ClassFactory.h"

namespace trelvo {

namespace {

class TrelvoctlFactory final : public ClassFactory {
public:
    const Guid& classId() const override { return kTrelvoctlClassId; }
    std::unique_ptr<TrelvoctlObject> createInstance(Host& host) override
    {
        return std::make_unique<TrelvoctlObject>(host);
    }
    int objectCount() const override { return TrelvoctlObject::liveObjects(); }
};

} // namespace

ClassFactory& ClassFactory::instance()
{
    static TrelvoctlFactory factory;
    return factory;
}

bool canUnloadNow()
{
    return TrelvoctlObject::liveObjects() == 0;
}

} // namespace trelvo
