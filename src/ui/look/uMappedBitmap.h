#pragma once
// The designed pictures are compiled in as bitmaps of 32 bits, top-down: their rows are the
// rows of a QImage, so the program copies them instead of decoding them pixel by pixel at
// start-up. They stay ordinary Windows bitmaps, which any reader opens.
#include <QByteArray>
#include <QImage>

namespace kep::ui {

// The bitmap file of image in that layout.
QByteArray MappedBitmapFile(const QImage& image);

// The image of such a file; a null image for anything else, which is then read the usual way.
QImage MappedBitmap(const uchar* data, qint64 size);

}  // namespace kep::ui
