#include "ui/look/uMappedBitmap.h"

#include <cstdint>
#include <cstring>

namespace kep::ui {

namespace {
constexpr qint64 kFileHeader = 14;
constexpr qint64 kInfoHeader = 40;
constexpr qint64 kPixelsAt = kFileHeader + kInfoHeader;
constexpr int32_t kMaxSide = 16384;

void Put16(QByteArray& out, uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

uint32_t Get32(const uchar* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Get16(const uchar* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

QByteArray MappedBitmapFile(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto rowBytes = static_cast<uint32_t>(rgb.width()) * 4;
    const auto pixelBytes = rowBytes * static_cast<uint32_t>(rgb.height());
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kPixelsAt + pixelBytes));
    out.append("BM");
    Put32(out, static_cast<uint32_t>(kPixelsAt) + pixelBytes);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(kPixelsAt));
    Put32(out, static_cast<uint32_t>(kInfoHeader));
    Put32(out, static_cast<uint32_t>(rgb.width()));
    Put32(out, static_cast<uint32_t>(-rgb.height()));  // negative: the first row is the top one
    Put16(out, 1);  // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, pixelBytes);
    Put32(out, 3780);  // 96 dpi, as pixels per metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    // An RGB32 row in memory is blue, green, red, 0xFF per pixel: a 32-bit bitmap row.
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                   static_cast<qsizetype>(rowBytes));
    return out;
}

QImage MappedBitmap(const uchar* data, qint64 size) {
    if (!data || size < kPixelsAt || data[0] != 'B' || data[1] != 'M') return {};
    const qint64 pixelsAt = Get32(data + 10);
    if (Get32(data + 14) != kInfoHeader) return {};
    const auto width = static_cast<int32_t>(Get32(data + 18));
    const auto height = static_cast<int32_t>(Get32(data + 22));
    if (Get16(data + 26) != 1 || Get16(data + 28) != 32 || Get32(data + 30) != 0) return {};
    // Top-down only (a negative height), and of a sane size.
    if (width <= 0 || width > kMaxSide || height >= 0 || height < -kMaxSide) return {};
    const qint64 rowBytes = static_cast<qint64>(width) * 4;
    const qint64 rows = -static_cast<qint64>(height);
    if (pixelsAt < kPixelsAt || pixelsAt > size || size - pixelsAt < rowBytes * rows) return {};
    // Copied row by row, not shared: a resource's bytes have no alignment to rely on.
    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (qint64 y = 0; y < rows; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), data + pixelsAt + y * rowBytes,
                    static_cast<std::size_t>(rowBytes));
    return image;
}

}  // namespace kep::ui
