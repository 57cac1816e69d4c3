// The widget and the viewer checked against the control's member table: a
// member added to the table and forgotten in either fails here.
#include "MainWindow.h"
#include "PropertiesPanel.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/MemberTable.h"
#include "trelvo/automation/TypeLibrary.h"
#include "trelvo/platform/basics/Error.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace trelvo;

namespace {

// Properties and invokables the widget has of its own, outside the control's interface.
const std::set<std::string> kWidgetOnlyProperties = {
    "throwOnError", "modifiedKeysToHost",  "wheelZoom",           "zoomAboutPointer", "ctrlDragPans",
    "liveTurning",  "pickTolerance",       "turnDegreesPerPixel", "focusFollowsPointer", "smoothLines"};
// Names listed here are excused from the reverse check only. A new invokable of the widget has to
// enter the member table or this set, or that check fails.
const std::set<std::string> kWidgetOnlyMethods = {"lastError", "lastErrorCategory"};

// Gives the Qt type the widget must use for a type of the member table. Flags and 16-bit integers
// both become a short, so a flag declared as bool in the widget would fail. A property bag has no
// counterpart and ends as UnknownType.
QMetaType::Type qtType(ValueType type)
{
    switch (type) {
    case ValueType::Double: return QMetaType::Double;
    case ValueType::Int16:
    case ValueType::Flag16: return QMetaType::Short;
    case ValueType::Int32: return QMetaType::Int;
    case ValueType::Single: return QMetaType::Float;
    case ValueType::String: return QMetaType::QString;
    case ValueType::Void: return QMetaType::Void;
    case ValueType::PropertyBag: break;
    }
    return QMetaType::UnknownType;
}

std::string name(const QMetaMethod& m)
{
    return m.name().toStdString();
}

/// Restores an environment variable on scope exit.
class EnvGuard {
public:
    // The initialisers read the old value before the body overwrites it.
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // qgetenv() returns an empty array both for an unset variable and for an empty one; m_had
        // tells them apart, so an unset variable is removed again and not left behind empty.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; a string literal does.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(MemberTable, TheWidgetDeclaresEveryMemberAndEveryEvent)
{
    const QMetaObject& mo = TrelvoWidget::staticMetaObject;
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (m.isProperty()) {
            const int index = mo.indexOfProperty(m.name);
            // Indices below propertyOffset() belong to the base classes. The bound therefore
            // rejects a property that is missing (-1) as well as one that is merely inherited from
            // QWidget.
            ASSERT_GE(index, mo.propertyOffset()) << m.name << " is no Q_PROPERTY of TrelvoWidget";
            const QMetaProperty p = mo.property(index);
            EXPECT_EQ(p.metaType().id(), qtType(m.type)) << m.name;
            EXPECT_EQ(p.isWritable(), m.isWritable()) << m.name;
            // Property browsers leave out what the type library marks non-browsable.
            EXPECT_EQ(p.isDesignable(), (m.flags & kFuncFlagNonBrowsable) == 0) << m.name;
            if (m.isWritable()) {
                ASSERT_TRUE(p.hasNotifySignal()) << m.name;
                // The signal's name is fixed by the property's: angle1 must notify through
                // angle1Changed.
                EXPECT_EQ(name(p.notifySignal()), std::string(m.name) + "Changed");
            }
            continue;
        }
        bool found = false;
        for (int i = mo.methodOffset(); i < mo.methodCount() && !found; ++i) {
            const QMetaMethod method = mo.method(i);
            // Signals and slots are in the same list, so the kind is checked besides the name. The
            // loop ends at the first match, which means that of several overloads only the first
            // is compared.
            if (method.methodType() != QMetaMethod::Method || name(method) != m.name)
                continue;
            found = true;
            EXPECT_EQ(method.returnType(), qtType(m.type)) << m.name;
            // Has to stop the test on a mismatch, because the loop below uses the widget's
            // parameter count to index the table's parameters.
            ASSERT_EQ(method.parameterCount(), static_cast<int>(m.params.size())) << m.name;
            for (int k = 0; k < method.parameterCount(); ++k)
                EXPECT_EQ(method.parameterType(k), qtType(m.params[k].type)) << m.name << " parameter " << k + 1;
        }
        EXPECT_TRUE(found) << m.name << " is no Q_INVOKABLE of TrelvoWidget";
    }

    // Nothing the other way round, beyond what the widget keeps for itself.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const std::string property = mo.property(i).name();
        EXPECT_TRUE(findTrelvoctlMember(property) || kWidgetOnlyProperties.count(property))
            << "TrelvoWidget has the property " << property << ", which the member table lacks";
    }
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod method = mo.method(i);
        if (method.methodType() != QMetaMethod::Method)
            continue;
        // The mirror of the loop above: an invokable of the widget must be in the table or among
        // the widget's own.
        EXPECT_TRUE(findTrelvoctlMember(name(method)) || kWidgetOnlyMethods.count(name(method)))
            << "TrelvoWidget has the invokable " << name(method) << ", which the member table lacks";
    }

    for (const MemberDesc& e : trelvoctlEvents().members) {
        const QMetaMethod* signal = nullptr;
        // Declared outside the loop because signal points to it. The loop stops as soon as signal
        // is set, so the match is not overwritten by the next method.
        QMetaMethod candidate;
        for (int i = mo.methodOffset(); i < mo.methodCount() && !signal; ++i) {
            candidate = mo.method(i);
            if (candidate.methodType() == QMetaMethod::Signal && name(candidate) == e.name)
                signal = &candidate;
        }
        ASSERT_NE(signal, nullptr) << "no signal for the event " << e.name;
        // Only the number of parameters is compared, not their types.
        EXPECT_EQ(signal->parameterCount(), static_cast<int>(e.params.size())) << e.name;
    }
}

TEST(MemberTable, TheViewerOffersEveryReadWriteProperty)
{
    // Never the user's own settings.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Must come before the window, which would otherwise start with the user's settings.
    // Destruction runs the other way: the window goes first, then the variable is restored, and
    // the temporary folder is removed last.
    const EnvGuard env("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    app::MainWindow window;
    TrelvoWidget& chart = window.chart();
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isWritable())
            continue;
        // Editors and actions are found by object name, which has to equal the member's name
        // exactly.
        const QString key = QString::fromLatin1(m.name);
        const QVariant value = chart.property(m.name);
        // In the properties panel, or a switch of the View menu.
        if (auto* box = window.findChild<QDoubleSpinBox*>(key)) {
            EXPECT_DOUBLE_EQ(box->value(), value.toDouble()) << m.name;
        } else if (auto* action = window.findChild<QAction*>(key)) {
            EXPECT_TRUE(action->isCheckable()) << m.name;
            // A flag counts as on for any value but zero, so it is not compared with 1.
            EXPECT_EQ(action->isChecked(), value.toInt() != 0) << m.name;
        } else {
            QWidget* editor = window.findChild<QWidget*>(key);
            // A missing editor gives a null pointer, which each qobject_cast passes on as null, so
            // it fails here with the message. Integer spin boxes also arrive in this branch, since
            // they are no QDoubleSpinBox.
            EXPECT_TRUE(qobject_cast<QAbstractButton*>(editor) || qobject_cast<QLineEdit*>(editor)
                        || qobject_cast<QAbstractSpinBox*>(editor))
                << "the viewer has no editor named " << m.name;
        }
    }
}

TEST(MemberTable, TheViewerGivesAPropertyNothingElseShowsAnEditorOfItsType)
{
    TrelvoWidget widget;
    widget.newInstance();
    app::PropertiesPanel panel(widget);
    const QObject window; // nothing in it edits a property yet
    panel.addOtherProperties(window);
    auto* group = panel.findChild<QGroupBox*>(QStringLiteral("otherProperties"));
    ASSERT_NE(group, nullptr);
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (m.isWritable()) {
            // The search is confined to the group, so an editor elsewhere in the panel does not
            // count.
            EXPECT_NE(group->findChild<QWidget*>(QString::fromLatin1(m.name)), nullptr) << m.name;
        }
    }

    // Each editor sets its property, and follows it when something else sets it.
    auto* axes = group->findChild<QCheckBox*>(QStringLiteral("show3Daxes"));
    auto* xmin = group->findChild<QDoubleSpinBox*>(QStringLiteral("Xmin"));
    auto* border = group->findChild<QSpinBox*>(QStringLiteral("BorderStyle"));
    auto* colour = group->findChild<QSpinBox*>(QStringLiteral("LineColor"));
    auto* picture = group->findChild<QLineEdit*>(QStringLiteral("PictureFileName"));
    // Each lookup also fixes the kind of editor: a check box for a flag, a spin box for a number,
    // a line edit for a string. A wrong kind comes back null and stops the test before it is used.
    ASSERT_TRUE(axes && xmin && border && colour && picture);
    EXPECT_TRUE(axes->isChecked());
    // Both directions are tried: the click has to reach the widget, and the setter below has to
    // move the check box back.
    axes->click();
    EXPECT_EQ(widget.show3Daxes(), kFalse);
    widget.setShow3Daxes(kTrue);
    EXPECT_TRUE(axes->isChecked());
    EXPECT_EQ(xmin->value(), -10);
    xmin->setValue(-3);
    EXPECT_EQ(widget.Xmin(), -3);
    widget.setXmin(-7);
    EXPECT_EQ(xmin->value(), -7);
    border->setValue(0);
    EXPECT_EQ(widget.BorderStyle(), 0);
    // QSpinBox::setValue() clamps to the box's range, which ends at 99 by default, so this also
    // shows that the range was widened to hold 1193046.
    colour->setValue(0x123456);
    EXPECT_EQ(widget.LineColor(), 0x123456);

    // A set that fails is told, and leaves the widget throwing as its host wants.
    QSignalSpy failed(&panel, &app::PropertiesPanel::failed);
    picture->setText(QStringLiteral("no such picture.bmp"));
    // setText() does not emit editingFinished, so the end of the edit is signalled by hand.
    emit picture->editingFinished();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("PictureFileName"));
    // The panel reports the failure through its signal, and the widget's own setting must be
    // unchanged afterwards: the same set made directly still throws.
    EXPECT_TRUE(widget.throwOnError());
    EXPECT_THROW(widget.setPictureFileName(QStringLiteral("no such picture.bmp")), Error);
}
