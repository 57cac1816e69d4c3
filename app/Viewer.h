#pragma once

class QApplication;

namespace trelvo::app {

/// Opens the viewer on the figure files named on the command line (or the
/// bundled sample) and runs the event loop.
int runViewer(QApplication& app);

} // namespace trelvo::app
