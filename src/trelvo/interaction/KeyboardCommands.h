#pragma once
#include "trelvo/interaction/ChartInteraction.h"

#include <cstdint>

namespace trelvo {

/// The chart's key commands. Letters move or turn the figure, change the
/// viewing distances or pan (positive only with Shift alone); arrows and
/// number-pad keys turn the view by 5 degrees; page and pad plus/minus keys
/// zoom by 1.2; Delete removes the marked point and then the marked segment.
/// Every command redraws (Delete at the removals' compaction ticks) and every
/// key press is passed on to the host's `KeyDown`, last. Every error reaches the caller.
class KeyboardCommands {
public:
    explicit KeyboardCommands(ChartInteraction& chart) : m_chart(chart) {}

    void keyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    /// Delete's command: removes the marked point, then the marked segment.
    void deleteMarked();

private:
    /// Runs the letter command of the key, if it is one; true when it ran.
    bool runLetter(std::int16_t keyCode, double s);
    /// Runs the key-code command of the key, if it is one.
    void runKeyCode(std::int16_t keyCode);

    ChartInteraction& m_chart;
};

} // namespace trelvo
