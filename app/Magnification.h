#pragma once

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::app {

/// How many times larger the chart shows the figure than at zoom 1, with the
/// same ranges in the same window. The canvas fit takes the zoom into the
/// canvas width and, on top of that, into its height, so a zoom of 2 shows
/// the figure between 2 and 4 times smaller. In the proportional fit the
/// figure keeps its shape and both values are equal; the plain fit stretches
/// it to the window, its width and its height apart.
struct Magnification {
    double across = 0; ///< 0 when the chart cannot be fitted
    double up = 0;
    bool uniform() const;
};

/// The control's magnification as its chart shows it now.
Magnification magnificationOf(const Trelvoctl& control);

/// The zoom with which the proportional fit shows the figure `factor` times
/// as large as at zoom 1; 0 when there is none (a factor that is not above
/// 0, ranges that cannot be fitted).
double zoomForMagnification(const Trelvoctl& control, double factor);

} // namespace trelvo::app
