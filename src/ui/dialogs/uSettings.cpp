// The dialog's frame, its pages, OK and Cancel, and the copy between store and controls.
#include "ui/dialogs/uSettings.h"

#include "sound/USounds.h"
#include "ui/look/uLook.h"
#include "ui/dialogs/uSettings_swatch.h"
#include "ui/uGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kep::ui {

// Each line colour's swatch and its place in the store: loading and storing walk the same list.
const std::pair<TColorSwatch* TFormSettings::*, TColor TUserProfile::*>
    TFormSettings::kSwatchColors[7] = {
        {&TFormSettings::tFontColorJoin, &TUserProfile::JoinLeaveColor},
        {&TFormSettings::tFontColorServer, &TUserProfile::ServerColor},
        {&TFormSettings::tFontColorErrors, &TUserProfile::ErrorsColor},
        {&TFormSettings::tFontColorTo, &TUserProfile::PrivateToColor},
        {&TFormSettings::tFontColorFrom, &TUserProfile::PrivateFromColor},
        {&TFormSettings::tFontColorAway, &TUserProfile::AwayColor},
        {&TFormSettings::tFontColorMe, &TUserProfile::MeColor}};

TFormSettings::TFormSettings(TUiContext& context, QWidget* parent, std::string programFolder)
    : QDialog(parent), FContext(context), FProgramFolder(std::move(programFolder)) {
    setObjectName("FormSettings");
    setWindowTitle("Customization settings");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName("pcMain");
    pcMain->setAccessibleName("Settings pages");
    tsFonts = BuildFontsPage();
    tsInterface = BuildInterfacePage();
    tsSounds = BuildSoundPage();
    pcMain->addTab(tsFonts, "Fonts");
    pcMain->addTab(tsInterface, "Interface");
    pcMain->addTab(tsSounds, "Sound");
    layout->addWidget(pcMain, 1);
    layout->addWidget(BuildButtons());

    pcMain->setCurrentWidget(tsFonts);
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        Guard([this] {
            if (pcMain->currentWidget() == tsSounds) FillTrackTree(false);
        });
    });

    TreeRules();
    PlaylistRules();

    FContext.Look.Style().SetColors(SkinColors(FContext.Profile));
    FContext.Look.Style().AttachDialog(this);
    resize(640, 500);
}

QWidget* TFormSettings::BuildButtons() {
    auto* bar = new QWidget(this);
    bar->setObjectName("pButtons");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    btOK = new QPushButton("OK", bar);
    btOK->setObjectName("aOK");
    btOK->setAccessibleName("OK");
    btOK->setDefault(true);
    btOK->setMinimumWidth(90);
    btCancel = new QPushButton("Cancel", bar);
    btCancel->setObjectName("aCancel");
    btCancel->setAccessibleName("Cancel");
    btCancel->setAutoDefault(false);
    btCancel->setMinimumWidth(90);
    row->addWidget(btOK);
    row->addWidget(btCancel);
    connect(btOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { aCancelExecute(); });
    return bar;
}

void TFormSettings::aCancelExecute() {
    Guard([this] { FContext.Profile.ApplyVolumes(FContext.Sounds); });
    // Music the preview started for muted settings is not left playing unheard.
    if (FPreviewStartedMusic && FContext.Profile.MusicVolumeFactor() <= 0)
        GuardSound([this] { FContext.Sounds.StopMusic(); });
    FPreviewStartedMusic = false;
    done(Rejected);
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel; the window's close box only rejects and keeps the preview.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        aCancelExecute();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSettings::LoadFromProfile() {
    TUserProfile& p = FContext.Profile;
    FChatFont = p.ChatFont;
    FUsersListFont = p.UsersListFont;
    ShowFont(eFontChat, FChatFont);
    ShowFont(eFontUserslist, FUsersListFont);
    for (auto [swatch, font] :
         {std::pair{tFontColorChat, &FChatFont}, std::pair{tFontColorUserslist, &FUsersListFont}}) {
        swatch->SetColor(ToQColor(font->Color));
        swatch->ShowColorName();
    }

    for (const auto& [swatch, colour] : kSwatchColors) {
        (this->*swatch)->SetColor(ToQColor(p.*colour));
        (this->*swatch)->ShowColorName();
        ShowSwatchNote(this->*swatch);
    }

    cbHideTaskbar->setChecked(p.HideTaskbar);
    cbAlwaysOnTop->setChecked(p.AlwaysOnTop);
    cbAutoheight->setChecked(p.AutoHeightGameArea);
    cbAutoJump->setChecked(p.AutoJumpCaret);
    cbIncludeTimeBeforeName->setChecked(p.IncludeTimeBeforeName);
    cbShowConnectedTime->setChecked(p.ShowConnectedTime);
    cbShowSendButton->setChecked(p.ShowSendButton);
    cbKeepChatLogs->setChecked(p.KeepChatLogs);
    cbAttentionPrivate->setChecked(p.AttentionPrivateMessage);
    cbAttentionName->setChecked(p.AttentionOwnName);
    cbAttentionPicture->setChecked(p.AttentionNewPicture);
    cbAttentionVoting->setChecked(p.AttentionVoting);
    cbAutoReconnect->setChecked(p.AutoReconnect);
    cbFontMeItalic->setChecked(p.MeItalic);

    slMusic->setValue(p.MusicVolume);
    slSfx->setValue(p.SoundVolume);

    plUserTracks->clear();
    for (const std::string& track : p.Playlist) AddToPlaylist(QString::fromStdString(track));

    btMuteMusic->setChecked(p.MuteMusic);
    MusicRule();
    btMuteSound->setChecked(p.MuteSound);
    EffectsRule();
    btMuteAll->setChecked(p.MuteAll);
    MuteAllRule();

    FillSkins();
    TreeRules();
    PlaylistRules();
}

void TFormSettings::StoreToProfile() {
    TUserProfile& p = FContext.Profile;
    FChatFont.Color = FromQColor(tFontColorChat->Color());
    FUsersListFont.Color = FromQColor(tFontColorUserslist->Color());
    p.ChatFont = FChatFont;
    p.UsersListFont = FUsersListFont;
    for (const auto& [swatch, colour] : kSwatchColors)
        p.*colour = FromQColor((this->*swatch)->Color());
    p.MeItalic = cbFontMeItalic->isChecked();

    p.HideTaskbar = cbHideTaskbar->isChecked();
    p.AlwaysOnTop = cbAlwaysOnTop->isChecked();
    p.AutoHeightGameArea = cbAutoheight->isChecked();
    p.AutoJumpCaret = cbAutoJump->isChecked();
    p.IncludeTimeBeforeName = cbIncludeTimeBeforeName->isChecked();
    p.ShowConnectedTime = cbShowConnectedTime->isChecked();
    p.ShowSendButton = cbShowSendButton->isChecked();
    p.KeepChatLogs = cbKeepChatLogs->isChecked();
    p.AttentionPrivateMessage = cbAttentionPrivate->isChecked();
    p.AttentionOwnName = cbAttentionName->isChecked();
    p.AttentionNewPicture = cbAttentionPicture->isChecked();
    p.AttentionVoting = cbAttentionVoting->isChecked();
    p.AutoReconnect = cbAutoReconnect->isChecked();

    p.MusicVolume = slMusic->value();
    p.SoundVolume = slSfx->value();
    p.MuteMusic = btMuteMusic->isChecked();
    p.MuteSound = btMuteSound->isChecked();
    p.MuteAll = btMuteAll->isChecked();

    p.ClearTracks();
    for (const QString& track : PlaylistTracks()) p.AddTrack(track.toStdString());

    p.Skin = cbSkin->currentIndex() > 0 ? cbSkin->currentText().toStdString() : std::string();
}

} // namespace kep::ui
