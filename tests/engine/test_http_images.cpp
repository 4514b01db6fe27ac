// Picture work for downloads and the photo upload: the decoder chosen by extension, the
// decode limits, the 32-bit BMP writer, the triangle resampler and the photo size.
#include "engine/uKepPhotoUpload.h"
#include "platform/uImages.h"
#include "PictureSamples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kep {
namespace {

using namespace kep::test;

// Feeds small made-up picture files, many of them damaged on purpose, to the decoder, and checks
// the BMP writer, the resampler and the photo size on inputs whose results can be worked out by
// hand. Decode only views the string's bytes during the call and gives an empty optional when the
// picture is refused. The two Put helpers overwrite header fields of files that were valid before:
// PNG and JPEG keep their numbers highest byte first, BMP and GIF lowest first. Bitmaps hold four
// bytes per pixel, the top row first.
std::optional<TBitmap32> Decode(const std::string& file, TPictureFormat format) {
    return DecodePicture(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
        format);
}

// Writes the low bytes of value, highest first: 9000 is 0x2328, so four bytes become 00 00 23 28.
// It overwrites in place and does not grow the string, so at + bytes must lie within the file.
void PutBigEndian(std::string& file, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        file[at + i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

// The same with the lowest byte first: 100000 is 0x186A0, so four bytes become A0 86 01 00.
void PutLittleEndian(std::string& file, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(PictureFormat, ChosenByTheExtensionInAnyCase) {
    // The whole extension has to match, with case ignored. A query counts as part of it, so
    // ".png?v=2" names no format, and the dot in a host name does not lead to one either.
    const struct {
        const char* Url;
        TPictureFormat Format;
    } cases[] = {
        {"http://h/p/a.bmp", TPictureFormat::Bmp},    {"http://h/a.PNG", TPictureFormat::Png},
        {"http://h/a.Gif", TPictureFormat::Gif},      {"http://h/a.jpg", TPictureFormat::Jpeg},
        {"http://h/a.jpeg", TPictureFormat::Jpeg},    {"http://h/a.JPEG", TPictureFormat::Jpeg},
        {"http://h/a.JpEg", TPictureFormat::Jpeg},    {"http://h/a.tif", TPictureFormat::None},
        {"http://h/a.jpe", TPictureFormat::None},     {"http://h.com/photo", TPictureFormat::None},
        {"http://h/a.png?v=2", TPictureFormat::None}, {"", TPictureFormat::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureFormatOfExtension(ExtractFileExt(c.Url)), c.Format) << c.Url;
    EXPECT_EQ(ExtractFileExt("http://h/a.b/c.JPEG"), ".JPEG");
}

TEST(PictureDecode, LosslessFormatsGiveTheirPixels) {
    // Unequal sides expose swapped dimensions, and seven pixels make 21 bytes in a 24-bit row,
    // padded to 24. That format has no alpha, so its pixels match only because the source is
    // opaque and the decoder fills in 255.
    const TBitmap32 source = Gradient(7, 5);
    const struct {
        const char* Name;
        std::string File;
        TPictureFormat Format;
    } cases[] = {
        {"png", PngFile(source), TPictureFormat::Png},
        {"bmp 24", Bmp24File(source), TPictureFormat::Bmp},
        {"bmp 32", AsString(EncodeBmp32(source)), TPictureFormat::Bmp},
    };
    for (const auto& c : cases) {
        auto decoded = Decode(c.File, c.Format);
        ASSERT_TRUE(decoded) << c.Name;
        EXPECT_EQ(decoded->Width, 7) << c.Name;
        EXPECT_EQ(decoded->Height, 5) << c.Name;
        EXPECT_EQ(decoded->Pixels, source.Pixels) << c.Name;
    }
}

TEST(PictureDecode, GifGivesItsFirstFrame) {
    auto decoded = Decode(GifFile2x1(), TPictureFormat::Gif);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->Width, 2);
    ASSERT_EQ(decoded->Height, 1);
    // Two pixels of four bytes, each ending in alpha 255. They are copied into a plain vector so
    // that both sides have the same type.
    EXPECT_EQ(std::vector<uint8_t>(decoded->Pixels.begin(), decoded->Pixels.end()),
              (std::vector<uint8_t>{30, 20, 10, 255, 50, 100, 200, 255}));
}

TEST(PictureDecode, JpegKeepsSizeAndColour) {
    // One colour throughout, so the lossy compression moves the values only slightly; a tolerance
    // of 4 covers that. JPEG carries no alpha, hence the exact 255 below.
    auto decoded = Decode(JpegFile(Uniform(40, 30, 200, 120, 40)), TPictureFormat::Jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width, 40);
    EXPECT_EQ(decoded->Height, 30);
    const uint8_t* p = decoded->Pixel(20, 15);
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 120, 4);
    EXPECT_NEAR(p[2], 40, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(PictureDecode, OnlyTheNamedFormatIsRead) {
    // The file is valid, so each refusal comes from the format asked for: the decoder does not
    // fall back on what the content looks like.
    const std::string png = PngFile(Gradient(4, 4));
    EXPECT_FALSE(Decode(png, TPictureFormat::Jpeg));
    EXPECT_FALSE(Decode(png, TPictureFormat::Gif));
    EXPECT_FALSE(Decode(png, TPictureFormat::Bmp));
    EXPECT_FALSE(Decode(png, TPictureFormat::None));
    EXPECT_FALSE(Decode(JpegFile(Gradient(4, 4)), TPictureFormat::Png));
}

TEST(PictureDecode, BrokenOrHugePicturesGiveNothing) {
    const std::string png = PngFile(Gradient(32, 32));
    std::string pngWide = png;  // IHDR width and height, big-endian at 16 and 20
    // 9000 x 1 is a small number of pixels, so this case is about the length of a single side. The
    // picture 8192 wide in the next test is accepted.
    PutBigEndian(pngWide, 16, 9000, 4);
    PutBigEndian(pngWide, 20, 1, 4);
    std::string pngHuge = png;
    // 100000 x 100000 is 10,000,000,000 pixels, which no longer fits in 32 bits, so a size worked
    // out in 32 bits would wrap to a smaller number.
    PutBigEndian(pngHuge, 16, 100000, 4);
    PutBigEndian(pngHuge, 20, 100000, 4);

    std::string jpeg = JpegFile(Gradient(16, 16));
    const auto sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string jpegHuge = jpeg;  // SOF0: marker, length, precision, height, width
    // Height starts at 5: marker 2, length 2, precision 1. 65000 x 65000 = 4,225,000,000 is more
    // than a signed 32-bit number holds.
    PutBigEndian(jpegHuge, sof + 5, 65000, 2);
    PutBigEndian(jpegHuge, sof + 7, 65000, 2);

    // A Huffman table claiming 16 x 32 = 512 codes, more than a table holds.
    const auto dht = jpeg.find("\xFF\xC4");
    ASSERT_NE(dht, std::string::npos);
    std::string jpegBigTable = jpeg;  // marker, length, class and id, 16 counts
    // The counts start at 2 + 2 + 1 = 5 and say how many codes there are of each length from 1 to
    // 16 bits. Only two codes of one bit can exist, so 32 is impossible from the first entry on.
    for (int i = 0; i < 16; ++i) jpegBigTable[dht + 5 + i] = 32;

    // A scan whose first component names tables 2, which no segment defines.
    const auto sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    std::string jpegNoTable = jpeg;  // marker, length, count, then id and tables per component
    // Offset 6 follows marker 2, length 2, count 1 and component id 1. The high half of the byte
    // names the DC table and the low half the AC table, so 0x22 asks for table 2 of both kinds.
    jpegNoTable[sos + 6] = '\x22';

    // An image data chunk of no bytes first: length 0, "IDAT", CRC, before the real one.
    std::string pngEmptyData = png;
    const auto idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A chunk begins with its length, four bytes before its type, so that is where the new one
    // goes in. The count 12 is needed because the literal starts with zero bytes.
    pngEmptyData.insert(idat - 4, std::string("\0\0\0\0IDAT\0\0\0\0", 12));

    // An image data chunk claiming a gigabyte the file does not hold.
    std::string pngLongData = png;
    // The offset was found in png, and this is a fresh copy of it, so it still fits. 0x3FFFFFFF is
    // below the largest length PNG permits, 2^31 - 1, so only the end of the file shows it to be
    // false.
    PutBigEndian(pngLongData, idat - 4, 0x3FFFFFFF, 4);

    std::string bmpHuge = AsString(EncodeBmp32(Gradient(4, 4)));
    // Width and height follow the 14-byte file header and the 4-byte size of the info header, at
    // 18 and 22.
    PutLittleEndian(bmpHuge, 18, 100000, 4);
    PutLittleEndian(bmpHuge, 22, 100000, 4);

    std::string gifHuge = GifFile2x1();
    // The screen's width and height come right after the six-byte signature, two bytes each.
    PutLittleEndian(gifHuge, 6, 60000, 2);
    PutLittleEndian(gifHuge, 8, 60000, 2);

    // The cuts fall at different depths. The GIF of 12 bytes, for one, ends a byte short of its
    // signature and screen description, 6 + 7 = 13.
    const struct {
        const char* Name;
        std::string File;
        TPictureFormat Format;
    } cases[] = {
        {"empty png", "", TPictureFormat::Png},
        {"empty jpeg", "", TPictureFormat::Jpeg},
        {"signature only", "\x89PNG\r\n\x1a\n", TPictureFormat::Png},
        {"truncated png", png.substr(0, png.size() / 2), TPictureFormat::Png},
        {"png 9000 wide", pngWide, TPictureFormat::Png},
        {"png 100000 square", pngHuge, TPictureFormat::Png},
        {"jpeg 65000 square", jpegHuge, TPictureFormat::Jpeg},
        {"jpeg header only", jpeg.substr(0, 4), TPictureFormat::Jpeg},
        {"jpeg scan with an undefined table", jpegNoTable, TPictureFormat::Jpeg},
        {"jpeg table of 512 codes", jpegBigTable, TPictureFormat::Jpeg},
        {"png with empty first data", pngEmptyData, TPictureFormat::Png},
        {"png data longer than the file", pngLongData, TPictureFormat::Png},
        {"bmp 100000 square", bmpHuge, TPictureFormat::Bmp},
        {"gif 60000 square", gifHuge, TPictureFormat::Gif},
        {"gif cut in its header", GifFile2x1().substr(0, 12), TPictureFormat::Gif},
        {"text as bmp", "BM this is not a bitmap", TPictureFormat::Bmp},
    };
    // Refusal means an empty result and not an exception, which would end the loop before the
    // remaining cases.
    for (const auto& c : cases) EXPECT_FALSE(Decode(c.File, c.Format)) << c.Name;
}

TEST(PictureDecode, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    // A screen of 8192 x 8192 around a frame of 2 x 1: a few dozen bytes.
    std::string gifScreen = GifFile2x1();
    // A GIF's frame may be much smaller than its screen. The budget has to go by the screen, since
    // the frame of two pixels would pass.
    PutLittleEndian(gifScreen, 6, 8192, 2);
    PutLittleEndian(gifScreen, 8, 8192, 2);
    ASSERT_LT(gifScreen.size(), 64u);
    const std::string png = PngFile(Gradient(32, 32));
    std::string pngSquare = png;
    PutBigEndian(pngSquare, 16, 8192, 4);
    PutBigEndian(pngSquare, 20, 8192, 4);
    std::string pngJustOver = png;
    // One column over the largest square accepted below: 4097 x 4096 = 16,781,312 pixels against
    // 16,777,216. The two cases together pin the budget down closely.
    PutBigEndian(pngJustOver, 16, 4097, 4);
    PutBigEndian(pngJustOver, 20, 4096, 4);
    std::string jpegSquare = JpegFile(Gradient(16, 16));
    const auto sof = jpegSquare.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    PutBigEndian(jpegSquare, sof + 5, 8192, 2);
    PutBigEndian(jpegSquare, sof + 7, 8192, 2);
    std::string bmpSquare = AsString(EncodeBmp32(Gradient(4, 4)));
    PutLittleEndian(bmpSquare, 18, 8192, 4);
    PutLittleEndian(bmpSquare, 22, 8192, 4);

    const struct {
        const char* Name;
        std::string File;
        TPictureFormat Format;
    } refused[] = {
        {"gif screen 8192 square", gifScreen, TPictureFormat::Gif},
        {"png 8192 square", pngSquare, TPictureFormat::Png},
        {"png 4097 x 4096", pngJustOver, TPictureFormat::Png},
        {"jpeg 8192 square", jpegSquare, TPictureFormat::Jpeg},
        {"bmp 8192 square", bmpSquare, TPictureFormat::Bmp},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(Decode(c.File, c.Format)) << c.Name;
        // At four bytes a pixel, 8192 x 8192 would take 256 MiB, so a peak below 64 KiB shows the
        // refusal came before any pixel memory. The figure belongs to the latest decode, so no
        // other decode may come between these two lines.
        EXPECT_LT(LastDecodePeakBytes(), 64u * 1024) << c.Name << ": the decoder took memory first";
    }

    // Within the budget: the whole square, and a long side with few pixels.
    const struct {
        const char* Name;
        TBitmap32 Picture;
    } decoded[] = {
        {"4096 square", Uniform(4096, 4096, 10, 20, 30)},
        {"8192 x 16", Gradient(8192, 16)},
    };
    // 8192 x 16 is only 131,072 pixels, so a side of 8192 is no ground for refusal; in the cases
    // above it is the product that is too large.
    for (const auto& c : decoded) {
        const auto picture = Decode(PngFile(c.Picture), TPictureFormat::Png);
        ASSERT_TRUE(picture) << c.Name;
        EXPECT_EQ(picture->Width, c.Picture.Width) << c.Name;
        EXPECT_EQ(picture->Height, c.Picture.Height) << c.Name;
        EXPECT_TRUE(picture->Pixels == c.Picture.Pixels) << c.Name;
    }
}

TEST(PictureDecode, IntoTheCallersBufferOurOwnBitmapsWithoutTheDecoder) {
    const TBitmap32 source = Gradient(9, 4);
    const struct {
        const char* Name;
        std::string File;
        TPictureFormat Format;
        bool UsesDecoder;
    } cases[] = {
        {"bmp 32", AsString(EncodeBmp32(source)), TPictureFormat::Bmp, false},
        {"bmp 24", Bmp24File(source), TPictureFormat::Bmp, true},
        {"png", PngFile(source), TPictureFormat::Png, true},
    };
    for (const auto& c : cases) {
        // Rows wider than the picture, as a QImage may have them.
        constexpr std::size_t kStride = 9 * 4 + 12;
        std::vector<uint8_t> buffer;
        int asked = 0;
        const bool decoded =
            DecodePictureInto(AsBytes(c.File), c.Format, [&](int width, int height) {
                // The sink is asked once, with the size of the picture, and returns where to write
                // and how far apart the rows start. Only here does the caller learn how much
                // memory to provide.
                ++asked;
                EXPECT_EQ(width, 9) << c.Name;
                EXPECT_EQ(height, 4) << c.Name;
                // 0xEE marks the bytes that the decoder must leave alone. A row takes 48 bytes, of
                // which the picture fills 36.
                buffer.assign(kStride * static_cast<std::size_t>(height), 0xEE);
                return TPixelTarget{buffer.data(), kStride};
            });
        ASSERT_TRUE(decoded) << c.Name;
        EXPECT_EQ(asked, 1) << c.Name;
        // A peak of zero means the decoder library allocated nothing: 32-bit BMPs like our own are
        // read directly, while the 24-bit one still goes through the library.
        EXPECT_EQ(LastDecodePeakBytes() > 0, c.UsesDecoder) << c.Name;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(0, std::memcmp(&buffer[static_cast<std::size_t>(y) * kStride],
                                     source.Pixel(0, y), 9 * 4))
                << c.Name << " row " << y;
        // Index 47, the last of the 12 padding bytes of the first row.
        EXPECT_EQ(buffer[kStride - 1], 0xEE) << c.Name << ": written past the row";
        // A sink that refuses: nothing decoded.
        EXPECT_FALSE(DecodePictureInto(AsBytes(c.File), c.Format, [](int, int) {
            // A target built empty is how the sink declines, and the whole call then reports
            // failure.
            return TPixelTarget{};
        })) << c.Name;
    }

    // Rows top down (a negative height), and no alpha at all reads as opaque, as the
    // decoder library reads such files.
    TBitmap32 clear = Gradient(3, 2);
    // Starting at 3 in steps of 4 touches only the alpha bytes.
    for (std::size_t i = 3; i < clear.Pixels.size(); i += 4) clear.Pixels[i] = 0;
    std::string topDown = AsString(EncodeBmp32(clear));
    // The rows stay where the writer put them, bottom first; only the height changes from 2 to -2,
    // which declares them top first. The picture therefore comes out upside down, and row y is
    // compared with row 1 - y.
    PutLittleEndian(topDown, 22, static_cast<uint32_t>(-2), 4);
    const auto flipped = Decode(topDown, TPictureFormat::Bmp);
    ASSERT_TRUE(flipped);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* got = flipped->Pixel(x, y);
            const uint8_t* want = clear.Pixel(x, 1 - y);
            EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
                << x << "," << y;
            // Alpha was 0 in the source, so it cannot be compared with it as the three colours
            // are; with no alpha set in any pixel the result is opaque.
            EXPECT_EQ(got[3], 255) << x << "," << y;
        }
}

TEST(Bmp32, HeadersAndBottomUpRows) {
    TBitmap32 b(2, 2);
    const uint8_t pixels[] = {1, 2,  3,  4,  5,  6,  7,  8,  // top row
                              9, 10, 11, 12, 13, 14, 15, 16};  // bottom row
    std::memcpy(b.Pixels.data(), pixels, sizeof pixels);
    const std::vector<uint8_t> file = EncodeBmp32(b);
    ASSERT_EQ(file.size(), 54u + 16u);
    // Puts four bytes together, lowest first. Each is widened to uint32_t before the shift, since
    // a plain byte would become a signed int and shifting it by 24 could reach the sign bit.
    auto u32 = [&](std::size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
               uint32_t(file[at + 3]) << 24;
    };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(2), 70u);  // file size
    EXPECT_EQ(u32(10), 54u);  // pixel offset
    EXPECT_EQ(u32(14), 40u);  // info header
    EXPECT_EQ(u32(18), 2u);
    EXPECT_EQ(u32(22), 2u);  // positive height: bottom row first
    EXPECT_EQ(file[28], 32);  // bits per pixel
    EXPECT_EQ(u32(30), 0u);  // no compression
    // The size of the pixels alone, 2 x 2 x 4 = 16; with the 54 header bytes that makes the 70
    // above.
    EXPECT_EQ(u32(34), 16u);
    // Rows of 32-bit pixels are multiples of four bytes already, so nothing is padded: the bottom
    // row 9 to 16 comes first, directly followed by the top row.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()),
              (std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_THROW(EncodeBmp32(TBitmap32()), Exception);
}

TEST(Resample, RadiusTwoSpreadsAnImpulseOverItsNeighbours) {
    // At the same size a radius of 1 would copy the picture; radius 2 weighs the
    // neighbours at distance 1 by half the centre (1/4, 1/2, 1/4 along each axis).
    TBitmap32 source(5, 5);
    uint8_t* centre = source.Pixel(2, 2);
    centre[0] = centre[1] = centre[2] = centre[3] = 255;
    const TBitmap32 out = ResampleTriangle(source, 5, 5, 2.0);
    // Weights multiply across the axes: the centre gets 255 x 1/2 x 1/2 = 63.75, rounded to 64, a
    // side 255 x 1/8 = 31.875, so 32, and a corner 255 x 1/16 = 15.9, so 16. Alpha is treated like
    // the colours.
    const int expected[5][5] = {{0, 0, 0, 0, 0},
                                {0, 16, 32, 16, 0},
                                {0, 32, 64, 32, 0},
                                {0, 16, 32, 16, 0},
                                {0, 0, 0, 0, 0}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out.Pixel(x, y)[c], expected[y][x]) << x << "," << y << " ch " << c;
    // With radius 1 the neighbours at distance 1 weigh nothing, so each pixel is made from itself
    // alone.
    EXPECT_EQ(ResampleTriangle(source, 5, 5, 1.0).Pixels, source.Pixels);
}

TEST(Resample, KeepsAUniformPictureUniform) {
    // A halving, a strong reduction with other proportions and an enlargement. The weights must
    // add up to one everywhere, at the borders too, or the colour would shift there.
    for (const auto& size : {std::pair{200, 150}, std::pair{7, 3}, std::pair{800, 600}}) {
        const TBitmap32 out =
            ResampleTriangle(Uniform(400, 300, 10, 128, 250, 200), size.first, size.second, 2.0);
        ASSERT_EQ(out.Width, size.first);
        ASSERT_EQ(out.Height, size.second);
        EXPECT_EQ(out.Pixels, Uniform(size.first, size.second, 10, 128, 250, 200).Pixels);
    }
}

TEST(Resample, ReductionSmoothsStripes) {
    // One-pixel stripes of black and white average to grey when halved.
    TBitmap32 stripes(40, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = stripes.Pixel(x, y);
            p[0] = p[1] = p[2] = (x % 2) ? 255 : 0;
            p[3] = 255;
        }
    const TBitmap32 out = ResampleTriangle(stripes, 20, 2, 2.0);
    // The mean of 0 and 255 is 127.5, hence 128 with a tolerance of 1. Two columns at each end are
    // left out, because fewer stripes contribute there.
    for (int x = 2; x < 18; ++x) EXPECT_NEAR(out.Pixel(x, 1)[0], 128, 1) << x;
}

TEST(Resample, RefusesNonsense) {
    EXPECT_THROW(ResampleTriangle(TBitmap32(), 10, 10, 2.0), Exception);
    EXPECT_THROW(ResampleTriangle(Gradient(4, 4), 0, 10, 2.0), Exception);
    // Refused like the empty source and the zero width: a radius of 0 would leave no neighbourhood
    // to take an average over.
    EXPECT_THROW(ResampleTriangle(Gradient(4, 4), 10, 10, 0.0), Exception);
}

TEST(PhotoTargetSize, LongerSideBecomes200HalvesToEven) {
    // The shorter side is scaled by 200 over the longer one, and an exact half goes to the even
    // number: 201 x 200 / 400 = 100.5 gives 100, while 203 gives 101.5 and so 102. Small photos
    // are enlarged, as 100 x 50 shows. For 1000 x 1 the result would be 0.2, which is raised to 1
    // so that the picture keeps a row.
    const struct {
        int W, H, NewW, NewH;
    } cases[] = {
        {400, 300, 200, 150}, {300, 400, 150, 200}, {400, 201, 200, 100},  // 100.5 -> 100
        {500, 500, 200, 200}, {400, 203, 200, 102},  // 101.5 -> 102
        {201, 400, 100, 200}, {100, 50, 200, 100},  {3, 2, 200, 133},
        {1000, 1, 200, 1},  // not below 1
    };
    for (const auto& c : cases) {
        const TPhotoSize s = PhotoTargetSize(c.W, c.H);
        EXPECT_EQ(s.Width, c.NewW) << c.W << "x" << c.H;
        EXPECT_EQ(s.Height, c.NewH) << c.W << "x" << c.H;
    }
}

}  // namespace
}  // namespace kep
