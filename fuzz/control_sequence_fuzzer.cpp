// libFuzzer harness: random sequences of public calls on a headless control.
//
// Figure edits, transforms, property sets, mouse and key input (as canvas
// positions to the handlers, and raw to the chart window's input with the
// comforts switched on and off), timer ticks, resizes and file round trips,
// in any order and with any values. A call may
// fail with the library's error where its rules say so; nothing else may
// escape, and after every call the tables keep their rules.
#include "FuzzSupport.h"

#include <functional>
#include <string>

using namespace trelvo;
using namespace trelvo::fuzz;

namespace {

constexpr const char* kHarness = "control_sequence_fuzzer";

// Coordinates of a stored point now and then, so that removals and matches hit.
Coord3D somewhere(FuzzInput& in, const Trelvoctl& c)
{
    // Point indices start at 1: with three points, below(3) gives 0 to 2 and the index is 1 to 3.
    // An empty figure has no index to draw, so the count is tested first.
    const Figure& t = c.figure();
    if (t.pointCount() > 0 && in.flip()) {
        const Point3D& p = t.point(1 + in.below(t.pointCount()));
        return {p.x, p.y, p.z};
    }
    // Braces evaluate from left to right, so x, y and z take the input's numbers in a fixed order
    // and a saved input replays alike.
    return {in.number(), in.number(), in.number()};
}

// A pointer position in canvas units: on a drawn point, or anywhere.
void pointer(FuzzInput& in, const Trelvoctl& c, float& x, float& y)
{
    const Figure& t = c.figure();
    if (t.pointCount() > 0 && in.flip()) {
        const ScreenPoint& s = c.screen(1 + in.below(t.pointCount()));
        // Up to one unit off each way: for s.x = 50 the result is 49, 50 or 51, which tries near
        // misses as well as hits.
        x = static_cast<float>(s.x + in.below(3) - 1);
        y = static_cast<float>(s.y + in.below(3) - 1);
        return;
    }
    x = static_cast<float>(in.number());
    y = static_cast<float>(in.number());
}

Flag16 flag(FuzzInput& in)
{
    // 1, 2 and -2 join the two named values because a Flag16 can hold other integers too.
    static const Flag16 kFlags[] = {kTrue, kFalse, 1, 2, -2};
    return kFlags[in.below(5)];
}

void setProperty(FuzzInput& in, Trelvoctl& c)
{
    using DoubleSetter = void (Trelvoctl::*)(double);
    using FlagSetter = void (Trelvoctl::*)(Flag16);
    static const DoubleSetter kDoubles[] = {&Trelvoctl::setXmin,   &Trelvoctl::setXmax,     &Trelvoctl::setYmin,
                                            &Trelvoctl::setYmax,   &Trelvoctl::setZmin,     &Trelvoctl::setZmax,
                                            &Trelvoctl::setAngle1, &Trelvoctl::setAngle2,   &Trelvoctl::setDistanceO,
                                            &Trelvoctl::setDistanceP};
    static const FlagSetter kFlags[] = {&Trelvoctl::setShow3DplaneXY,     &Trelvoctl::setShow3Dboundaries,
                                        &Trelvoctl::setShow3Daxes,        &Trelvoctl::setShow3DaxesNames,
                                        &Trelvoctl::setIsPerspective,     &Trelvoctl::setDrawXYZproportional2Ranges,
                                        &Trelvoctl::setSelectLineByMouse, &Trelvoctl::setSelectPointByMouse};
    // One draw picks the setter: 0 to 9 index kDoubles, 10 to 17 index kFlags less 10, and 18 to
    // 21 are the setters with value ranges of their own. A pick of 12 gives kFlags[2],
    // setShow3Daxes. A setter added to either table moves these bounds and the range of the draw.
    const int pick = in.below(22);
    if (pick < 10)
        (c.*kDoubles[pick])(in.number());
    else if (pick < 18)
        (c.*kFlags[pick - 10])(flag(in));
    else if (pick == 18)
        c.setLineColor(in.int32());
    else if (pick == 19)
        c.setBackColor(in.flip() ? in.int32() : static_cast<Color32>(0x80000000u | in.below(32)));
    else if (pick == 20)
        c.setBorderStyle(static_cast<std::int16_t>(in.below(4) - 1));
    else
        c.setPictureFileName(in.flip() ? std::string() : scratchFile(in));
}

// Raw input as a window system gives it, now and then at a point's pixel,
// with times that mostly go forward; or the comforts switched.
void windowInput(FuzzInput& in, Trelvoctl& c, std::int64_t& time)
{
    WindowInput* input = c.PictWChart().input();
    if (!input)
        return;
    const Surface& chart = c.PictWChart();
    double x = in.number(), y = in.number();
    if (c.figure().pointCount() > 0 && in.flip()) {
        const ScreenPoint& s = c.screen(1 + in.below(c.figure().pointCount()));
        // The conversion to window pixels may fail with an Error. The event is still sent, and a
        // coordinate not yet replaced keeps its random value.
        try {
            x = chart.windowPixelX(s.x) + in.below(5) - 2;
            y = chart.windowPixelY(s.y) + in.below(5) - 2;
        } catch (const Error&) {
        }
    }
    static const std::int16_t kButtons[] = {1, 2, 4, 0, 3, 8};
    const std::int16_t button = kButtons[in.below(6)];
    // Drawn apart from button, so the two may disagree, such as a press of button 1 while no
    // button is marked as held.
    const auto buttons = static_cast<std::int16_t>(in.below(8));
    const unsigned modifiers = static_cast<unsigned>(in.below(16));
    // One time in eight the clock jumps to some 32-bit value, perhaps backwards or below zero;
    // otherwise it moves on by 0 to 699. Writing to the caller's variable carries the time on to
    // the next event.
    time = in.below(8) == 0 ? static_cast<std::int64_t>(in.int32()) : time + in.below(700);
    const PointerEvent pointer{x, y, button, buttons, modifiers, time};
    switch (in.below(10)) {
    case 0: input->pointerPressed(pointer); break;
    case 1: input->pointerMoved(pointer); break;
    case 2: input->pointerReleased(pointer); break;
    // The small deltas are -120, -60, 0, 60 and 120, so half notches come as well as whole ones.
    case 3: input->wheelTurned({x, y, in.flip() ? in.int32() : (in.below(5) - 2) * 60, modifiers, time}); break;
    case 4: input->keyPressed({in.flip() ? in.int16() : static_cast<std::int16_t>(in.below(128)), modifiers, in.flip()}); break;
    case 5: input->keyReleased({in.int16(), modifiers, in.flip()}); break;
    case 6: input->textTyped(static_cast<char32_t>(in.int32()), modifiers); break;
    case 7: in.flip() ? input->focusGained() : input->focusLost(); break;
    // Takes the draws 8 and 9. The options are changed in place, so they still hold for the calls
    // that follow.
    default: {
        InteractionOptions& o = c.interactionOptions();
        o.wheelZoom = in.flip();
        o.zoomAboutPointer = in.flip();
        o.ctrlDragPans = in.flip();
        o.liveTurning = in.flip();
        o.modifiedKeysToHost = in.flip();
        o.focusFollowsPointer = in.flip();
        o.pickTolerance = in.flip() ? 0 : in.below(20);
        o.turnDegreesPerPixel = in.flip() ? 0 : in.below(4) / 2.0;
        break;
    }
    }
}

void step(FuzzInput& in, HeadlessControl& f, std::string& what)
{
    Trelvoctl& c = f.c();
    const int op = in.below(24);
    // Set before the call, so that the table check can name the operation even when it ends in an
    // exception.
    what = "operation " + std::to_string(op);
    switch (op) {
    case 0: {
        const Coord3D p = somewhere(in, c);
        c.AddPoint3D(p.x, p.y, p.z, static_cast<std::int16_t>(in.below(6)), in.int32());
        break;
    }
    case 1: {
        const Coord3D a = somewhere(in, c), b = somewhere(in, c);
        c.AddLine3D(a.x, a.y, a.z, b.x, b.y, b.z, static_cast<std::int16_t>(in.below(5)), in.int32());
        break;
    }
    case 2:
        c.AddLine3DbyPoints(in.index(), in.index(), static_cast<std::int16_t>(in.below(5)), in.int32());
        break;
    case 3: {
        const Coord3D p = somewhere(in, c);
        c.RemovePoint3D(p.x, p.y, p.z, flag(in));
        break;
    }
    case 4: {
        const Figure& t = c.figure();
        if (t.lineCount() > 0 && in.flip()) {
            // The ends of a stored line are used because two points drawn separately seldom form
            // one. They are copied, so a removal that changes the tables leaves a and b as they
            // were.
            const Segment3D& s = t.line(1 + in.below(t.lineCount()));
            const Point3D a = t.point(s.p1), b = t.point(s.p2);
            c.RemoveLine3D(a.x, a.y, a.z, b.x, b.y, b.z, flag(in));
        } else {
            const Coord3D a = somewhere(in, c), b = somewhere(in, c);
            c.RemoveLine3D(a.x, a.y, a.z, b.x, b.y, b.z, flag(in));
        }
        break;
    }
    case 5:
        c.ClearAll3Dsegments();
        break;
    case 6:
        c.ClearAll3D();
        break;
    case 7:
        c.vector(in.number(), in.number(), in.number());
        break;
    case 8:
        c.rotateByXaxe(in.number());
        break;
    case 9:
        c.rotateByYaxe(in.number());
        break;
    case 10:
        c.rotateByZaxe(in.number());
        break;
    case 11:
        c.Zoom(in.number());
        break;
    case 12:
        c.showVector(in.number(), in.number());
        break;
    case 13:
        c.Show3D(flag(in));
        break;
    // Two of the 24 draws lead here, which gives property changes twice the weight of a single
    // case.
    case 14:
    case 15:
        setProperty(in, c);
        break;
    case 16:
    case 17: {
        std::int16_t button = static_cast<std::int16_t>(in.below(5)), shift = static_cast<std::int16_t>(in.below(8));
        float x = 0, y = 0;
        pointer(in, c, x, y);
        // Press, move and release are drawn independently, so a release may come with no press
        // before it.
        const int kind = in.below(3);
        if (kind == 0)
            c.PictWChart_MouseDown(button, shift, x, y);
        else if (kind == 1)
            c.PictWChart_MouseMove(button, shift, x, y);
        else
            c.PictWChart_MouseUp(button, shift, x, y);
        break;
    }
    case 18: {
        static const std::int16_t kKeys[] = {37, 38, 39, 40, 33, 34, 46, 65, 68, 87, 83, 81, 69, 90, 88,
                                             67, 86, 66, 78, 77, 100, 102, 104, 98, 107, 109};
        // A random 16-bit code would hit one of the 26 listed keys about once in 2,500 draws, so a
        // flip chooses between the list and any code.
        std::int16_t key = in.flip() ? kKeys[in.below(sizeof kKeys / sizeof kKeys[0])] : in.int16();
        std::int16_t shift = static_cast<std::int16_t>(in.below(8));
        c.PictWChart_KeyDown(key, shift);
        break;
    }
    case 19:
        // Moves the host's clock by 0 to 399; the times of raw window input are kept apart in
        // f.inputTime.
        f.host.advance(in.below(400));
        break;
    case 20:
        // Each side is 0 to 29,985 in steps of 15, zero included. The host gets the new size
        // first, so that it is in place when Resize runs.
        f.host.setControlSize(in.below(2000) * 15.0, in.below(2000) * 15.0);
        c.Resize();
        break;
    case 21: {
        const std::string file = scratchFile(in);
        if (in.flip())
            c.SaveFigure(file);
        else
            c.LoadFigure(file, flag(in));
        break;
    }
    case 22:
        if (in.flip())
            c.SaveImage(scratchFile(in));
        else
            c.Paint();
        break;
    default:
        if (in.flip())
            windowInput(in, c, f.inputTime);
        else
            c.GotFocus();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // Built anew for each input, so that no figure or option carries over from an earlier run.
    HeadlessControl f;
    std::string what;
    // The cap of 400 calls bounds the work a long input can cause; a short one ends the loop when
    // its data runs out.
    for (int calls = 0; !in.empty() && calls < 400; ++calls) {
        try {
            step(in, f, what);
        } catch (const Error&) {
            // A failure its rules allow; the control must still be whole.
        }
        // Stands after the try block so that it also runs when a call failed with an Error. An
        // exception of another type leaves the loop and ends the run.
        checkTables(kHarness, f.c(), what);
    }
    return 0;
}
