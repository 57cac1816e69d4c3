/*
 * Checks the table that describes the control's members against the control itself. The tests walk
 * trelvoctlMembers() and drive a real Trelvoctl through the bindings in its entries, so a property
 * is covered once it has an entry. The fixture's HeadlessHost records change notifications by
 * property name, and a ChangeListener gathers view notices as bits. A put is judged by both
 * records, a store by leaving the host's record empty.
 */
#include "trelvo/automation/MemberTable.h"
#include "trelvo/automation/TypeLibrary.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/ChangeListener.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace trelvo;
using Internals = trelvo::whitebox::TrelvoctlInternals;

namespace {

// A value of the property's type unlike any a new instance holds, distinct per property.
Variant unusualValue(const MemberEntry& p, int n)
{
    // The doubles run 2.75, 3.0, 3.25 for n = 1, 2, 3, and Int16 takes 0 because the border starts
    // at 1.
    switch (p.type) {
    case ValueType::Double: return 2.5 + 0.25 * n;
    case ValueType::Flag16: return Bool16{1};
    case ValueType::Int32: return std::int32_t(0x00102030 + n);
    case ValueType::Int16: return std::int16_t(0);
    case ValueType::String: return std::string();
    default: return {};
    }
}

// Reads through the entries' own get bindings, so comparing two such maps shows a change to any
// writable property, not just to the one under test.
std::map<std::string, Variant> readAll(const Trelvoctl& c)
{
    std::map<std::string, Variant> values;
    for (const MemberEntry& m : trelvoctlMembers())
        if (m.isWritable())
            values[m.name] = m.get(c);
    return values;
}

/// The view values all notices named, together.
struct ViewValuesHeard : ChangeListener {
    void viewChanged(unsigned values) override { all |= values; }
    unsigned all = 0;
};

/// A constant as the value of the property's own type.
Variant asPropertyValue(const MemberEntry& m, const ConstantValue& c)
{
    // A default may be declared in a narrower type than its property: an Int16 constant of -10 for
    // a Double property becomes -10.0 here, ready to compare with what get returns.
    const Variant v = c.toVariant();
    switch (m.type) {
    case ValueType::Double: return v.toDouble();
    case ValueType::Int16: return v.toInt16();
    case ValueType::Int32: return v.toInt32();
    case ValueType::Flag16: return Bool16{v.toFlag16()};
    case ValueType::String: return v.toString();
    default: return v;
    }
}

class MemberTable : public ::testing::Test {
protected:
    std::unique_ptr<Trelvoctl> placed()
    {
        auto c = std::make_unique<Trelvoctl>(host);
        c->InitProperties();
        // InitProperties notifies BorderStyle through the host; without this, tests that compare
        // the whole record would find that entry in front of their own.
        host.notifications.clear();
        return c;
    }
    HeadlessHost host;
};

} // namespace

TEST_F(MemberTable, DescribesEverySlotAndEveryPersistedKeyOnce)
{
    std::set<std::string> names;
    std::set<int> orders;
    int slots = 0;
    for (const MemberEntry& m : trelvoctlMembers()) {
        EXPECT_TRUE(names.insert(m.name).second) << m.name << " is in the table twice";
        EXPECT_EQ(findTrelvoctlMember(m.name), &m);
        // An entry can stand for more than one interface slot: the 43 names add up to 65 slots,
        // the number of members in the interface description.
        slots += m.slotCount();
        // Each shape carries exactly the bindings it needs.
        EXPECT_EQ(m.invoke != nullptr, !m.isProperty()) << m.name;
        EXPECT_EQ(m.get != nullptr, m.isProperty()) << m.name;
        EXPECT_EQ(m.put != nullptr, m.isWritable()) << m.name;
        EXPECT_EQ(m.store != nullptr, m.isWritable()) << m.name;
        if (m.isProperty()) {
            EXPECT_TRUE(m.params.empty()) << m.name;
        }
        if (m.isPersisted()) {
            EXPECT_TRUE(m.isWritable()) << m.name << ": only read-write properties are persisted";
            EXPECT_TRUE(orders.insert(m.persistOrder).second) << m.name << " shares its place in the bag";
            EXPECT_FALSE(m.defaultValue.isNone()) << m.name;
        }
    }
    EXPECT_EQ(names.size(), 43u);
    EXPECT_EQ(slots, 65);
    // Twenty-two distinct orders with 1 as the lowest and 22 as the highest leave no gap, so they
    // are exactly 1 to 22.
    EXPECT_EQ(orders.size(), 22u);
    EXPECT_EQ(*orders.begin(), 1);
    EXPECT_EQ(*orders.rbegin(), 22);
    EXPECT_EQ(trelvoctlInterface().members.size(), 65u);

    const auto persisted = trelvoctlPersistedProperties();
    ASSERT_EQ(persisted.size(), 22u);
    for (std::size_t i = 0; i < persisted.size(); ++i)
        EXPECT_EQ(persisted[i]->persistOrder, static_cast<int>(i + 1));
    EXPECT_EQ(findTrelvoctlMember("xmin"), nullptr) << "the table's lookup is exact";
}

TEST_F(MemberTable, EachStoreConvertsAsTheBagReaderDoes)
{
    auto c = placed();
    // The store converts to the property's type: the Int16 -3 arrives as the double -3.0, and the
    // double 0.0 below replaces the border's default of 1 with an Int16 0.
    findTrelvoctlMember("Xmin")->store(*c, std::int16_t(-3));
    EXPECT_EQ(c->Xmin(), -3.0);
    findTrelvoctlMember("BorderStyle")->store(*c, 0.0);
    EXPECT_EQ(c->BorderStyle(), 0);
    // A value that does not convert stores nothing.
    EXPECT_THROW(findTrelvoctlMember("Ymax")->store(*c, "ten"), Error);
    EXPECT_EQ(c->Ymax(), 10.0);
    // 40000 is above 32767, the largest Int16, so the conversion fails and the 0 stored above must
    // survive.
    EXPECT_THROW(findTrelvoctlMember("BorderStyle")->store(*c, std::int32_t(40000)), Error);
    EXPECT_EQ(c->BorderStyle(), 0);
}

TEST_F(MemberTable, EachStoreAndEachPutReachTheirOwnPropertyAlone)
{
    int n = 0;
    for (const MemberEntry& p : trelvoctlMembers()) {
        if (!p.isWritable())
            continue;
        const Variant value = unusualValue(p, ++n);
        // The store writes the field straight (a picture's name needs no file then); the put is the setter.
        const Variant stored = p.type == ValueType::String ? Variant("some picture.bmp") : value;
        for (const bool viaStore : {true, false}) {
            // A fresh control for each run keeps an earlier value from hiding a write that reached
            // the wrong property.
            auto c = placed();
            std::map<std::string, Variant> expected = readAll(*c);
            expected[p.name] = viaStore ? stored : value;
            (viaStore ? p.store : p.put)(*c, expected[p.name]);
            // The whole map is compared: a binding that points at a neighbour shows both in the
            // property left unchanged and in the one changed instead.
            EXPECT_EQ(readAll(*c), expected) << p.name << (viaStore ? " store" : " put");
            if (viaStore) {
                EXPECT_TRUE(host.notifications.empty()) << p.name << ": a store notifies nothing";
            } else {
                EXPECT_EQ(host.notifications, std::vector<std::string>{p.name}) << p.name;
            }
        }
    }
}

TEST_F(MemberTable, ConstantsTakeTheirOwnTypes)
{
    EXPECT_EQ((ConstantValue{ValueType::Int16, -10, ""}.toVariant()), Variant(std::int16_t(-10)));
    EXPECT_EQ((ConstantValue{ValueType::Int32, 0xFFFFFF, ""}.toVariant()), Variant(std::int32_t(0xFFFFFF)));
    EXPECT_EQ((ConstantValue{ValueType::Flag16, -1, ""}.toVariant()), Variant(Bool16{kTrue}));
    EXPECT_EQ((ConstantValue{ValueType::String, 0, "x"}.toVariant()), Variant("x"));
    EXPECT_TRUE(ConstantValue{}.toVariant().isEmpty());
}

// The one thing a setter and its entry both say: which view notice comes with
// a new value. The widget re-reads a property after the notices its entry names.
TEST_F(MemberTable, EachSetterSendsTheViewNoticesItsEntryNames)
{
    int n = 0;
    for (const MemberEntry& p : trelvoctlMembers()) {
        if (!p.isWritable())
            continue;
        auto c = placed();
        ViewValuesHeard notices;
        c->setChangeListener(&notices);
        p.put(*c, unusualValue(p, ++n));
        EXPECT_EQ(notices.all, p.notices) << p.name;
        // notices was declared after c and so is destroyed before it; the control must let go of
        // it first.
        c->setChangeListener(nullptr);
    }
}

TEST_F(MemberTable, ANewInstanceTakesEveryDefaultAndTheBorderThroughItsSet)
{
    // Built by hand rather than with placed(), which would empty the record of what InitProperties
    // notifies. The clear below drops just what construction may have left.
    Trelvoctl c(host);
    host.notifications.clear();
    c.InitProperties();
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isWritable())
            continue;
        ASSERT_TRUE(m.hasDefault()) << m.name;
        EXPECT_EQ(m.get(c), asPropertyValue(m, m.defaultValue)) << m.name;
    }
    // The fields take theirs silently; only the border comes through its set.
    EXPECT_EQ(host.notifications, std::vector<std::string>{"BorderStyle"});
    EXPECT_EQ(c.PictWChart().BorderStyle(), 1);
}

TEST_F(MemberTable, ResettingTheViewGivesBackANewInstancesAnglesDistancesZoomAndPan)
{
    auto c = placed();
    c->Show();
    c->setXmin(-4); // not a view value the reset touches
    // Of the two angles and two distances, only angle1 and distanceO leave their defaults; angle2
    // stays 65 and distanceP 100. That is why the reset notifies just these two at the end.
    c->setAngle1(10);
    c->setDistanceO(300);
    c->Zoom(2.5);
    c->showVector(3, -2);
    host.notifications.clear();
    c->resetView();
    EXPECT_EQ(c->angle1(), -35);
    EXPECT_EQ(c->angle2(), 65);
    EXPECT_EQ(c->distanceO(), 120);
    EXPECT_EQ(c->distanceP(), 100);
    EXPECT_DOUBLE_EQ(c->zoom(), 1);
    EXPECT_DOUBLE_EQ(Internals::geometry(*c).m_panX, 0);
    EXPECT_DOUBLE_EQ(Internals::geometry(*c).m_panY, 0);
    EXPECT_EQ(c->Xmin(), -4);
    // Through the sets: what changed is notified, what did not is not.
    EXPECT_EQ(host.notifications, (std::vector<std::string>{"angle1", "distanceO"}));
}
