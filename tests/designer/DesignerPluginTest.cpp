// The plugin as Designer and QUiLoader load it: a library file found by QPluginLoader.
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/ToolboxBitmap.h"

#include <QFileInfo>
#include <QIcon>
#include <QJsonObject>
#include <QPluginLoader>
#include <QXmlStreamReader>
#include <QtTest/QTest>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DesignerPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        loader.setFileName(QStringLiteral(TRELVO_DESIGNER_PLUGIN_FILE));
        ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
        plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
        ASSERT_NE(plugin, nullptr) << "the plugin's object is not a QDesignerCustomWidgetInterface";
    }

    QPluginLoader loader;
    QDesignerCustomWidgetInterface* plugin = nullptr;
};

TEST_F(DesignerPlugin, DeclaresTheCustomWidgetInterfaceInItsMetaData)
{
    // Designer sorts plugins by this IID before it instantiates any.
    EXPECT_EQ(loader.metaData().value("IID").toString(), QStringLiteral(QDesignerCustomWidgetInterface_iid));
}

TEST_F(DesignerPlugin, NamesTheWidgetClassAndItsPublicHeader)
{
    // uic writes `new <name>` and `#include <includeFile>`: both must be what a host can compile.
    EXPECT_EQ(plugin->name(), QString::fromLatin1(trelvo::TrelvoWidget::staticMetaObject.className()));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TRELVO_PUBLIC_INCLUDE_DIR "/") + plugin->includeFile()))
        << plugin->includeFile().toStdString();
    EXPECT_EQ(plugin->group(), QStringLiteral("Trelvo"));
    EXPECT_FALSE(plugin->isContainer());
}

TEST_F(DesignerPlugin, DomXmlDescribesTheSameClass)
{
    // Designer refuses a widget whose domXml names another class than name().
    QXmlStreamReader xml(plugin->domXml());
    QString widgetClass;
    while (!xml.atEnd() && widgetClass.isEmpty())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"widget")
            widgetClass = xml.attributes().value("class").toString();
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(widgetClass, plugin->name());
}

TEST_F(DesignerPlugin, IconIsTheToolboxBitmap)
{
    const trelvo::Picture bitmap = trelvo::toolboxBitmap();
    const QIcon icon = plugin->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(bitmap.width, bitmap.height)).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(bitmap.width, bitmap.height));
    int differing = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            differing += image.pixel(x, y) != bitmap.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the icon that are not the toolbox bitmap's";
}

TEST_F(DesignerPlugin, CreatesALiveWidgetThatKeepsPropertiesSetBeforeItIsShown)
{
    QWidget parent;
    parent.resize(320, 240);
    QWidget* created = plugin->createWidget(&parent);
    auto* chart = qobject_cast<trelvo::TrelvoWidget*>(created);
    ASSERT_NE(chart, nullptr) << "not a trelvo::TrelvoWidget of the library the host links";
    EXPECT_EQ(chart->parentWidget(), &parent);

    // A form loader sets the stored properties right after creating the widget, before the first show.
    ASSERT_TRUE(chart->setProperty("Xmax", 33.5));
    ASSERT_TRUE(chart->setProperty("show3Daxes", QVariant::fromValue<qint16>(1)));
    chart->resize(320, 240);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(chart->property("Xmax").toDouble(), 33.5);
    EXPECT_EQ(chart->property("show3Daxes").value<qint16>(), 1);
    EXPECT_EQ(chart->AddPoint3D(1, 2, 3, 4, 0x00FF00FF), trelvo::kTrue) << chart->lastError().toStdString();
}

TEST_F(DesignerPlugin, PropertySetsFromTheMetaObjectSystemDoNotThrow)
{
    // Designer and QUiLoader write properties through QMetaProperty; an exception would cross Qt's frames.
    QWidget parent;
    std::unique_ptr<QWidget> created(plugin->createWidget(&parent));
    auto* chart = qobject_cast<trelvo::TrelvoWidget*>(created.get());
    ASSERT_NE(chart, nullptr);
    EXPECT_NO_THROW(chart->setProperty("PictureFileName", QStringLiteral("no-such-picture.bmp")));
    EXPECT_FALSE(chart->lastError().isEmpty());
}

} // namespace
