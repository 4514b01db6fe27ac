#pragma once
// Pictures in memory and the few conversions the client needs: decoding a downloaded
// picture chosen by its address's extension, writing a 32-bit BMP file image, encoding a
// JPEG and resampling with a widened triangle filter.
//
// A TBitmap32 holds 4 bytes per pixel in the order blue, green, red, alpha (the byte order
// of a 32-bit BMP and of an ARGB32 word on a little-endian machine), rows top to bottom,
// no padding. Alpha is straight (not premultiplied); 255 is opaque.
#include "uException.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

struct TBitmap32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // Width * Height * 4 bytes, BGRA

    TBitmap32() = default;
    // Every pixel zero (transparent black). Throws Exception for negative sides.
    TBitmap32(int width, int height);

    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint8_t* Pixel(int x, int y) { return &Pixels[(static_cast<std::size_t>(y) * Width + x) * 4]; }
    const uint8_t* Pixel(int x, int y) const {
        return &Pixels[(static_cast<std::size_t>(y) * Width + x) * 4];
    }
};

// Larger pictures are refused from their header, before any pixel memory is taken: no side
// over kMaxPictureSide and no more pixels than a 4096 x 4096 square (64 MiB at 32 bits).
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;
// Whether a picture of this size is within both limits.
constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

enum class TPictureFormat { None, Bmp, Png, Gif, Jpeg };

// The extension of a file name or address: from its last "." on, dot included; empty when
// there is none.
std::string ExtractFileExt(std::string_view name);
// ".BMP", ".PNG", ".GIF", ".JPG" and ".JPEG" in any letter case; None for anything else.
TPictureFormat PictureFormatOfExtension(std::string_view extension);
// The format the first bytes say, whatever a name says: for pictures that come without a
// name to trust (uploads, a host's folder). None when no decoder would read them.
TPictureFormat PictureFormatOfBytes(std::span<const uint8_t> bytes);

// The picture the bytes hold, when they are a whole, decodable picture of that format
// (GIF: its first frame) whose size (a GIF's: its screen) PictureSizeAllowed; nullopt
// otherwise.
// Never throws for bad input. The decoder takes at most 1 GiB while it works; files the
// decoder library would mishandle (a JPEG Huffman table of more than 256 codes, a PNG
// data chunk that is empty before any data or longer than the file) are refused.
std::optional<TBitmap32> DecodePicture(std::span<const uint8_t> bytes, TPictureFormat format);
// Where a decode puts its pixels: asked once with the picture's size, the caller answers
// with its buffer for it (BGRA, Stride bytes from one row to the next) or null to refuse.
struct TPixelTarget {
    uint8_t* Pixels = nullptr;
    std::size_t Stride = 0;
};
using TPixelSink = std::function<TPixelTarget(int width, int height)>;
// DecodePicture straight into the caller's buffer (a QImage's, say), so the picture is not
// held twice on its way. A 32-bit BMP as EncodeBmp32 writes it is copied from the bytes
// without the decoder library. False when DecodePicture would give nothing or the sink
// refuses.
bool DecodePictureInto(std::span<const uint8_t> bytes, TPictureFormat format,
                       const TPixelSink& sink);
// The most memory the decoder library held at once during this thread's last decode.
std::size_t LastDecodePeakBytes();
// The width and height the picture's header claims, read without decoding a pixel; false
// when the bytes do not start as a picture of that format.
bool PictureSize(std::span<const uint8_t> bytes, TPictureFormat format, int& width, int& height);

// The bitmap as a BMP file: file header, 40-byte info header, 32 bits per pixel, no
// compression, rows bottom to top. Throws Exception for an empty bitmap.
std::vector<uint8_t> EncodeBmp32(const TBitmap32& bitmap);

// The usual default quality of JPEG encoders.
constexpr int kDefaultJpegQuality = 90;
// Baseline JPEG of the colour channels (alpha is dropped). Throws Exception for an empty
// bitmap or when the encoder fails.
std::vector<uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality = kDefaultJpegQuality);

// Resamples to the given size with a triangle filter of the given support radius (in
// pixels of the destination when enlarging, of the source when reducing; 1.0 is plain
// linear interpolation). Separable: one horizontal pass into a float buffer, then one
// vertical pass. Pixel centres are aligned, edges repeat their last pixel, and every
// channel (alpha included) is filtered alike. Throws Exception for an empty source, a
// size below 1 or above kMaxPictureSide, or a radius that is not positive.
TBitmap32 ResampleTriangle(const TBitmap32& source, int width, int height, double radius);

}  // namespace kep
