// Printing through Qt print support to a real CUPS queue. Needs the private
// server of scripts/cups-test-env.sh, whose exports name the folder where
// its PDF queue writes (TRELVO_PRINT_TEST_DIR) and the server (CUPS_SERVER).
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo-qt/WindowCapture.h"
#include "trelvo/platform/basics/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace trelvo;
using namespace trelvo::test;

namespace {

constexpr int kWaitForPdfMs = 90000;

QStringList pdfsIn(const QString& dir)
{
    QStringList found;
    // cups-pdf may put a job in a per-user subfolder, depending on its configuration.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isDir())
            found << pdfsIn(e.filePath());
        else if (e.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            found << e.filePath();
    }
    return found;
}

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The number of pages pdfinfo reports, or -1 while the file is not a whole PDF.
int pdfPages(const QString& path)
{
    int code = 0;
    const QString info = run(QStringLiteral("pdfinfo"), {path}, &code);
    if (code != 0)
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                         QRegularExpression::MultilineOption)
                                          .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(RealPrinter, PrintsTheChartAsOnePageOnTheDefaultPrinter)
{
    const QString outDir = qEnvironmentVariable("TRELVO_PRINT_TEST_DIR");
    if (outDir.isEmpty())
        GTEST_SKIP() << "TRELVO_PRINT_TEST_DIR is not set: run `eval \"$(scripts/cups-test-env.sh start)\"` "
                        "as root before the tests to print to a real CUPS PDF queue";
    ASSERT_TRUE(QFileInfo(outDir).isDir()) << outDir.toStdString();
    ASSERT_TRUE(QtHost::systemDefaultPrinter().has_value())
        << "Qt sees no default printer (is CUPS_SERVER exported from scripts/cups-test-env.sh?)";

    TrelvoWidget widget;
    widget.resize(320, 240);
    widget.newInstance();
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const Picture picture = grabWindowImage(widget.chartWindow());
    ASSERT_EQ(picture.width, 320);

    QSet<QString> before;
    for (const QString& f : pdfsIn(outDir))
        before.insert(f);

    Printer& printer = widget.host().defaultPrinter();
    printer.paintPicture(picture, 0, 0);
    printer.endDoc();

    QString pdf;
    int pages = -1;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            for (const QString& f : pdfsIn(outDir)) {
                if (before.contains(f))
                    continue;
                pages = pdfPages(f);
                if (pages > 0) {
                    pdf = f;
                    return true;
                }
            }
            return false;
        },
        kWaitForPdfMs);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF arrived in " << outDir.toStdString() << " within " << kWaitForPdfMs
                                << " ms";
    EXPECT_EQ(pages, 1) << pdf.toStdString();

    // What arrived is the chart, at the top-left of the page: render the page
    // and look for the frame's colours there.
    QTemporaryDir tmp;
    const QString prefix = tmp.filePath(QStringLiteral("page"));
    int code = 0;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix},
        &code);
    ASSERT_EQ(code, 0) << "pdftoppm failed on " << pdf.toStdString();
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // At 72 dpi a 320-pixel chart at 96 dpi is 240 points wide; the printable
    // area starts within an inch of the corner.
    const QImage corner = page.copy(0, 0, std::min(page.width(), 72 + 260), std::min(page.height(), 72 + 200));
    const QImage rest = page.copy(page.width() / 2, page.height() / 2, page.width() / 2, page.height() / 2);
    auto purplish = [](const QImage& img) {
        return countPixels(img, [](QRgb c) { return qRed(c) > 80 && qBlue(c) > 80 && qGreen(c) < 60; });
    };
    if (purplish(corner) == 0)
        keepForInspection(page, QStringLiteral("printed-page"));
    EXPECT_GT(purplish(corner), 0) << "the XY plane's colour at the page's top-left";
    EXPECT_EQ(purplish(rest), 0) << "nothing far from the top-left";
}
