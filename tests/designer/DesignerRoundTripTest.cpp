// Qt Designer's own form editor, offscreen: the control in its widget box, its
// properties edited through Designer's property sheet and written to the .ui.
#include "DesignerTestSupport.h"

#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/MemberTable.h"
#include "trelvo/platform/host/PropertyBag.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QMap>
#include <QImage>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtDesigner/QDesignerWidgetFactoryInterface>
#include <QtDesigner/QExtensionManager>
#include <QtUiTools/QUiLoader>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QString kClass = QStringLiteral("trelvo::TrelvoWidget");

const char* kEmptyForm = R"(<ui version="4.0"><class>Form</class>
<widget class="QWidget" name="Form"><property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property></widget>
</ui>)";

class DesignerRoundTrip : public ::testing::Test {
protected:
    // One form editor for the whole program, as Designer has: the plugin registers with the first one.
    static void SetUpTestSuite()
    {
        if (core)
            return;
        // Designer looks for plugins in <library path>/designer.
        QDir plugins(QStringLiteral(TRELVO_DESIGNER_PLUGIN_DIR));
        plugins.cdUp();
        QApplication::addLibraryPath(plugins.absolutePath());
        core = QDesignerComponents::createFormEditor(nullptr);
        QDesignerComponents::createTaskMenu(core, nullptr);
        QDesignerComponents::initializePlugins(core);
        QDesignerComponents::initializeResources();
        core->setWidgetBox(QDesignerComponents::createWidgetBox(core, nullptr));
        core->setPropertyEditor(QDesignerComponents::createPropertyEditor(core, nullptr));
        new QDesignerIntegration(core, core);
    }

    void TearDown() override
    {
        for (QDesignerFormWindowInterface* window : windows)
            delete window;
    }

    QDesignerFormWindowInterface* newForm(const QString& contents)
    {
        QDesignerFormWindowInterface* window = core->formWindowManager()->createFormWindow(nullptr);
        windows.push_back(window);
        window->setContents(contents);
        return window;
    }

    // The control placed on a new form, as a drop from the widget box does.
    trelvo::TrelvoWidget* placeControl(QDesignerFormWindowInterface* window)
    {
        QWidget* widget = core->widgetFactory()->createWidget(kClass, window->mainContainer());
        auto* chart = qobject_cast<trelvo::TrelvoWidget*>(widget);
        if (chart) {
            chart->setObjectName(QStringLiteral("chart"));
            window->manageWidget(chart);
            core->propertyEditor()->setObject(chart);
        }
        return chart;
    }

    // Kept to the end of the program: Designer's components are not built to be torn down.
    static inline QDesignerFormEditorInterface* core = nullptr;
    std::vector<QDesignerFormWindowInterface*> windows;
};

TEST_F(DesignerRoundTrip, WidgetDatabaseListsTheControlInItsGroupWithItsIcon)
{
    QDesignerWidgetDataBaseInterface* db = core->widgetDataBase();
    const int index = db->indexOfClassName(kClass);
    ASSERT_NE(index, -1) << "Designer did not load the plugin";
    QDesignerWidgetDataBaseItemInterface* item = db->item(index);
    EXPECT_TRUE(item->isCustom());
    EXPECT_EQ(item->group(), QStringLiteral("Trelvo"));
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_EQ(item->includeFile(), QStringLiteral("trelvo-qt/TrelvoWidget.h"));
}

TEST_F(DesignerRoundTrip, EveryDesignableControlPropertyIsEditableAndStored)
{
    QDesignerFormWindowInterface* window = newForm(QString::fromLatin1(kEmptyForm));
    trelvo::TrelvoWidget* chart = placeControl(window);
    ASSERT_NE(chart, nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("background.bmp"));
    QImage backgroundImage(8, 8, QImage::Format_RGB32);
    backgroundImage.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(backgroundImage.save(picture));

    // A value unlike the current one for each property the widget itself declares.
    QList<QPair<QString, QVariant>> edits;
    const QMetaObject& mo = trelvo::TrelvoWidget::staticMetaObject;
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (!p.isWritable() || !p.isDesignable())
            continue;
        const QVariant now = chart->property(p.name());
        QVariant edit;
        switch (p.typeId()) {
        case QMetaType::Double: edit = now.toDouble() + 1.5; break;
        // As Designer's integer editor hands it over. 1 is a non-canonical flag value the control keeps.
        case QMetaType::Short: edit = now.toInt() == 0 ? 1 : 0; break;
        case QMetaType::Int: edit = now.toInt() ^ 0x00FF00FF; break;
        case QMetaType::Bool: edit = !now.toBool(); break;
        case QMetaType::QString: edit = picture; break;
        default: ADD_FAILURE() << p.name() << ": a property type this test does not know";
        }
        edits.append({QString::fromLatin1(p.name()), edit});
    }
    ASSERT_FALSE(edits.isEmpty());

    for (const auto& [name, value] : edits) {
        window->cursor()->setWidgetProperty(chart, name, value);
        EXPECT_TRUE(trelvo::test::sameStoredValue(chart->property(name.toLatin1().constData()), value))
            << name.toStdString() << ": Designer's edit did not reach the control";
    }

    const QByteArray saved = window->contents().toUtf8();
    const auto stored = trelvo::test::storedWidgets(saved, kClass);
    ASSERT_EQ(stored.size(), 1) << saved.toStdString();
    for (const auto& [name, value] : edits) {
        bool found = false;
        for (const auto& [storedName, storedValue] : stored[0].properties)
            if (storedName == name) {
                found = true;
                EXPECT_EQ(storedValue.toString(), value.toString()) << name.toStdString();
            }
        EXPECT_TRUE(found) << name.toStdString() << " is not in the saved form:\n" << saved.toStdString();
    }

    // And the saved form, loaded by a host, gives a control with those values.
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(TRELVO_DESIGNER_PLUGIN_DIR));
    QBuffer buffer;
    buffer.setData(saved);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    auto* loaded = form->findChild<trelvo::TrelvoWidget*>(QStringLiteral("chart"));
    ASSERT_NE(loaded, nullptr);
    for (const auto& [name, value] : edits)
        EXPECT_TRUE(trelvo::test::sameStoredValue(loaded->property(name.toLatin1().constData()), value))
            << name.toStdString();
}

TEST_F(DesignerRoundTrip, SwitchesAreCheckBoxesColoursArePickersAndTheUiKeepsTheControlsNumbers)
{
    QDesignerFormWindowInterface* window = newForm(QString::fromLatin1(kEmptyForm));
    trelvo::TrelvoWidget* chart = placeControl(window);
    ASSERT_NE(chart, nullptr);
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(core->extensionManager(), chart);
    ASSERT_NE(sheet, nullptr);
    auto shown = [&](const char* name) { return sheet->property(sheet->indexOf(QLatin1String(name))); };
    // Designer picks its editor by the value's type: a check box for a bool, a colour picker for a colour.
    EXPECT_EQ(shown("show3Daxes").typeId(), QMetaType::Bool);
    EXPECT_EQ(shown("show3Daxes").toBool(), true);
    EXPECT_EQ(shown("isPerspective").toBool(), false);
    EXPECT_EQ(shown("BackColor").typeId(), QMetaType::QColor);
    EXPECT_EQ(shown("BackColor").value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(shown("BorderStyle").typeId(), QMetaType::Int) << "a number, not a switch";

    // What the check box and the picker hand back reaches the control as its own values.
    window->cursor()->setWidgetProperty(chart, QStringLiteral("show3Daxes"), false);
    window->cursor()->setWidgetProperty(chart, QStringLiteral("isPerspective"), true);
    window->cursor()->setWidgetProperty(chart, QStringLiteral("LineColor"), QColor(255, 0, 0));
    window->cursor()->setWidgetProperty(chart, QStringLiteral("BackColor"), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(chart->show3Daxes(), 0);
    EXPECT_EQ(chart->isPerspective(), -1) << "a switch turned on is the control's True";
    EXPECT_EQ(chart->LineColor(), 0x0000FF);
    EXPECT_EQ(chart->BackColor(), 0xFF8000);
    EXPECT_EQ(shown("isPerspective").toBool(), true);

    // The .ui holds numbers, each once, as a host's form loader and uic expect them.
    const QByteArray saved = window->contents().toUtf8();
    const auto stored = trelvo::test::storedWidgets(saved, kClass);
    ASSERT_EQ(stored.size(), 1) << saved.toStdString();
    QMap<QString, QVariant> values;
    for (const auto& [name, value] : stored[0].properties) {
        EXPECT_FALSE(values.contains(name)) << name.toStdString() << " is stored twice:\n" << saved.toStdString();
        values[name] = value;
    }
    EXPECT_EQ(values.value(QStringLiteral("show3Daxes")).toInt(), 0) << saved.toStdString();
    EXPECT_EQ(values.value(QStringLiteral("isPerspective")).toInt(), -1) << saved.toStdString();
    EXPECT_EQ(values.value(QStringLiteral("LineColor")).toInt(), 0x0000FF) << saved.toStdString();
    EXPECT_EQ(values.value(QStringLiteral("BackColor")).toInt(), 0xFF8000) << saved.toStdString();
    EXPECT_FALSE(saved.contains("<bool>") || saved.contains("<color>")) << saved.toStdString();
    EXPECT_EQ(trelvo::test::storedWidgets(window->contents().toUtf8(), kClass)[0].properties, stored[0].properties)
        << "a second save writes the same";

    // Opened again in Designer, the form has the same switches and colours.
    QDesignerFormWindowInterface* again = newForm(QString::fromUtf8(saved));
    auto* reopened = again->mainContainer()->findChild<trelvo::TrelvoWidget*>(QStringLiteral("chart"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->isPerspective(), -1);
    EXPECT_EQ(reopened->LineColor(), 0x0000FF);
    auto* sheetAgain = qt_extension<QDesignerPropertySheetExtension*>(core->extensionManager(), reopened);
    EXPECT_EQ(sheetAgain->property(sheetAgain->indexOf(QStringLiteral("LineColor"))).value<QColor>(), QColor(255, 0, 0));
}

TEST_F(DesignerRoundTrip, OpeningTheSampleFormAppliesItsProperties)
{
    const QByteArray ui = trelvo::test::readFile(QStringLiteral(TRELVO_TEST_DATA "/forms/trelvo-form.ui"));
    const auto stored = trelvo::test::storedWidgets(ui, kClass);
    ASSERT_EQ(stored.size(), 1);
    QDesignerFormWindowInterface* window = newForm(QString::fromUtf8(ui));
    auto* chart = window->mainContainer()->findChild<trelvo::TrelvoWidget*>(stored[0].name);
    ASSERT_NE(chart, nullptr);
    for (const auto& [name, value] : stored[0].properties)
        EXPECT_TRUE(trelvo::test::sameStoredValue(chart->property(name.toLatin1().constData()), value))
            << name.toStdString();

    // Saving it again writes the same values (the switches and colours after the others).
    const auto resaved = trelvo::test::storedWidgets(window->contents().toUtf8(), kClass);
    ASSERT_EQ(resaved.size(), 1);
    auto byName = [](const QList<QPair<QString, QVariant>>& properties) {
        QMap<QString, QVariant> m;
        for (const auto& [name, value] : properties)
            m.insert(name, value);
        return m;
    };
    EXPECT_EQ(resaved[0].properties.size(), stored[0].properties.size());
    EXPECT_EQ(byName(resaved[0].properties), byName(stored[0].properties));
}

// Designer's property sheet checked against the control's member table: a
// read-write member added to the table and not offered by Designer fails here.
class MemberTable : public DesignerRoundTrip {};

TEST_F(MemberTable, DesignersPropertySheetOffersEveryReadWritePropertyAtItsDefault)
{
    QDesignerFormWindowInterface* window = newForm(QString::fromLatin1(kEmptyForm));
    trelvo::TrelvoWidget* chart = placeControl(window);
    ASSERT_NE(chart, nullptr);
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(core->extensionManager(), chart);
    ASSERT_NE(sheet, nullptr);
    for (const trelvo::MemberEntry& m : trelvo::trelvoctlMembers()) {
        if (!m.isWritable())
            continue;
        const int index = sheet->indexOf(QString::fromLatin1(m.name));
        ASSERT_NE(index, -1) << m.name << " is not in Designer's property sheet";
        const bool browsable = (m.flags & trelvo::kFuncFlagNonBrowsable) == 0;
        EXPECT_EQ(sheet->isVisible(index), browsable) << m.name;
        if (!browsable)
            continue;
        const QVariant shown = sheet->property(index);
        // Designer's editors and its .ui writer know int, not short.
        EXPECT_NE(shown.typeId(), QMetaType::Short) << m.name;
        if (!m.isPersisted())
            continue;
        // Designer wraps a string in a value type of its own and shows switches and colours as
        // check boxes and colours: read the values from the control.
        const trelvo::Variant value =
            m.type == trelvo::ValueType::String
                ? trelvo::Variant(chart->property(m.name).toString().toStdString())
                : trelvo::Variant(chart->property(m.name).toDouble());
        EXPECT_TRUE(trelvo::equalsDefault(value, m.defaultValue.toVariant()))
            << m.name << ": a placed control shows " << shown.toString().toStdString();
    }
}

} // namespace
