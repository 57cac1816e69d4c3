#pragma once
#include <string>

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::app {

/// What a load or append took of a figure file and what it had to leave out
/// because the figure holds at most 16 points and 16 segments (or because a
/// segment named a point that was left out).
struct LoadCounts {
    int filePoints = 0, fileSegments = 0;
    int droppedPoints = 0, droppedSegments = 0;
    /// The figure is full: 16 points or 16 segments.
    bool full = false;

    bool droppedAny() const { return droppedPoints > 0 || droppedSegments > 0; }
    /// "3 points and 1 segment were left out: a figure holds at most 16
    /// points and 16 segments." (or, below the limit, that the segments name
    /// points the figure does not have).
    std::string describe() const;
};

/// "1 point", "2 points": `n` and the word that goes with it.
std::string countOf(int n, const char* one, const char* many);

/// Counts the points and segments of a figure file as the reader meets them
/// (as far as it can read), and compares them with what the control's tables
/// gained since `pointsBefore` and `segmentsBefore`.
LoadCounts countLoad(const std::string& fileName, const Trelvoctl& control, int pointsBefore, int segmentsBefore);

} // namespace trelvo::app
