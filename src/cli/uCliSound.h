#pragma once
// --sound: the game's sound effects and the player's music through the sound layer.
#include <QTimer>

#include <memory>
#include <string>

namespace kep {
class TSounds;
class TUserProfile;
}  // namespace kep

namespace kep::cli {

class TCliSound {
public:
    // Opens the sound device, the effects pack and the music packs, and starts the
    // playlist of the settings store. Failures go to the sound layer's error box.
    explicit TCliSound(TUserProfile& profile);
    ~TCliSound();
    TCliSound(const TCliSound&) = delete;
    TCliSound& operator=(const TCliSound&) = delete;

    void Play(const std::string& name);
    // Played after the announcements already queued.
    void Queue(const std::string& name);
    // The ticking clock of the last seconds.
    void Clock(bool on);

private:
    std::unique_ptr<TSounds> FSounds;
    QTimer FTick;
    bool FStarted = false;
};

}  // namespace kep::cli
