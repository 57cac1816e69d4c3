#pragma once
#include <QExtensionFactory>
#include <QObject>
#include <QtDesigner/QDesignerPropertySheetExtension>

namespace trelvo {

/// Designer's own property sheet for a TrelvoWidget, with the widget's
/// 16-bit integer properties shown as int. Designer can neither edit nor
/// write a short property, so without this the control's flags and its
/// BorderStyle would be missing from the property editor and the .ui file.
/// Writes out of the 16-bit range are refused.
class Int16PropertySheet : public QObject, public QDesignerPropertySheetExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)

public:
    Int16PropertySheet(QDesignerPropertySheetExtension* sheet, QObject* parent);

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
    bool isInt16(int index) const;

    QDesignerPropertySheetExtension* m_sheet;
};

/// Hands out an Int16PropertySheet around the default sheet of each TrelvoWidget.
class Int16PropertySheetFactory : public QExtensionFactory {
    Q_OBJECT

public:
    explicit Int16PropertySheetFactory(QExtensionManager* parent);

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;

private:
    mutable bool m_resolving = false;
};

} // namespace trelvo
