/*
 * Exercises the late-bound side of the control: members called by name or id with loosely typed
 * values, failures returned as results, and events handed to a handler through references it can
 * write to. A fixture builds the control on a headless host, calls it by name and compares the
 * outcome with what the control itself holds. A small probe interface with its own bindings shows
 * when a callee's writes reach the caller. The event sink is tried first on plain variables, then
 * with the control, where a handler may call back into the dispatcher while its event is still
 * running.
 */
#include "trelvo/automation/Dispatch.h"
#include "trelvo/automation/DispatchEventSink.h"
#include "trelvo/automation/ToolboxBitmap.h"
#include "trelvo/automation/TrelvoctlDispatch.h"
#include "trelvo/automation/TrelvoctlObject.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

// A property's get and put share one name and one id, so a call must also state its kind.
constexpr auto Method = MemberKind::Method;
constexpr auto Get = MemberKind::PropertyGet;
constexpr auto Put = MemberKind::PropertyPut;
// Booleans travel as 16-bit values and are compared as such. A property can hold a value other
// than these two, like the 1 put into show3Daxes below.
const Variant True = Bool16{kTrue};
const Variant False = Bool16{kFalse};

// Each instance owns a directory of its own, deleted with everything in it at the end. The process
// id keeps test programs running side by side apart, and the counter keeps instances within one
// process apart.
struct TempDir {
    fs::path path;
    TempDir()
    {
        static int n = 0;
        path = fs::temp_directory_path() / ("trelvo-dispatch-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

/// A control driven only through its late-bound interface, as a host that knows names alone.
class ByNames : public ::testing::Test {
protected:
    ByNames()
    {
        // Sizes are in twips, 15 to the pixel, so 400 x 300 pixels become 6000 x 4500.
        host.setControlSize(400 * 15, 300 * 15);
        object = std::make_unique<TrelvoctlObject>(host);
        // These three calls bring the control to life in the order a host would, before any member
        // is called by name.
        object->control().InitProperties();
        object->control().Show();
        object->control().Resize();
    }

    // Returns the result as it is, for tests that expect a failure. The arguments are passed by
    // value, so nothing a callee writes comes back; tests of write-back build their own list with
    // VariantRef::to.
    InvokeResult call(std::string_view name, MemberKind kind, std::vector<Variant> values = {})
    {
        std::vector<VariantRef> args(values.begin(), values.end());
        return object->dispatch().Invoke(name, kind, args);
    }
    // For calls that must succeed. A failure is recorded with the member's name and error message,
    // and the test goes on with the empty value of the failed call.
    Variant ok(std::string_view name, MemberKind kind, std::vector<Variant> values = {})
    {
        InvokeResult r = call(name, kind, std::move(values));
        EXPECT_TRUE(r.ok()) << name << ": " << (r.error ? r.error->message : "");
        return r.value;
    }
    Variant get(std::string_view name) { return ok(name, Get); }
    void put(std::string_view name, Variant v) { ok(name, Put, {std::move(v)}); }

    Trelvoctl& c() { return object->control(); }

    // Declared before the object built on it: members are destroyed in reverse order, so the
    // control is gone before its host.
    HeadlessHost host;
    std::unique_ptr<TrelvoctlObject> object;
    TempDir dir;
};

} // namespace

TEST_F(ByNames, BuildsAFigureChangesTheViewAndReadsValuesBack)
{
    // The figure; numbers may come in any numeric or numeric-text form.
    EXPECT_EQ(ok("AddPoint3D", Method, {0.0, 0.0, 0.0, std::int16_t(3), std::int32_t(255)}), True);
    // The text "5" and the double 65280.0 must arrive as a coordinate and a colour; the figure is
    // checked for both below.
    EXPECT_EQ(ok("addpoint3d", Method, {"5", 0.0, 0.0, 1.0, 65280.0}), True);
    EXPECT_EQ(ok("ADDPOINT3D", Method, {1.0, 1.0, 1.0, std::int16_t(1), std::int32_t(0)}), True);
    EXPECT_EQ(ok("AddLine3DbyPoints", Method, {std::int16_t(1), std::int16_t(2), std::int16_t(1), std::int32_t(0)}),
              True);
    // This one gives coordinates instead of point numbers. Its ends coincide with points 1 and 3,
    // so the figure gains a segment but no points.
    EXPECT_EQ(ok("AddLine3D", Method, {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, std::int16_t(2), std::int32_t(255)}), True);
    ASSERT_EQ(c().figure().pointCount(), 3);
    ASSERT_EQ(c().figure().lineCount(), 2);
    EXPECT_EQ(c().figure().point(2).x, 5.0);
    EXPECT_EQ(c().figure().point(2).color, 65280);
    EXPECT_EQ(ok("RemoveLine3D", Method, {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, True}), True);
    // Finding no point at the place is an ordinary answer of False, not an error result.
    EXPECT_EQ(ok("RemovePoint3D", Method, {7.0, 7.0, 7.0, False}), False);

    // The view.
    put("Xmin", -5.0);
    put("xmax", "5");
    put("angle1", 10.0);
    put("ANGLE2", std::int16_t(20));
    put("distanceO", 150.0);
    put("isPerspective", True);
    put("show3Daxes", Variant(Bool16{1})); // kept as the exact 16-bit value
    put("BackColor", std::int32_t(0x00FF00));
    put("LineColor", std::int32_t(0x0000FF));
    put("BorderStyle", std::int16_t(0));
    ok("Zoom", Method, {2.0});
    ok("vector", Method, {1.0, 0.0, 0.0});
    ok("showVector", Method, {1.0, 1.0});
    ok("rotateByXaxe", Method, {90.0});
    ok("rotateByYaxe", Method, {0.0});
    ok("rotateByZaxe", Method, {0.0});
    ok("Show3D", Method, {True});
    ok("draw3Dsystem", Method);

    // The ranges and angles read back as they were put, so the zoom, the vectors and the rotations
    // called in between have left them alone.
    EXPECT_EQ(get("Xmin"), Variant(-5.0));
    EXPECT_EQ(get("Xmax"), Variant(5.0));
    EXPECT_EQ(get("angle1"), Variant(10.0));
    // Put as a 16-bit 20 and read back as a double: a get answers in the property's declared type,
    // not in the type last supplied.
    EXPECT_EQ(get("angle2"), Variant(20.0));
    EXPECT_EQ(get("distanceO"), Variant(150.0));
    EXPECT_EQ(get("isPerspective"), True);
    EXPECT_EQ(get("show3Daxes"), Variant(Bool16{1}));
    EXPECT_EQ(get("BackColor"), Variant(std::int32_t(0x00FF00)));
    EXPECT_EQ(get("LineColor"), Variant(std::int32_t(0x0000FF)));
    EXPECT_EQ(get("BorderStyle"), Variant(std::int16_t(0)));
    EXPECT_EQ(get("hwnd"), Variant(c().hwnd()));
    EXPECT_EQ(get("hDC"), Variant(c().hDC()));
    EXPECT_EQ(c().Xmin(), -5.0);
    EXPECT_EQ(c().angle2(), 20.0);
    // BorderStyle was the last property put, and none of the methods called after it has sent the
    // host another notification.
    EXPECT_EQ(host.notifications.back(), "BorderStyle");

    ok("ClearAll3Dsegments", Method);
    EXPECT_EQ(c().figure().lineCount(), 0);
    ok("ClearAll3D", Method);
    EXPECT_EQ(c().figure().pointCount(), 0);
}

TEST_F(ByNames, SavesAndLoadsAFigureAndLoadFigureDefaultsToKeepingTheRanges)
{
    ok("AddPoint3D", Method, {0.0, 0.0, 0.0, std::int16_t(3), std::int32_t(255)});
    ok("AddPoint3D", Method, {5.0, 0.0, 0.0, std::int16_t(1), std::int32_t(0)});
    ok("AddLine3DbyPoints", Method, {std::int16_t(1), std::int16_t(2), std::int16_t(1), std::int32_t(0)});
    put("Xmin", -3.0);
    const std::string file = dir.file("figure.txt");
    ok("SaveFigure", Method, {file});
    // Moved away from the saved -3, so that the two loads below can be told apart by the range
    // they leave.
    put("Xmin", -10.0);

    ok("LoadFigure", Method, {file}); // changeXYZranges left out: False
    EXPECT_EQ(get("Xmin"), Variant(-10.0));
    // Loading adds to the figure instead of replacing it: two points and one segment in memory
    // plus the same from the file make four and two. The second load brings the points to six.
    EXPECT_EQ(c().figure().pointCount(), 4);
    EXPECT_EQ(c().figure().lineCount(), 2);

    ok("LoadFigure", Method, {file, True});
    EXPECT_EQ(get("Xmin"), Variant(-3.0));
    EXPECT_EQ(c().figure().pointCount(), 6);
}

TEST_F(ByNames, APictureThatCannotBeLoadedIsAnErrorResultAndOneThatCanRaisesChange)
{
    std::vector<DispId> events;
    object->advise([&](DispId id, std::span<VariantRef>) { events.push_back(id); });

    const std::string missing = dir.file("missing.bmp");
    InvokeResult r = call("PictureFileName", Put, {missing});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->category, ErrorCategory::FileNotFound);
    EXPECT_EQ(r.error->code, errorCode(ErrorCategory::FileNotFound));
    // The low word is the error number, here hexadecimal 35 or 53, and the high word is the 800A
    // shared by the errors the control raises.
    EXPECT_EQ(r.error->code, static_cast<std::int32_t>(0x800A0035u));
    EXPECT_NE(r.error->message.find("missing.bmp"), std::string::npos) << r.error->message;
    EXPECT_EQ(get("PictureFileName"), Variant(missing)) << "the name is stored before the load fails";
    // A failed load raises no Change, although the name has already been stored.
    EXPECT_TRUE(events.empty());

    const std::string picture = dir.file("box.bmp");
    {
        std::vector<std::uint8_t> bytes = toolboxBitmapFile();
        // The unnamed stream is closed at the end of this statement, so the whole file is on disk
        // before the put below reads it.
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
    }
    put("PictureFileName", picture);
    // A successful load raises Change once and nothing else.
    EXPECT_EQ(events, std::vector<DispId>{static_cast<DispId>(EventId::Change)});
    ASSERT_TRUE(c().PictWChart().picture());
    EXPECT_EQ(c().PictWChart().picture()->width, kToolboxBitmapWidth);
}

TEST_F(ByNames, FailuresComeBackAsErrorResults)
{
    struct Case {
        const char* what;
        const char* name;
        MemberKind kind;
        std::vector<Variant> args;
        std::int32_t code;
        ErrorCategory category;
    };
    // The codes are finer than the categories. A name that is not in the interface gives
    // kUnknownName, while a known name called in the wrong way gives kMemberNotFound, yet both are
    // MemberNotFound. The overflow rows lie just where conversion must refuse: 40000 is above the
    // 16-bit limit of 32767, and 5e9 above the 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {"unknown name", "NoSuchMember", Method, {}, result_code::kUnknownName, ErrorCategory::MemberNotFound},
        {"an event is no member", "Click", Method, {}, result_code::kUnknownName, ErrorCategory::MemberNotFound},
        {"put on a get-only property", "hwnd", Put, {1}, result_code::kMemberNotFound, ErrorCategory::MemberNotFound},
        {"method called as a get", "AddPoint3D", Get, {}, result_code::kMemberNotFound,
         ErrorCategory::MemberNotFound},
        {"property called as a method", "Xmin", Method, {}, result_code::kMemberNotFound,
         ErrorCategory::MemberNotFound},
        {"argument missing", "AddPoint3D", Method, {0.0, 0.0, 0.0, std::int16_t(1)}, result_code::kParamNotOptional,
         ErrorCategory::InvalidArgument},
        {"required argument of LoadFigure missing", "LoadFigure", Method, {}, result_code::kParamNotOptional,
         ErrorCategory::InvalidArgument},
        {"too many arguments", "Xmin", Put, {1.0, 2.0}, result_code::kBadParamCount, ErrorCategory::InvalidArgument},
        {"arguments to a get", "Xmin", Get, {1.0}, result_code::kBadParamCount, ErrorCategory::InvalidArgument},
        {"text that is no number", "Xmin", Put, {"abc"}, result_code::kTypeMismatch, ErrorCategory::TypeMismatch},
        {"int16 out of range", "AddPoint3D", Method, {0.0, 0.0, 0.0, 40000.0, std::int32_t(0)},
         result_code::kOverflow, ErrorCategory::Overflow},
        {"int32 out of range", "LineColor", Put, {5e9}, result_code::kOverflow, ErrorCategory::Overflow},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        InvokeResult r = call(k.name, k.kind, k.args);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, k.code);
        EXPECT_EQ(r.error->category, k.category);
        EXPECT_FALSE(r.error->message.empty());
        EXPECT_TRUE(r.value.isEmpty());
    }
    // Xmin still has its starting value after four bad calls on it, and no AddPoint3D with a bad
    // argument has stored a point. Arguments are counted and converted before the member runs.
    EXPECT_EQ(get("Xmin"), Variant(-10.0)) << "a failed conversion calls nothing";
    EXPECT_EQ(c().figure().pointCount(), 0);

    std::vector<VariantRef> none;
    // A call by id skips the name lookup, so an id that does not exist gives kMemberNotFound,
    // never kUnknownName.
    InvokeResult byId = object->dispatch().Invoke(0x7777, Method, none);
    ASSERT_FALSE(byId.ok());
    EXPECT_EQ(byId.error->code, result_code::kMemberNotFound);
}

TEST_F(ByNames, ErrorsTheControlRaisesCarryTheirCategory)
{
    // The directory does not exist, so the error comes from inside the method after the arguments
    // have been accepted. Its code must be the one derived from its category.
    InvokeResult save = call("SaveFigure", Method, {dir.file("no-such-dir/figure.txt")});
    ASSERT_FALSE(save.ok());
    EXPECT_EQ(save.error->code, errorCode(save.error->category));
    EXPECT_EQ(save.error->code & 0xFFFF0000, static_cast<std::int32_t>(0x800A0000u));

    // Here 7 is a valid 16-bit number and passes the conversion; it is the control that refuses it
    // as a border style.
    InvokeResult border = call("BorderStyle", Put, {std::int16_t(7)});
    ASSERT_FALSE(border.ok());
    EXPECT_EQ(border.error->code, errorCode(border.error->category));
    EXPECT_EQ(get("BorderStyle"), Variant(std::int16_t(7))) << "stored before the surface refuses it";
}

TEST_F(ByNames, NamesAreFoundWithoutRegardToCase)
{
    Dispatch& d = object->dispatch();
    const std::optional<DispId> id = d.GetIDsOfNames("Xmin");
    ASSERT_TRUE(id);
    for (const char* name : {"XMIN", "xmin", "xMiN"})
        EXPECT_EQ(d.GetIDsOfNames(name), id) << name;
    EXPECT_NE(d.GetIDsOfNames("Xmax"), id);
    // The whole name must match: an empty name, a shortened one and one with a trailing space find
    // nothing, and event names are not members.
    for (const char* name : {"", "Xmi", "Xmin ", "Click"})
        EXPECT_FALSE(d.GetIDsOfNames(name)) << name;

    // Get and put of a property are one id, told apart by the kind of the call.
    std::vector<VariantRef> value{VariantRef(Variant(4.0))};
    ASSERT_TRUE(d.Invoke(*id, Put, value).ok());
    EXPECT_EQ(d.Invoke(*id, Get).value, Variant(4.0));
}

TEST_F(ByNames, ArgumentsPassedByReferenceKeepTheCallersVariable)
{
    // The control's methods read their in-out arguments and leave them as they were, type included.
    Variant x = std::int16_t(2), y = "3", z = 4.0f;
    Variant width = 1.0, color = std::int32_t(255);
    // VariantRef::to refers to the caller's own variable. The first three hold a 16-bit integer,
    // text and a float where the method works with doubles, so a write-back of the converted
    // values would show as a changed type.
    std::vector<VariantRef> args{VariantRef::to(x), VariantRef::to(y), VariantRef::to(z), VariantRef::to(width),
                                 VariantRef::to(color)};
    InvokeResult r = object->dispatch().Invoke("AddPoint3D", Method, args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(x, Variant(std::int16_t(2)));
    EXPECT_EQ(y, Variant("3"));
    EXPECT_EQ(z, Variant(4.0f));
    EXPECT_EQ(c().figure().point(1).y, 3.0);
}

namespace {

/// A small interface of its own, to watch the mechanism where a callee writes back.
InterfaceDesc probeInterface()
{
    InterfaceDesc i;
    i.name = "Probe";
    // In a parameter the first flag says that it is passed by reference and the second that it may
    // be left out, with the default after them. The get and put of Value share id 2, and New_Value
    // is the by-value case.
    i.members = {
        {"Twice", MemberKind::Method, 1, {{"v", ValueType::Double, true, false, std::nullopt}}, ValueType::Void, 0, {}},
        {"Value", MemberKind::PropertyGet, 2, {}, ValueType::Int16, 0, {}},
        {"Value", MemberKind::PropertyPut, 2, {{"New_Value", ValueType::Int16, false, false, std::nullopt}},
         ValueType::Void, 0, {}},
        {"Scale", MemberKind::Method, 3,
         {{"v", ValueType::Double, true, false, std::nullopt},
          {"by", ValueType::Int32, true, true, Variant(std::int32_t(10))}},
         ValueType::Double, 0, {}},
        {"Fail", MemberKind::Method, 4, {{"how", ValueType::Int16, false, false, std::nullopt}}, ValueType::Void, 0, {}},
    };
    return i;
}

} // namespace

TEST(Dispatch, InOutArgumentsWriteBackOnlyWhereInterfaceAndCallerPassByReference)
{
    const InterfaceDesc iface = probeInterface();
    std::int16_t stored = 0;
    // Each binding gets its arguments already converted to the declared types and may overwrite
    // them. Whether the caller sees that depends on both the parameter and the way the argument
    // was passed.
    Dispatch d(iface, {
                          {"Twice", Method, [](std::span<Variant> a) { a[0] = a[0].toDouble() * 2; return Variant(); }},
                          {"Value", Get, [&](std::span<Variant>) { return Variant(stored); }},
                          {"Value", Put,
                           [&](std::span<Variant> a) {
                               stored = a[0].toInt16();
                               a[0] = std::int16_t(0); // a by-value parameter: never seen by the caller
                               return Variant();
                           }},
                          {"Scale", Method,
                           [](std::span<Variant> a) { return Variant(a[0].toDouble() * a[1].toInt32()); }},
                          {"Fail", Method,
                           [](std::span<Variant> a) -> Variant {
                               // One case for each way an exception is translated: the control's
                               // own Error, a standard exception with a matching category, and one
                               // without.
                               switch (a[0].toInt16()) {
                               case 1: throw Error(ErrorCategory::DivisionByZero, "Fail: division by zero");
                               case 2: throw std::out_of_range("index 9");
                               default: throw std::runtime_error("boom");
                               }
                           }},
                      });

    // The 16-bit 3 is converted to 3.0 for the call, doubled, and comes back as the double 6.0, so
    // the caller's variable changes its type as well as its value.
    Variant v = std::int16_t(3);
    std::vector<VariantRef> byRef{VariantRef::to(v)};
    ASSERT_TRUE(d.Invoke("twice", Method, byRef).ok());
    EXPECT_EQ(v, Variant(6.0)) << "written back in the parameter's type";

    std::vector<VariantRef> byValue{VariantRef(Variant(3.0))};
    ASSERT_TRUE(d.Invoke("Twice", Method, byValue).ok());
    // The parameter is by reference, but the caller passed a value, so the 6.0 is dropped and the
    // argument keeps its 3.0.
    EXPECT_EQ(byValue[0].get(), Variant(3.0));

    Variant n = std::int16_t(7);
    std::vector<VariantRef> put{VariantRef::to(n)};
    ASSERT_TRUE(d.Invoke("Value", Put, put).ok());
    EXPECT_EQ(stored, 7);
    // The opposite case: the caller passed a reference, but the parameter is by value, so the 0
    // written by the callee does not arrive.
    EXPECT_EQ(n, Variant(std::int16_t(7)));

    // An optional parameter left out takes its default; the result has the declared type.
    Variant s = 1.5;
    std::vector<VariantRef> one{VariantRef::to(s)};
    // With the second argument left out the default of 10 applies, and 1.5 times 10 is 15. Below,
    // the text "2" becomes the integer 2 and gives 3.
    EXPECT_EQ(d.Invoke("Scale", Method, one).value, Variant(15.0));
    std::vector<VariantRef> two{VariantRef::to(s), VariantRef(Variant("2"))};
    EXPECT_EQ(d.Invoke("Scale", Method, two).value, Variant(3.0));

    struct Failure {
        std::int16_t how;
        std::int32_t code;
        ErrorCategory category;
    };
    // An Error keeps its own category, and std::out_of_range becomes OutOfRange. Other exceptions
    // end as kUnexpected. None of them escapes from Invoke.
    for (Failure f : {Failure{1, static_cast<std::int32_t>(0x800A000Bu), ErrorCategory::DivisionByZero},
                      Failure{2, errorCode(ErrorCategory::OutOfRange), ErrorCategory::OutOfRange},
                      Failure{3, result_code::kUnexpected, ErrorCategory::InvalidArgument}}) {
        std::vector<VariantRef> how{VariantRef(Variant(f.how))};
        InvokeResult r = d.Invoke("Fail", Method, how);
        ASSERT_FALSE(r.ok()) << f.how;
        EXPECT_EQ(r.error->code, f.code) << f.how;
        EXPECT_EQ(r.error->category, f.category) << f.how;
    }
}

// The constructor compares bindings and interface, so a mismatch is a std::logic_error when the
// dispatcher is built and not a failed call later. A slot is a name together with a kind, which is
// why Value needs two bindings.
TEST(Dispatch, EverySlotNeedsExactlyOneBinding)
{
    const InterfaceDesc iface = probeInterface();
    auto none = [](std::span<Variant>) { return Variant(); };
    std::vector<Dispatch::Binding> all = {
        {"Twice", Method, none}, {"Value", Get, none}, {"Value", Put, none}, {"Scale", Method, none},
        {"Fail", Method, none}};
    EXPECT_NO_THROW(Dispatch(iface, all));

    std::vector<Dispatch::Binding> missing(all.begin(), all.end() - 1);
    EXPECT_THROW(Dispatch(iface, missing), std::logic_error);
    // The name is right but the kind is not: the method slot of Twice stays empty, and the get has
    // no slot to go to.
    std::vector<Dispatch::Binding> wrongKind = all;
    wrongKind[0].kind = Get;
    EXPECT_THROW(Dispatch(iface, wrongKind), std::logic_error);
    std::vector<Dispatch::Binding> twice = all;
    twice.push_back({"Twice", Method, none});
    EXPECT_THROW(Dispatch(iface, twice), std::logic_error);
}

TEST(DispatchEventSink, EveryEventArrivesWithItsIdAndTypedReferencesThatWriteBack)
{
    std::vector<std::pair<DispId, std::vector<Variant>>> seen;
    // Records what arrives and then answers with a 16-bit 7, whatever the type of the argument.
    // The sink has to convert it to the type of the variable behind the reference. A property bag
    // arrives as an empty value and is left alone.
    DispatchEventSink sink([&](DispId id, std::span<VariantRef> args) {
        std::vector<Variant> values;
        for (VariantRef& a : args) {
            EXPECT_TRUE(a.isByRef());
            values.push_back(a.get());
            if (!a.get().isEmpty())
                a.set(Variant(std::int16_t(7)));
        }
        seen.emplace_back(id, values);
    });

    double d[6] = {1, 2, 3, 4, 5, 6};
    std::int16_t w = 1, b = 1, s = 0;
    std::int32_t col = 255;
    float x = 0.5f, y = 1.5f;
    MemoryPropertyBag bag;
    // The order must be that of the members in trelvoctlEvents(), because the loop below pairs the
    // two lists by index. An event added to the interface needs its call at the same place here.
    const std::vector<std::function<void()>> raise = {
        [&] { sink.LineSelected(d[0], d[1], d[2], d[3], d[4], d[5], w, col); },
        [&] { sink.PointSelected(d[0], d[1], d[2], w, col); },
        [&] { sink.WriteProperties(bag); },
        [&] { sink.Resize(); },
        [&] { sink.ReadProperties(bag); },
        [&] { sink.Paint(); },
        [&] { sink.MouseUp(b, s, x, y); },
        [&] { sink.MouseMove(b, s, x, y); },
        [&] { sink.MouseDown(b, s, x, y); },
        [&] { sink.KeyUp(b, s); },
        [&] { sink.KeyPress(b); },
        [&] { sink.KeyDown(b, s); },
        [&] { sink.InitProperties(); },
        [&] { sink.DblClick(); },
        [&] { sink.Click(); },
        [&] { sink.Change(); },
    };
    const InterfaceDesc& events = trelvoctlEvents();
    ASSERT_EQ(raise.size(), events.members.size());
    for (std::size_t i = 0; i < raise.size(); ++i) {
        const MemberDesc& e = events.members[i];
        SCOPED_TRACE(e.name);
        seen.clear();
        raise[i]();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, e.dispId);
        ASSERT_EQ(seen[0].second.size(), e.params.size());
        for (std::size_t p = 0; p < e.params.size(); ++p) {
            const Variant& v = seen[0].second[p];
            // A value equals its own conversion only if it already has the declared type, so this
            // checks the type without a case for each one.
            if (e.params[p].type == ValueType::PropertyBag)
                EXPECT_TRUE(v.isEmpty());
            else
                EXPECT_EQ(v, coerceTo(v, e.params[p].type)) << "argument " << e.params[p].name << " is not declared type";
        }
    }
    // Every numeric variable got the handler's 7.
    for (double v : d)
        EXPECT_EQ(v, 7.0);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 7.0f);
}

// The error of a failed conversion reaches whoever raised the event, names the event in its
// message and leaves the variable as it was.
TEST(DispatchEventSink, AValueThatDoesNotConvertFailsTheEvent)
{
    Variant written;
    // The handler refers to the variable outside, so each round of the loop can choose what it
    // writes.
    DispatchEventSink sink([&](DispId, std::span<VariantRef> args) { args[0].set(written); });
    std::int16_t key = 65;
    for (auto [value, category] : {std::pair{Variant("abc"), ErrorCategory::TypeMismatch},
                                   std::pair{Variant(40000.0), ErrorCategory::Overflow}}) {
        written = value;
        try {
            sink.KeyPress(key);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), category);
            EXPECT_NE(std::string(e.what()).find("KeyPress"), std::string::npos) << e.what();
        }
        EXPECT_EQ(key, 65);
    }
    // A sink without a handler lets events pass without an error.
    DispatchEventSink silent;
    EXPECT_NO_THROW(silent.KeyPress(key));
}

TEST(DispatchEventSink, AChangeIsInTheVariableWhileTheHandlerStillRuns)
{
    double x = 1, y = 2, z = 3;
    std::int16_t width = 1;
    std::int32_t color = 255;
    std::vector<double> zSeen;
    DispatchEventSink sink([&](DispId, std::span<VariantRef> args) {
        // set() reaches the variable at once, not when the handler returns; z, read directly on
        // the next line, is already 5.
        args[2].set(Variant(5.0));
        zSeen.push_back(z);
        // A caller that writes the type itself (a COM sink through its pointer).
        ASSERT_NE(args[3].liveInt16(), nullptr);
        *args[3].liveInt16() = 4;
        EXPECT_EQ(args[4].liveDouble(), nullptr) << "the colour is not a double";
    });
    sink.PointSelected(x, y, z, width, color);
    EXPECT_EQ(zSeen, std::vector<double>{5.0});
    EXPECT_EQ(z, 5.0);
    // The 4 went straight into the variable, past the reference's own value. If every argument
    // were copied back when the handler ends, the earlier 1 would overwrite it.
    EXPECT_EQ(width, 4) << "the write-back must not undo a change made in place";
    EXPECT_EQ(color, 255);
}

// The handler calls SaveFigure through the same dispatcher while its event is still running. The
// file can hold the new coordinate only if the write has reached the figure's own record by then.
TEST_F(ByNames, APointSelectedHandlerThatMovesThePointAndSavesSavesTheNewPlace)
{
    ok("AddPoint3D", Method, {0.0, 0.0, 0.0, std::int16_t(3), std::int32_t(255)});
    const std::string file = dir.file("during.txt");
    int selections = 0;
    object->advise([&](DispId id, std::span<VariantRef> args) {
        // The move may raise other events too, whose arguments are laid out differently, so the
        // handler must check the id before it touches args[2].
        if (id != static_cast<DispId>(EventId::PointSelected))
            return;
        ++selections;
        args[2].set(Variant(2.5));
        EXPECT_TRUE(call("SaveFigure", Method, {file}).ok());
    });
    std::int16_t button = 0, shift = 0;
    // The pointer is put exactly where point 1 was last drawn, so that the move below selects it.
    float x = static_cast<float>(c().screen(1).x), y = static_cast<float>(c().screen(1).y);
    c().PictWChart_MouseMove(button, shift, x, y);
    // The handler refers to local variables of this test, so it is taken off before they go out of
    // scope.
    object->advise({});
    ASSERT_EQ(selections, 1);
    EXPECT_EQ(c().figure().point(1).z, 2.5);
    std::ifstream in(file);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("2.5"), std::string::npos) << saved.str();
}

TEST_F(ByNames, RelayedEventsReachALateBoundHandlerThatCanChangeTheKey)
{
    std::vector<DispId> ids;
    object->advise([&](DispId id, std::span<VariantRef> args) {
        ids.push_back(id);
        // Only an 'a' is replaced, and the change has to travel back through the sink and the
        // control to the variable the chart was given.
        if (id == static_cast<DispId>(EventId::KeyPress) && args[0].get() == Variant(std::int16_t('a')))
            args[0].set(Variant(std::int16_t('B')));
    });
    // The chart's own event receiver, called directly as the host would call it, so the whole
    // relay is covered and not just the sink.
    SurfaceEvents& chart = *c().PictWChart().events();

    std::int16_t key = 'a';
    chart.KeyPress(key);
    EXPECT_EQ(key, 'B') << "the chart surface sees the host's key";
    chart.Click();
    chart.DblClick();
    std::int16_t code = 40, shift = 0;
    chart.KeyUp(code, shift);
    // The ids come in the order of the calls above: KeyPress 11, Click 15, DblClick 14 and KeyUp
    // 10.
    EXPECT_EQ(ids, (std::vector<DispId>{11, 15, 14, 10}));

    // An empty handler ends the subscription, after which the same key passes through unchanged.
    object->advise({});
    key = 'a';
    chart.KeyPress(key);
    EXPECT_EQ(key, 'a');
}
