/*
 * Checks each index against the figure's current point count, slot 0 included.
 */
#include "trelvo/view/ScreenPositions.h"

namespace trelvo {

const ScreenPoint& ScreenPositions::at(int i) const
{
    if (i < 0 || i > m_figure.pointCount())
        tableSlotOutOfRange("m_screen", i);
    return m_slots[i];
}

void ScreenPositions::set(int i, const ScreenPoint& p)
{
    if (i < 0 || i > m_figure.pointCount())
        tableSlotOutOfRange("m_screen", i);
    m_slots[i] = p;
}

// The figure must already count the new point.
void ScreenPositions::pointStored(int slot)
{
    set(slot, {});
}

// Both slots must still lie within the count.
void ScreenPositions::pointCopied(int from, int to)
{
    set(to, at(from));
}

} // namespace trelvo
