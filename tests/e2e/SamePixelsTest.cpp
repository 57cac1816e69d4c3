// One figure, three ways to its pixels: `trelvo render`, the core alone (the
// headless host over the raster device, in a process with no Qt library) and
// the shown widget. All three are the same, byte for byte, text included.
#include "E2eSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo-qt/WindowCapture.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using namespace trelvo;
using namespace trelvo::e2e;

namespace {

// One figure with the options it is drawn with. Each option reaches the renderers by two paths, as
// a command-line flag in the test body and as a property call in widgetPicture, so a new field has
// to be added to both.
struct Case {
    const char* name;
    const char* sample;
    int width, height;
    bool border, perspective;
    bool axisNames = false;
};

const Case kCases[] = {
    {"house-border", "house.txt", 400, 300, true, false},
    {"pyramid", "pyramid.txt", 640, 480, false, false},
    {"octahedron-perspective-border", "octahedron.txt", 300, 200, true, true},
    {"house-axis-names", "house.txt", 400, 300, false, false, true},
};

// gtest finds this overload through the argument's namespace; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

QString sample(const Case& c)
{
    return QStringLiteral(TRELVO_SAMPLES_DIR "/") + QLatin1String(c.sample);
}

// A file that cannot be opened gives an empty array, so the size check in the test fails on it
// before anything is decoded.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Picture decode(const QByteArray& bytes)
{
    return decodeBmp(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

/// The figure in a shown widget, as its chart window shows it.
Picture widgetPicture(const Case& c)
{
    TrelvoWidget widget;
    widget.resize(c.width, c.height);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.setBorderStyle(c.border ? 1 : 0);
    widget.LoadFigure(sample(c), kTrue);
    if (c.perspective)
        widget.setIsPerspective(kTrue);
    if (c.axisNames)
        widget.setShow3DaxesNames(kTrue);
    // Show3D comes after the switches, so the picture grabbed next is drawn with them in force.
    widget.Show3D(kTrue);
    return grabWindowImage(widget.chartWindow());
}

class SamePixels : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(SamePixels, RenderHeadlessHostAndWidgetAgree)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both programs get this size and the same flag list, so a difference between their files
    // cannot come from the arguments.
    const QString size = QStringLiteral("%1x%2").arg(c.width).arg(c.height);
    QStringList flags;
    if (c.border)
        flags << QStringLiteral("--border");
    if (c.perspective)
        flags << QStringLiteral("--perspective");
    if (c.axisNames)
        flags << QStringLiteral("--axis-names");

    const QString rendered = dir.filePath(QStringLiteral("render.bmp"));
    const ProgramRun render = runTrelvo(QStringList{QStringLiteral("render"), sample(c), QStringLiteral("-o"),
                                                    rendered, QStringLiteral("--size"), size}
                                        + flags);
    ASSERT_EQ(render.exitCode, 0) << render.describe().toStdString();
    const QString headless = dir.filePath(QStringLiteral("headless.bmp"));
    const ProgramRun core =
        runProgram(QStringLiteral(TRELVO_HEADLESS_RENDER), QStringList{sample(c), headless, size} + flags);
    ASSERT_EQ(core.exitCode, 0) << core.describe().toStdString();

    const QByteArray renderBytes = readAll(rendered), headlessBytes = readAll(headless);
    // A BMP's two headers take 14 + 40 = 54 bytes, so a file no longer than that has no pixels.
    // The ASSERT ends the test before decodeBmp would be given such a file.
    ASSERT_GT(renderBytes.size(), 54);
    const Picture fromRender = decode(renderBytes);
    EXPECT_EQ(fromRender.width, c.width);
    EXPECT_EQ(fromRender.height, c.height);
    const Picture fromWidget = widgetPicture(c);
    // Worked out apart from the checks below, so that pictures are written for inspection just
    // when the bytes or pixels differ.
    const bool same = renderBytes == headlessBytes && fromWidget.pixels == fromRender.pixels;
    EXPECT_EQ(renderBytes, headlessBytes) << "trelvo render and the headless host";
    EXPECT_EQ(fromWidget.width, fromRender.width);
    EXPECT_EQ(fromWidget.height, fromRender.height);
    EXPECT_TRUE(fromWidget.pixels == fromRender.pixels) << "the widget and trelvo render";
    if (!same) {
        const QImage a(rendered), b(headless);
        // QImage only wraps the pixel buffer of fromWidget; copy() gives the image its own memory.
        // At four bytes a pixel, a row of 400 pixels is 1600 bytes long.
        const QImage w = QImage(reinterpret_cast<const uchar*>(fromWidget.pixels.data()), fromWidget.width,
                                fromWidget.height, fromWidget.width * 4, QImage::Format_RGB32)
                             .copy();
        ADD_FAILURE() << keepForInspection(QLatin1String(c.name) + QStringLiteral("-headless"), b, a).toStdString();
        ADD_FAILURE() << keepForInspection(QLatin1String(c.name) + QStringLiteral("-widget"), w, a).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, SamePixels, ::testing::ValuesIn(kCases), [](const auto& info) {
    // gtest takes letters, digits and underscores in a parameter's name, so house-axis-names is
    // registered as house_axis_names.
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(HeadlessPixels, NeedNoQtLibrary)
{
    // ldd also lists the libraries that other libraries bring in, so a Qt dependency of
    // libtrelvo.so itself would show here. Finding libtrelvo.so first proves that the program uses
    // the shared core.
    const ProgramRun ldd = runProgram(QStringLiteral("ldd"), {QStringLiteral(TRELVO_HEADLESS_RENDER)});
    ASSERT_EQ(ldd.exitCode, 0) << ldd.describe().toStdString();
    EXPECT_TRUE(ldd.out.contains(QStringLiteral("libtrelvo.so"))) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(QStringLiteral("libtrelvo-qt"))) << ldd.out.toStdString();
}

int main(int argc, char** argv)
{
    // A platform chosen in the environment is kept. The variable has to be set before QApplication
    // is constructed, since the constructor loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
