#pragma once
#include "trelvo/figure/Figure.h"

#include <array>
#include <cstdint>

namespace trelvo {

/// `m_screen`: where each point of the figure was last drawn, in canvas
/// units. It has the upper bound of the figure's `m_points`; slot 0 holds the
/// parked position, where marks that are nowhere rest. The redraw writes a
/// point's slot whenever it draws the point; segments are drawn, and the hit
/// tests look, between these positions.
///
/// It follows the figure's slots: a new point's slot starts at (0, 0), and a
/// slot that a removal refills takes the position of the point copied into it.
class ScreenPositions {
public:
    explicit ScreenPositions(const Figure& figure) : m_figure(figure) {}

    /// The upper bound, always that of the figure's points.
    std::int16_t count() const { return m_figure.pointCount(); }
    /// Slot i, 0 to the upper bound; outside that a subscript error.
    const ScreenPoint& at(int i) const { return m_slots[checked(i)]; }

    /// Where point i has just been drawn.
    void set(int i, const ScreenPoint& p) { m_slots[checked(i)] = p; }
    /// Slot 0: the parked position.
    void park(const ScreenPoint& parked) { m_slots[0] = parked; }

    // Following the figure's point slots.
    void pointStored(int slot) { set(slot, {}); }
    void pointCopied(int from, int to) { set(to, at(from)); }

private:
    int checked(int i) const
    {
        if (i < 0 || i > m_figure.pointCount())
            tableSlotOutOfRange("m_screen", i);
        return i;
    }

    const Figure& m_figure;
    std::array<ScreenPoint, Figure::kCapacity + 1> m_slots{};
};

} // namespace trelvo
