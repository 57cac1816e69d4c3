#pragma once
#include "../support/ColorCount.h"

#include <QImage>
#include <QString>
#include <QStringList>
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

/// A finished run of the trelvo program.
struct ProgramRun {
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QString out, err;
    QString describe() const;
};
/// Runs the built trelvo program with the arguments, at most timeoutMs.
ProgramRun runTrelvo(const QStringList& args, int timeoutMs = 60000);

} // namespace trelvo::e2e
