/*
 * Passes calls straight to a wrapped property sheet, except that values held as short are read as
 * int and narrowed back to short when written. The type is looked up from the wrapped sheet on
 * each call, so no list of properties is kept and indexes are the same on both sides. The factory
 * obtains the sheet to wrap by asking the extension manager a second time while it declines to
 * answer itself.
 */
#include "Int16PropertySheet.h"

#include "trelvo-qt/TrelvoWidget.h"

#include <QExtensionManager>
#include <limits>

namespace trelvo {

// The wrapped sheet is not owned; it has to outlive this object, since every call goes through it.
Int16PropertySheet::Int16PropertySheet(QDesignerPropertySheetExtension* sheet, QObject* parent)
    : QObject(parent), m_sheet(sheet)
{
}

int Int16PropertySheet::count() const { return m_sheet->count(); }
int Int16PropertySheet::indexOf(const QString& name) const { return m_sheet->indexOf(name); }
QString Int16PropertySheet::propertyName(int index) const { return m_sheet->propertyName(index); }
QString Int16PropertySheet::propertyGroup(int index) const { return m_sheet->propertyGroup(index); }
void Int16PropertySheet::setPropertyGroup(int index, const QString& group) { m_sheet->setPropertyGroup(index, group); }
bool Int16PropertySheet::hasReset(int index) const { return m_sheet->hasReset(index); }
bool Int16PropertySheet::reset(int index) { return m_sheet->reset(index); }
bool Int16PropertySheet::isVisible(int index) const { return m_sheet->isVisible(index); }
void Int16PropertySheet::setVisible(int index, bool b) { m_sheet->setVisible(index, b); }
bool Int16PropertySheet::isAttribute(int index) const { return m_sheet->isAttribute(index); }
void Int16PropertySheet::setAttribute(int index, bool b) { m_sheet->setAttribute(index, b); }
bool Int16PropertySheet::isChanged(int index) const { return m_sheet->isChanged(index); }
void Int16PropertySheet::setChanged(int index, bool changed) { m_sheet->setChanged(index, changed); }
bool Int16PropertySheet::isEnabled(int index) const { return m_sheet->isEnabled(index); }

bool Int16PropertySheet::isInt16(int index) const
{
    // The type comes from the current value, so this costs a full read of the property.
    return m_sheet->property(index).typeId() == QMetaType::Short;
}

QVariant Int16PropertySheet::property(int index) const
{
    const QVariant value = m_sheet->property(index);
    // Widening keeps the sign, so a stored -1 reads as -1 and not 65535.
    if (value.typeId() == QMetaType::Short)
        return QVariant(static_cast<int>(value.value<qint16>()));
    return value;
}

void Int16PropertySheet::setProperty(int index, const QVariant& value)
{
    // A value that is already short needs no check, and other properties take whatever type they
    // are given.
    if (!isInt16(index) || value.typeId() == QMetaType::Short) {
        m_sheet->setProperty(index, value);
        return;
    }
    bool ok = false;
    const int v = value.toInt(&ok);
    // Refusal is silent and keeps the old value. Without the range test 70000 would be stored as
    // 4464.
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return;
    m_sheet->setProperty(index, QVariant::fromValue(static_cast<qint16>(v)));
}

Int16PropertySheetFactory::Int16PropertySheetFactory(QExtensionManager* parent) : QExtensionFactory(parent) {}

QObject* Int16PropertySheetFactory::createExtension(QObject* object, const QString& iid, QObject* parent) const
{
    // The flag is set only during the nested lookup below; returning null then keeps this factory
    // from wrapping its own result or recursing.
    if (m_resolving || iid != Q_TYPEID(QDesignerPropertySheetExtension) || !qobject_cast<TrelvoWidget*>(object))
        return nullptr;
    // Ask the manager again with this factory standing aside, to get the sheet Designer would have used.
    m_resolving = true;
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(extensionManager(), object);
    m_resolving = false;
    // With no sheet to wrap there is nothing to forward to, so none is made; otherwise the parent
    // owns the new wrapper.
    return sheet ? new Int16PropertySheet(sheet, parent) : nullptr;
}

} // namespace trelvo
