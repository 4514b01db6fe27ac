/*
 * Converts pictures between the engine's 32-bit bitmaps and QImage, and loads a picture file
 * chosen by the user. Pixels pass through as 4-byte ARGB32 rows in both directions. Loading first
 * picks a decoder by the file extension: known formats go through DecodeQImage, the rest through
 * QImageReader. On both ways a size that can be read from the header is checked before the pixels
 * are decoded. The conversions and DecodeQImage answer failure with an empty result, while
 * LoadPictureFile throws with a reason.
 */
#include "ui/dialogs/uUserInfo_picture.h"

#include "platform/uFiles.h"

#include <QImageReader>

#include <cstring>

namespace kep::ui {

QImage ToQImage(const TBitmap32& bitmap) {
    if (bitmap.Empty()) return {};
    // Blue, green, red, alpha bytes are an ARGB32 word on a little-endian machine.
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
    const std::size_t row = static_cast<std::size_t>(bitmap.Width) * 4;
    // Copied row by row, since each side gives its own row address and the two need not lie at the
    // same distance.
    for (int y = 0; y < bitmap.Height; ++y) std::memcpy(image.scanLine(y), bitmap.Pixel(0, y), row);
    return image;
}

QImage DecodeQImage(std::span<const uint8_t> bytes, TPictureFormat format) {
    QImage image;
    // The decoder calls back with the size it found and writes into the memory handed to it, so no
    // second buffer is needed. If the image cannot be allocated, an empty target is returned
    // instead.
    const bool decoded = DecodePictureInto(bytes, format, [&image](int width, int height) {
        image = QImage(width, height, QImage::Format_ARGB32);
        if (image.isNull()) return TPixelTarget{};
        return TPixelTarget{image.bits(), static_cast<std::size_t>(image.bytesPerLine())};
    });
    // A failed decoding may leave an allocated, partly filled image behind, so it is dropped for a
    // null one.
    return decoded ? image : QImage();
}

TBitmap32 ToBitmap32(const QImage& image) {
    if (image.isNull()) return {};
    // The source may have any depth or a palette; after this each pixel takes 4 bytes, which the
    // row size below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 bitmap(argb.width(), argb.height());
    const std::size_t row = static_cast<std::size_t>(argb.width()) * 4;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(bitmap.Pixel(0, y), argb.constScanLine(y), row);
    return bitmap;
}

QImage LoadPictureFile(const QString& path) {
    const std::string file = path.toStdString();
    const TPictureFormat format = PictureFormatOfExtension(ExtractFileExt(file));
    if (format != TPictureFormat::None) {
        const auto bytes = ReadWholeFile(file);
        if (!bytes) throw Exception("Cannot open file \"" + file + "\"");
        const std::span data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
        int width = 0, height = 0;
        // A header that gives no size passes here; DecodeQImage then decides whether the data is a
        // picture.
        if (PictureSize(data, format, width, height) && !PictureSizeAllowed(width, height))
            throw Exception("The picture \"" + file + "\" is too large");
        QImage picture = DecodeQImage(data, format);
        if (picture.isNull()) throw Exception("The file \"" + file + "\" is not a valid picture");
        return picture;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    // The size from the header, before a pixel is decoded; a reader that cannot tell it
    // would decode blind.
    const QSize size = reader.size();
    if (!size.isValid())
        throw Exception("The file \"" + file +
                        "\" cannot be loaded: " + reader.errorString().toStdString());
    if (!PictureSizeAllowed(size.width(), size.height()))
        throw Exception("The picture \"" + file + "\" is too large");
    QImage image = reader.read();
    if (image.isNull())
        throw Exception("The file \"" + file +
                        "\" cannot be loaded: " + reader.errorString().toStdString());
    return image;
}

}  // namespace kep::ui
