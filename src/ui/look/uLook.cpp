/*
 * Serves the windows' pictures by entry name from two layers: pictures set for a skin come first,
 * and the built-in ones, read from Qt resources, stand behind them. Built-in pictures are loaded
 * on first request and kept in mutable members behind const methods, without a lock, so calls
 * belong on the GUI thread, as QPixmap itself does. The static half turns a skin pack into
 * pictures: OpenSkinPack, then ExtractBitmap, which ends in LoadBitmap. Such a picture shows only
 * after a caller hands it to SetPicture.
 */
#include "ui/look/uLook.h"

#include "platform/uException.h"
#include "storage/uProgramFolder.h"
#include "storage/uZPackage.h"
#include "ui/look/uLookEntries.h"
#include "ui/look/uMappedBitmap.h"

#include <QBitmap>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QResource>

namespace kep::ui {

namespace {

// The view is into a local UTF-8 copy, which lives long enough for the search; the result points
// into the static table and stays valid.
const TLookEntry* Entry(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return FindLookEntry(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

const QString kResourceFolder = QStringLiteral(":/look/");

// Our own bitmaps are copied, not decoded (uMappedBitmap.h). Anything else is in a format Qt
// reads itself: without format detection the reader never loads (and maps) every image
// format plugin to ask it first.
QImage ReadBuiltIn(const QString& path, const char* format) {
    QByteArray bytes = QResource(path).uncompressedData();  // empty for a missing entry
    QImage mapped = MappedBitmap(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (!mapped.isNull()) return mapped;
    // The buffer reads bytes in place, so bytes has to outlive the reader. A missing or unreadable
    // entry comes out as a null image, not an exception.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

TLook::TLook() = default;

QPixmap TLook::Resource(const QString& path) const {
    auto it = FDesigned.find(path);
    if (it != FDesigned.end()) return *it;
    QImage image = ReadBuiltIn(kResourceFolder + path, "BMP");
    QPixmap picture;
    if (!image.isNull()) {
        // The ratio on the image, which nothing else holds: on the pixmap it would copy it.
        image.setDevicePixelRatio(kLookScale);
        picture = QPixmap::fromImage(std::move(image));
    }
    // A null picture is stored too, so a failed read is not tried again on later calls.
    FDesigned.insert(path, picture);
    return picture;
}

QPixmap TLook::Designed(const QString& entry) const {
    // Names outside the table stop here and leave no entry in the cache.
    if (!Entry(entry)) return {};
    return Resource(entry);
}

QPixmap TLook::Picture(const QString& entry) const {
    auto it = FSkin.find(entry);
    return it != FSkin.end() ? *it : Designed(entry);
}

void TLook::SetPicture(const QString& entry, const QPixmap& picture) {
    FSkin.insert(entry, picture);
}
void TLook::Reset() { FSkin.clear(); }

QPixmap TLook::RankPicture(int index) const {
    if (index < 0 || index >= kRankCount) return {};
    const QString name = QStringLiteral("rank_%1.bmp").arg(index);
    // A key of its own: Resource has already stored the unmasked picture under the plain name.
    const QString key = QStringLiteral("masked:") + name;
    auto it = FDesigned.find(key);
    if (it != FDesigned.end()) return *it;
    QPixmap picture = Resource(name);
    if (!picture.isNull()) {
        // Aqua is the transparent colour of the rank pictures.
        picture.setMask(picture.createMaskFromColor(QColor(0, 255, 255), Qt::MaskInColor));
    }
    FDesigned.insert(key, picture);
    return picture;
}

QPixmap TLook::UpdatePicture(int index) const {
    if (index < 1 || index > kUpdatePictureCount) return {};
    return Resource(QStringLiteral("update_%1.bmp").arg(index));
}

QPoint TLook::UpdatePicturePlace(int index) {
    switch (index) {
        case 1:
        case 5:
        case 6:
            return {278, 46};  // on the computer's screen, stacked
        case 2:
            return {20, 62};  // the new version, at the web site
        case 3:
            return {0, 0};  // the backdrop: web site and route
        case 4:
            return {274, 42};  // the computer
        default:
            return {};
    }
}

QIcon TLook::AppIcon() const {
    // If no size could be read the icon stays null and the next call tries again; a single missing
    // size is just skipped.
    if (FIcon.isNull()) {
        for (int size : kIconSizes) {
            const QImage png = ReadBuiltIn(
                kResourceFolder + QStringLiteral("icons/zumvo_%1.png").arg(size), "PNG");
            if (!png.isNull()) FIcon.addPixmap(QPixmap::fromImage(png));
        }
    }
    return FIcon;
}

QSize TLook::DesignSize(const QString& entry) {
    const TLookEntry* e = Entry(entry);
    return e ? QSize(e->Width, e->Height) : QSize();
}

QSize TLook::FixedDesignSize(const QString& entry) {
    const TLookEntry* e = Entry(entry);
    if (!e) return {};
    // "panel_top_middle.bmp" (8 x 100, Horizontal) gives 0 x 100; "bevel_left.bmp" (23 x 8,
    // Vertical) gives 23 x 0.
    return {e->Stretch == Horizontal ? 0 : e->Width, e->Stretch == Vertical ? 0 : e->Height};
}

QPixmap TLook::LoadBitmap(const std::vector<uint8_t>& bytes, QSize designSize) {
    QImage image;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX) ||
        !image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"))
        throw Exception("Bitmap image is not valid");
    // Whole-number form of side >= 1.5 * design. For a design of 134 x 24, a bitmap of 201 x 36
    // just passes (402 >= 402, 72 >= 72) and gets ratio 2; 200 x 36 gets 1.
    auto twice = [](int side, int design) { return design <= 0 || side * 2 >= design * 3; };
    // With no fixed side both tests would pass by default and give 2; a picture of an unknown
    // entry keeps ratio 1 through this.
    const bool fixedSide = designSize.width() > 0 || designSize.height() > 0;
    const qreal ratio = fixedSide && twice(image.width(), designSize.width()) &&
                                twice(image.height(), designSize.height())
                            ? 2.0
                            : 1.0;
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

std::unique_ptr<TZPackage> TLook::OpenSkinPack(const std::string& skin, uint64_t key) {
    // A skin is named by its file name; a folder in the name would leave the skins folder.
    if (skin.empty() || skin.find_first_of("/\\") != std::string::npos || skin == "." ||
        skin == "..")
        throw Exception("Skin name is not valid: " + skin);
    // Held by the unique_ptr from the start, so the pack is freed if Open throws.
    auto pack = std::make_unique<TZPackage>();
    pack->SetKey(static_cast<int64_t>(key));
    pack->Open(ProgramDataFolder() + "skins/" + skin + ".dat", true);
    return pack;
}

QPixmap TLook::ExtractBitmap(TZPackage& pack, const QString& entry) {
    TMemoryStream stream;
    const QByteArray name = entry.toUtf8();
    if (!pack.Extract(std::string_view(name.constData(), static_cast<size_t>(name.size())), stream))
        throw Exception("Entry \"" + name.toStdString() + "\" not found in " + pack.FileName());
    const auto bytes = stream.Bytes();
    return LoadBitmap(std::vector<uint8_t>(bytes.begin(), bytes.end()), FixedDesignSize(entry));
}

}  // namespace kep::ui
