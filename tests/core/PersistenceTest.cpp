/*
 * Checks how the control writes its 22 persistent properties to a property bag and reads them
 * back. A RecordingBag captures the calls themselves, with their order, types and defaults, while
 * the memory and file bags are used for round trips. State is compared through viaGetters, which
 * goes past the persistence code, so a mistake made alike in reading and writing still shows. The
 * remaining tests cover empty bags, converted and unconvertible values, and the rule that reading
 * stores values without drawing or notifying.
 */
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/io/FilePropertyBag.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, Variant, std::less<>>;

// What the control reports through its properties, read without the persistence code.
Values viaGetters(const Trelvoctl& c)
{
    // Flags are wrapped in Bool16 so that they enter the map as flags and not as plain numbers,
    // matching the types in kStored.
    return {
        {"Xmin", c.Xmin()},
        {"Xmax", c.Xmax()},
        {"Ymin", c.Ymin()},
        {"Ymax", c.Ymax()},
        {"Zmin", c.Zmin()},
        {"Zmax", c.Zmax()},
        {"show3DplaneXY", Bool16{c.show3DplaneXY()}},
        {"drawXYZproportional2Ranges", Bool16{c.drawXYZproportional2Ranges()}},
        {"show3Dboundaries", Bool16{c.show3Dboundaries()}},
        {"show3Daxes", Bool16{c.show3Daxes()}},
        {"angle1", c.angle1()},
        {"angle2", c.angle2()},
        {"isPerspective", Bool16{c.isPerspective()}},
        {"LineColor", c.LineColor()},
        {"BackColor", c.BackColor()},
        {"PictureFileName", c.PictureFileName()},
        {"distanceP", c.distanceP()},
        {"distanceO", c.distanceO()},
        {"BorderStyle", c.BorderStyle()},
        {"show3DaxesNames", Bool16{c.show3DaxesNames()}},
        {"SelectLineByMouse", Bool16{c.SelectLineByMouse()}},
        {"SelectPointByMouse", Bool16{c.SelectPointByMouse()}},
    };
}

// Every one of the 22 away from its default, each in the type it is stored as.
const Values kStored = {
    {"Xmin", -2.5},
    {"Xmax", 7.25},
    {"Ymin", -1e-3},
    {"Ymax", 1e20},
    {"Zmin", -0.1},
    {"Zmax", 3.0},
    {"show3DplaneXY", Bool16{kFalse}},
    {"drawXYZproportional2Ranges", Bool16{kFalse}},
    {"show3Dboundaries", Bool16{kFalse}},
    {"show3Daxes", Bool16{1}}, // a non-standard True keeps its exact value
    {"angle1", 12.5},
    {"angle2", -40.0},
    {"isPerspective", Bool16{kTrue}},
    {"LineColor", std::int32_t(0x00FF8040)},
    {"BackColor", std::int32_t(0x00336699)},
    {"PictureFileName", std::string("pictures/back ground.bmp")},
    {"distanceP", 80.5},
    {"distanceO", 333.0},
    {"BorderStyle", std::int16_t(0)},
    {"show3DaxesNames", Bool16{kTrue}},
    {"SelectLineByMouse", Bool16{kFalse}},
    {"SelectPointByMouse", Bool16{kFalse}},
};

MemoryPropertyBag bagWith(const Values& values)
{
    MemoryPropertyBag bag;
    for (const auto& [key, value] : values)
        bag.set(key, value);
    return bag;
}

// Records every call, in order.
class RecordingBag : public PropertyBag {
public:
    struct Write {
        std::string key;
        Variant value, defaultValue;
    };
    // Answers with the default it is given, so a control can read from this bag without any stored
    // values. The name is copied because the view may not outlive the call.
    Variant ReadProperty(std::string_view name, const Variant& defaultValue) override
    {
        reads.emplace_back(name);
        return defaultValue;
    }
    // Keeps values equal to their default as well; the memory bag leaves those out, so a new
    // control's writes could not be seen there.
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) override
    {
        writes.push_back({std::string(name), value, defaultValue});
    }
    std::vector<std::string> reads;
    std::vector<Write> writes;
};

class Persistence : public ::testing::Test {
protected:
    // A control as the framework has it before InitProperties or ReadProperties.
    std::unique_ptr<Trelvoctl> created() { return std::make_unique<Trelvoctl>(host); }
    std::unique_ptr<Trelvoctl> placed()
    {
        auto c = created();
        c->InitProperties();
        return c;
    }
    HeadlessHost host;
};

} // namespace

TEST_F(Persistence, WritesTheKeysInOrderWithTheirTypesAndTypedDefaults)
{
    // The stored type and the type of the default are listed apart because they differ: Xmin is
    // written as a Double with an Int16 default of -10.
    struct Expected {
        const char* key;
        VarType stored;
        Variant defaultValue;
    };
    const Expected expected[] = {
        {"Xmin", VarType::Double, std::int16_t(-10)},
        {"Xmax", VarType::Double, std::int16_t(10)},
        {"Ymin", VarType::Double, std::int16_t(-10)},
        {"Ymax", VarType::Double, std::int16_t(10)},
        {"Zmin", VarType::Double, std::int16_t(-10)},
        {"Zmax", VarType::Double, std::int16_t(10)},
        {"show3DplaneXY", VarType::Bool, Bool16{kTrue}},
        {"drawXYZproportional2Ranges", VarType::Bool, Bool16{kTrue}},
        {"show3Dboundaries", VarType::Bool, Bool16{kTrue}},
        {"show3Daxes", VarType::Bool, Bool16{kTrue}},
        {"angle1", VarType::Double, std::int16_t(-35)},
        {"angle2", VarType::Double, std::int16_t(65)},
        {"isPerspective", VarType::Bool, Bool16{kFalse}},
        {"LineColor", VarType::Int32, std::int16_t(0)},
        {"BackColor", VarType::Int32, std::int32_t(0xFFFFFF)},
        {"PictureFileName", VarType::String, std::string()},
        {"distanceP", VarType::Double, std::int16_t(100)},
        {"distanceO", VarType::Double, std::int16_t(120)},
        {"BorderStyle", VarType::Int16, std::int16_t(1)},
        {"show3DaxesNames", VarType::Bool, Bool16{kFalse}},
        {"SelectLineByMouse", VarType::Bool, Bool16{kTrue}},
        {"SelectPointByMouse", VarType::Bool, Bool16{kTrue}},
    };
    auto c = placed();
    RecordingBag bag;
    c->WriteProperties(bag);
    // Stops on a wrong count, since the loop uses the same index for both lists.
    ASSERT_EQ(bag.writes.size(), std::size(expected));
    const Values current = viaGetters(*c);
    for (std::size_t i = 0; i < bag.writes.size(); ++i) {
        const auto& w = bag.writes[i];
        EXPECT_EQ(w.key, expected[i].key) << i;
        EXPECT_EQ(w.value.type(), expected[i].stored) << w.key;
        EXPECT_EQ(w.defaultValue, expected[i].defaultValue) << w.key;
        // A new instance holds exactly its defaults.
        EXPECT_TRUE(equalsDefault(w.value, w.defaultValue)) << w.key;
        EXPECT_EQ(w.value.toString(), current.at(w.key).toString()) << w.key;
    }

    RecordingBag reader;
    // Reading must ask for the same keys in the same order as writing. InitProperties is not
    // called first: a control gets its values from one or the other.
    created()->ReadProperties(reader);
    std::vector<std::string> keys;
    for (const Expected& e : expected)
        keys.emplace_back(e.key);
    EXPECT_EQ(reader.reads, keys);
}

TEST_F(Persistence, AllValuesRoundTripThroughTheMemoryBag)
{
    auto a = created();
    MemoryPropertyBag source = bagWith(kStored);
    // The values in kStored differ from the defaults, so a property that was skipped in reading
    // shows up as its default in the comparison.
    a->ReadProperties(source);
    EXPECT_EQ(viaGetters(*a), kStored);

    MemoryPropertyBag written;
    a->WriteProperties(written);
    EXPECT_EQ(written.values(), kStored);

    auto b = created();
    b->ReadProperties(written);
    EXPECT_EQ(viaGetters(*b), kStored);
    // The flag stays 1 through both trips and is not turned into the usual true, -1.
    EXPECT_EQ(b->show3Daxes(), 1);
}

TEST_F(Persistence, AllValuesRoundTripThroughTheFileBag)
{
    std::string dir = (fs::temp_directory_path() / "trelvo-bag-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the path
    // can be put together only after it.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/control.properties";

    auto a = created();
    MemoryPropertyBag source = bagWith(kStored);
    a->ReadProperties(source);
    FilePropertyBag out;
    a->WriteProperties(out);
    out.save(path);

    // A second bag loads the file, so the values can reach b only through what was written to
    // disk.
    FilePropertyBag in;
    in.load(path);
    auto b = created();
    b->ReadProperties(in);
    EXPECT_EQ(viaGetters(*b), kStored);
    fs::remove_all(dir);
}

TEST_F(Persistence, AnEmptyBagGivesTheValuesOfANewInstance)
{
    auto c = created();
    MemoryPropertyBag empty;
    c->ReadProperties(empty);
    EXPECT_EQ(viaGetters(*c), viaGetters(*placed()));

    // Such an instance may be stored with no keys at all.
    MemoryPropertyBag written;
    c->WriteProperties(written);
    EXPECT_TRUE(written.values().empty());
}

TEST_F(Persistence, AStoredFractionIsNotNarrowedByAWholeNumberDefault)
{
    auto c = created();
    // The default of Xmin is an Int16; converting the stored 2.5 to that type would lose the
    // fraction. The other two entries convert to the property's type as well: the text becomes
    // 47.75 and the double 0.0 becomes an Int16 0.
    MemoryPropertyBag bag = bagWith({{"Xmin", 2.5}, {"angle2", std::string("47.75")}, {"BorderStyle", 0.0}});
    c->ReadProperties(bag);
    EXPECT_EQ(c->Xmin(), 2.5);
    EXPECT_EQ(c->angle2(), 47.75);
    EXPECT_EQ(c->BorderStyle(), 0);
}

TEST_F(Persistence, AValueThatCannotBeConvertedFailsAtItsKeyKeepingTheEarlierOnes)
{
    struct Case {
        const char* key;
        Variant value;
        ErrorCategory category;
    };
    // Text that is no number is a type mismatch, while a number too large for its property is an
    // overflow: 40000 exceeds 32767, and 3e9 exceeds 2147483647.
    const Case cases[] = {
        {"angle1", std::string("abc"), ErrorCategory::TypeMismatch},
        {"show3Daxes", std::string("yes"), ErrorCategory::TypeMismatch},
        {"BorderStyle", std::int32_t(40000), ErrorCategory::Overflow},
        {"BackColor", 3e9, ErrorCategory::Overflow},
    };
    for (const Case& k : cases) {
        auto c = created();
        // Xmin is the first key read and SelectPointByMouse the last, so the bad key falls between
        // them. The first must have taken its stored 2.5, and the last must still be true although
        // the bag holds false.
        MemoryPropertyBag bag = bagWith({{"Xmin", 2.5}, {"SelectPointByMouse", Bool16{kFalse}}});
        bag.set(k.key, k.value);
        try {
            c->ReadProperties(bag);
            ADD_FAILURE() << k.key << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), k.category) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string(k.key) + ":"), std::string::npos) << e.what();
        }
        EXPECT_EQ(c->Xmin(), 2.5) << k.key;
        // The key after it was never read: it keeps what Initialize set.
        EXPECT_EQ(c->SelectPointByMouse(), kTrue) << k.key;
    }
}

TEST_F(Persistence, ReadingOnlyStoresTheValues)
{
    auto c = placed();
    c->Show();
    c->Resize();
    // The cast is unchecked and relies on the headless host giving the chart a RecordingDevice;
    // with another device type it would be undefined behaviour.
    auto& device = static_cast<RecordingDevice&>(c->PictWChart().device());
    // Show and Resize may draw, so the count is taken after them, and reading must add nothing to
    // it.
    const std::size_t calls = device.calls.size();
    const Color32 chartBack = c->PictWChart().BackColor();
    host.notifications.clear();

    MemoryPropertyBag bag = bagWith(kStored);
    c->ReadProperties(bag);
    EXPECT_EQ(device.calls.size(), calls);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_EQ(c->BackColor(), 0x00336699);
    // The property already holds the new colour while the chart keeps the one it had before
    // reading.
    EXPECT_EQ(c->PictWChart().BackColor(), chartBack);
    // The stored picture name is kept as text, and no picture is loaded for it yet.
    EXPECT_EQ(c->PictWChart().picture(), nullptr);
    // The border waits for Show.
    EXPECT_EQ(c->PictWChart().BorderStyle(), 1);
    c->Show();
    EXPECT_EQ(c->PictWChart().BorderStyle(), 0);
}
