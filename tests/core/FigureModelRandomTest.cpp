/*
 * Runs random sequences of edits on the control and after each step compares its tables with a
 * plain model that applies every edit at once. The control may leave a removal unfinished until
 * the host's next tick, so expectSame discounts pending holes and renumbers segment ends before it
 * compares. Both sides must agree on whether a call succeeds and on the order of slots, because a
 * removal fills the gap with the last element. The seeds are fixed, so a failing sequence comes
 * back on every run.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace trelvo;
using trelvo::testing::ShownControl;
using trelvo::testing::Internals;

namespace {

/// The figure as it should be once every pending compaction is done.
struct Model {
    std::vector<Point3D> points; // index 0 is slot 1
    // p1 and p2 are slot numbers from 1, so an end's point is points[p1 - 1].
    std::vector<Segment3D> lines;

    // Removals match with this tolerance on each axis. The z values 0 and 0.00005 used below are
    // near but not equal, which separates it from the exact match in addLine.
    static bool near(const Point3D& p, double x, double y, double z)
    {
        return std::fabs(p.x - x) < 1e-4 && std::fabs(p.y - y) < 1e-4 && std::fabs(p.z - z) < 1e-4;
    }
    bool valid(int i) const { return i >= 1 && i <= static_cast<int>(points.size()); }

    bool addPoint(const Point3D& p)
    {
        // Sixteen is the limit for points. A point equal to an existing one is accepted as a new
        // slot.
        if (points.size() == 16)
            return false;
        points.push_back(p);
        return true;
    }
    bool addLineByPoints(int a, int b, std::int16_t w, Color32 c)
    {
        // Only the ends' range and the room are checked: a segment from a point to itself or a
        // second copy of a segment is added.
        if (lines.size() == 16 || !valid(a) || !valid(b))
            return false;
        lines.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), w, c});
        return true;
    }
    bool addLine(const Coord3D& e1, const Coord3D& e2, std::int16_t w, Color32 c)
    {
        if (lines.size() == 16)
            return false;
        // Looks for existing points with exactly these coordinates. Until both ends are found a
        // later match replaces an earlier one: with e1 in slots 1 and 2 and e2 in slot 3, i1 ends
        // as 2. With e2 in slot 1 and e1 in slots 2 and 3, the loop stops at 2.
        int i1 = -1, i2 = -1;
        for (int i = 1; i <= static_cast<int>(points.size()); ++i) {
            const Point3D& p = points[i - 1];
            if (p.x == e1.x && p.y == e1.y && p.z == e1.z)
                i1 = i;
            if (p.x == e2.x && p.y == e2.y && p.z == e2.z)
                i2 = i;
            if (i1 != -1 && i2 != -1)
                break;
        }
        // Decided before anything is added, so a refusal leaves no single end behind. With 15
        // points and two new ends the sum is 17 and the call fails, even if both ends have the
        // same coordinates.
        if (points.size() + (i1 == -1) + (i2 == -1) > 16)
            return false;
        if (i1 == -1) {
            // A point made for a segment has width 1 and the segment's color, not its width.
            points.push_back({e1.x, e1.y, e1.z, 1, c});
            i1 = static_cast<int>(points.size());
        }
        if (i2 == -1) {
            points.push_back({e2.x, e2.y, e2.z, 1, c});
            i2 = static_cast<int>(points.size());
        }
        lines.push_back({static_cast<std::int16_t>(i1), static_cast<std::int16_t>(i2), w, c});
        return true;
    }
    bool removePoint(double x, double y, double z)
    {
        int j = 0;
        // The lowest slot that is near wins; a removal takes one point even if several match.
        for (int i = 1; i <= static_cast<int>(points.size()) && !j; ++i)
            if (near(points[i - 1], x, y, z))
                j = i;
        if (!j)
            return false;
        for (std::size_t k = 0; k < lines.size();) {
            if (lines[k].p1 == j || lines[k].p2 == j) {
                // The last segment moves into the gap, so k stays where it is and the moved one is
                // tested next.
                lines[k] = lines.back();
                lines.pop_back();
            } else {
                ++k;
            }
        }
        const int n = static_cast<int>(points.size());
        // The last point takes the freed slot, and ends that named slot n must follow it to j.
        // Removing slot 1 of 3 turns a segment (2, 3) into (2, 1).
        points[j - 1] = points.back();
        points.pop_back();
        for (Segment3D& s : lines) {
            if (s.p1 == n)
                s.p1 = static_cast<std::int16_t>(j);
            if (s.p2 == n)
                s.p2 = static_cast<std::int16_t>(j);
        }
        return true;
    }
    bool removeLine(const Coord3D& a, const Coord3D& b)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Point3D& p = points[lines[i].p1 - 1];
            const Point3D& q = points[lines[i].p2 - 1];
            // The direction of a segment does not matter, and only the first match is removed.
            if ((near(p, a.x, a.y, a.z) && near(q, b.x, b.y, b.z)) || (near(p, b.x, b.y, b.z) && near(q, a.x, a.y, a.z))) {
                lines[i] = lines.back();
                lines.pop_back();
                return true;
            }
        }
        return false;
    }
};

/// What the control's tables hold once their pending compactions are accounted for.
void expectSame(Trelvoctl& c, const Model& m, int step)
{
    const Figure& t = c.figure();
    const RemovalState& r = Internals::removal(c);
    int points = t.pointCount();
    int lines = t.lineCount();
    // Nonzero while a point removal is pending. The last point has already been copied into this
    // slot but still counts in its old one, so the real number of points is one less.
    const int hole = r.m_pointHole;
    if (hole)
        --points;
    if (r.m_lineHole)
        --lines;
    ASSERT_EQ(points, static_cast<int>(m.points.size())) << "step " << step;
    ASSERT_EQ(lines, static_cast<int>(m.lines.size())) << "step " << step;
    for (int i = 1; i <= points; ++i)
        ASSERT_EQ(t.point(i), m.points[i - 1]) << "step " << step << " point " << i;
    for (int i = 1; i <= lines; ++i) {
        Segment3D s = t.line(i);
        // Until the compaction, segments may still name the last slot. The model has moved that
        // point already, so such an end is translated to the hole before the comparison.
        if (hole) {
            if (s.p1 == t.pointCount())
                s.p1 = static_cast<std::int16_t>(hole);
            if (s.p2 == t.pointCount())
                s.p2 = static_cast<std::int16_t>(hole);
        }
        ASSERT_EQ(s, m.lines[i - 1]) << "step " << step << " segment " << i;
        ASSERT_TRUE(m.valid(s.p1) && m.valid(s.p2));
    }
    const Marks& k = Internals::marks(c);
    // 0 means no mark. Any other value must name an existing slot after every edit, or a later use
    // of the mark would reach outside the table.
    ASSERT_TRUE(k.m_markedPoint == 0 || t.hasPoint(k.m_markedPoint));
    ASSERT_TRUE(k.m_markedLine == 0 || t.hasLine(k.m_markedLine));
}

} // namespace

TEST(FigureModel, RandomSequencesMatchTheReferenceModel)
{
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        ShownControl f;
        Trelvoctl& c = f.c();
        Model m;
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. n must not be 0, which is why the marks below test the counts first.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // A small grid, so that equal and near points happen often.
        auto coord = [&]() -> Coord3D { return {double(pick(3)), double(pick(3)), pick(4) == 0 ? 0.00005 : 0.0}; };
        for (int step = 0; step < 100; ++step) {
            // The ranges below act as weights. Only the ten values from 90 up let time pass, so a
            // removal often stays pending while further edits arrive.
            const int op = pick(100);
            const std::int16_t w = static_cast<std::int16_t>(1 + pick(3));
            const Color32 col = pick(0xFFFFFF);
            if (op < 25) {
                Coord3D p = coord();
                ASSERT_EQ(c.AddPoint3D(p.x, p.y, p.z, w, col) != 0, m.addPoint({p.x, p.y, p.z, w, col})) << step;
            } else if (op < 40) {
                // Gives -1 to 17, so numbers just outside the slots 1 to 16 are tried too and both
                // sides must refuse them.
                int a = pick(19) - 1, b = pick(19) - 1;
                // While a point compaction is pending, the last slot is the moved point (also in the hole).
                auto modelIndex = [&](int i) {
                    const int hole = Internals::removal(c).m_pointHole;
                    return hole && i == c.figure().pointCount() ? hole : i;
                };
                // Translated before the call, while the hole and the count are still those that a
                // and b refer to.
                const int ma = modelIndex(a), mb = modelIndex(b);
                ASSERT_EQ(c.AddLine3DbyPoints(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), w, col) != 0,
                          m.addLineByPoints(ma, mb, w, col))
                    << step;
            } else if (op < 52) {
                Coord3D a = coord(), b = coord();
                ASSERT_EQ(c.AddLine3D(a.x, a.y, a.z, b.x, b.y, b.z, w, col) != 0, m.addLine(a, b, w, col)) << step;
            } else if (op < 67) {
                Coord3D p = coord();
                // The last argument is chosen at random because the result must not depend on it.
                ASSERT_EQ(c.RemovePoint3D(p.x, p.y, p.z, pick(2) ? kTrue : kFalse) != 0, m.removePoint(p.x, p.y, p.z))
                    << step;
            } else if (op < 77) {
                Coord3D a = coord(), b = coord();
                ASSERT_EQ(c.RemoveLine3D(a.x, a.y, a.z, b.x, b.y, b.z, kTrue) != 0, m.removeLine(a, b)) << step;
            } else if (op < 80) {
                c.ClearAll3D();
                m = Model{};
            } else if (op < 83) {
                c.ClearAll3Dsegments();
                m.lines.clear();
            } else if (op < 87) {
                // The shift is -1, 0 or 1. Both sides do the same addition, so the exact
                // comparison of coordinates still holds.
                const double dx = pick(3) - 1;
                c.vector(dx, 0, 0);
                for (Point3D& p : m.points)
                    p.x += dx;
            } else if (op < 90) {
                // marks the host has no business with, left over from hovering
                f.marks().m_markedPoint = static_cast<std::int16_t>(c.figure().pointCount() ? 1 + pick(c.figure().pointCount()) : 0);
                f.marks().m_markedLine = static_cast<std::int16_t>(c.figure().lineCount() ? 1 + pick(c.figure().lineCount()) : 0);
            } else {
                f.host.advance(1);
            }
            expectSame(c, m, step);
        }
        // One last tick finishes a pending removal, so the tables are also compared without a
        // hole. Step -1 in a message stands for this final check.
        f.host.advance(1);
        expectSame(c, m, -1);
        EXPECT_EQ(Internals::removal(c).m_pointHole, 0);
    }
}
