// zumvo-make-look LOOK_DIR SKINS_DIR
// Draws the designed look at twice its design size: every picture of the look's table as a
// Windows bitmap into LOOK_DIR (compiled into the program, in the layout it maps directly), the
// program icon as PNG files into LOOK_DIR/icons, and the two skin packs with their colour files
// into SKINS_DIR: Classic (the designed look) and Dusk (a dark look), enciphered with the skin key.
#include "look/LookDraw.h"

#include "storage/uZPackage.h"
#include "storage/uZPackageWriter.h"
#include "ui/look/uLookEntries.h"
#include "ui/look/uMappedBitmap.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <exception>
#include <span>
#include <string>

namespace {

using namespace kep;
using namespace kep::look;

TPictures DrawLook(const TPalette& pal, bool extras) {
    TPictures out;
    DrawFrame(pal, out);
    DrawButtons(pal, out);
    DrawLogo(pal, out);
    if (extras) {
        DrawRanks(out);
        DrawUpdate(pal, out);
    }
    // every picture opaque, 24 bits, as a skin bitmap is
    for (auto& [name, image] : out)
        if (image.hasAlphaChannel()) image = Flatten(image, pal.Panel);
    return out;
}

// Every entry of the table is drawn, at twice its design size, and nothing else.
void Check(const TPictures& pictures, bool extras) {
    std::size_t expected = 0;
    for (const ui::TLookEntry& e : ui::kLookEntries) {
        if (e.Kind == ui::TLookKind::Extra && !extras) continue;
        ++expected;
        auto it = pictures.find(std::string(e.Name));
        if (it == pictures.end()) throw Exception("not drawn: " + std::string(e.Name));
        if (it->second.size() != QSize(e.Width, e.Height) * ui::kLookScale)
            throw Exception("drawn at the wrong size: " + std::string(e.Name));
    }
    if (pictures.size() != expected) throw Exception("a picture is drawn that the table lacks");
}

QByteArray Bitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) throw Exception("cannot encode a bitmap");
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception("cannot write " + path.toStdString());
}

QString Hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

void WriteSkin(const QString& folder, const QString& name, const TPalette& pal, int64_t fileKey) {
    const TPictures pictures = DrawLook(pal, false);
    Check(pictures, false);
    TZPackageWriter writer;
    writer.SetEnciphered(true);
    writer.SetProgramKey(kSkinKey);
    writer.SetFileKey(fileKey);  // fixed, so that a rebuild gives the same pack
    writer.SetCompressionLevel(9);
    for (const ui::TLookEntry& e : ui::kLookEntries) {
        if (e.Kind == ui::TLookKind::Extra) continue;
        const QByteArray bytes = Bitmap(pictures.at(std::string(e.Name)));
        writer.Add(e.Name, std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
    }
    writer.Save((folder + "/" + name + ".dat").toStdString());
    const QString ini = QStringLiteral(
                            "[COLOURS]\r\npanel=%1\r\ndkpanel=%2\r\ncontent=%3\r\n"
                            "text=%4\r\ntext2=%5\r\nwinner=%6\r\n")
                            .arg(Hex(pal.Panel), Hex(pal.DkPanel), Hex(pal.Content), Hex(pal.Text),
                                 Hex(pal.Text2), Hex(pal.Winner));
    WriteFile(folder + "/" + name + ".ini", ini.toLatin1());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zumvo-make-look LOOK_DIR SKINS_DIR\n");
        return 2;
    }
    try {
        const QString lookDir = QString::fromLocal8Bit(argv[1]);
        const QString skinsDir = QString::fromLocal8Bit(argv[2]);
        if (!QDir().mkpath(lookDir + "/icons") || !QDir().mkpath(skinsDir))
            throw Exception("cannot make the output folders");

        const TPictures designed = DrawLook(ClassicPalette(), true);
        Check(designed, true);
        for (const auto& [name, image] : designed)
            WriteFile(lookDir + "/" + QString::fromStdString(name), ui::MappedBitmapFile(image));
        for (int size : ui::kIconSizes) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!DrawIcon(size).save(&buffer, "PNG")) throw Exception("cannot encode the icon");
            WriteFile(lookDir + QStringLiteral("/icons/zumvo_%1.png").arg(size), png);
        }

        WriteSkin(skinsDir, QStringLiteral("Classic"), ClassicPalette(), 0x43'6C'61'73'73'69'63);
        WriteSkin(skinsDir, QStringLiteral("Dusk"), DuskPalette(), 0x44'75'73'6B);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zumvo-make-look: %s\n", e.what());
        return 1;
    }
    return 0;
}
