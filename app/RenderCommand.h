#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::app {

/// The bytes of a file of the chart a control shows, in one format (the file
/// is named for messages); throws trelvo::Error.
using ImageEncoder = std::function<std::string(Trelvoctl& control, const std::string& fileName)>;
/// Encoders of the formats that need more than the core, by lower-case extension ("jpg").
using ImageEncoders = std::map<std::string, ImageEncoder>;

/// The extensions of the images that the viewer program writes for the
/// render command (with Qt), rather than the command itself.
const std::vector<std::string>& viewerImageExtensions();

/// `trelvo render FIGURE... -o OUT [options]`: renders figure files to
/// images with no display, each figure in one view or turned through
/// several. BMP and PNG are encoded here, with no Qt; `more` encodes other
/// formats. Every file goes through the atomic save. Returns the process exit status; what it wrote goes to `out`,
/// messages to `err`.
int runRender(const std::vector<std::string>& args, std::string& out, std::string& err, const ImageEncoders& more = {});

/// Whether the render command's arguments name an image that only the
/// viewer program writes (see viewerImageExtensions()).
bool renderNeedsViewer(const std::vector<std::string>& args);

/// The usage text of the render command.
std::string renderUsage();

} // namespace trelvo::app
