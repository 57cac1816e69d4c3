/*
 * Gives the Qt tests their application object, a way to wait on the event loop, mouse events, and
 * small files and pictures to load. A global gtest environment makes the QApplication before the
 * first fixture builds a widget and deletes it after the last test. The mouse helpers share
 * QTest's timestamp counter and move it forward as they send, so the order of calls decides what
 * Qt sees as one gesture.
 */
#include "QtTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Every test of this program needs one QApplication, made before the first
// test and ended after the last (gtest_main has no room for it).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Qt reads this variable while the application is constructed, so it must be set before
        // that. A value given from outside wins, which allows a run on a real display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for its whole life, so they must outlive
        // this function.
        static int argc = 1;
        static char arg0[] = "trelvo-tests";
        static char* argv[] = {arg0, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

// The initialiser runs before main and so registers the environment in time. Googletest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

std::uint32_t crc32(const QByteArray& data)
{
    // The bitwise CRC-32 that PNG uses. The term 0 - (crc & 1) is all ones or zero, so the
    // polynomial is applied only when the low bit is set.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void putBe32(QByteArray& b, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

namespace trelvo::test {

void runEventLoopPast(int ms)
{
    // A coarse timer may tick up to 5% late.
    bool passed = false;
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setSingleShot(true);
    QObject::connect(&reference, &QTimer::timeout, [&] { passed = true; });
    // An interval of 300 gives 300 + 30 + 5 = 335 ms, and 1 gives 1 + 0 + 5 = 6, so the fixed 5
    // covers short intervals whose tenth rounds to zero.
    reference.start(ms + ms / 10 + 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passed; }, ms + 60000)) << "the event loop never ran";
    // One more pass for events that became due together with the reference timer.
    QCoreApplication::processEvents();
}

void WidgetFixture::SetUp()
{
    widget = std::make_unique<TrelvoWidget>();
    widget->resize(m_size);
    widget->newInstance();
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

Picture solidPicture(int width, int height, std::uint32_t rgb)
{
    Picture p;
    p.width = width;
    p.height = height;
    // The cast comes before the multiplication, so a large size does not overflow int.
    p.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u | rgb);
    return p;
}

QByteArray pngHeaderClaiming(std::uint32_t width, std::uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    putBe32(chunk, width);
    putBe32(chunk, height);
    chunk.append(char(8)); // bit depth
    chunk.append(char(2)); // colour type: RGB
    chunk.append(char(0));
    chunk.append(char(0));
    chunk.append(char(0));
    // The length counts the 13 data bytes alone, while the CRC also covers the chunk type, which
    // is why the chunk starts with IHDR.
    putBe32(png, 13);
    png.append(chunk);
    putBe32(png, crc32(chunk));
    return png;
}

void keepForInspection(const QImage& image, const QString& name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("trelvo-qt-test-output"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    image.save(path);
    std::fprintf(stderr, "kept %s for inspection\n", qPrintable(path));
}

void sendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent e(type, QPointF(at), to.mapToGlobal(QPointF(at)), button, held, modifiers);
    QTest::lastMouseTimestamp += 1;
    e.setTimestamp(static_cast<quint64>(QTest::lastMouseTimestamp));
    if (type == QEvent::MouseButtonRelease)
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // sendEvent runs the handlers before it returns and does not take ownership, so an event on
    // the stack will do.
    QApplication::sendEvent(&to, &e);
}

void doubleClick(QWidget& to, QPoint at, Qt::MouseButton button)
{
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        // Qt reports the buttons held after the event, so a release carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), to.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        e.setTimestamp(static_cast<quint64>(++QTest::lastMouseTimestamp));
        QApplication::sendEvent(&to, &e);
    }
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace trelvo::test
