// The "Sound" page's volumes: two sliders and three mutes, previewed live through the sound
// manager while the dialog is open.
#include "ui/dialogs/uSettings_sound.h"

#include "sound/uSounds.h"
#include "ui/uGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace kep::ui {

namespace {

// Both the end of the slider range and the divisor that turns a position into a factor: 255 gives
// 1.0 and 51 gives 0.2. The two uses have to share one number, or a full slider would miss 1.0.
constexpr int kVolumeMax = 255;
constexpr int kVolumeStep = 4;

QPushButton* MuteButton(const QString& name, const QString& caption, const QString& hint,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

QSlider* VolumeSlider(const QString& name, const QString& caption, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setAccessibleName(caption);
    slider->setRange(0, kVolumeMax);
    slider->setSingleStep(kVolumeStep);
    // 4 * 8 = 32 units, so eight page steps from 0 reach 255, the last one cut at the end of the
    // range.
    slider->setPageStep(kVolumeStep * 8);
    slider->setMinimumWidth(260);
    return slider;
}

}  // namespace

TSettingsSoundPage::TSettingsSoundPage(TUiContext& context, std::string programFolder)
    : FContext(context), FProgramFolder(std::move(programFolder)) {
    QWidget* page = this;
    page->setObjectName("tsSounds");
    page->setAccessibleName("Sound");
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(12, 10, 12, 12);
    outer->setSpacing(12);
    outer->addWidget(BuildVolumes());
    auto* lists = new QHBoxLayout;
    lists->setSpacing(14);
    lists->addWidget(BuildTracks(), 1);
    lists->addWidget(BuildPlaylist(), 1);
    outer->addLayout(lists, 1);

    TreeRules();
    PlaylistRules();
}

void TSettingsSoundPage::Load(const TUserProfile& p) {
    // A changed value fires valueChanged, so the rules already run here with the mutes of the
    // previous state. An unchanged value fires nothing, which is why the rules are also called by
    // hand below.
    slMusic->setValue(p.MusicVolume);
    slSfx->setValue(p.SoundVolume);

    plUserTracks->clear();
    for (const std::string& track : p.Playlist) AddToPlaylist(QString::fromStdString(track));

    btMuteMusic->setChecked(p.MuteMusic);
    MusicRule();
    btMuteSound->setChecked(p.MuteSound);
    EffectsRule();
    btMuteAll->setChecked(p.MuteAll);
    // Comes after all three buttons are set, because it works out both channels again from their
    // final state.
    MuteAllRule();

    TreeRules();
    PlaylistRules();
    // Read back from the controls and not copied from p: a stored volume of 300 shows as 255, and
    // that alone must not count as a change.
    FLoaded = Values();
}

TSettingsSoundPage::TValues TSettingsSoundPage::Values() const {
    TValues v;
    v.MusicVolume = slMusic->value();
    v.SoundVolume = slSfx->value();
    v.MuteMusic = btMuteMusic->isChecked();
    v.MuteSound = btMuteSound->isChecked();
    v.MuteAll = btMuteAll->isChecked();
    for (const QString& track : PlaylistTracks()) v.Playlist.push_back(track.toStdString());
    return v;
}

// Writes one snapshot of the controls into p. FLoaded stays as it was, so Changed goes on
// comparing with the last Load.
void TSettingsSoundPage::Store(TUserProfile& p) {
    const TValues v = Values();
    p.MusicVolume = v.MusicVolume;
    p.SoundVolume = v.SoundVolume;
    p.MuteMusic = v.MuteMusic;
    p.MuteSound = v.MuteSound;
    p.MuteAll = v.MuteAll;

    p.ClearTracks();
    for (const std::string& track : v.Playlist) p.AddTrack(track);
}

bool TSettingsSoundPage::Changed() const { return Values() != FLoaded; }

// Takes the volumes from FContext.Profile and leaves the page's controls as they are. Music
// started by the preview plays on if the profile's music factor is above 0.
void TSettingsSoundPage::UndoPreview() {
    Guard([this] { FContext.Profile.ApplyVolumes(FContext.Sounds); });
    // Music the preview started for muted settings is not left playing unheard.
    if (FPreviewStartedMusic && FContext.Profile.MusicVolumeFactor() <= 0)
        GuardSound([this] { FContext.Sounds.StopMusic(); });
    FPreviewStartedMusic = false;
}

QWidget* TSettingsSoundPage::BuildVolumes() {
    auto* area = new QWidget;
    area->setObjectName("pVolumes");
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);

    lMusic = new QLabel("Music volume:", area);
    lMusic->setObjectName("lMusic");
    lMusic->setTextFormat(Qt::PlainText);
    slMusic = VolumeSlider("slMusic", "Music volume:", area);
    btMuteMusic = MuteButton("btMuteMusic", "mute", "Mute music", area);
    lSfx = new QLabel("Sfx volume:", area);
    lSfx->setObjectName("lSfx");
    lSfx->setTextFormat(Qt::PlainText);
    slSfx = VolumeSlider("slSfx", "Sfx volume:", area);
    btMuteSound = MuteButton("btMuteSound", "mute", "Mute sfx", area);
    btMuteAll = MuteButton("btMuteAll", "X", "Mute all sound", area);
    btMuteAll->setMinimumSize(44, 0);
    btMuteAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    lMusic->setBuddy(slMusic);
    lSfx->setBuddy(slSfx);

    grid->addWidget(lMusic, 0, 0);
    grid->addWidget(slMusic, 0, 1);
    grid->addWidget(btMuteMusic, 0, 2);
    grid->addWidget(lSfx, 1, 0);
    grid->addWidget(slSfx, 1, 1);
    grid->addWidget(btMuteSound, 1, 2);
    grid->addWidget(btMuteAll, 0, 3, 2, 1);
    grid->setColumnStretch(1, 1);

    // valueChanged also fires for setValue in Load, hence the check for a visible window. The mute
    // buttons use clicked, which setChecked does not emit, so they need no such check.
    connect(slMusic, &QSlider::valueChanged, this, [this] {
        Guard([this] {
            MusicRule();
            if (window()->isVisible()) PreviewMusic();  // not while the settings are loaded
        });
    });
    connect(btMuteMusic, &QPushButton::clicked, this, [this] {
        Guard([this] {
            MusicRule();
            PreviewMusic();
        });
    });
    connect(slSfx, &QSlider::valueChanged, this, [this] { Guard([this] { EffectsRule(); }); });
    connect(btMuteSound, &QPushButton::clicked, this, [this] { Guard([this] { EffectsRule(); }); });
    connect(btMuteAll, &QPushButton::clicked, this, [this] {
        Guard([this] {
            MuteAllRule();
            PreviewMusic();
        });
    });
    return area;
}

// A mute button disabled by "X" mutes its channel.
void TSettingsSoundPage::MusicRule() {
    const bool open = !btMuteMusic->isChecked() && !btMuteAll->isChecked();
    lMusic->setEnabled(open);
    slMusic->setEnabled(open);
    const bool muted = btMuteMusic->isChecked() || !btMuteMusic->isEnabledTo(window());
    FContext.Sounds.SetMusicVolume(muted ? 0.0f
                                         : static_cast<float>(slMusic->value()) / kVolumeMax);
}

void TSettingsSoundPage::PreviewMusic() {
    const bool open = !btMuteMusic->isChecked() && !btMuteAll->isChecked();
    if (!open || slMusic->value() == 0) return;
    TSounds& sounds = FContext.Sounds;
    GuardSound([&] {
        // Music that already plays is left alone and the flag keeps its value, so an earlier
        // preview start is still remembered for UndoPreview.
        if (sounds.IsMusicPlaying()) return;
        sounds.StartPlaylist();
        // Asked again after the start, so the flag tells whether music really plays and not just
        // that a start was tried.
        FPreviewStartedMusic = sounds.IsMusicPlaying();
    });
}

void TSettingsSoundPage::EffectsRule() {
    const bool open = !btMuteSound->isChecked() && !btMuteAll->isChecked();
    lSfx->setEnabled(open);
    slSfx->setEnabled(open);
    const bool muted = btMuteSound->isChecked() || !btMuteSound->isEnabledTo(window());
    FContext.Sounds.SetEffectsVolume(muted ? 0.0f
                                           : static_cast<float>(slSfx->value()) / kVolumeMax);
}

// Enabling comes before the rule of the channel, which reads the button's enabled state. The other
// way round, releasing "X" would still find the button disabled and leave the volume at 0. The
// single mutes keep their checks, so they hold again afterwards.
void TSettingsSoundPage::MuteAllRule() {
    btMuteMusic->setEnabled(!btMuteAll->isChecked());
    MusicRule();
    btMuteSound->setEnabled(!btMuteAll->isChecked());
    EffectsRule();
}

}  // namespace kep::ui
