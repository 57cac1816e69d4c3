/*
 * Turns the command line into a viewer session, either an interactive window or a single
 * screenshot. runViewer settles the arguments before it creates a window, so a usage error returns
 * 2 and help returns 0 with nothing shown. The window is then shown before the figures are opened,
 * the bundled sample standing in when no file is named. With a screenshot name, control goes to a
 * bounded wait, a capture and a save, whose status is returned without entering the main event
 * loop; otherwise app.exec() runs.
 */
#include "Viewer.h"

#include "ImageFile.h"
#include "MainWindow.h"
#include "ProgramUsage.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/Version.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#ifndef TRELVO_SAMPLES_DIR
#define TRELVO_SAMPLES_DIR ""
#endif

namespace trelvo::app {

namespace {

/// The sample figure the viewer opens with: installed beside the program, else the source tree's.
QString bundledSample()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Order is precedence: the first folder that holds the sample wins, so an installed copy is
    // preferred to the source tree's.
    const QStringList dirs{exeDir + QStringLiteral("/../share/trelvo/samples"), exeDir + QStringLiteral("/samples"),
                           QString::fromUtf8(TRELVO_SAMPLES_DIR)};
    for (const QString& d : dirs) {
        const QString f = d + QStringLiteral("/house.txt");
        if (!d.isEmpty() && QFileInfo::exists(f))
            return QDir::cleanPath(f);
    }
    return {};
}

/// Waits, within a bound, until the window is on the screen and painted.
bool waitUntilShown(QWidget& window, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The bound is checked between rounds of event handling, so a slow handler can overrun it.
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed())
            break;
    }
    // A few more rounds for the paints that the exposure schedules.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked afresh, because the rounds above also run after a timeout: a window exposed during
    // them still counts, and one no longer exposed does not.
    return window.windowHandle() && window.windowHandle()->isExposed();
}

int takeScreenshot(MainWindow& window, const QString& output)
{
    if (!waitUntilShown(window, 10000)) {
        std::fprintf(stderr, "trelvo: the window did not appear on the screen within 10 s\n");
        return 1;
    }
    QScreen* screen = window.screen();
    // The pixels come from the screen, hence the wait for exposure first. A missing screen gives a
    // null image, so one check covers both failures.
    const QImage shot = screen ? screen->grabWindow(window.winId()).toImage() : QImage();
    if (shot.isNull()) {
        std::fprintf(stderr, "trelvo: the screen could not be captured\n");
        return 1;
    }
    try {
        saveImageFile(shot, output);
    } catch (const Error& e) {
        std::fprintf(stderr, "trelvo: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(output), shot.width(), shot.height());
    return 0;
}

} // namespace

int runViewer(QApplication& app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("trelvo"));

    QString screenshot;
    QStringList files;
    // QApplication has already taken out the options it recognises itself, so the unknown-option
    // check sees only the rest.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--screenshot") || a.startsWith(QLatin1String("--screenshot="))) {
            // "--screenshot" has 12 characters, so a longer argument has its "=" at index 12 and
            // the name from 13: "--screenshot=a.png" gives "a.png". A size of exactly 13 means
            // nothing follows the "=".
            const bool attached = a.size() > 12;
            if (attached ? a.size() == 13 : i + 1 >= args.size()) {
                std::fprintf(stderr, "trelvo: --screenshot needs a file name\n%s", kProgramUsage);
                return 2;
            }
            screenshot = attached ? a.mid(13) : args[++i];
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(kProgramUsage, stdout);
            return 0;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            std::fprintf(stderr, "trelvo: unknown option '%s'\n%s", qPrintable(a), kProgramUsage);
            return 2;
        } else {
            files << a;
        }
    }

    MainWindow window;
    const bool batch = !screenshot.isEmpty();
    window.setQuiet(batch);
    // The chart on the screen first; the window's icon (an SVG drawn for it) once it is there.
    QObject::connect(&window, &MainWindow::firstFrameShown, &app,
                     [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/trelvo/trelvo.svg"))); });
    window.firstFrameFirst();
    window.show();
    if (files.isEmpty()) {
        const QString sample = bundledSample();
        if (!sample.isEmpty())
            window.openFile(sample);
    } else {
        const bool ok = window.openFiles(files);
        // A failed open ends a screenshot run before any capture, while an interactive window
        // stays up.
        if (!ok && batch)
            return 1;
    }
    if (batch) {
        const int status = takeScreenshot(window, screenshot);
        window.close();
        return status;
    }
    return app.exec();
}

} // namespace trelvo::app
