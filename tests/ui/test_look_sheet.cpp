// Contact sheets of the designed look for people to look at (build/shots/look_*.png): every
// picture at its design size, a mock-up of the main window's title and frame in both
// skins, and the same at twice the size as a 2x screen shows it.
#include "storage/uZPackage.h"
#include "ui/look/uLook.h"
#include "ui/look/uLookEntries.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace kep::ui {
namespace {

using TSource = std::function<QPixmap(const QString&)>;

// Puts one image in the shots folder as a PNG. The name is appended straight to ZUMVO_SHOTS_DIR,
// so that macro has to end with a slash. A failed save fails the test but leaves just this helper,
// so the caller goes on to its next shot.
void SaveShot(const QImage& image, const char* name) {
    QDir().mkpath(ZUMVO_SHOTS_DIR);
    ASSERT_TRUE(image.save(QString(ZUMVO_SHOTS_DIR) + name + ".png"));
}

// The main window's title area and frame as the frame lays them out, 890 wide.
void DrawFrameMockup(QPainter& p, const TSource& pic, int top) {
    const int w = 890, h = 300;
    // Pictures are drawn into a rectangle of their design size in logical units, so a pixmap with
    // more pixels lands on the same spot. Both helpers add top themselves; calls that go straight
    // to the painter have to add it.
    auto at = [&](const QString& n, int x, int y) {
        const QPixmap pm = pic(n);
        p.drawPixmap(QRect(QPoint(x, top + y), TLook::DesignSize(n)), pm);
    };
    auto stretch = [&](const QString& n, QRect r) { p.drawPixmap(r.translated(0, top), pic(n)); };
    at("panel_top_left.bmp", 0, 0);
    // The title row adds up to the full width: 186 for the left picture, 466 for the right one and
    // 890 - 186 - 466 = 238 stretched between them.
    stretch("panel_top_middle.bmp", QRect(186, 0, w - 186 - 466, 100));
    const int right = w - 466;
    at("panel_top_right.bmp", right, 0);
    stretch("panel_buttons.bmp", QRect(0, 100, w, 15));
    // the frame around the work area
    at("bevel_lt.bmp", 0, 115);
    stretch("bevel_top.bmp", QRect(22, 115, w - 44, 22));
    at("bevel_rt.bmp", w - 22, 115);
    // The sides start under the 22 high top row at 115 + 22 = 137 and stop at 300 - 23 = 277,
    // where the bottom row begins, which leaves 140.
    stretch("bevel_left.bmp", QRect(0, 137, 23, h - 137 - 23));
    stretch("bevel_right.bmp", QRect(w - 23, 137, 23, h - 137 - 23));
    at("bevel_lb.bmp", 0, h - 23);
    stretch("bevel_bottom.bmp", QRect(23, h - 23, w - 46, 23));
    at("bevel_rb.bmp", w - 23, h - 23);
    p.fillRect(QRect(23, top + 137, w - 46, h - 137 - 23), QColor(0xEE, 0xED, 0xED));
    // the captions title over the work area
    at("panel_title_left.bmp", 408, 116);
    // The ends are 12 wide each: the middle runs from 420 for 337 and meets the right end at 757.
    // The title overlaps the top bevel and the fill, so it is painted after both.
    stretch("panel_title_middle.bmp", QRect(420, 116, 361 - 24, 26));
    at("panel_title_right.bmp", 408 + 361 - 12, 116);
    p.setFont([] {
        QFont f("Liberation Sans");
        f.setPixelSize(13);
        f.setBold(true);
        return f;
    }());
    p.setPen(Qt::black);
    p.drawText(QRect(408, top + 116, 361, 26), Qt::AlignCenter, "Captions");
    // buttons: inactive, one lit, one pushed
    auto glyph = [&](const char* b, const char* state, int x, int y) {
        at(QString("bt_%1_%2.bmp").arg(b, state), x, y);
    };
    glyph("back", "inactive", right + 111, 77);
    glyph("refresh", "active", right + 246, 77);
    glyph("next", "pushed", right + 345, 77);
    glyph("minimize", "inactive", right + 398, 3);
    glyph("maximize", "active", right + 420, 3);
    glyph("close", "active", right + 442, 3);
    glyph("settings", "inactive", 16, 99);
    glyph("myinfo", "active", 130, 99);
    glyph("about", "inactive", 244, 99);
    glyph("quit", "pushed", 358, 99);
    at("timer.bmp", right + 416 - 80, 20);
    glyph("send", "inactive", 600, 220);
    glyph("send", "disabled", 680, 220);
    glyph("send", "active", 760, 220);
    // the texts the frame shows over the title
    p.setPen(QColor(0x6E, 0x6E, 0x6E));
    QFont f("Liberation Sans");
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(190, top + 18, 400, 22), Qt::AlignLeft | Qt::AlignVCenter, "Lobby");
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRect(190, top + 42, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, "User: Ann");
    p.drawText(QRect(190, top + 64, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, "Rank: Avatar");
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(19, top + 40, 73, 28), Qt::AlignCenter, "Connected\n0:12:04");
}

// Draws the sheet in 1400 x 1400 logical units whatever the ratio; at 2.0 the image has 2800 x
// 2800 pixels. The table's pictures come from pic, while ranks, update pictures and the icon come
// from look.
QImage Sheet(qreal ratio, const TSource& pic, const TLook& look) {
    const QSize size(1400, 1400);
    QImage image(size * ratio, QImage::Format_RGB32);
    // The ratio is set before the painter opens, so the coordinates below stay in design units.
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0xF7, 0xF7, 0xF7));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawFrameMockup(p, pic, 0);
    // every picture of the table at its design size, with its name
    QFont small("Liberation Sans");
    small.setPixelSize(10);
    p.setFont(small);
    int x = 10, y = 320, rowHeight = 0;
    for (const TLookEntry& e : kLookEntries) {
        const QString name = QString::fromLatin1(e.Name.data(), static_cast<int>(e.Name.size()));
        // Extra entries are fetched by number instead of by name: the one digit after rank_, or
        // the one at index 7 in other names. A two-digit number would be cut to its first digit.
        QPixmap pm = e.Kind == TLookKind::Extra
                         ? (name.startsWith("rank_") ? look.RankPicture(name.mid(5, 1).toInt())
                                                     : look.UpdatePicture(name.mid(7, 1).toInt()))
                         : pic(name);
        // A cell is at least 96 wide to give the name under a narrow picture some room. With such
        // cells 13 fit in a row: the last starts at 1282 and ends at 1378, inside the limit of
        // 1390.
        const int w = qMax(e.Width, 96);
        if (x + w > size.width() - 10) {
            x = 10;
            y += rowHeight + 18;
            rowHeight = 0;
        }
        p.drawPixmap(QRect(QPoint(x, y), QSize(e.Width, e.Height)), pm);
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(QRect(x, y + e.Height + 1, w, 13), Qt::AlignLeft, name);
        rowHeight = qMax(rowHeight, e.Height + 14);
        x += w + 10;
    }
    // the update animation panel at its first and its final look
    y += rowHeight + 24;
    for (int pass = 0; pass < 2; ++pass) {
        const int left = 10 + pass * 360;
        auto place = [&](int i, QPoint at) {
            const QPixmap pm = look.UpdatePicture(i);
            p.drawPixmap(QRect(at + QPoint(left, y), pm.deviceIndependentSize().toSize()), pm);
        };
        place(3, TLook::UpdatePicturePlace(3));
        place(4, TLook::UpdatePicturePlace(4));
        if (pass == 0) {
            place(2, QPoint(120, 38));
        } else {
            place(1, TLook::UpdatePicturePlace(1));
            place(2, QPoint(304, 62));
        }
    }
    {
        const int left = 10 + 2 * 360;
        auto place = [&](int i, QPoint at) {
            const QPixmap pm = look.UpdatePicture(i);
            p.drawPixmap(QRect(at + QPoint(left, y), pm.deviceIndependentSize().toSize()), pm);
        };
        place(3, TLook::UpdatePicturePlace(3));
        place(4, TLook::UpdatePicturePlace(4));
        place(5, TLook::UpdatePicturePlace(5));
    }
    // the icon in every size
    y += 110;
    x = 10;
    for (int s : kIconSizes) {
        // Asked for at ratio 1, so the doubled sheet enlarges the icon's own pixels instead of
        // fetching a bigger size.
        const QPixmap icon = look.AppIcon().pixmap(QSize(s, s), 1.0);
        p.drawPixmap(QRect(x, y, s, s), icon);
        x += s + 12;
    }
    p.end();
    return image;
}

TEST(LookSheet, DesignedAndBothSkins) {
    TLook look;
    const TSource designed = [&](const QString& n) { return look.Designed(n); };
    SaveShot(Sheet(1.0, designed, look), "look_designed");
    const QImage twice = Sheet(2.0, designed, look);
    SaveShot(twice, "look_designed_2x");
    // the title's two ends at full pixel size, to judge the 2x drawing
    SaveShot(twice.copy(0, 0, 900, 280), "look_title_2x_left");
    // copy counts in image pixels: the 890 wide title is 1780 here, so the second cut ends right
    // at its edge and shares 20 pixels with the first.
    SaveShot(twice.copy(880, 0, 900, 280), "look_title_2x_right");
    {
        // the small pictures four times their design size
        QImage zoom(QSize(560, 120), QImage::Format_RGB32);
        zoom.fill(QColor(0xEE, 0xED, 0xED));
        QPainter p(&zoom);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Ranks take 72 each in a 560 wide image, so there is room for seven; an eighth would
        // reach 576.
        for (int i = 0; i < TLook::kRankCount; ++i)
            p.drawPixmap(QRect(8 + i * 72, 8, 64, 64), look.RankPicture(i));
        int x = 8;
        for (const char* n : {"bt_minimize_inactive.bmp", "bt_maximize_active.bmp",
                              "bt_close_active.bmp", "bt_close_inactive.bmp"}) {
            p.drawPixmap(QRect(x, 80, 36, 30), look.Designed(n));
            x += 44;
        }
        p.drawPixmap(QRect(x, 76, 50, 36), look.Designed("timer.bmp"));
        p.end();
        SaveShot(zoom, "look_small_zoomed");
    }
    for (const char* skin : {"Classic", "Dusk"}) {
        auto pack = TLook::OpenSkinPack(skin, static_cast<uint64_t>(kSkinKey));
        // Holds the pack by reference, so the pack has to outlive it; both are made anew per skin.
        // A name that is neither the logo nor in the design sizes gives an empty pixmap, which
        // draws nothing.
        const TSource skinned = [&](const QString& n) {
            return n == "logo.bmp" || TLook::DesignSize(n).isValid()
                       ? TLook::ExtractBitmap(*pack, n)
                       : QPixmap();
        };
        QImage image(QSize(890, 300), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawFrameMockup(p, skinned, 0);
        p.drawPixmap(QRect(40, 160, 240, 80), skinned("logo.bmp"));
        p.end();
        // Wrapped in std::string so that the text is compared and not two pointers.
        SaveShot(image, skin == std::string("Classic") ? "look_skin_classic" : "look_skin_dusk");
    }
}

}  // namespace
}  // namespace kep::ui
