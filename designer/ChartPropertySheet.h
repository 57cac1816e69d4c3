#pragma once
#include <QExtensionFactory>
#include <QObject>
#include <QVector>
#include <QtDesigner/QDesignerPropertySheetExtension>

namespace trelvo {

/// Designer's own property sheet for a TrelvoWidget, with the control's
/// values in editors that suit them: its switches (Flag16) as check boxes,
/// its two colours (Color32) as colour pickers, its other 16-bit integers as
/// int (Designer can neither edit nor write a short).
///
/// The .ui file keeps the control's own numbers (-1 for a switch that is on,
/// 0x00BBGGRR for a colour), which a form loader and uic hand straight to
/// the widget. Designer writes what the sheet gives for a changed entry, so
/// each switch and colour has a second, hidden entry of the same name that
/// gives the number; the entry the editor shows counts as changed only while
/// Designer writes that hidden twin (it asks the entry found by name). A
/// value read from a .ui reaches the shown entry and is stored as given.
class ChartPropertySheet : public QObject, public QDesignerPropertySheetExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)

public:
    ChartPropertySheet(QDesignerPropertySheetExtension* sheet, QObject* widget, QObject* parent);

    int count() const override;
    int indexOf(const QString& name) const override;
    QString propertyName(int index) const override;
    QString propertyGroup(int index) const override;
    void setPropertyGroup(int index, const QString& group) override;
    bool hasReset(int index) const override;
    bool reset(int index) override;
    bool isVisible(int index) const override;
    void setVisible(int index, bool b) override;
    bool isAttribute(int index) const override;
    void setAttribute(int index, bool b) override;
    QVariant property(int index) const override;
    void setProperty(int index, const QVariant& value) override;
    bool isChanged(int index) const override;
    void setChanged(int index, bool changed) override;
    bool isEnabled(int index) const override;

private:
    enum class Kind { Plain, Int16, Flag, Colour };
    /// The entry of Designer's sheet behind an entry of this one.
    int base(int index) const;
    bool isStoredEntry(int index) const { return index >= m_sheet->count(); }
    Kind kind(int baseIndex) const;

    QDesignerPropertySheetExtension* m_sheet;
    QObject* m_widget;
    QVector<Kind> m_kinds; // by index of Designer's sheet
    QVector<int> m_stored; // Designer's index behind each hidden stored entry
    mutable int m_writing = -1; // Designer's index whose stored twin is being written
};

/// Hands out a ChartPropertySheet around the default sheet of each TrelvoWidget.
class ChartPropertySheetFactory : public QExtensionFactory {
    Q_OBJECT

public:
    explicit ChartPropertySheetFactory(QExtensionManager* parent);

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;

private:
    mutable bool m_resolving = false;
};

} // namespace trelvo
