/*
 * Plays effects and background music, passing calls into the sound layer through GuardSound. The
 * constructor loads packs, volumes and playlist in one guarded step, and FStarted keeps its
 * outcome: if it failed, the timer never runs and Play, Queue and Clock do nothing. A timer then
 * drives the sound layer, which needs a running Qt event loop.
 */
#include "cli/uCliSound.h"

#include "sound/uSounds.h"
#include "storage/uUserProfile.h"

namespace kep::cli {

namespace {
constexpr int kTickMs = 40;  // the manager's queue and playlist step
constexpr const char* kClock = "clock3.mp3";
}  // namespace

TCliSound::TCliSound(TUserProfile& profile) : FSounds(std::make_unique<TSounds>()) {
    TSounds& sounds = *FSounds;
    FStarted = GuardSound([&] {
        InitSound(nullptr, false);
        // Packs are loaded before the profile is matched against them and its tracks are queued.
        sounds.AddPack(EffectsPackFileName(), false);
        sounds.LoadPacks(MusicPacksFolder(), "*.dat", true);
        SyncMusicPacks(profile, sounds);
        profile.ApplyVolumes(sounds);
        for (const std::string& track : profile.Playlist) sounds.AddToPlaylist(track);
    });
    QObject::connect(&FTick, &QTimer::timeout, &FTick, [this] {
        GuardSound([this] {
            FSounds->Tick();
            // Checked at each tick, so the playlist starts again whenever the music has ended.
            if (!FSounds->IsMusicPlaying()) FSounds->StartPlaylist();
        });
    });
    if (FStarted) FTick.start(kTickMs);
}

TCliSound::~TCliSound() {
    // The timer stops first, so no tick can start the playlist again after the music is stopped.
    FTick.stop();
    GuardSound([this] {
        FSounds->StopMusic();
        FSounds->StopAll();
    });
}

void TCliSound::Play(const std::string& name) {
    if (FStarted) GuardSound([&] { FSounds->PlaySound(name, skEffect); });
}

void TCliSound::Queue(const std::string& name) {
    if (FStarted) GuardSound([&] { FSounds->QueueSound(name, skEffect, -1, false); });
}

void TCliSound::Clock(bool on) {
    if (!FStarted) return;
    GuardSound([&] {
        if (on)
            FSounds->PlaySound(kClock, skEffect);
        else
            FSounds->StopSound(kClock);
    });
}

}  // namespace kep::cli
