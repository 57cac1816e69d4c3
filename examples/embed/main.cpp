// A small Qt host for the Trelvo chart: it builds a figure, sets a few
// properties, follows the chart's signals and saves the chart as a bitmap.
//
//   trelvo-embed             opens the window
//   trelvo-embed IMAGE.bmp   also plays a short scripted session, saves the
//                            chart to IMAGE.bmp and exits (runs headless with
//                            QT_QPA_PLATFORM=offscreen)
#include <trelvo-qt/ChartWindow.h>
#include <trelvo-qt/TrelvoWidget.h>
#include <trelvo/platform/basics/Error.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace {

// Colours are 0x00BBGGRR.
constexpr qint32 kRed = 0x0000FF, kGreen = 0x00AA00, kBlue = 0xFF0000, kGrey = 0x404040;

void addPyramid(trelvo::TrelvoWidget& chart)
{
    chart.AddPoint3D(-4, -4, 0, 3, kGrey); // points 1 to 4: the base
    chart.AddPoint3D(4, -4, 0, 3, kGrey);
    chart.AddPoint3D(4, 4, 0, 3, kGrey);
    chart.AddPoint3D(-4, 4, 0, 3, kGrey);
    chart.AddPoint3D(0, 0, 6, 5, kRed); // point 5: the apex
    for (qint16 i = 1; i <= 4; ++i) {
        chart.AddLine3DbyPoints(i, static_cast<qint16>(i % 4 + 1), 1, kBlue);
        chart.AddLine3DbyPoints(i, 5, 2, kGreen);
    }
}

// Stands in for the user's pointer so that the example can run without a
// person: a move with no button over the pixel where a figure point is drawn.
void hoverPoint(trelvo::TrelvoWidget& chart, int index)
{
    trelvo::Surface& surface = chart.control().PictWChart();
    const trelvo::ScreenPoint p = chart.control().screen(index);
    const int border = surface.BorderStyle();
    const QPointF at(std::floor((p.x - surface.ScaleLeft()) * surface.innerWidthPixels() / surface.ScaleWidth()) + border,
                     std::floor((p.y - surface.ScaleTop()) * surface.innerHeightPixels() / surface.ScaleHeight()) + border);
    QWidget& window = chart.chartWindow();
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
}

void pressKey(trelvo::TrelvoWidget& chart, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&chart.chartWindow(), &press);
    QApplication::sendEvent(&chart.chartWindow(), &release);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: trelvo-embed [IMAGE.bmp]\n");
        return 2;
    }

    QWidget window;
    window.setWindowTitle("Trelvo embedded");
    auto* chart = new trelvo::TrelvoWidget;
    auto* status = new QLabel("Hover a point or a segment; arrow keys turn the view.");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(chart, 1);
    layout->addWidget(status);

    chart->newInstance();
    // Properties, through the C++ accessors or the meta-object system (as a form or a script would set them).
    chart->setXmin(-6);
    chart->setXmax(6);
    chart->setYmin(-6);
    chart->setYmax(6);
    chart->setZmin(0);
    chart->setZmax(8);
    chart->setShow3DaxesNames(trelvo::kTrue);
    chart->setProperty("show3Dboundaries", QVariant::fromValue<qint16>(trelvo::kFalse));
    chart->setProperty("BackColor", 0xF0F0F0);

    // The chart's events are signals carrying the control's variables by reference.
    QObject::connect(chart, &trelvo::TrelvoWidget::PointSelected, status,
                     [status](double& x, double& y, double& z, qint16& width, qint32&) {
                         status->setText(QString("Point (%1, %2, %3), %4 px").arg(x).arg(y).arg(z).arg(width));
                         std::printf("point selected: %g %g %g\n", x, y, z);
                     });
    QObject::connect(chart, &trelvo::TrelvoWidget::LineSelected, status,
                     [status](double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, qint16&,
                              qint32&) {
                         status->setText(QString("Segment (%1, %2, %3) to (%4, %5, %6)")
                                             .arg(x1).arg(y1).arg(z1).arg(x2).arg(y2).arg(z2));
                     });
    QObject::connect(chart, &trelvo::TrelvoWidget::angle1Changed, chart,
                     [chart] { std::printf("view turned: angle1 %g\n", chart->angle1()); });

    window.resize(480, 420);
    window.show();
    QApplication::processEvents();
    addPyramid(*chart);

    if (args.size() == 1)
        return app.exec();

    hoverPoint(*chart, 5);
    pressKey(*chart, Qt::Key_Left);
    try {
        chart->SaveImage(args[1]);
    } catch (const trelvo::Error& e) {
        std::fprintf(stderr, "trelvo-embed: %s\n", e.what());
        return 1;
    }
    std::printf("saved %s\n", qPrintable(args[1]));
    return 0;
}
