/*
 * Helpers for end-to-end tests that run a program as a child process and judge what it leaves
 * behind. Command output comes back as text with an exit code, SVG files are reduced to a handful
 * of shapes, and PDF pages are turned into images through an external tool. Images are then
 * compared either pixel by pixel or by how well their dark parts overlap, and the pictures can be
 * kept on disk for a person to look at. A small mounted file system lets a test run out of disk
 * space without touching the real disk. Failures are mostly reported in return values or text, so
 * the calling test decides what they mean.
 */
#include "E2eSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace trelvo::e2e {

// Images of different size are not compared: the result then has sameSize false and no diff
// picture. Otherwise the diff is a pale grey copy of the expected image with each differing pixel
// in magenta.
ImageDifference compareImages(const QImage& actual, const QImage& expected)
{
    ImageDifference d;
    d.sameSize = actual.size() == expected.size();
    if (!d.sameSize)
        return d;
    // The scan lines below are read as 32-bit QRgb values, which holds only once both images are
    // in a 32-bit format.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    d.diff = QImage(e.size(), QImage::Format_RGB32);
    for (int y = 0; y < e.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        auto* rd = reinterpret_cast<QRgb*>(d.diff.scanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            // The top byte is masked off because Format_RGB32 has no alpha in it, so only red,
            // green and blue decide.
            if ((ra[x] & 0xFFFFFFu) != (re[x] & 0xFFFFFFu)) {
                ++d.differing;
                rd[x] = qRgb(255, 0, 255);
            } else {
                // Squeezes the grey range into 192 to 255 so that magenta stands out: black (0)
                // becomes 192 and white (255) becomes 192 + 63 = 255.
                const int g = 192 + qGray(re[x]) / 4;
                rd[x] = qRgb(g, g, g);
            }
        }
    }
    return d;
}

QString outputDir()
{
    const QString dir = QStringLiteral(TRELVO_E2E_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

QString keepForInspection(const QString& name, const QImage& actual, const QImage& expected, const QImage& diff)
{
    const QString base = outputDir() + QLatin1Char('/') + name;
    QStringList written;
    auto keep = [&](const QImage& img, const char* what) {
        const QString f = base + QLatin1Char('-') + QLatin1String(what) + QStringLiteral(".png");
        // A null image, such as the diff of two images of unequal size, is skipped, and a failed
        // save is left out of the list, so the message names just the files that were written.
        if (!img.isNull() && img.save(f))
            written << f;
    };
    keep(actual, "actual");
    keep(expected, "expected");
    keep(diff, "diff");
    return QStringLiteral("pictures kept for inspection: ") + written.join(QStringLiteral(", "));
}

QString ProgramRun::describe() const
{
    // The two texts go in through one arg() call, which replaces both markers at once. With
    // chained calls, a "%4" printed by the program itself would be taken for a marker.
    return QStringLiteral("exit code %1%2\n--- stdout:\n%3--- stderr:\n%4")
        .arg(exitCode)
        .arg(!started ? QStringLiteral(" (did not start)") : !finished ? QStringLiteral(" (timed out)") : QString())
        .arg(out, err);
}

ProgramRun runTrelvo(const QStringList& args, int timeoutMs, const QStringList& environment)
{
    return runProgram(QStringLiteral(TRELVO_PROGRAM), args, timeoutMs, environment);
}

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs, const QStringList& environment)
{
    ProgramRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Split at the first '=', so a value may contain more of them: "A=b=c" sets A to "b=c". An
        // entry replaces an inherited variable of the same name.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    run.started = p.waitForStarted(10000);
    if (run.started) {
        run.finished = p.waitForFinished(timeoutMs);
        // A program that overruns is killed and waited for again, so that its exit status is
        // settled before it is read. It then counts as a crash and gives -1, while finished stays
        // false to mark the timeout.
        if (!run.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

FullDisk::FullDisk()
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    // Checked first to give a plain reason. Root without the right to mount, as in some
    // containers, still gets past here and ends in the mount error below.
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray where = QFile::encodeName(m_dir.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // MNT_DETACH takes the mount out of the tree even if a file on it is still open. This runs
    // before m_dir is destroyed, so the folder is an ordinary one again by then.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Each loop ends at the first write that fails or falls short; the 256k size of the mount is
    // what bounds them. The file stays in place, since removing it would free the space again.
    const QByteArray block(4096, 'x');
    // Whole blocks, then single bytes for what a block no longer fits in.
    for (qsizetype size : {block.size(), qsizetype(1)})
        while (::write(fd, block.constData(), static_cast<std::size_t>(size)) == size) {
        }
    ::close(fd);
}

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A two-point polyline and a line element are recorded alike, and longer polylines are ignored.
// lines and lineColours grow together, so an index fits both. Malformed XML ends the loop, keeping
// the shapes read so far and setting xmlError.
SvgShapes readSvgShapes(const QString& fileName)
{
    SvgShapes shapes;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return shapes;
    QXmlStreamReader xml(&f);
    QStringList strokes{QStringLiteral("#000000")}; // the stroke in force, by group depth
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g") && strokes.size() > 1)
            strokes.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
            if (box.size() == 4)
                shapes.size = QSize(box[2].toInt(), box[3].toInt());
        } else if (xml.name() == QLatin1String("g")) {
            // Each group pushes one entry, its own stroke or the inherited one, so that each
            // closing tag can pop exactly one. In a group with stroke "#ff0000", a nested group
            // without a stroke pushes "#ff0000" again.
            strokes << (a.hasAttribute(QLatin1String("stroke")) ? a.value(QLatin1String("stroke")).toString()
                                                                 : strokes.last());
        } else if (xml.name() == QLatin1String("polyline") || xml.name() == QLatin1String("line")) {
            QList<QPointF> points;
            if (xml.name() == QLatin1String("line")) {
                auto v = [&](const char* n) { return a.value(QLatin1String(n)).toDouble(); };
                points = {QPointF(v("x1"), v("y1")), QPointF(v("x2"), v("y2"))};
            } else {
                for (const QString& pair : a.value(QLatin1String("points")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const QStringList xy = pair.split(QLatin1Char(','));
                    if (xy.size() == 2)
                        points << QPointF(xy[0].toDouble(), xy[1].toDouble());
                }
            }
            if (points.size() == 2) {
                shapes.lines << QLineF(points[0], points[1]);
                shapes.lineColours << strokes.last();
            }
        } else if (xml.name() == QLatin1String("circle") || xml.name() == QLatin1String("ellipse")) {
            ++shapes.circles;
        } else if (xml.name() == QLatin1String("title")) {
            shapes.title = xml.readElementText();
        }
    }
    if (xml.hasError())
        shapes.xmlError = QStringLiteral("line %1, column %2: %3")
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber())
                              .arg(xml.errorString());
    return shapes;
}

QImage renderPdfPage(const QString& fileName, int dpi, QString* problem)
{
    QTemporaryDir dir;
    QProcess pdftoppm;
    // With -singlefile the tool writes the first page alone and adds no page number, hence the
    // fixed name page.png. The resolution sets the size: 612 points at 144 dpi give 612 * 144 / 72
    // = 1224 pixels.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), fileName,
                                                dir.filePath(QStringLiteral("page"))});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0) {
        if (problem)
            *problem = QStringLiteral("pdftoppm (poppler-utils) failed: ") + pdftoppm.errorString() + QLatin1Char(' ')
                       + QString::fromLocal8Bit(pdftoppm.readAllStandardError());
        return {};
    }
    return QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

// Gives the share of a's inked pixels that have a mark in b within radius pixels across and down;
// radius 1 searches a 3 by 3 square. It looks one way: extra ink in b goes unnoticed unless the
// call is repeated with the images swapped.
double inkCoveredBy(const QImage& a, const QImage& b, int radius)
{
    // Strict for the pixels to be found, lenient for where they are looked for (a smoothed line is lighter).
    const auto ink = [](QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; };
    // A grey of 220 is too light to count as ink in a, yet is accepted as a match in b.
    const auto faint = [](QRgb c) { return qRed(c) < 245 || qGreen(c) < 245 || qBlue(c) < 245; };
    const QImage ia = a.convertToFormat(QImage::Format_RGB32), ib = b.convertToFormat(QImage::Format_RGB32);
    int inked = 0, covered = 0;
    for (int y = 0; y < ia.height(); ++y)
        for (int x = 0; x < ia.width(); ++x) {
            if (!ink(ia.pixel(x, y)))
                continue;
            ++inked;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    found = bx >= 0 && by >= 0 && bx < ib.width() && by < ib.height() && faint(ib.pixel(bx, by));
                }
            covered += found;
        }
    // An image without ink counts as fully covered, which also avoids dividing by zero, so a blank
    // a gives 1.0 whatever b holds.
    return inked == 0 ? 1.0 : static_cast<double>(covered) / inked;
}

// A file that cannot be opened and an empty one give the same empty result.
QByteArray fileContent(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace trelvo::e2e
