#include "TrelvoWidgetPlugin.h"

#include "ChartPropertySheet.h"

#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/ToolboxBitmap.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

namespace trelvo {

namespace {

QImage toolboxImage()
{
    const Picture picture = toolboxBitmap();
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, picture.pixel(x, y));
    return image;
}

} // namespace

TrelvoWidgetPlugin::TrelvoWidgetPlugin(QObject* parent) : QObject(parent) {}

QString TrelvoWidgetPlugin::name() const { return QStringLiteral("trelvo::TrelvoWidget"); }
QString TrelvoWidgetPlugin::group() const { return QStringLiteral("Trelvo"); }
QString TrelvoWidgetPlugin::toolTip() const { return QStringLiteral("Trelvo 3D wireframe chart"); }

QString TrelvoWidgetPlugin::whatsThis() const
{
    return QStringLiteral("A small 3D wireframe figure in a reference frame, turned with the mouse and the keys.");
}

QString TrelvoWidgetPlugin::includeFile() const { return QStringLiteral("trelvo-qt/TrelvoWidget.h"); }
QIcon TrelvoWidgetPlugin::icon() const { return QIcon(QPixmap::fromImage(toolboxImage())); }
bool TrelvoWidgetPlugin::isContainer() const { return false; }

QWidget* TrelvoWidgetPlugin::createWidget(QWidget* parent)
{
    auto* widget = new TrelvoWidget(parent);
    // A placed control starts from its defaults now, so that the form's stored
    // properties, applied next, are not reset when the widget is first shown.
    widget->newInstance();
    // Designer and QUiLoader set properties through the meta-object system, which cannot take exceptions.
    widget->setThrowOnError(false);
    return widget;
}

bool TrelvoWidgetPlugin::isInitialized() const { return m_core != nullptr; }

void TrelvoWidgetPlugin::initialize(QDesignerFormEditorInterface* core)
{
    // A form loader initializes without a form editor: stay uninitialized for Designer's own call.
    if (!core || core == m_core)
        return;
    m_core = core;
    QExtensionManager* manager = core->extensionManager();
    manager->registerExtensions(new ChartPropertySheetFactory(manager), Q_TYPEID(QDesignerPropertySheetExtension));
}

QString TrelvoWidgetPlugin::domXml() const
{
    return QStringLiteral(R"(<ui language="c++">
 <widget class="trelvo::TrelvoWidget" name="trelvoWidget">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>320</width><height>240</height></rect>
  </property>
 </widget>
</ui>
)");
}

} // namespace trelvo
