#pragma once
#include <string>
#include <vector>

namespace trelvo::app {

/// `trelvo render FIGURE -o OUT [options]`: renders a figure file to a BMP or
/// PNG image with no display. Returns the process exit status; messages go to
/// `out` and `err`.
int runRender(const std::vector<std::string>& args, std::string& out, std::string& err);

/// The usage text of the render command.
std::string renderUsage();

} // namespace trelvo::app
