/*
 * Turns .ui XML and live widget properties into values that tests can compare. storedWidgets
 * streams through the document once and gathers the typed properties of matching widgets;
 * sameStoredValue then judges a live value against one of them. Problems with the file or the XML
 * are recorded as non-fatal test failures, so callers still get whatever was read and must check
 * its size.
 */
#include "DesignerTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace trelvo::test {

QList<StoredWidget> storedWidgets(const QByteArray& uiXml, const QString& className)
{
    QList<StoredWidget> found;
    QXmlStreamReader xml(uiXml);
    // Direct properties only: the widget's own <property> children, not its children's.
    int depth = 0, widgetDepth = -1;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto tag = xml.name();
            if (tag == u"widget" && xml.attributes().value("class") == className) {
                found.append({xml.attributes().value("name").toString(), {}});
                // With ui at depth 1, the form at 2 and the control at 3, its property elements
                // are at 4 and their value elements at 5.
                widgetDepth = depth;
            } else if (widgetDepth > 0 && tag == u"property" && depth == widgetDepth + 1) {
                property = xml.attributes().value("name").toString();
            } else if (!property.isEmpty() && depth == widgetDepth + 2) {
                --depth; // both calls below consume the end element
                QVariant value;
                if (tag == u"number")
                    value = xml.readElementText().toInt();
                else if (tag == u"double")
                    value = xml.readElementText().toDouble();
                else if (tag == u"bool")
                    value = xml.readElementText() == u"true";
                else if (tag == u"string")
                    value = xml.readElementText();
                else
                    xml.skipCurrentElement();
                // Other value elements, such as rect or enum, are skipped whole and leave value
                // invalid, so those properties are missing from the result.
                if (value.isValid())
                    found.last().properties.append({property, value});
            }
        } else if (xml.isEndElement()) {
            if (depth == widgetDepth)
                widgetDepth = -1;
            if (depth == widgetDepth + 1)
                property.clear();
            --depth;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

bool sameStoredValue(const QVariant& actual, const QVariant& stored)
{
    if (stored.typeId() == QMetaType::Int) {
        bool ok = false;
        // A short property holding 1 matches a stored int 1; a value that does not convert to a
        // number fails through ok.
        const qlonglong v = actual.toLongLong(&ok);
        return ok && v == stored.toInt();
    }
    if (stored.typeId() == QMetaType::Double)
        return actual.typeId() == QMetaType::Double && actual.toDouble() == stored.toDouble();
    return actual == stored;
}

} // namespace trelvo::test

