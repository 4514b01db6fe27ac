/*
 * Makes small bitmaps and encodes them as picture files held in strings, so no sample touches the
 * disk. PNG and BMP data pass through one conversion from the bitmap's blue-first order to the
 * red-first order stb expects, and stb hands its output to a shared append callback. JPEG comes
 * from EncodeJpeg, which takes the bitmap as it is, and the GIF is a fixed array of bytes.
 */
#include "PictureSamples.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace kep::test {

namespace {

// The context is the output string; appending keeps the file whole even if the writer delivers it
// in several pieces.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

std::vector<uint8_t> Rgba(const TBitmap32& bitmap) {
    std::vector<uint8_t> rgba(bitmap.Pixels.size());
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Blue and red change places: the bytes 30, 20, 10, 255 become 10, 20, 30, 255.
        rgba[i] = bitmap.Pixels[i + 2];
        rgba[i + 1] = bitmap.Pixels[i + 1];
        rgba[i + 2] = bitmap.Pixels[i];
        rgba[i + 3] = bitmap.Pixels[i + 3];
    }
    return rgba;
}

}  // namespace

TBitmap32 Gradient(int width, int height) {
    TBitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.Pixel(x, y);
            // The casts keep the low 8 bits, so colours wrap: at (32, 32) all three sums are 256
            // and become 0, the same as at (0, 0). Up to 32 by 32, blue and green alone tell the
            // pixels apart.
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>((x + y) * 4);
            p[3] = 255;
        }
    return b;
}

TBitmap32 Uniform(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    TBitmap32 bitmap(width, height);
    for (std::size_t i = 0; i < bitmap.Pixels.size(); i += 4) {
        bitmap.Pixels[i] = b;
        bitmap.Pixels[i + 1] = g;
        bitmap.Pixels[i + 2] = r;
        bitmap.Pixels[i + 3] = a;
    }
    return bitmap;
}

std::string PngFile(const TBitmap32& bitmap) {
    std::string out;
    const auto rgba = Rgba(bitmap);
    stbi_write_png_to_func(Append, &out, bitmap.Width, bitmap.Height, 4, rgba.data(),
                           bitmap.Width * 4);
    return out;
}

std::string JpegFile(const TBitmap32& bitmap) { return AsString(EncodeJpeg(bitmap)); }

std::string Bmp24File(const TBitmap32& bitmap) {
    std::string out;
    const auto rgba = Rgba(bitmap);
    std::vector<uint8_t> rgb;
    // The end pointer is exclusive: bytes i to i + 2 are copied and the alpha at i + 3 is left
    // out.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
    stbi_write_bmp_to_func(Append, &out, bitmap.Width, bitmap.Height, 3, rgb.data());
    return out;
}

std::string GifFile2x1() {
    // Codes are packed from the low bit up: 0x44 gives 4 (clear), 0 and the two low bits of 1;
    // 0x0A supplies that code's top bit, then 5 (end).
    static const uint8_t bytes[] = {
        'G',  'I',  'F',  '8', '9', 'a', 2, 0, 1, 0,  // logical screen 2 x 1
        0x80, 0,    0,  // global colour table of 2 entries
        10,   20,   30,  // entry 0: R G B
        200,  100,  50,  // entry 1
        0x2C, 0,    0,    0,   0,   2,   0, 1, 0, 0,  // image descriptor, 2 x 1, no local table
        2,  // LZW minimum code size
        2,    0x44, 0x0A,  // one block: clear, 0, 1, end (3-bit codes)
        0,  // block terminator
        0x3B,  // trailer
    };
    // The explicit length is needed because the data holds zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> AsBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace kep::test
