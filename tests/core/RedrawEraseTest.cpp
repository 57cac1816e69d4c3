// A clear that puts the clear colour back only where the last drawing went
// must leave the same pixels as a fill of the whole image: compared over
// random primitives and clears on the raster device, and over random
// figures, views and sequences of calls on the control.
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/DamageTiles.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

// Compares whole windows, border included, and windows of different size count as different.
// Pixels are reached through row(), so the two strides need not be equal.
bool samePixels(const RasterDevice& a, const RasterDevice& b)
{
    const PixelView& x = a.windowPixels();
    const PixelView& y = b.windowPixels();
    if (x.width != y.width || x.height != y.height)
        return false;
    for (int r = 0; r < x.height; ++r)
        for (int c = 0; c < x.width; ++c)
            if (x.row(r)[c] != y.row(r)[c])
                return false;
    return true;
}

/// The window's pixels now, to see which ones a call changes.
std::vector<std::uint32_t> windowCopy(const RasterDevice& d)
{
    const PixelView& v = d.windowPixels();
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(v.width) * v.height);
    // Copied row by row, which leaves out any padding between rows: pixel x,y is at y * width + x
    // in the copy, the same index that tilePixels uses.
    for (int y = 0; y < v.height; ++y)
        out.insert(out.end(), v.row(y), v.row(y) + v.width);
    return out;
}

/// The window pixels a set of tiles holds, through its rectangles, which
/// must be banded as a region wants them: bands top to bottom, each of
/// rectangles of the same rows, left to right and apart.
std::vector<bool> tilePixels(const DamageTiles& tiles)
{
    const int w = tiles.width();
    std::vector<bool> out(static_cast<std::size_t>(w) * tiles.height(), false);
    std::vector<PixelRect> rects;
    tiles.rects(rects);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const PixelRect& r = rects[i];
        EXPECT_FALSE(r.empty());
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= tiles.height());
        // Comparing neighbours is enough to prove the order of the whole list. The same top and
        // bottom mean the same band, where a real gap is needed: rectangles that touch, such as 0
        // to 16 and 16 to 32, fail and belong in one. Otherwise a new band begins, which may start
        // right where the last one ended.
        if (i > 0) {
            const PixelRect& p = rects[i - 1];
            if (p.top == r.top && p.bottom == r.bottom)
                EXPECT_LT(p.right, r.left) << "rectangle " << i;
            else
                EXPECT_LE(p.bottom, r.top) << "rectangle " << i;
        }
        // Right and bottom are exclusive, so a rectangle from 0 to 16 marks the columns 0 to 15.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out[static_cast<std::size_t>(y) * w + x] = true;
    }
    return out;
}

/// Whether the device's tiles, taken now, hold every pixel that changed since `before`.
::testing::AssertionResult tilesHoldChanges(RasterDevice& d, const std::vector<std::uint32_t>& before)
{
    const std::vector<std::uint32_t> after = windowCopy(d);
    // Taking the tiles also empties them, so they answer for what happened since the last take.
    // The copy in before must date from that same moment, or older changes would be reported as
    // missing.
    const DamageTiles& tiles = d.takeDamageTiles();
    const int w = d.windowPixels().width;
    if (!tiles.sameArea(w, d.windowPixels().height))
        return ::testing::AssertionFailure() << "tiles of another size";
    if (after.size() != before.size())
        return ::testing::AssertionSuccess(); // a new buffer: tiles.sameArea is all
    const std::vector<bool> held = tilePixels(tiles);
    // Checked in one direction: a changed pixel outside the tiles fails, while tiles that hold
    // unchanged pixels are accepted, since tiles are coarser than the drawing.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i] && !held[i])
            return ::testing::AssertionFailure() << "pixel " << i % w << "," << i / w << " changed outside the tiles";
    return ::testing::AssertionSuccess();
}

/// A device whose memory the test can write behind its back, to see which pixels a clear touches.
struct WatchedDevice {
    // Shares ownership of the device's current buffer and is replaced whenever a resize allocates
    // another. It is declared before device because the device's factory writes to it, and that
    // factory keeps this, so the struct has to stay where it was built.
    std::shared_ptr<PixelBuffer> buffer;
    RasterDevice device{[this](int w, int h, std::ptrdiff_t offset) {
        buffer = PixelBuffer::allocate(w, h, offset);
        return buffer;
    }};
    // The coordinates are those of the image, inside any border. A write through this reference
    // goes straight to memory, so the device does not count it as drawing and a later clear has no
    // reason to erase it.
    std::uint32_t& at(int x, int y) { return device.pixels().row(y)[x]; }
};

} // namespace

TEST(RedrawErase, AClearAfterASmallDrawingPutsBackOnlyWhatWasDrawn)
{
    WatchedDevice w;
    w.device.resize(200, 100, 0xFFFFFF);
    // The clear after a resize fills the whole image. That fill is used up here, so the clear
    // being tested has just the four figures to erase.
    w.device.clear(0xFFFFFF, nullptr);
    w.device.line(10, 10, 150, 60, 1, 0x0000FF, PenMode::Copy);
    w.device.line(20, 80, 180, 20, 3, 0x00FF00, PenMode::NotXor);
    w.device.dot(100, 50, 7, 0xFF0000, PenMode::Copy);
    w.device.rectangle(5, 5, 40, 30, 2, 0x123456, PenMode::Copy);
    w.at(190, 90) = 0xFF777777u; // not drawn by the device: a fill would take it away
    w.device.clear(0xFFFFFF, nullptr);
    EXPECT_EQ(w.at(190, 90), 0xFF777777u) << "only what was drawn was touched";
    // One pixel from each of three figures, the start of the thin line, the centre of the dot and
    // the corner of the rectangle, has to be white again.
    EXPECT_EQ(w.at(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(w.at(100, 50), 0xFFFFFFFFu);
    EXPECT_EQ(w.at(5, 5), 0xFFFFFFFFu);
    // The mark is taken away by hand, since a clear that erases only drawn pixels would leave it
    // standing.
    w.at(190, 90) = 0xFFFFFFFFu;

    // The whole image is filled when the colour changes, under a picture,
    // after a resize, and when the drawing covered much of the image.
    const Picture picture{10, 10, std::vector<std::uint32_t>(100, 0xFF00AA00u), {}};
    const struct {
        const char* what;
        std::function<void()> between;
        Rgb color;
        const Picture* background;
    } fills[] = {
        {"another colour", [] {}, 0x00FFFF, nullptr},
        {"a background picture", [] {}, 0xFFFFFF, &picture},
        {"a resize", [&] { w.device.resize(200, 101, 0xFFFFFF); }, 0xFFFFFF, nullptr},
        {"a large drawing", [&] { w.device.line(0, 50, 199, 50, 40, 0x0000FF, PenMode::Copy); }, 0xFFFFFF, nullptr},
    };
    for (const auto& f : fills) {
        // Two clears, because the first may itself be a full fill after the colour, picture or
        // resize of the previous case. After the second nothing is left to erase, so a further
        // plain clear to white would spare the mark, and its loss must come from what the case
        // changes.
        w.device.clear(0xFFFFFF, nullptr);
        w.device.clear(0xFFFFFF, nullptr);
        f.between();
        // Set after between, since a resize or the wide line could alter the pixel. The line is 40
        // pixels thick around row 50 and does not reach row 90, so the clear has to remove the
        // mark, not the line.
        w.at(190, 90) = 0xFF777777u;
        w.device.clear(f.color, f.background);
        // It is enough that the mark is gone; the colour that replaces it depends on the case,
        // being the clear colour or the picture's.
        EXPECT_NE(w.at(190, 90), 0xFF777777u) << f.what;
    }
    // Switched off, every clear fills.
    w.device.setEraseDrawnOnly(false);
    // Uses up whatever was drawn before, so the next clear has nothing to erase and must fill
    // regardless.
    w.device.clear(0xFFFFFF, nullptr);
    w.at(190, 90) = 0xFF777777u;
    w.device.clear(0xFFFFFF, nullptr);
    EXPECT_EQ(w.at(190, 90), 0xFFFFFFFFu);
}

TEST(RedrawErase, RandomDrawingAndClearsGiveTheSamePixelsAsFills)
{
    // A fixed seed repeats the same calls in each run, so the run and step in a failure message
    // lead back to the same drawing.
    std::mt19937 rng(20261101);
    // Both ends are included: pick(2, 7) takes the remainder by 6 and adds 2, giving 2 to 7. It
    // needs lo <= hi.
    auto pick = [&](int lo, int hi) { return static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)) + lo; };
    // White stands three times in six, so clears often repeat the last colour. A clear to another
    // colour fills the image and would leave the erasing untested.
    const Rgb colors[] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x102030, 0x0000FF, 0xC0C0C0};
    const Picture picture{30, 20, std::vector<std::uint32_t>(600, 0xFF336699u), {}};
    int differences = 0;
    // The loops end at the first difference: pixels that have once diverged stay so, and would be
    // reported again at the steps that follow.
    for (int run = 0; run < 60 && differences == 0; ++run) {
        RasterDevice erasing, filling;
        filling.setEraseDrawnOnly(false);
        // Runs the same calls on both devices. Random values must be drawn before it and captured;
        // a pick inside f would run twice and give the two devices different figures.
        auto both = [&](auto&& f) {
            f(erasing);
            f(filling);
        };
        const int w0 = pick(50, 320), h0 = pick(40, 240);
        both([&](RasterDevice& d) {
            d.resize(w0, h0, 0xFFFFFF);
            // Takes the damage of the first resize away, so that the tiles checked at step 0
            // belong to that step alone.
            d.takeDamageTiles();
        });
        for (int step = 0; step < 300 && differences == 0; ++step) {
            const std::vector<std::uint32_t> erasingBefore = windowCopy(erasing), fillingBefore = windowCopy(filling);
            const int op = pick(0, 99);
            const int w = erasing.width(), h = erasing.height();
            // Reaches a quarter of the size beyond either edge: for a width of 200, from -50 to
            // 250. Figures thus cross the edges, where both the drawing and the record of it have
            // to be clipped.
            auto x = [&] { return pick(-w / 4, w + w / 4); };
            auto y = [&] { return pick(-h / 4, h + h / 4); };
            const Rgb ink = static_cast<Rgb>(rng() & 0xFFFFFF);
            // One figure in four is drawn with NotXor. Its result depends on the pixels
            // underneath, so a spot that an earlier clear missed would show up in it as well.
            const PenMode mode = pick(0, 3) == 0 ? PenMode::NotXor : PenMode::Copy;
            std::string what;
            if (op < 25) {
                const Rgb c = colors[pick(0, 5)];
                // One clear in ten has a picture. The next clear without one has to remove pixels
                // that no figure drew, which calls for a full fill.
                const Picture* bg = pick(0, 9) == 0 ? &picture : nullptr;
                what = "clear";
                both([&](RasterDevice& d) { d.clear(c, bg); });
            } else if (op < 50) {
                // Two lines in three are one pixel wide, the rest 2 to 7, so both thin and wide
                // strokes are recorded and erased.
                const int a = x(), b = y(), c = x(), e = y(), pen = pick(0, 2) ? 1 : pick(2, 7);
                what = "line";
                both([&](RasterDevice& d) { d.line(a, b, c, e, pen, ink, mode); });
            } else if (op < 75) {
                const int a = x(), b = y(), diameter = pick(1, 9);
                what = "dot";
                both([&](RasterDevice& d) { d.dot(a, b, diameter, ink, mode); });
            } else if (op < 90) {
                const int a = x(), b = y(), c = x(), e = y(), pen = pick(1, 4);
                what = "rectangle";
                both([&](RasterDevice& d) { d.rectangle(a, b, c, e, pen, ink, mode); });
            } else if (op < 98) {
                const int a = x(), b = y();
                what = "text";
                both([&](RasterDevice& d) { d.text(a, b, " x y z", ink); });
            } else {
                // The border is switched at random along with the size, so image and window
                // positions shift against each other. When the number of window pixels changes,
                // the tile check is limited to the size of the tiles.
                const int border = pick(0, 1), nw = pick(20, 320), nh = pick(20, 240);
                what = "resize";
                both([&](RasterDevice& d) {
                    d.setBorder(border);
                    d.resize(nw, nh, 0xFFFFFF);
                });
            }
            // The border belongs to the comparison, so a clear that runs over it on one device
            // would be found too.
            if (!samePixels(erasing, filling)) {
                ++differences;
                ADD_FAILURE() << "run " << run << ", step " << step << " (" << what << ")";
            }
            // Their damage, from the notes and from the rectangles of what was drawn.
            ASSERT_TRUE(tilesHoldChanges(erasing, erasingBefore)) << "run " << run << ", step " << step << " (" << what << ")";
            ASSERT_TRUE(tilesHoldChanges(filling, fillingBefore)) << "run " << run << ", step " << step << " (" << what << ")";
        }
    }
}

namespace {

/// A shown control with real pixels; its device erases only what it drew, or always fills.
struct PixelControl {
    // Declared before control, which is built on it and has to go first.
    HeadlessHost host;
    std::unique_ptr<Trelvoctl> control;

    explicit PixelControl(bool eraseDrawnOnly)
        : host([eraseDrawnOnly](SurfaceRole) {
              // The mode is set before the device is handed over, so it holds from the first
              // drawing on. The lambda captures the flag by value because the host keeps it beyond
              // this constructor.
              auto d = std::make_unique<RasterDevice>();
              d->setEraseDrawnOnly(eraseDrawnOnly);
              return d;
          })
    {
        host.setControlSize(360 * 15, 270 * 15);
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
    }
    // The cast holds because the factory above makes nothing but RasterDevice.
    const RasterDevice& device() { return static_cast<const RasterDevice&>(control->PictWChart().device()); }
};

} // namespace

TEST(RedrawErase, RandomFiguresViewsAndCallsGiveTheSamePixelsAsFills)
{
    std::mt19937 rng(4711);
    // One of 100001 evenly spaced values from lo to hi, both included. For real(-12, 12) a
    // remainder of 50000 gives 0.
    auto real = [&](double lo, double hi) { return lo + (hi - lo) * (rng() % 100001) / 100000.0; };
    auto pick = [&](int lo, int hi) { return static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)) + lo; };
    for (int run = 0; run < 12; ++run) {
        // A new pair for each run: a erases what it drew, b fills at each clear and serves as the
        // reference.
        PixelControl a(true), b(false);
        // The host is passed along with the control because mouse moves and keys come in through
        // it. As above, random values are fixed before the call so both sides get the same.
        auto both = [&](auto&& f) {
            f(*a.control, a.host);
            f(*b.control, b.host);
        };
        for (int step = 0; step < 150; ++step) {
            const int op = pick(0, 99);
            std::string what;
            if (op < 20) {
                // The range goes past the -10 that a new control has for Xmin, so points fall both
                // inside and outside the box. Three declarators in a row also fix the order in
                // which the random numbers are used, which function arguments would not.
                const double x = real(-12, 12), y = real(-12, 12), z = real(-12, 12);
                const int width = pick(0, 6);
                const Color32 color = static_cast<Color32>(rng() & 0xFFFFFF);
                what = "AddPoint3D";
                both([&](Trelvoctl& c, HeadlessHost&) { c.AddPoint3D(x, y, z, static_cast<std::int16_t>(width), color); });
            } else if (op < 35) {
                // The numbers are picked without regard to how many points exist, so a line may
                // name a point not yet added, or the same point twice. Both controls must answer
                // alike.
                const int p1 = pick(1, 16), p2 = pick(1, 16), width = pick(1, 4);
                what = "AddLine3DbyPoints";
                both([&](Trelvoctl& c, HeadlessHost&) {
                    c.AddLine3DbyPoints(static_cast<std::int16_t>(p1), static_cast<std::int16_t>(p2),
                                        static_cast<std::int16_t>(width), 0x8000);
                });
            } else if (op < 55) {
                const int which = pick(0, 5);
                // Both values are drawn even when the chosen case uses neither, so the number of
                // random values taken does not depend on which.
                const double v = real(-180, 180), zoom = real(0.6, 1.5);
                what = "view " + std::to_string(which);
                both([&](Trelvoctl& c, HeadlessHost&) {
                    switch (which) {
                    case 0: c.setAngle1(v); break;
                    case 1: c.setAngle2(v); break;
                    case 2: c.Zoom(zoom); break;
                    case 3: c.showVector(v / 30, v / 40); break;
                    // Each control flips its own current value. Having had the same calls they
                    // hold the same one, so they stay in step.
                    case 4: c.setIsPerspective(c.isPerspective() ? kFalse : kTrue); break;
                    default: c.setShow3Dboundaries(c.show3Dboundaries() ? kFalse : kTrue); break;
                    }
                });
            } else if (op < 75) {
                // Four calls in five pass kTrue and one passes kFalse, which mixes both ways of
                // showing within one sequence.
                const bool withoutTrails = pick(0, 4) != 0;
                what = "Show3D";
                both([&](Trelvoctl& c, HeadlessHost&) { c.Show3D(withoutTrails ? kTrue : kFalse); });
            } else if (op < 85) {
                // Positions over the full 360 x 270 pixels that the constructor sets, so a move
                // may also land at the very edge.
                const int x = pick(0, 359), y = pick(0, 269);
                what = "hover";
                both([&](Trelvoctl& c, HeadlessHost& h) { h.move(c.PictWChart(), x, y); });
            } else if (op < 90) {
                what = "Delete";
                both([&](Trelvoctl& c, HeadlessHost& h) {
                    h.typeKey(c.PictWChart(), 46);
                    h.advance(1);
                });
            } else if (op < 94) {
                // One set in three is 0x00FFFF. A change of colour needs a full fill, while a
                // repeated colour lets the next clear erase just the drawing, and the sequence
                // alternates between the two.
                const Color32 back = pick(0, 2) == 0 ? 0x00FFFF : 0xFFFFFF;
                what = "BackColor";
                both([&](Trelvoctl& c, HeadlessHost&) { c.setBackColor(back); });
            } else if (op < 97) {
                what = "ClearAll3Dsegments";
                both([&](Trelvoctl& c, HeadlessHost&) { c.ClearAll3Dsegments(); });
            } else {
                // Another border changes the room left for the image, so this exercises a new
                // layout in the middle of a sequence.
                const int style = pick(0, 1);
                what = "BorderStyle";
                both([&](Trelvoctl& c, HeadlessHost&) { c.setBorderStyle(static_cast<std::int16_t>(style)); });
            }
            // Compared after each step and not just at the end of a run, so the message names the
            // call that first made the pixels differ.
            ASSERT_TRUE(samePixels(a.device(), b.device())) << "run " << run << ", step " << step << " (" << what << ")";
        }
    }
}

namespace {

/// The damage as a set of window pixels.
std::vector<bool> damagedPixels(RasterDevice& d)
{
    const int w = d.windowPixels().width, h = d.windowPixels().height;
    std::vector<bool> out(static_cast<std::size_t>(w) * h, false);
    // Taking the damage resets it, so a second call without drawing in between yields no pixels.
    // The rectangle is in window coordinates with right and bottom exclusive; an empty one marks
    // nothing.
    const RasterDevice::Rect r = d.takeDamage();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out[static_cast<std::size_t>(y) * w + x] = true;
    return out;
}

int countOf(const std::vector<bool>& v)
{
    return static_cast<int>(std::count(v.begin(), v.end(), true));
}

} // namespace

TEST(RedrawErase, TheDamageHoldsEveryChangedPixel)
{
    // The same calls on two devices: one gives its damage as a rectangle, the other as tiles.
    RasterDevice d, t;
    auto both = [&](auto&& f) {
        f(d);
        f(t);
    };
    both([](RasterDevice& x) {
        x.setBorder(1);
        x.resize(400, 300, 0xFFFFFF);
    });
    // 402 x 302 counts the border ring too: a new buffer has to be shown in full, not just its
    // image.
    EXPECT_EQ(countOf(damagedPixels(d)), 402 * 302) << "a new buffer: the whole window";
    EXPECT_EQ(countOf(tilePixels(t.takeDamageTiles())), 402 * 302);
    EXPECT_FALSE(d.damaged());
    EXPECT_TRUE(t.takeDamageTiles().empty());
    both([](RasterDevice& x) { x.clear(0xFFFFFF, nullptr); });
    EXPECT_EQ(countOf(damagedPixels(d)), 400 * 300) << "a fill: the whole image, inside the border";
    // At least the image and possibly more, because tiles can reach over the image's edge into the
    // border; the rectangle above has to be exact.
    EXPECT_GE(countOf(tilePixels(t.takeDamageTiles())), 400 * 300);
    // The same colour again with nothing drawn since the fill, so there is nothing to put back and
    // nothing for the window to update.
    both([](RasterDevice& x) { x.clear(0xFFFFFF, nullptr); });
    EXPECT_FALSE(d.damaged()) << "nothing drawn, nothing erased";
    EXPECT_TRUE(t.takeDamageTiles().empty());
    // The whole line, width included, lies beyond the top left corner. Clipping leaves no pixel,
    // so no damage may be noted either.
    both([](RasterDevice& x) { x.line(-500, -500, -400, -400, 3, 0x0000FF, PenMode::Copy); });
    EXPECT_FALSE(d.damaged()) << "off the image";
    EXPECT_TRUE(t.takeDamageTiles().empty());

    // Random drawing and clears: every pixel that changed is damaged.
    std::mt19937 rng(8);
    auto pick = [&](int lo, int hi) { return static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)) + lo; };
    for (int step = 0; step < 800; ++step) {
        // A snapshot includes the border, so its indices match those of damagedPixels, which also
        // counts window pixels.
        const Picture before = d.snapshot();
        const std::vector<std::uint32_t> tilesBefore = windowCopy(t);
        const int op = pick(0, 9);
        const PenMode mode = pick(0, 2) == 0 ? PenMode::NotXor : PenMode::Copy;
        // Up to 50 pixels beyond each side of the 400 x 300 image. The values are drawn at each
        // step, used or not, and pen also serves as a random choice in the branches below.
        const int a = pick(-50, 450), b = pick(-50, 350), c = pick(-50, 450), e = pick(-50, 350), pen = pick(1, 9);
        std::string what;
        if (op < 2) {
            what = "clear";
            // pen runs from 1 to 9, so six clears in nine are white and three are green. Both
            // repeated and changed colours occur.
            both([&](RasterDevice& x) { x.clear(pen < 7 ? 0xFFFFFF : 0x00FF00, nullptr); });
        } else if (op < 6) {
            what = "line " + std::to_string(a) + "," + std::to_string(b) + " to " + std::to_string(c) + ","
                 + std::to_string(e) + " width " + std::to_string(pen);
            both([&](RasterDevice& x) { x.line(a, b, c, e, pen, 0x0000FF, mode); });
        } else if (op < 8) {
            what = "dot";
            both([&](RasterDevice& x) { x.dot(a, b, pen, 0xFF0000, mode); });
        } else if (op < 9) {
            what = "rectangle";
            // Brings 1 to 9 down to a pen of 1 to 4: 7 gives 4, 8 gives 1.
            both([&](RasterDevice& x) { x.rectangle(a, b, c, e, pen % 4 + 1, 0x123456, mode); });
        } else {
            what = "text";
            both([&](RasterDevice& x) { x.text(a, b, " x", 0x000000); });
        }
        ASSERT_TRUE(tilesHoldChanges(t, tilesBefore)) << "step " << step << " (" << what << ")";
        const Picture after = d.snapshot();
        const std::vector<bool> damaged = damagedPixels(d);
        for (std::size_t i = 0; i < after.pixels.size(); ++i) {
            // Only changed pixels are looked up. The damage is a single rectangle around the
            // drawing and may well hold pixels that stayed the same.
            if (after.pixels[i] != before.pixels[i]) {
                ASSERT_TRUE(damaged[i]) << "step " << step << " (" << what << "): pixel " << i % after.width << ","
                                        << i / after.width;
            }
        }
    }
    // A clear after a small drawing damages where that drawing was, no more;
    // the tiles of a thin line are those along it, not its rectangle's.
    both([](RasterDevice& x) {
        // The random steps may have ended in green or with much drawn, so the first clear may
        // fill. The second then finds nothing to erase, and the drawing below starts from a plain
        // white image.
        x.clear(0xFFFFFF, nullptr);
        x.clear(0xFFFFFF, nullptr);
    });
    // Drops the damage of those two clears on both devices, so that what is taken next comes from
    // the dots and the line alone.
    d.takeDamage();
    t.takeDamageTiles();
    both([](RasterDevice& x) {
        x.dot(100, 100, 5, 0x0000FF, PenMode::Copy);
        x.dot(120, 110, 5, 0x0000FF, PenMode::Copy);
        x.line(10, 10, 390, 290, 1, 0x0000FF, PenMode::Copy);
    });
    const RasterDevice::Rect drawn = d.takeDamage();
    // The tiles are turned into rectangles of the test's own before the clear, because the
    // reference returned by takeDamageTiles belongs to the device, which goes on collecting
    // damage.
    std::vector<PixelRect> drawnTiles;
    t.takeDamageTiles().rects(drawnTiles);
    both([](RasterDevice& x) { x.clear(0xFFFFFF, nullptr); });
    // A full fill would have damaged the whole 400 x 300 image. The line from 10,10 to 390,290
    // spans a rectangle nearly that large but colours few pixels, so this also shows that the
    // extent of a drawing alone does not bring on a fill.
    EXPECT_EQ(d.takeDamage(), drawn);
    std::vector<PixelRect> erasedTiles;
    const DamageTiles& erased = t.takeDamageTiles();
    erased.rects(erasedTiles);
    // The clear has to damage the very tiles that the drawing did: fewer would leave old pixels on
    // the screen, more would update parts that did not change.
    EXPECT_EQ(erasedTiles, drawnTiles);
    // An eighth of the window is 121404 / 8 = 15175 pixels. The rectangle around the line alone
    // holds more than 100000, so tiles taken from that rectangle would fail here.
    EXPECT_LT(countOf(tilePixels(erased)), 402 * 302 / 8) << "a diagonal through the window and two dots";
}
