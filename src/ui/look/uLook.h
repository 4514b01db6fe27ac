#pragma once
// The pictures of the windows: our designed look (compiled in as Qt resources, drawn at
// twice the design size by tools/assets) and, over it, the pictures a skin pack replaced.
// Entries are named as a skin pack names them ("panel_top_left.bmp", "bt_back_mask.bmp",
// "timer.bmp", "logo.bmp").
//
// The resources (tools/assets/make_look.cpp draws them, src/ui/look/uLookEntries.h lists
// them with their design sizes): ":/look/<entry>" for every skin entry and "logo.bmp",
// ":/look/rank_0.bmp" .. "rank_5.bmp" (aqua behind), ":/look/update_1.bmp" ..
// "update_6.bmp" and ":/look/icons/zumvo_<N>.png" (N = 16, 24, 32, 48, 64, 128, 256). All
// are drawn at twice the design size and handed out with device pixel ratio 2, so a
// control of the design size shows them whole and crisp on any screen.
#include "ui/look/uSkinStyle.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kep {
class TZPackage;
}  // namespace kep

namespace kep::ui {

class TLook {
public:
    static constexpr int kRankCount = 6;
    static constexpr int kUpdatePictureCount = 6;

    TLook();

    // The designed picture of an entry; null for a name the look does not know.
    QPixmap Designed(const QString& entry) const;
    // The skin's picture when a skin replaced it, else the designed one.
    QPixmap Picture(const QString& entry) const;
    void SetPicture(const QString& entry, const QPixmap& picture);
    // Forget every skin picture: back to the designed look.
    void Reset();

    // The rank pictures (index 0..5); null outside.
    QPixmap RankPicture(int index) const;
    // Image1 .. Image6 of the wizard's update animation (index 1..6).
    QPixmap UpdatePicture(int index) const;
    // The program's icon, in every size we draw.
    QIcon AppIcon() const;

    // The update animation's panel (Panel1) and where each of its pictures sits in it at
    // first (Image2: where its pass starts); the pictures are drawn to fit these places.
    static QSize UpdatePanelSize() { return {340, 100}; }
    static QPoint UpdatePicturePlace(int index);

    // The design size of an entry in device-independent pixels (what the control shows);
    // empty when unknown.
    static QSize DesignSize(const QString& entry);
    // A picture from the bytes of a Windows bitmap, its device pixel ratio chosen so that it
    // shows at designSize (a picture drawn at twice the size is crisp on a 2x screen): 2
    // when the bitmap is at least one and a half times the design size in each fixed side,
    // else 1. A side of 0 is not fixed (a strip the window stretches along it).
    // Throws Exception when the bytes are not a readable picture.
    static QPixmap LoadBitmap(const std::vector<uint8_t>& bytes, QSize designSize);
    // The skin pack "skins/<skin>.dat" of the program folder, opened with key, entries read
    // on demand. Throws Exception when it cannot be opened.
    static std::unique_ptr<TZPackage> OpenSkinPack(const std::string& skin, uint64_t key);
    // The design size with the side a window stretches set to 0: what LoadBitmap compares.
    static QSize FixedDesignSize(const QString& entry);
    // One entry of an open pack as a picture at its design size; throws on failure (an
    // entry the pack lacks, an unreadable bitmap).
    static QPixmap ExtractBitmap(TZPackage& pack, const QString& entry);

    // The colours and styles of every window, from the same skin as the pictures.
    TSkinStyle& Style() { return FStyle; }
    const TSkinStyle& Style() const { return FStyle; }

private:
    QPixmap Resource(const QString& path) const;

    QHash<QString, QPixmap> FSkin;
    mutable QHash<QString, QPixmap> FDesigned;  // loaded on first use
    mutable QIcon FIcon;
    TSkinStyle FStyle;
};

}  // namespace kep::ui
