#pragma once
// Pictures between the engine's 32-bit bitmaps and Qt, and a picture file read for the
// profile photo.
#include "platform/uImages.h"

#include <QImage>
#include <QString>

namespace kep::ui {

QImage ToQImage(const TBitmap32& bitmap);
// The picture decoded straight into a QImage; null when it cannot be read.
QImage DecodeQImage(std::span<const uint8_t> bytes, TPictureFormat format);
TBitmap32 ToBitmap32(const QImage& image);

// The picture of a file (BMP, PNG, GIF, JPEG by our decoders, other formats by Qt's);
// throws Exception with the reason when it cannot be read.
QImage LoadPictureFile(const QString& path);

}  // namespace kep::ui
