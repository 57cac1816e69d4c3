/*
 * Turns the primitives a chart was drawn with into vector output. A drawing is taken from a
 * recording device or recorded afresh from a control, then replayed on a painter, either the
 * caller's own or one opened on an SVG or PDF generator. The generators write to memory, and only
 * finished bytes go on to the atomic save, so a failed encoding throws before the target file is
 * written.
 */
#include "ChartDrawing.h"

#include "trelvo-qt/DevicePrimitives.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo/control/ChartRecording.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace trelvo::app {

// The device covers only the inner image, so the border is added on both sides: a 300 by 200
// device with a border of 1 gives a window of 302 by 202. The background stays null, and a Clear
// then paints its colour alone.
ChartDrawing drawingOf(const RecordingDevice& device, int border)
{
    ChartDrawing d;
    d.width = device.width() + 2 * border;
    d.height = device.height() + 2 * border;
    d.border = border;
    d.calls = device.calls;
    return d;
}

ChartDrawing recordChart(Trelvoctl& source)
{
    // The namespace is spelled out because this function has the same name. The width is taken
    // over as it is, with no border added as in drawingOf.
    ChartRecording r = trelvo::recordChart(source);
    ChartDrawing d;
    d.width = r.width;
    d.height = r.height;
    d.border = r.border;
    d.calls = std::move(r.calls);
    if (r.background)
        d.background = toQImage(*r.background);
    return d;
}

void paintDrawing(QPainter& painter, const ChartDrawing& drawing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (drawing.border > 0) {
        painter.setPen(QPen(Qt::black, drawing.border, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path lies half a border inside. With a width of 302
        // and a border of 1 it runs from 0.5 to 301.5, and the stroke covers exactly 0 to 302.
        const double b = drawing.border / 2.0;
        painter.drawRect(QRectF(b, b, drawing.width - drawing.border, drawing.height - drawing.border));
    }
    // The calls count from the corner of the inner image. The border is drawn before the clip is
    // set, and the clip then keeps thick lines and text off it.
    painter.translate(drawing.border, drawing.border);
    const QRectF inner(0, 0, drawing.width - 2 * drawing.border, drawing.height - 2 * drawing.border);
    painter.setClipRect(inner);
    for (const RecordingDevice::Call& c : drawing.calls) {
        switch (c.op) {
        // The size was settled when the drawing was made.
        case RecordingDevice::Op::Resize:
            break;
        case RecordingDevice::Op::Clear:
            // A Clear covers whatever was drawn before it, so the background has to follow the
            // fill each time. It is drawn unscaled.
            painter.fillRect(inner, toQColor(c.color));
            if (!drawing.background.isNull())
                painter.drawImage(QPointF(0, 0), drawing.background);
            break;
        case RecordingDevice::Op::Dot: paintDeviceDot(painter, c.x1, c.y1, c.width, c.color); break;
        case RecordingDevice::Op::Line: paintDeviceLine(painter, c.x1, c.y1, c.x2, c.y2, c.width, c.color); break;
        case RecordingDevice::Op::Rectangle:
            paintDeviceRectangle(painter, c.x1, c.y1, c.x2, c.y2, c.width, c.color);
            break;
        case RecordingDevice::Op::Text: paintDeviceText(painter, c.x1, c.y1, c.text, c.color); break;
        }
    }
    painter.restore();
}

QByteArray vectorFormatFor(const QString& fileName)
{
    // Only what follows the last dot counts, in either case: "Plot.SVG" is an SVG, "plot.svg.png"
    // is neither.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return "svg";
    if (suffix == QLatin1String("pdf"))
        return "pdf";
    return {};
}

namespace {

// The generator writes its title into the file as it stands: a name with '&',
// '<' or a control character would make the file no XML at all.
QString svgTitle(const QString& title)
{
    QString text;
    for (const QChar c : title)
        if ((c.unicode() >= 0x20 || c == QLatin1Char('\t')) && c.unicode() < 0xFFFE)
            text += c;
    return text.toHtmlEscaped();
}

} // namespace

// Any format but "svg" is written as PDF, so the caller settles the format first. The name serves
// the title and the error message; no file is opened here.
QByteArray encodeVectorFile(const ChartDrawing& drawing, const QByteArray& format, const std::string& name)
{
    // One unit a pixel, at the screen resolution the pixels are meant for.
    constexpr int kDotsPerInch = 96;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    const QString title = QFileInfo(QString::fromStdString(name)).completeBaseName();
    if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(drawing.width, drawing.height));
        svg.setViewBox(QRect(0, 0, drawing.width, drawing.height));
        svg.setResolution(kDotsPerInch);
        svg.setTitle(svgTitle(title));
        QPainter painter;
        if ((painted = painter.begin(&svg))) {
            paintDrawing(painter, drawing);
            // The output is complete only once the painter has ended, so this must come before the
            // bytes are read.
            painted = painter.end();
        }
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kDotsPerInch);
        // Page sizes are in points, 72 to the inch: 960 pixels make 720 points, which at 96 dots
        // per inch are 960 painter units again. The exact match keeps a nearby standard paper size
        // from replacing it.
        pdf.setPageSize(QPageSize(QSizeF(drawing.width, drawing.height) * 72.0 / kDotsPerInch, QPageSize::Point,
                                  QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Trelvo"));
        QPainter painter;
        if ((painted = painter.begin(&pdf))) {
            paintDrawing(painter, drawing);
            painted = painter.end();
        }
    }
    if (!painted || bytes.isEmpty())
        throw Error(ErrorCategory::IoError, "cannot encode '" + name + "' as " + format.toStdString());
    return bytes;
}

void saveVectorFile(const ChartDrawing& drawing, const QString& fileName)
{
    const QByteArray format = vectorFormatFor(fileName);
    const std::string name = QtHost::toFileName(fileName);
    if (format.isEmpty())
        throw Error(ErrorCategory::InvalidArgument, "cannot write '" + name + "': the name must end in .svg or .pdf");
    const QByteArray bytes = encodeVectorFile(drawing, format, name);
    writeFileAtomically(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        "save image");
}

} // namespace trelvo::app
