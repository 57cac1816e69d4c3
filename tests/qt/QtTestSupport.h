#pragma once
#include "../support/ColorCount.h"
#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/platform/host/Picture.h"

#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace trelvo::test {

/// Writes bytes to a file; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
/// A solid picture.
Picture solidPicture(int width, int height, std::uint32_t rgb);
/// A PNG file of only a signature and an IHDR chunk claiming width x height (CRC correct).
QByteArray pngHeaderClaiming(std::uint32_t width, std::uint32_t height);
/// Writes the image next to the test output when a pixel check fails, so a person can look.
void keepForInspection(const QImage& image, const QString& name);
/// Runs the event loop for at least `ms` and until a precise timer started
/// now and due a little after that has ticked, however busy the machine is:
/// every timer due by `ms`, coarse ones included, has then had its chance.
/// The way to show that a timer does not tick.
void runEventLoopPast(int ms);

/// Sends a mouse event to a widget as a window system would, stamped with
/// the clock QTest's own input uses: a millisecond an event, and past the
/// double-click time after a release, so that gestures one after another
/// are no double clicks. Explicit events, as QTest keeps its own record of
/// the buttons held across tests.
void sendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = {});
/// A double click as a window system sends it: press, release, the second
/// press as Qt's double-click event, release, a millisecond apart.
void doubleClick(QWidget& to, QPoint at, Qt::MouseButton button = Qt::LeftButton);

/// A fixture with a new instance of the widget, shown on the screen at `size`.
class WidgetFixture : public ::testing::Test {
protected:
    explicit WidgetFixture(QSize size = QSize(400, 300)) : m_size(size) {}
    void SetUp() override;
    void TearDown() override { widget.reset(); }
    ChartWindow& chart() { return widget->chartWindow(); }

    std::unique_ptr<TrelvoWidget> widget;

private:
    QSize m_size;
};

} // namespace trelvo::test
