#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;

namespace trelvo::test {

/// The properties stored for the widgets of a class in a .ui document, in
/// document order, as (property name, value) with the value typed as the
/// .ui element says: number as int, double, bool, string.
struct StoredWidget {
    QString name;
    QList<QPair<QString, QVariant>> properties;
};
QList<StoredWidget> storedWidgets(const QByteArray& uiXml, const QString& className);

QByteArray readFile(const QString& path);

/// Whether a property value read from the widget equals the stored one
/// (numbers compared as numbers whatever their width).
bool sameStoredValue(const QVariant& actual, const QVariant& stored);

} // namespace trelvo::test
