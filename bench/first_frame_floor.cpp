// The floor under the viewer's start: the least a Qt main window with a
// menu bar and a status bar's text takes to show a chart-coloured area on
// the screen. first_frame_probe times it as it times the viewer.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QWidget>

namespace {

/// Pure blue all over, the colour the probe looks for.
class Blue : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 255)); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new Blue);
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.menuBar()->addMenu(QStringLiteral("&Edit"));
    window.statusBar()->showMessage(QStringLiteral("Opened cube.txt"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
