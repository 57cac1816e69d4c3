/*
 * Turns a recorded chart into the text of an SVG document by walking the recorded calls once and
 * appending elements for what they draw. Their order is kept because SVG paints later elements
 * over earlier ones. The chart's content lies in a group shifted by the border, so the calls keep
 * their own coordinates, and the border's outline follows outside that group. Much of the
 * arithmetic moves whole pixel positions to the pixel centres on which SVG strokes lie.
 */
#include "trelvo-web/SvgExport.h"

#include "trelvo/platform/basics/Numbers.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/GlyphAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace trelvo::web {

namespace {

std::string number(double v)
{
    char buf[32];
    return std::string(buf, toChars(buf, buf + sizeof buf, v).ptr);
}

std::string colour(Rgb c)
{
    // Room for the hash, six digits and the terminating zero; the mask below keeps a top byte from
    // adding digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFFu));
    return buf;
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        // Unsigned, or the bytes of UTF-8 letters, negative where char is signed, would fail the
        // 0x20 test and be dropped.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c >= 0x20 || c == '\t')
            out += ch; // control characters have no place in XML
    }
    return out;
}

std::string base64(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes give four digits, and '=' fills in where bytes run out: the single byte 0x4D
    // gives "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)
                           | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Where the centre of a pen of that width lies from its first pixel, as the rasteriser lays it.
double penCentre(int width)
{
    // Integer division makes this 0.5 for odd widths and 1 for even ones: width 3 is (-1 + 1 + 1)
    // / 2, width 4 is (-1 + 2 + 1) / 2.
    return (-((width - 1) / 2) + width / 2 + 1) / 2.0;
}

} // namespace

std::string svgOf(const ChartRecording& chart)
{
    const std::string w = std::to_string(chart.width), h = std::to_string(chart.height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w
                      + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    const int b = chart.border;
    const std::string innerWidth = std::to_string(chart.width - 2 * b), innerHeight = std::to_string(chart.height - 2 * b);
    out += "<g transform=\"translate(" + std::to_string(b) + " " + std::to_string(b) + ")\">\n";
    const GlyphAtlas& atlas = glyphAtlas();
    for (const RecordingDevice::Call& c : chart.calls) {
        switch (c.op) {
        case RecordingDevice::Op::Resize: break;
        case RecordingDevice::Op::Clear:
            out += "<rect width=\"" + innerWidth + "\" height=\"" + innerHeight + "\" fill=\"" + colour(c.color) + "\"/>\n";
            if (chart.background)
                out += "<image width=\"" + std::to_string(chart.background->width) + "\" height=\""
                       + std::to_string(chart.background->height) + "\" href=\"data:image/bmp;base64,"
                       + base64(encodeBmp(*chart.background)) + "\"/>\n";
            break;
        case RecordingDevice::Op::Dot: {
            if (c.width <= 1) {
                out += "<rect x=\"" + std::to_string(c.x1) + "\" y=\"" + std::to_string(c.y1)
                       + "\" width=\"1\" height=\"1\" fill=\"" + colour(c.color) + "\"/>\n";
                break;
            }
            // An even dot is centred half a pixel on, as the rasteriser centres it.
            const double centre = c.width % 2 == 0 ? 1.0 : 0.5;
            // A dot of width 3 at x 10 has its centre at 10.5 and radius 1.5, so it spans 9 to 12,
            // the pixels 9, 10 and 11.
            out += "<circle cx=\"" + number(c.x1 + centre) + "\" cy=\"" + number(c.y1 + centre) + "\" r=\""
                   + number(c.width / 2.0) + "\" fill=\"" + colour(c.color) + "\"/>\n";
            break;
        }
        case RecordingDevice::Op::Line:
            // The half leads from a pixel's corner to its centre. A width of 0 becomes 1, as SVG
            // draws no stroke of width 0.
            out += "<line x1=\"" + number(c.x1 + 0.5) + "\" y1=\"" + number(c.y1 + 0.5) + "\" x2=\"" + number(c.x2 + 0.5)
                   + "\" y2=\"" + number(c.y2 + 0.5) + "\" stroke=\"" + colour(c.color) + "\" stroke-width=\""
                   + std::to_string(std::max(c.width, 1)) + "\" stroke-linecap=\"round\"/>\n";
            break;
        case RecordingDevice::Op::Rectangle: {
            const int pen = std::max(c.width, 1);
            const double m = penCentre(pen);
            // The corners may come in either order, while SVG takes no negative size. From x 10 to
            // 4 with a pen of 1, the outline runs from 4.5 to 10.5 and covers the pixels 4 to 10
            // inclusive.
            out += "<rect x=\"" + number(std::min(c.x1, c.x2) + m) + "\" y=\"" + number(std::min(c.y1, c.y2) + m)
                   + "\" width=\"" + std::to_string(std::abs(c.x2 - c.x1)) + "\" height=\""
                   + std::to_string(std::abs(c.y2 - c.y1)) + "\" fill=\"none\" stroke=\"" + colour(c.color)
                   + "\" stroke-width=\"" + std::to_string(pen) + "\"/>\n";
            break;
        }
        case RecordingDevice::Op::Text:
            // SVG places text by its baseline, the recording by its top, hence the ascent.
            out += "<text x=\"" + std::to_string(c.x1) + "\" y=\"" + std::to_string(c.y1 + atlas.ascent)
                   + "\" font-family=\"" + escaped(atlas.family) + "\" font-size=\"" + std::to_string(atlas.pixelSize)
                   + "\" fill=\"" + colour(c.color) + "\" xml:space=\"preserve\">" + escaped(c.text) + "</text>\n";
            break;
        }
    }
    out += "</g>\n";
    // Half a unit in, the stroke of width 1 fills the outermost pixels exactly.
    if (b > 0)
        out += "<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(chart.width - 1) + "\" height=\""
               + std::to_string(chart.height - 1) + "\" fill=\"none\" stroke=\"#000000\"/>\n";
    out += "</svg>\n";
    return out;
}

} // namespace trelvo::web
