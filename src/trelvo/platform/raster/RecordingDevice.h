/*
 * Serves callers that need to see which drawing calls arrived, with which arguments and in what
 * order. The overrides append to one public vector, which the class itself never empties.
 */
#pragma once
#include "trelvo/platform/raster/PixelDevice.h"

#include <string>
#include <vector>

namespace trelvo {

/// A pixel device that keeps no pixels, only the calls made on it.
class RecordingDevice : public PixelDevice {
public:
    enum class Op { Resize, Clear, Dot, Line, Rectangle, Text };
    struct Call {
        Op op;
        // Resize puts its size in x2 and y2; Dot and Text repeat their point there; Clear leaves
        // all four 0.
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Line thickness, or a Dot's diameter.
        int width = 0;
        Rgb color = 0;
        PenMode mode = PenMode::Copy;
        std::string text;
    };

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // Leaves no entry in the log; it only widens the snapshot.
    void setBorder(int width) override { m_border = width; }
    void resize(int width, int height, Rgb fill) override;
    void clear(Rgb color, const Picture* background) override;
    void dot(int x, int y, int diameter, Rgb color, PenMode mode) override;
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void text(int x, int y, std::string_view text, Rgb color) override;
    Picture snapshot() const override;

    std::vector<Call> calls;

private:
    int m_width = 0;
    int m_height = 0;
    int m_border = 0;
    Rgb m_fill = 0;
};

} // namespace trelvo
