/*
 * Works out what a load left out by reading the file a second time with a sink that merely counts,
 * then subtracting what the control's tables gained. It must therefore run after the load, with
 * table sizes taken before it.
 */
#include "LoadCounts.h"

#include "trelvo/control/Trelvoctl.h"
#include "trelvo/io/FigureFile.h"
#include "trelvo/platform/files/InputFile.h"

#include <algorithm>

namespace trelvo::app {

std::string countOf(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string LoadCounts::describe() const
{
    std::string what;
    if (droppedPoints > 0)
        what = countOf(droppedPoints, "point", "points");
    if (droppedSegments > 0)
        what += (what.empty() ? "" : " and ") + countOf(droppedSegments, "segment", "segments");
    // Verb and pronoun follow the sum: one segment alone "was" left out, three points and one
    // segment "were".
    const bool one = droppedPoints + droppedSegments == 1;
    return what + (one ? " was" : " were") + " left out: "
           + (full ? "a figure holds at most 16 points and 16 segments."
                   : (one ? "it names" : "they name") + std::string(" points the figure does not have."));
}

LoadCounts countLoad(const std::string& fileName, const Trelvoctl& control, int pointsBefore, int segmentsBefore)
{
    struct Counter : FigureFileSink {
        void point(int, const Point3D&) override { ++points; }
        void segment(int, const Segment3D&) override { ++segments; }
        int points = 0, segments = 0;
    } counter;
    try {
        InputFile in(fileName, ErrorCategory::FileNotFound, "");
        readFigureFile(in.stream(), counter);
    } catch (const std::exception&) {
        // What could be read is what the load could take.
    }
    LoadCounts c;
    c.filePoints = counter.points;
    c.fileSegments = counter.segments;
    // Appending 20 points to a figure of 10 fills it to 16: the gain is 6, so 14 were dropped.
    // max() keeps the count from going below zero.
    c.droppedPoints = std::max(0, counter.points - (control.figure().pointCount() - pointsBefore));
    c.droppedSegments = std::max(0, counter.segments - (control.figure().lineCount() - segmentsBefore));
    c.full = control.figure().pointCount() >= 16 || control.figure().lineCount() >= 16;
    return c;
}

} // namespace trelvo::app
