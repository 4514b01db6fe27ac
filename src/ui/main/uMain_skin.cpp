// The skin: the pictures and glyphs of the skin table, loaded from the skin pack in the
// table's order, and the skin colours of the colour table.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "storage/uUserProfile.h"
#include "storage/uZPackage.h"
#include "engine/uTextWords.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/look/uLook.h"
#include "ui/look/uLookEntries.h"
#include "ui/look/uSkinParts.h"
#include "ui/main/uFramePicture.h"
#include "ui/room/uRoomView.h"
#include "ui/uPrompts.h"
#include "ui/widgets/uFocusFrame.h"
#include "ui/widgets/uImageButton.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QSplitter>

#include <exception>

namespace kep::ui {

namespace {

const char* const kGlyphs[] = {"active", "inactive", "pushed", "mask", "disabled"};

// The paperclip of FUi->btAutoheight, drawn for the colour of the look: three turns of wire.
QPixmap Paperclip(const QColor& wire) {
    QPixmap picture(30, 24);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(10, 5);
    path.lineTo(5, 5);
    path.arcTo(QRectF(3.5, 5, 3, 3), 90, 180);
    path.lineTo(11.5, 8);
    path.arcTo(QRectF(9, 3, 5, 5), 270, 180);
    path.lineTo(3.5, 3);
    path.arcTo(QRectF(1, 3, 5, 7), 90, 180);
    path.lineTo(9, 10);
    p.setPen(QPen(wire, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    return picture;
}

}  // namespace

const std::vector<QString>& TFormMain::SkinTable() {
    static const std::vector<QString> table = [] {
        std::vector<QString> t;
        for (const TLookEntry& e : kLookEntries)
            if (e.Kind == TLookKind::Skin)
                t.push_back(
                    QString::fromLatin1(e.Name.data(), static_cast<qsizetype>(e.Name.size())));
        return t;
    }();
    return table;
}

void TFormMain::ApplyPicture(const QString& entry, const QPixmap& picture) {
    static const QHash<QString, TFramePicture* TFormMainUi::*> targets = {
        {"panel_top_left.bmp", &TFormMainUi::imTopLeft},
        {"panel_top_middle.bmp", &TFormMainUi::imTopMiddle},
        {"panel_top_right.bmp", &TFormMainUi::imTopRight},
        {"panel_buttons.bmp", &TFormMainUi::imButtons},
        {"bevel_lt.bmp", &TFormMainUi::imBevelLT},
        {"bevel_rt.bmp", &TFormMainUi::imBevelRT},
        {"bevel_lb.bmp", &TFormMainUi::imBevelLB},
        {"bevel_rb.bmp", &TFormMainUi::imBevelRB},
        {"bevel_top.bmp", &TFormMainUi::imBevelTop},
        {"bevel_bottom.bmp", &TFormMainUi::imBevelBottom},
        {"bevel_left.bmp", &TFormMainUi::imBevelLeft},
        {"bevel_right.bmp", &TFormMainUi::imBevelRight},
        {"panel_title_left.bmp", &TFormMainUi::imPanelCaptionsTitle_Left},
        {"panel_title_middle.bmp", &TFormMainUi::imPanelCaptionsTitle_Middle},
        {"panel_title_right.bmp", &TFormMainUi::imPanelCaptionsTitle_Right}};
    static const QHash<QString, TImageButton* TFormMainUi::*> buttons = {
        {"back", &TFormMainUi::btBack},         {"refresh", &TFormMainUi::btRefresh},
        {"next", &TFormMainUi::btNext},         {"settings", &TFormMainUi::btSettings},
        {"myinfo", &TFormMainUi::btMyInfo},     {"about", &TFormMainUi::btAbout},
        {"quit", &TFormMainUi::btQuit},         {"minimize", &TFormMainUi::btMinimize},
        {"maximize", &TFormMainUi::btMaximize}, {"close", &TFormMainUi::btClose}};

    if (auto it = targets.find(entry); it != targets.end()) {
        ((*FUi).**it)->SetPicture(picture);
        return;
    }
    if (entry == "timer.bmp") return;  // the room view's time-left display takes it from the look
    // "bt_<button>_<glyph>.bmp"
    const QStringList parts = entry.chopped(4).split('_');
    if (parts.size() != 3 || parts[0] != "bt") return;
    int glyph = -1;
    for (int g = 0; g < 5; ++g)
        if (parts[2] == kGlyphs[g]) glyph = g;
    if (glyph < 0) return;
    TImageButton* button = nullptr;
    if (parts[1] == "send")
        button = FChat->SendButton();
    else if (auto b = buttons.find(parts[1]); b != buttons.end())
        button = (*FUi).**b;
    if (button) button->SetGlyph(static_cast<TImageButton::TGlyph>(glyph), picture);
}

void TFormMain::ApplyDesignedLook() {
    FColors = DesignedColors();
    ApplySkinColors();
    FContext.Look.Reset();
    for (const QString& entry : SkinTable()) ApplyPicture(entry, FContext.Look.Designed(entry));
    RefreshViewPictures();
}

void TFormMain::ApplySkin() {
    const TUserProfile& profile = FContext.Profile;
    const std::string skin = TrimBlanks(profile.Skin);
    if (skin.empty()) return;  // the designed look stays
    bool loadedAny = false;
    try {
        // The reader is freed when this ends, whatever happened.
        std::unique_ptr<TZPackage> pack =
            TLook::OpenSkinPack(skin, static_cast<uint64_t>(profile.SkinKey));
        for (const QString& entry : SkinTable()) {
            const QPixmap picture = TLook::ExtractBitmap(*pack, entry);
            FContext.Look.SetPicture(entry, picture);
            ApplyPicture(entry, picture);
            loadedAny = true;
        }
        FColors = SkinColors(profile);
        ApplySkinColors();
    } catch (const std::exception& e) {
        FContext.Prompts.Error(this, QString("Error while loading skin with message: \r") +
                                         QString::fromStdString(e.what()));
    }
    if (loadedAny) RefreshViewPictures();
}

void TFormMain::RefreshViewPictures() {
    // The views take their pictures from the look; the captions title sizes to its ends.
    FRoom->RefreshPictures();
    FChat->RefreshPictures();
    FUsers->RefreshPictures();
    PlaceCaptionsTitle();
}

void TFormMain::ApplySkinColors() {
    // Every open window takes the new colours from the one source; the frame's views take
    // them as the source made them readable.
    FContext.Look.Style().Attach(
        this, [this](const TSkinStyle& style) { StyleFrameParts(*this, style); });
    FContext.Look.Style().SetColors(FColors);
    FColors = FContext.Look.Style().Colors();
    StyleWindow();
    FLobby->ApplySkinColors(FColors);
    FChat->ApplySkinColors(FColors);
    FUsers->ApplySkinColors(FColors);
    FRoom->ApplySkinColors(FColors);
}

void TFormMain::StyleWindow() {
    const TSkinColors& c = FColors;
    // The focus colour is dark: on a dark look its frame would vanish, so it is lifted there.
    const bool dark = c.Content.lightness() < 128;
    FFocusFrame->SetColors(dark ? designed::FocusFrame.lighter(300) : designed::FocusFrame,
                           c.Content);
    // The clip shows in the secondary text colour, darker (on a dark look lighter) when down.
    QIcon clip;
    clip.addPixmap(Paperclip(c.Text2), QIcon::Normal, QIcon::Off);
    clip.addPixmap(
        Paperclip(c.Text2.lightness() < 128 ? c.Text2.darker(160) : c.Text2.lighter(140)),
        QIcon::Normal, QIcon::On);
    FUi->btAutoheight->setIcon(clip);
    FUi->btAutoheight->setIconSize(QSize(15, 12));
}

}  // namespace kep::ui
