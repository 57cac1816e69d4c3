#pragma once
#include "../support/ColorCount.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace trelvo::e2e {

using test::countColor;

/// How two images differ: the pixels whose colours are not equal.
struct ImageDifference {
    bool sameSize = false;
    int differing = 0;
    QImage diff; ///< the expected image faded, differing pixels in magenta
};
ImageDifference compareImages(const QImage& actual, const QImage& expected);

/// Where a failing test leaves its pictures for a person to look at.
QString outputDir();
/// Writes actual, expected and diff images as <name>-actual.png, ... and
/// returns a line that says where they are.
QString keepForInspection(const QString& name, const QImage& actual, const QImage& expected = {},
                          const QImage& diff = {});

/// Writes `bytes` as the whole of the file `name`; false when it cannot.
bool writeFile(const QString& name, const QByteArray& bytes);

/// A finished run of the trelvo program.
struct ProgramRun {
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QString out, err;
    QString describe() const;
};
/// Runs the built trelvo program with the arguments, at most timeoutMs, with
/// the variables of `environment` ("NAME=value") set over the test's own.
ProgramRun runTrelvo(const QStringList& args, int timeoutMs = 60000, const QStringList& environment = {});
/// Runs any program with the arguments, at most timeoutMs.
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                      const QStringList& environment = {});

/// A small tmpfs of its own, for saves that must fail for want of space.
/// Mounting needs root: elsewhere available() is false and why() says so.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool available() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    /// Takes every block that is left.
    void fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

/// The shapes of an SVG file as it reads back: its size, the straight lines
/// (two-point polylines and line elements) and the circles.
struct SvgShapes {
    QSize size;
    QList<QLineF> lines;
    QStringList lineColours; ///< the stroke of each line, "#rrggbb"
    int circles = 0;
    QString title;    ///< the text of its title element
    QString xmlError; ///< why the file is not well-formed XML; empty when it is
};
SvgShapes readSvgShapes(const QString& fileName);

/// The first page of a PDF file rendered by pdftoppm at `dpi`; a null image
/// (and the reason in `problem`) when that fails.
QImage renderPdfPage(const QString& fileName, int dpi, QString* problem);

/// Of the pixels of `a` darker than light grey, the share that have a pixel
/// off white in `b` within `radius` pixels: 1 when every line of `a` is also
/// in `b`, whether or not `b` smooths it.
double inkCoveredBy(const QImage& a, const QImage& b, int radius);

/// The whole content of a file (empty when it cannot be read).
QByteArray fileContent(const QString& fileName);

} // namespace trelvo::e2e
