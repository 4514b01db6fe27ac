#include "uImages.h"

#include "uByteStream.h"
#include "uText.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace kep {
namespace {

// Every allocation of the decoder library goes through these, so one picture can take at
// most this much memory at a time (a maximal picture needs about 800 MiB). A compressed
// stream that inflates without end, or a chunk that claims a gigabyte, fails as out of
// memory instead. Decoding runs on one thread at a time per picture; the count is the
// thread's own.
constexpr std::size_t kDecoderBudget = std::size_t{1} << 30;
thread_local std::size_t tDecoderBytes = 0;
thread_local std::size_t tDecoderPeak = 0;

struct alignas(std::max_align_t) TBlockHead {
    std::size_t Size;
};

void* DecoderMalloc(std::size_t size) {
    if (size > kDecoderBudget - tDecoderBytes) return nullptr;
    void* block = std::malloc(sizeof(TBlockHead) + size);
    if (!block) return nullptr;
    static_cast<TBlockHead*>(block)->Size = size;
    tDecoderBytes += size;
    tDecoderPeak = std::max(tDecoderPeak, tDecoderBytes);
    return static_cast<TBlockHead*>(block) + 1;
}

void DecoderFree(void* p) {
    if (!p) return;
    TBlockHead* head = static_cast<TBlockHead*>(p) - 1;
    tDecoderBytes -= head->Size;
    std::free(head);
}

void* DecoderRealloc(void* p, std::size_t size) {
    if (!p) return DecoderMalloc(size);
    TBlockHead* head = static_cast<TBlockHead*>(p) - 1;
    const std::size_t old = head->Size;
    if (size > old && size - old > kDecoderBudget - tDecoderBytes) return nullptr;
    void* block = std::realloc(head, sizeof(TBlockHead) + size);
    if (!block) return nullptr;
    static_cast<TBlockHead*>(block)->Size = size;
    tDecoderBytes = tDecoderBytes - old + size;
    tDecoderPeak = std::max(tDecoderPeak, tDecoderBytes);
    return static_cast<TBlockHead*>(block) + 1;
}

}  // namespace
}  // namespace kep

// Our own build of the decoders, with internal linkage so it cannot clash with another
// copy, compiled with our sanitizer and fuzzer flags, and limited to the four formats the
// client reads.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS ::kep::kMaxPictureSide
#define STBI_MALLOC(size) ::kep::DecoderMalloc(size)
#define STBI_REALLOC(p, size) ::kep::DecoderRealloc(p, size)
#define STBI_FREE(p) ::kep::DecoderFree(p)
// The library casts what our allocation macros return in its own C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace kep {

TBitmap32::TBitmap32(int width, int height) : Width(width), Height(height) {
    if (width < 0 || height < 0) throw Exception("Invalid bitmap size");
    Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

std::string ExtractFileExt(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string();
    return std::string(name.substr(dot));
}

TPictureFormat PictureFormatOfExtension(std::string_view extension) {
    const std::string upper = UpperAscii(extension);
    if (upper == ".BMP") return TPictureFormat::Bmp;
    if (upper == ".PNG") return TPictureFormat::Png;
    if (upper == ".GIF") return TPictureFormat::Gif;
    if (upper == ".JPG" || upper == ".JPEG") return TPictureFormat::Jpeg;
    return TPictureFormat::None;
}

namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The decoder library guesses the format from the bytes; a picture must also be of the
// format its extension names, as each decoder reads only its own.
bool HasSignature(std::span<const uint8_t> bytes, TPictureFormat format) {
    switch (format) {
        case TPictureFormat::Bmp:
            return StartsWith(bytes, "BM");
        case TPictureFormat::Png:
            return StartsWith(bytes, "\x89PNG\r\n\x1a\n");
        case TPictureFormat::Gif:
            return StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a");
        case TPictureFormat::Jpeg:
            return StartsWith(bytes, "\xFF\xD8");
        case TPictureFormat::None:
            return false;
    }
    return false;
}

}  // namespace

TPictureFormat PictureFormatOfBytes(std::span<const uint8_t> bytes) {
    for (const TPictureFormat f :
         {TPictureFormat::Jpeg, TPictureFormat::Png, TPictureFormat::Gif, TPictureFormat::Bmp})
        if (HasSignature(bytes, f)) return f;
    return TPictureFormat::None;
}

namespace {

// The decoder library builds a Huffman table before it checks its size: a table that
// claims more than 256 codes writes past the end of its arrays. It also decodes a scan with
// a table that was never defined, reading whatever its memory held as table entries. Such
// files are refused before the library sees them. The walk finds every table segment and
// every scan the library reads:
// segments by their length, junk bytes between them skipped, and after a start of scan
// the coded data up to the next marker (a 0xFF not followed by 0x00, fill or a restart).
bool JpegTablesFit(std::span<const uint8_t> bytes) {
    const std::size_t size = bytes.size();
    auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
    std::size_t pos = 2;  // after the start-of-image marker
    bool inScan = false;
    bool progressive = false;
    unsigned defined = 0;  // bit class * 4 + id of every table defined so far
    const auto has = [&](unsigned tableClass, unsigned id) {
        return id <= 3 && (defined >> (tableClass * 4 + id)) & 1u;
    };
    while (pos < size) {
        if (bytes[pos++] != 0xFF) continue;  // coded data, or padding between segments
        while (pos < size && bytes[pos] == 0xFF) ++pos;
        if (pos >= size) return true;
        const unsigned marker = bytes[pos++];
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))) continue;
        inScan = false;
        // Markers without a length end the picture or are refused by the library.
        if (marker == 0xD9 || marker == 0xD8 || marker == 0x01 || marker == 0x00 ||
            (marker >= 0xD0 && marker <= 0xD7))
            return true;
        const std::size_t length = (at(pos) << 8) | at(pos + 1);
        if (length < 2) return true;  // refused by the library
        if (marker == 0xC4) {
            long left = static_cast<long>(length) - 2;
            std::size_t p = pos + 2;
            while (left > 0) {
                const unsigned q = at(p++);
                if ((q >> 4) > 1 || (q & 15) > 3) break;  // refused by the library
                defined |= 1u << ((q >> 4) * 4 + (q & 15));
                unsigned codes = 0;
                for (int i = 0; i < 16; ++i) codes += at(p++);
                if (codes > 256) return false;
                p += codes;
                left -= 17 + static_cast<long>(codes);
            }
        }
        if (marker == 0xC2) progressive = true;
        if (marker == 0xDA) {
            // Each component's DC and AC table, then the spectral start and the approximation.
            const unsigned components = at(pos + 2);
            const unsigned start = at(pos + 3 + 2 * components);
            const unsigned high = at(pos + 5 + 2 * components) >> 4;
            for (unsigned k = 0; k < components; ++k) {
                const unsigned tables = at(pos + 4 + 2 * k);
                // A progressive scan codes the DC (its first pass only) or the AC values.
                const bool dc = progressive ? start == 0 && high == 0 : true;
                const bool ac = progressive ? start != 0 : true;
                if ((dc && !has(0, tables >> 4)) || (ac && !has(1, tables & 15))) return false;
            }
            inScan = true;
        }
        pos += length;
    }
    return true;
}

// An empty image data chunk before any data makes the library copy zero bytes to a null
// buffer, which is undefined; an image data chunk longer than the file makes it reserve
// memory for data that is not there. Such files are refused; the walk follows the chunks
// by their lengths as the library does.
bool PngDataChunksFit(std::span<const uint8_t> bytes) {
    std::size_t pos = 8;  // after the signature
    bool data = false;
    while (bytes.size() >= 8 && pos <= bytes.size() - 8) {
        const uint32_t length = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
                                (uint32_t{bytes[pos + 2]} << 8) | bytes[pos + 3];
        const std::string_view type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
        const bool fits = length <= bytes.size() - pos - 8;
        if (type == "IDAT") {
            // The library reserves room for a chunk's claimed length before reading it.
            if (!fits || (length == 0 && !data)) return false;
            data = true;
        }
        if (type == "IEND" || !fits) return true;  // a chunk cut short is refused anyway
        pos += 12 + std::size_t{length};
    }
    return true;
}

struct TStbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

bool PictureSize(std::span<const uint8_t> bytes, TPictureFormat format, int& width, int& height) {
    if (!HasSignature(bytes, format) || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    int channels = 0;
    return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                 &channels) &&
           width > 0 && height > 0;
}

std::size_t LastDecodePeakBytes() { return tDecoderPeak; }

namespace {

uint32_t LittleEndian(std::span<const uint8_t> bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// An uncompressed 32-bit BMP with the 40-byte info header (what EncodeBmp32 writes and what
// the downloads hand on): its pixels are copied as they are, bottom row first in the file.
// Anything else is for the decoder library.
bool CopyPlainBmp32(std::span<const uint8_t> bytes, const TPixelSink& sink, bool& handled) {
    handled = false;
    if (bytes.size() < 54 || LittleEndian(bytes, 14, 4) != 40 || LittleEndian(bytes, 26, 2) != 1 ||
        LittleEndian(bytes, 28, 2) != 32 || LittleEndian(bytes, 30, 4) != 0)
        return false;
    const auto width = static_cast<int32_t>(LittleEndian(bytes, 18, 4));
    const auto rawHeight = static_cast<int32_t>(LittleEndian(bytes, 22, 4));
    const std::size_t offset = LittleEndian(bytes, 10, 4);
    if (rawHeight == INT32_MIN) return false;
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (!PictureSizeAllowed(width, height)) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (offset < 54 || offset > bytes.size() ||
        (bytes.size() - offset) / row < static_cast<std::size_t>(height))
        return false;
    handled = true;
    const TPixelTarget target = sink(width, height);
    if (!target.Pixels || target.Stride < row) return false;
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        const std::size_t fileRow =
            rawHeight < 0 ? static_cast<std::size_t>(y) : static_cast<std::size_t>(height - 1 - y);
        const uint8_t* from = bytes.data() + offset + fileRow * row;
        uint8_t* to = target.Pixels + static_cast<std::size_t>(y) * target.Stride;
        std::memcpy(to, from, row);
        for (std::size_t x = 3; x < row && !anyAlpha; x += 4) anyAlpha = from[x] != 0;
    }
    // As the decoder library reads such files: no alpha at all means opaque.
    if (!anyAlpha)
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* to = target.Pixels + static_cast<std::size_t>(y) * target.Stride;
            for (std::size_t x = 3; x < row; x += 4) to[x] = 255;
        }
    return true;
}

}  // namespace

bool DecodePictureInto(std::span<const uint8_t> bytes, TPictureFormat format,
                       const TPixelSink& sink) {
    tDecoderPeak = 0;
    if (!HasSignature(bytes, format) || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(bytes.size());
    if (format == TPictureFormat::Jpeg && !JpegTablesFit(bytes)) return false;
    if (format == TPictureFormat::Png && !PngDataChunksFit(bytes)) return false;
    if (format == TPictureFormat::Bmp) {
        bool handled = false;
        const bool copied = CopyPlainBmp32(bytes, sink, handled);
        if (handled) return copied;
    }

    // The header's size is checked before the decoder reserves memory for the pixels.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return false;
    if (!PictureSizeAllowed(width, height)) return false;

    std::unique_ptr<stbi_uc, TStbFree> rgba(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
    if (!rgba || !PictureSizeAllowed(width, height)) return false;
    const TPixelTarget target = sink(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (!target.Pixels || target.Stride < row) return false;
    const stbi_uc* in = rgba.get();
    for (int y = 0; y < height; ++y) {
        uint8_t* out = target.Pixels + static_cast<std::size_t>(y) * target.Stride;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    return true;
}

std::optional<TBitmap32> DecodePicture(std::span<const uint8_t> bytes, TPictureFormat format) {
    TBitmap32 bitmap;
    try {
        const bool decoded = DecodePictureInto(bytes, format, [&](int width, int height) {
            bitmap = TBitmap32(width, height);
            return TPixelTarget{bitmap.Pixels.data(), static_cast<std::size_t>(width) * 4};
        });
        if (!decoded) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return bitmap;
}

std::vector<uint8_t> EncodeBmp32(const TBitmap32& bitmap) {
    if (bitmap.Empty()) throw Exception("Cannot write an empty bitmap");
    constexpr uint32_t kHeaders = 14 + 40;
    const uint64_t imageSize = static_cast<uint64_t>(bitmap.Width) * bitmap.Height * 4;
    if (imageSize > UINT32_MAX - kHeaders) throw Exception("Bitmap too large for a BMP file");
    if (bitmap.Pixels.size() != imageSize) throw Exception("Bitmap pixels do not match its size");

    TByteWriter w(static_cast<std::size_t>(kHeaders + imageSize));
    w.WriteUInt8('B');
    w.WriteUInt8('M');
    w.WriteUInt32(static_cast<uint32_t>(kHeaders + imageSize));
    w.WriteUInt32(0);  // reserved
    w.WriteUInt32(kHeaders);  // offset of the pixels
    w.WriteUInt32(40);  // info header size
    w.WriteInt32(bitmap.Width);
    w.WriteInt32(bitmap.Height);  // positive: bottom row first
    w.WriteUInt16(1);  // planes
    w.WriteUInt16(32);  // bits per pixel
    w.WriteUInt32(0);  // no compression
    w.WriteUInt32(static_cast<uint32_t>(imageSize));
    w.WriteInt32(0);  // pixels per metre, x and y
    w.WriteInt32(0);
    w.WriteUInt32(0);  // colours used, important
    w.WriteUInt32(0);
    const std::size_t row = static_cast<std::size_t>(bitmap.Width) * 4;
    for (int y = bitmap.Height - 1; y >= 0; --y)
        w.WriteBytes(std::span<const uint8_t>(bitmap.Pixel(0, y), row));
    return w.Take();
}

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0) out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality) {
    if (bitmap.Empty()) throw Exception("Cannot encode an empty bitmap as JPEG");
    if (bitmap.Width > 65535 || bitmap.Height > 65535)
        throw Exception("Bitmap too large for a JPEG image");
    const std::size_t count = static_cast<std::size_t>(bitmap.Width) * bitmap.Height;
    if (bitmap.Pixels.size() != count * 4) throw Exception("Bitmap pixels do not match its size");
    std::vector<uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = &bitmap.Pixels[i * 4];
        rgb[i * 3 + 0] = p[2];
        rgb[i * 3 + 1] = p[1];
        rgb[i * 3 + 2] = p[0];
    }
    std::vector<uint8_t> out;
    if (!stbi_write_jpg_to_func(AppendBytes, &out, bitmap.Width, bitmap.Height, 3, rgb.data(),
                                std::clamp(quality, 1, 100)) ||
        out.empty())
        throw Exception("JPEG encoding failed");
    return out;
}

}  // namespace kep
