#pragma once
#include "../support/ColorCount.h"
#include "trelvo/platform/Picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

namespace trelvo::test {

/// Writes bytes to a file; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
/// A solid picture.
Picture solidPicture(int width, int height, std::uint32_t rgb);
/// A PNG file of only a signature and an IHDR chunk claiming width x height (CRC correct).
QByteArray pngHeaderClaiming(std::uint32_t width, std::uint32_t height);
/// Writes the image next to the test output when a pixel check fails, so a person can look.
void keepForInspection(const QImage& image, const QString& name);
/// Runs the event loop for at least `ms` and until a precise timer started
/// now and due a little after that has ticked, however busy the machine is:
/// every timer due by `ms`, coarse ones included, has then had its chance.
/// The way to show that a timer does not tick.
void runEventLoopPast(int ms);

} // namespace trelvo::test
