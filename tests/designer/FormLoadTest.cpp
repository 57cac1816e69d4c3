// A .ui form placing the control, loaded at run time as a host would with QUiLoader.
#include "DesignerTestSupport.h"
#include "../support/ColorCount.h"

#include "trelvo-qt/TrelvoWidget.h"

#include <QBuffer>
#include <QImage>
#include <QtTest/QTest>
#include <QtUiTools/QUiLoader>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kForm = QStringLiteral(TRELVO_TEST_DATA "/forms/trelvo-form.ui");

// Returns the form as sole owner of its widget tree, so a chart found in it lives only as long as
// the returned pointer. A load failure is recorded without stopping the test, hence the null check
// in each caller.
std::unique_ptr<QWidget> loadForm(QUiLoader& loader, const QByteArray& ui)
{
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    EXPECT_NE(form, nullptr) << loader.errorString().toStdString();
    return form;
}

// Reads the same form file twice over: the loader builds live widgets from ui, while stored holds
// what the XML says, giving the tests expected values that did not pass through the loader.
class FormLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the build's plugin, so an installed copy cannot stand in for it.
        loader.clearPluginPaths();
        loader.addPluginPath(QStringLiteral(TRELVO_DESIGNER_PLUGIN_DIR));
        ui = trelvo::test::readFile(kForm);
        stored = trelvo::test::storedWidgets(ui, QStringLiteral("trelvo::TrelvoWidget"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // stored[0] without checking the size.
        ASSERT_EQ(stored.size(), 1);
        ASSERT_GE(stored[0].properties.size(), 5) << "the form should set a good part of the properties";
    }

    QUiLoader loader;
    QByteArray ui;
    QList<trelvo::test::StoredWidget> stored;
};

TEST_F(FormLoad, LoaderOffersTheControl)
{
    EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("trelvo::TrelvoWidget")));
}

TEST_F(FormLoad, EveryStoredPropertyIsAppliedAndSurvivesTheFirstShow)
{
    auto form = loadForm(loader, ui);
    ASSERT_NE(form, nullptr);
    auto* chart = form->findChild<trelvo::TrelvoWidget*>(stored[0].name);
    ASSERT_NE(chart, nullptr) << "no live trelvo::TrelvoWidget named " << stored[0].name.toStdString();

    // The values are read only after the window is exposed, so a property that the first show
    // resets or overwrites is caught too.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const auto& [name, value] : stored[0].properties) {
        const QVariant actual = chart->property(name.toLatin1().constData());
        EXPECT_TRUE(trelvo::test::sameStoredValue(actual, value))
            << name.toStdString() << ": stored " << value.toString().toStdString() << ", the control has "
            << actual.toString().toStdString();
    }
    EXPECT_TRUE(chart->lastError().isEmpty()) << chart->lastError().toStdString();
}

TEST_F(FormLoad, FlagKeepsTheExactStoredValue)
{
    // show3DplaneXY is stored as 1, which the control tells apart from True (-1).
    auto form = loadForm(loader, ui);
    ASSERT_NE(form, nullptr);
    auto* chart = form->findChild<trelvo::TrelvoWidget*>(stored[0].name);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->show3DplaneXY(), 1);
    // Read through the widget and again from the control beneath it, so a flag normalised to -1 in
    // either place fails.
    EXPECT_EQ(chart->control().show3DplaneXY(), 1);
}

TEST_F(FormLoad, LoadedControlDrawsWithTheStoredBackColor)
{
    auto form = loadForm(loader, ui);
    ASSERT_NE(form, nullptr);
    auto* chart = form->findChild<trelvo::TrelvoWidget*>(stored[0].name);
    ASSERT_NE(chart, nullptr);
    form->resize(400, 320);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // Red and blue are both FF here, so the colour reads the same as 0x00BBGGRR and as the
    // 0xRRGGBB used for counting below.
    EXPECT_EQ(chart->AddPoint3D(0, 0, 0, 6, 0x00FF00FF), trelvo::kTrue) << chart->lastError().toStdString();
    chart->Show3D(trelvo::kTrue);
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The form's BackColor, 0x00BBGGRR.
    qint32 back = -1;
    for (const auto& [name, value] : stored[0].properties)
        if (name == u"BackColor")
            back = value.toInt();
    ASSERT_NE(back, -1) << "the form should set BackColor";
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF, which is 0x0080FF
    // once the mask below drops the alpha byte.
    const QRgb backRgb = qRgb(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
    const int backPixels = trelvo::test::countColor(image, backRgb & 0xFFFFFF);
    const int pointPixels = trelvo::test::countColor(image, 0xFF00FF);
    // Over half the pixels must match, which leaves room for axes, planes and the point drawn on
    // top.
    EXPECT_GT(backPixels, image.width() * image.height() / 2) << "the chart is not painted in the form's BackColor";
    EXPECT_GT(pointPixels, 0) << "the added point is not drawn";
}

} // namespace
