/*
 * Wraps the property sheet Designer already has for a chart widget, so that flags edit as check
 * boxes, colours as colour values and 16-bit numbers as plain ints. Each flag and colour also gets
 * a second, hidden entry after the inner sheet's own, which reads as the raw stored number. Both
 * entries lead to the same inner property, so nothing is held twice. The factory finds the inner
 * sheet and puts this one around it.
 */
#include "ChartPropertySheet.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/automation/MemberTable.h"

#include <QColor>
#include <QExtensionManager>
#include <limits>

namespace trelvo {

namespace {

// Red goes in the low byte and alpha is dropped: red 255, green 128, blue 0 gives 255 + 128 * 256
// = 33023.
qint32 fromColour(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

ChartPropertySheet::ChartPropertySheet(QDesignerPropertySheetExtension* sheet, QObject* widget, QObject* parent)
    : QObject(parent), m_sheet(sheet), m_widget(widget)
{
    for (int i = 0; i < m_sheet->count(); ++i) {
        const QString name = m_sheet->propertyName(i);
        const MemberEntry* member = findTrelvoctlMember(name.toStdString());
        const int type = m_sheet->property(i).typeId();
        // Flags are also Shorts, so they must be tested before the plain Int16 case, which would
        // otherwise take them.
        Kind k = Kind::Plain;
        if (member && member->type == ValueType::Flag16 && type == QMetaType::Short)
            k = Kind::Flag;
        else if (member && member->role == ValueRole::Colour && type == QMetaType::Int)
            k = Kind::Colour;
        else if (type == QMetaType::Short)
            k = Kind::Int16;
        // One kind is pushed for every inner entry, Plain included, so that m_kinds can be indexed
        // by the inner sheet's index.
        m_kinds.push_back(k);
        if (k == Kind::Flag || k == Kind::Colour)
            m_stored.push_back(i);
    }
}

// Maps a twin to the inner entry it stands for. With 40 inner entries and the first flag at 7,
// index 40 looks up m_stored[0] and gives 7. A position past the last twin gives -1, which kind()
// treats as Plain.
int ChartPropertySheet::base(int index) const
{
    return isStoredEntry(index) ? m_stored.value(index - m_sheet->count(), -1) : index;
}

ChartPropertySheet::Kind ChartPropertySheet::kind(int baseIndex) const
{
    return baseIndex >= 0 && baseIndex < m_kinds.size() ? m_kinds[baseIndex] : Kind::Plain;
}

int ChartPropertySheet::count() const
{
    // Designer counts the entries as it starts to go through them.
    m_writing = -1;
    return m_sheet->count() + static_cast<int>(m_stored.size());
}

// A name leads to the ordinary entry, not to its twin, although both report the same name.
int ChartPropertySheet::indexOf(const QString& name) const { return m_sheet->indexOf(name); }
QString ChartPropertySheet::propertyName(int index) const { return m_sheet->propertyName(base(index)); }
QString ChartPropertySheet::propertyGroup(int index) const { return m_sheet->propertyGroup(base(index)); }
void ChartPropertySheet::setPropertyGroup(int index, const QString& group)
{
    if (!isStoredEntry(index))
        m_sheet->setPropertyGroup(index, group);
}
bool ChartPropertySheet::hasReset(int index) const { return m_sheet->hasReset(base(index)); }
bool ChartPropertySheet::reset(int index) { return m_sheet->reset(base(index)); }
bool ChartPropertySheet::isVisible(int index) const { return !isStoredEntry(index) && m_sheet->isVisible(index); }
void ChartPropertySheet::setVisible(int index, bool b)
{
    if (!isStoredEntry(index))
        m_sheet->setVisible(index, b);
}
bool ChartPropertySheet::isAttribute(int index) const { return !isStoredEntry(index) && m_sheet->isAttribute(index); }
void ChartPropertySheet::setAttribute(int index, bool b)
{
    if (!isStoredEntry(index))
        m_sheet->setAttribute(index, b);
}
bool ChartPropertySheet::isEnabled(int index) const { return m_sheet->isEnabled(base(index)); }

// For a flag or colour the answer depends on the call before: the ordinary entry reports a change
// only while its twin is the last entry read through property(). Reading another entry, or calling
// count(), ends that.
bool ChartPropertySheet::isChanged(int index) const
{
    const int b = base(index);
    const Kind k = kind(b);
    // A check box or a colour is written as its stored twin's number, never as itself.
    if (!isStoredEntry(index) && (k == Kind::Flag || k == Kind::Colour))
        return m_writing == b && m_sheet->isChanged(b);
    return m_sheet->isChanged(b);
}

void ChartPropertySheet::setChanged(int index, bool changed) { m_sheet->setChanged(base(index), changed); }

QVariant ChartPropertySheet::property(int index) const
{
    const int b = base(index);
    // Even this const read changes state: isChanged() relies on it, so it has to be set for every
    // kind, before any return.
    m_writing = isStoredEntry(index) ? b : -1;
    const QVariant value = m_sheet->property(b);
    switch (kind(b)) {
    case Kind::Plain: return value;
    case Kind::Int16: return QVariant(static_cast<int>(value.value<qint16>()));
    case Kind::Flag:
        // The twin keeps the exact number where the check box loses it: a stored 1 and a stored -1
        // both show as true.
        if (isStoredEntry(index))
            return QVariant(static_cast<int>(value.value<qint16>()));
        return QVariant(value.value<qint16>() != 0);
    case Kind::Colour:
        if (isStoredEntry(index))
            return value;
        // A system colour shows as the colour it stands for.
        if (auto* chart = qobject_cast<TrelvoWidget*>(m_widget))
            return QVariant(toQColor(chart->control().PictWChart().resolve(value.toInt())));
        return QVariant(toQColor(static_cast<Rgb>(value.toInt())));
    }
    return value;
}

void ChartPropertySheet::setProperty(int index, const QVariant& value)
{
    const int b = base(index);
    const Kind k = kind(b);
    // A colour arriving as a number is the twin's form and goes in untouched, so a system colour
    // stays one instead of being fixed to its present shade.
    if (k == Kind::Plain || (k == Kind::Colour && value.typeId() != QMetaType::QColor)) {
        m_sheet->setProperty(b, value);
        return;
    }
    if (k == Kind::Colour) {
        m_sheet->setProperty(b, QVariant(fromColour(value.value<QColor>())));
        return;
    }
    // A check box gives the control's True (-1) and False; a number is kept as it is.
    if (k == Kind::Flag && value.typeId() == QMetaType::Bool) {
        m_sheet->setProperty(b, QVariant::fromValue<qint16>(value.toBool() ? -1 : 0));
        return;
    }
    if (value.typeId() == QMetaType::Short) {
        m_sheet->setProperty(b, value);
        return;
    }
    bool ok = false;
    const int v = value.toInt(&ok);
    // Text that is no number, or a value outside -32768 to 32767, leaves the property as it was.
    // Without the range test the cast would turn 40000 into -25536.
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return;
    m_sheet->setProperty(b, QVariant::fromValue(static_cast<qint16>(v)));
}

ChartPropertySheetFactory::ChartPropertySheetFactory(QExtensionManager* parent) : QExtensionFactory(parent) {}

QObject* ChartPropertySheetFactory::createExtension(QObject* object, const QString& iid, QObject* parent) const
{
    // The m_resolving test stops the nested request below from coming back here and recursing
    // without end.
    if (m_resolving || iid != Q_TYPEID(QDesignerPropertySheetExtension) || !qobject_cast<TrelvoWidget*>(object))
        return nullptr;
    // Ask the manager again with this factory standing aside, to get the sheet Designer would have used.
    m_resolving = true;
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(extensionManager(), object);
    m_resolving = false;
    return sheet ? new ChartPropertySheet(sheet, object, parent) : nullptr;
}

} // namespace trelvo
