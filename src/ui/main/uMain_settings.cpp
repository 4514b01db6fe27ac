// The settings the window shows, and the dialogs it opens: settings and about.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "engine/uTextWords.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uSettings.h"
#include "ui/uGuard.h"

#include <QLabel>
#include <QToolButton>

namespace kep::ui {

void TFormMain::ApplySettings() {
    ApplyShownSettings();
    ApplySoundSettings();
}

void TFormMain::ApplyShownSettings() {
    const TUserProfile& p = FContext.Profile;
    FUsers->ApplyFont();
    FUsers->Repaint();
    FitChatRoom();
    FUi->lConnected->setVisible(p.ShowConnectedTime);
    // The input takes or gives back the send button's width.
    FChat->ShowSendButton(p.ShowSendButton);
    FUi->btAutoheight->setChecked(!p.AutoHeightGameArea);
    ReloadChatLines();
}

void TFormMain::ApplySoundSettings() {
    const TUserProfile& p = FContext.Profile;
    TSounds& sounds = FContext.Sounds;
    GuardSound([&] {
        p.ApplyVolumes(sounds);
        sounds.StopMusic();
        sounds.ClearPlaylist();
        for (const std::string& track : p.Playlist) sounds.AddToPlaylist(track);
    });
}

void TFormMain::aSettingsExecute() {
    TFormSettings dialog(FContext, this);
    dialog.LoadFromProfile();
    const std::string skin = FContext.Profile.Skin;
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.StoreToProfile();
    // What the player confirmed is kept at once, not only at a clean exit.
    FContext.Profile.Save(kSettingsFileName, true);
    // Only what changed: an untouched sound page leaves the track playing where it is, and
    // untouched fonts and flags leave the chat as it is.
    if (dialog.PageChanged(TSettingsPage::Fonts) || dialog.PageChanged(TSettingsPage::Interface))
        ApplyShownSettings();
    if (dialog.PageChanged(TSettingsPage::Sound)) ApplySoundSettings();
    if (FContext.Profile.Skin != skin) {
        // The new skin's colours, and every open window in them, without a restart.
        FContext.Profile.ReadSkinColours();
        if (TrimBlanks(FContext.Profile.Skin).empty())
            ApplyDesignedLook();
        else
            ApplySkin();
        ReloadChatLines();
    }
}

void TFormMain::aAboutExecute() {
    TFormAbout dialog(FContext, this);
    TKepClient& engine = FContext.Engine;
    if (engine.OwnAccountType() == 2)
        dialog.ShowGuestInfo();
    else
        dialog.ShowMemberInfo(QString::fromStdString(engine.OwnUserName()));
    dialog.exec();
}

}  // namespace kep::ui
