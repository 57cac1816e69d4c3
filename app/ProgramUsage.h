#pragma once
#include <string>
#include <vector>

namespace trelvo::app {

/// The usage text of the trelvo program, the same from the front and from the viewer.
inline constexpr char kProgramUsage[] =
    "usage: trelvo [FIGURE...]                  open the viewer on the figure (several: the first with the\n"
    "                                           others appended, a merged figure saved under a new name)\n"
    "       trelvo --screenshot[=]OUT.png [FIGURE...]   show the viewer, save a screenshot of it and quit\n"
    "       trelvo render FIGURE... -o OUT [options]  render without a display (trelvo render --help)\n"
    "       trelvo --help | --version\n";

/// Answers --help (the usage on standard output) or --version, wherever it
/// comes among the viewer's arguments, with no display. Returns the exit
/// status, or -1 when neither is asked for.
int answerHelpOrVersion(const std::vector<std::string>& args);

} // namespace trelvo::app
