#pragma once
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace trelvo {

/// Puts TrelvoWidget in Qt Designer's widget box (group "Trelvo", with the
/// control's toolbox bitmap) and lets QUiLoader create it from a .ui file.
///
/// A widget it creates has run newInstance() and has throwOnError off, since
/// the form's properties reach it through the meta-object system: a value the
/// control refuses is kept in lastError() instead of thrown. A host that
/// wants exceptions turns throwOnError back on once the form is loaded.
class TrelvoWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit TrelvoWidgetPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    QDesignerFormEditorInterface* m_core = nullptr;
};

} // namespace trelvo
