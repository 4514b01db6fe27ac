// The designed pictures, the shipped skins and the bitmap loading rules.
#include "platform/uException.h"
#include "storage/uProgramFolder.h"
#include "storage/uZPackage.h"
#include "ui/look/uLook.h"
#include "ui/look/uLookEntries.h"
#include "ui/look/uMappedBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace kep::ui {
namespace {

// These tests follow a picture from each source it can have: drawn by TLook, set over the designed
// one, decoded from bitmap bytes, or extracted from a skin pack. kLookEntries is the common
// yardstick: loops walk it, skip the Extra kind, and hold each picture to the entry's width and
// height. Designed pictures and skin bitmaps both carry two pixels per design unit, so sizes are
// compared in pixels and in device-independent units. A pack has to be opened with the skin key
// before ExtractBitmap can read from it, and failures are expected as exceptions. Name() turns an
// entry's name into the lookup string, passing the length explicitly so that no terminating zero
// is needed.
QString Name(const TLookEntry& e) {
    return QString::fromLatin1(e.Name.data(), static_cast<int>(e.Name.size()));
}

std::vector<uint8_t> Bmp(QSize size, QColor fill = Qt::darkCyan) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // The two iterators pick the vector's range constructor, so the result is a copy that outlives
    // the local byte array.
    return {bytes.begin(), bytes.end()};
}

TEST(LookDesigned, EveryPictureIsDrawnAtTwiceItsDesignSize) {
    TLook look;
    for (const TLookEntry& e : kLookEntries) {
        if (e.Kind == TLookKind::Extra) continue;
        SCOPED_TRACE(Name(e).toStdString());
        const QPixmap pm = look.Designed(Name(e));
        ASSERT_FALSE(pm.isNull());
        // For example, timer.bmp has a design size of 50 x 36, so its pixmap holds 100 x 72 pixels
        // and still lays out as 50 x 36.
        EXPECT_EQ(pm.size(), QSize(e.Width, e.Height) * 2);
        EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(e.Width, e.Height));
        EXPECT_EQ(TLook::DesignSize(Name(e)), QSize(e.Width, e.Height));
        // Equal cache keys mean the same shared pixmap, not just equal pixels, so Designed() may
        // not redraw on each call.
        EXPECT_EQ(look.Picture(Name(e)).cacheKey(), pm.cacheKey()) << "no skin: the designed one";
    }
    for (int i = 0; i < TLook::kRankCount; ++i) {
        const QPixmap pm = look.RankPicture(i);
        ASSERT_FALSE(pm.isNull()) << i;
        EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(16, 16));
        EXPECT_EQ(pm.size(), QSize(32, 32));
    }
    // Update pictures count from 1 and include the last index, while ranks above count from 0.
    for (int i = 1; i <= TLook::kUpdatePictureCount; ++i) {
        const QPixmap pm = look.UpdatePicture(i);
        ASSERT_FALSE(pm.isNull()) << i;
        EXPECT_EQ(pm.deviceIndependentSize().toSize(),
                  TLook::DesignSize(QString("update_%1.bmp").arg(i)));
        // each picture fits the panel where it sits
        const QRect place(TLook::UpdatePicturePlace(i), pm.deviceIndependentSize().toSize());
        EXPECT_TRUE(QRect(QPoint(), TLook::UpdatePanelSize()).contains(place)) << i;
    }
    const QIcon icon = look.AppIcon();
    for (int s : kIconSizes) EXPECT_TRUE(icon.availableSizes().contains(QSize(s, s))) << s;
}

TEST(LookDesigned, UnknownNamesAndIndexesGiveNothing) {
    TLook look;
    EXPECT_TRUE(look.Designed("nothing.bmp").isNull());
    // QSize(0, 100) still counts as valid in Qt, so an unknown name must give a negative size, not
    // a zero one.
    EXPECT_FALSE(TLook::DesignSize("nothing.bmp").isValid());
    EXPECT_TRUE(look.RankPicture(-1).isNull());
    // The 6 here and the 7 below are literals that do not follow the count constants; adding a
    // rank or an update picture means changing them.
    EXPECT_TRUE(look.RankPicture(6).isNull());
    EXPECT_TRUE(look.UpdatePicture(0).isNull());
    EXPECT_TRUE(look.UpdatePicture(7).isNull());
}

TEST(LookDesigned, RankPicturesAreDistinctWithAquaLeftOut) {
    TLook look;
    std::set<qint64> seen;
    for (int i = 0; i < TLook::kRankCount; ++i) {
        // A fixed format puts alpha in the top byte of each pixel and makes the raw bytes
        // comparable between ranks.
        const QImage image = look.RankPicture(i).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0) << "corner " << i;
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255) << "centre " << i;
        QByteArray bits(reinterpret_cast<const char*>(image.constBits()),
                        static_cast<int>(image.sizeInBytes()));
        // Only hashes are kept: identical pictures are bound to collide, and insert() then reports
        // false in second.
        EXPECT_TRUE(seen.insert(qHash(bits)).second) << "rank " << i << " looks like another";
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Fully transparent pixels may carry any colour underneath, so only visible ones
                // are tested; the mask below drops alpha and leaves red 0, green 255, blue 255 as
                // the forbidden value.
                if (qAlpha(image.pixel(x, y)) != 0) {
                    ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0x00FFFFu)
                        << "aqua drawn in rank " << i;
                }
            }
    }
}

TEST(LookDesigned, SkinsReplaceAndResetGoesBack) {
    TLook look;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    look.SetPicture("timer.bmp", red);
    // The 8 x 8 picture does not match the design size of timer.bmp and still has to come back as
    // the very pixmap that was set, with no rescaling.
    EXPECT_EQ(look.Picture("timer.bmp").cacheKey(), red.cacheKey());
    look.Reset();
    EXPECT_EQ(look.Picture("timer.bmp").cacheKey(), look.Designed("timer.bmp").cacheKey());
}

TEST(LookBitmap, RatioFollowsTheBitmapsSizeAgainstTheDesign) {
    // A 0 in Design marks a side that is not fixed, so it has no say in the ratio.
    struct TCase {
        QSize Bitmap, Design;
        qreal Ratio;
    };
    // The ratio is 2 only if each fixed side is exactly doubled. 100 x 40 against 50 x 36 doubles
    // the width, but 40 is not 72, so it stays 1; 16 x 200 against 0 x 100 has only the height to
    // match, and 200 is twice 100, so it gives 2.
    const TCase cases[] = {
        {{50, 36}, {50, 36}, 1},  // a skin drawn at the design size
        {{100, 72}, {50, 36}, 2},  // twice the design size
        {{60, 40}, {50, 36}, 1},  // a little larger: not a 2x picture
        {{100, 40}, {50, 36}, 1},  // twice only one way
        {{3, 100}, {0, 100}, 1},  // a strip, only its height fixed
        {{16, 200}, {0, 100}, 2}, {{23, 1}, {23, 0}, 1},  // a strip stretched downwards
        {{46, 8}, {23, 0}, 2},
    };
    for (const TCase& c : cases) {
        const QPixmap pm = TLook::LoadBitmap(Bmp(c.Bitmap), c.Design);
        EXPECT_EQ(pm.devicePixelRatio(), c.Ratio) << c.Bitmap.width() << "x" << c.Bitmap.height();
        // Only the ratio is set; the bitmap keeps its own pixel count.
        EXPECT_EQ(pm.size(), c.Bitmap);
    }
    // Strips report 0 for the side they are stretched along, which is the form the cases above
    // pass in as Design.
    EXPECT_EQ(TLook::FixedDesignSize("panel_top_middle.bmp"), QSize(0, 100));
    EXPECT_EQ(TLook::FixedDesignSize("bevel_left.bmp"), QSize(23, 0));
    EXPECT_EQ(TLook::FixedDesignSize("timer.bmp"), QSize(50, 36));
}

TEST(LookBitmap, GarbageIsRefused) {
    std::vector<uint8_t> truncated = Bmp({50, 36});
    // A BMP begins with a 14-byte file header and a 40-byte info header, so 30 bytes end inside
    // the second one.
    truncated.resize(30);
    const std::vector<std::vector<uint8_t>> bad{
        {}, {'B', 'M', 1, 2, 3}, truncated, std::vector<uint8_t>(500, 0x41)};
    for (const auto& bytes : bad) {
        try {
            TLook::LoadBitmap(bytes, {50, 36});
            // Reached only when LoadBitmap returns normally; without it, accepted garbage would
            // pass unnoticed.
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Bitmap image is not valid");
        }
    }
}

QImage Sample(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // Red grows with the column and green with the row, so swapped rows or columns show up. At 5 x
    // 3 the largest component is 160, so none wraps past 255.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, (x + y) * 20));
    return image;
}

TEST(LookMappedBitmap, RoundTripsAndStaysABitmapAnyReaderOpens) {
    const QImage image = Sample({5, 3});  // rows of 20 bytes; top and bottom differ
    const QByteArray file = MappedBitmapFile(image);
    // Points into file's own buffer, so file has to stay alive and unchanged while data is in use.
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    EXPECT_EQ(MappedBitmap(data, file.size()), image);
    // The ordinary reader may choose another pixel format, and images of different formats do not
    // compare as equal.
    EXPECT_EQ(QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32), image);
    // the designed pictures are compiled in this way: copied, not decoded
    const QByteArray logo = [] {
        QFile f(":/look/logo.bmp");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(
        MappedBitmap(reinterpret_cast<const uchar*>(logo.constData()), logo.size()).isNull());
}

TEST(LookMappedBitmap, AnyOtherLayoutOrAShortFileIsLeftToTheReader) {
    const QByteArray good = MappedBitmapFile(Sample({5, 3}));
    // Returns a copy of the good file with bytes overwritten from the given offset, so each
    // variant differs in one header field. Multi-byte BMP fields are little-endian.
    const auto with = [&good](int at, std::initializer_list<uint8_t> bytes) {
        QByteArray b = good;
        int i = at;
        for (uint8_t v : bytes) b[i++] = static_cast<char>(v);
        return b;
    };
    // Offset 22 is the height. A positive 3 means rows stored from the bottom up; the accepted
    // layout stores them from the top down, which BMP marks with a negative height.
    const QByteArray bottomUp = with(22, {3, 0, 0, 0});
    // Offset 28 is the number of bits per pixel, and the accepted layout has 32.
    const QByteArray bits24 = with(28, {24, 0});
    const QByteArray compressed = with(30, {3, 0, 0, 0});
    // Offset 14 is the size of the info header: 108 announces a longer kind than the 40-byte one.
    const QByteArray otherHeader = with(14, {108, 0, 0, 0});
    // Offset 10 says where the pixels start. 65535 is far beyond this small file, and the 10 in
    // the next variant falls inside the 14-byte file header.
    const QByteArray pixelsPastEnd = with(10, {0xFF, 0xFF, 0, 0});
    const QByteArray pixelsInHeader = with(10, {10, 0, 0, 0});
    // The width becomes 2147483647; at 4 bytes a pixel one row needs 8589934588 bytes, more than
    // 32 bits hold, so a size calculation that wraps could take it for a small one.
    const QByteArray hugeWidth = with(18, {0xFF, 0xFF, 0xFF, 0x7F});
    const QByteArray zeroWidth = with(18, {0, 0, 0, 0});
    const QByteArray notBm = with(0, {'P', 'K'});
    // One byte short leaves the last row incomplete, the closest miss to a good file.
    const QByteArray shortPixels = good.left(good.size() - 1);
    const QByteArray header = good.left(40);
    for (const QByteArray& bad :
         {bottomUp, bits24, compressed, otherHeader, pixelsPastEnd, pixelsInHeader, hugeWidth,
          zeroWidth, notBm, shortPixels, header, QByteArray()}) {
        EXPECT_TRUE(
            MappedBitmap(reinterpret_cast<const uchar*>(bad.constData()), bad.size()).isNull())
            << bad.left(32).toHex().toStdString();
    }
    // The length claims 100 bytes, so the pointer has to be checked on its own.
    EXPECT_TRUE(MappedBitmap(nullptr, 100).isNull());
}

class LookSkins : public ::testing::TestWithParam<const char*> {};

TEST_P(LookSkins, OpenWithTheSkinKeyAndHoldEveryEntry) {
    auto pack = TLook::OpenSkinPack(GetParam(), static_cast<uint64_t>(kSkinKey));
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->Enciphered());
    TLook look;
    for (const TLookEntry& e : kLookEntries) {
        if (e.Kind == TLookKind::Extra) continue;
        SCOPED_TRACE(Name(e).toStdString());
        const QPixmap pm = TLook::ExtractBitmap(*pack, Name(e));
        EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(e.Width, e.Height));
        // The packs store bitmaps at twice the design size, so the ratio rule of LoadBitmap has to
        // arrive at 2 for strips and whole pictures alike.
        EXPECT_EQ(pm.devicePixelRatio(), 2);
    }
    // the colour file beside the pack
    QFile ini(QString::fromStdString(ProgramDataFolder()) + "skins/" + GetParam() + ".ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(text.startsWith("[COLOURS]"));
    // The leading line break ties the key to the start of a line, so "dkpanel=" cannot pass for
    // "panel=". Values must be six upper-case hex digits, and lines must end in a carriage return
    // and line feed.
    for (const char* key : {"panel", "dkpanel", "content", "text", "text2", "winner"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString("\\n%1=#[0-9A-F]{6}\\r\\n").arg(key))))
            << key;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LookSkins, ::testing::Values("Classic", "Dusk"));

TEST(LookSkinPack, ClassicIsTheDesignedLookAndDuskIsDark) {
    TLook look;
    auto classic = TLook::OpenSkinPack("Classic", static_cast<uint64_t>(kSkinKey));
    auto dusk = TLook::OpenSkinPack("Dusk", static_cast<uint64_t>(kSkinKey));
    for (const TLookEntry& e : kLookEntries) {
        if (e.Kind == TLookKind::Extra) continue;
        SCOPED_TRACE(Name(e).toStdString());
        const QImage designed =
            look.Designed(Name(e)).toImage().convertToFormat(QImage::Format_RGB32);
        // Converting both sides to RGB32 removes format differences, so what is compared is the
        // colour of every pixel.
        EXPECT_EQ(
            TLook::ExtractBitmap(*classic, Name(e)).toImage().convertToFormat(QImage::Format_RGB32),
            designed);
        const QImage dark =
            TLook::ExtractBitmap(*dusk, Name(e)).toImage().convertToFormat(QImage::Format_RGB32);
        // masks are the buttons' shapes, the same in any colour
        if (!Name(e).endsWith("_mask.bmp")) {
            EXPECT_NE(dark, designed) << "every entry redrawn";
        }
    }
    // Samples the centre pixel only; lightness runs from 0 to 255, so the limits 90 and 180 below
    // leave a wide gap between dark and light.
    auto lightness = [](const QImage& i) {
        return QColor(i.pixel(i.width() / 2, i.height() / 2)).lightness();
    };
    const QImage darkTitle = TLook::ExtractBitmap(*dusk, "panel_top_middle.bmp").toImage();
    EXPECT_LT(lightness(darkTitle), 90);
    EXPECT_GT(lightness(look.Designed("panel_top_middle.bmp").toImage()), 180);
}

TEST(LookSkinPack, FailuresCarryTheReason) {
    EXPECT_THROW(TLook::OpenSkinPack("NoSuchSkin", static_cast<uint64_t>(kSkinKey)), Exception);
    // Joined to the skins folder, this path would lead back to the real Classic pack, yet it must
    // be refused: the argument is a plain skin name, not a path.
    EXPECT_THROW(TLook::OpenSkinPack("../skins/Classic", static_cast<uint64_t>(kSkinKey)),
                 Exception);
    EXPECT_THROW(TLook::OpenSkinPack("", static_cast<uint64_t>(kSkinKey)), Exception);
    auto pack = TLook::OpenSkinPack("Classic", static_cast<uint64_t>(kSkinKey));
    try {
        TLook::ExtractBitmap(*pack, "no_such_entry.bmp");
        ADD_FAILURE() << "a missing entry loaded";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_entry.bmp"), std::string::npos) << e.what();
    }
}

TEST(LookSkinPack, TheWrongKeyDoesNotGivePictures) {
    // Opened with another key the directory or the data is nonsense: refused either way.
    EXPECT_ANY_THROW({
        auto pack = TLook::OpenSkinPack("Classic", 12345);
        TLook::ExtractBitmap(*pack, "timer.bmp");
    });
}

}  // namespace
}  // namespace kep::ui
