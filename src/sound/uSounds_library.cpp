// Starting and stopping the library, its error texts, and the error box.
#include "uSounds.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace kep {

namespace {

// What InitSound asks for: 22050 Hz, 128 software channels, the default driver, the
// quality mixer chosen automatically.
constexpr int kMixRate = 22050;
constexpr int kSoftwareChannels = 128;
constexpr int kDefaultDriver = 0;
constexpr int kMixerQualityAutodetect = 4;

// Becomes true only once FSOUND_Init has succeeded, so a first start that fails is tried again by
// the next InitSound.
bool gInitialised = false;

std::mutex gErrorBoxLock;
std::function<void(const std::string&)> gErrorBox;

// Reads the library's last error, so call it straight after the failing call, before another
// library call can replace that error.
[[noreturn]] void Raise(const char* step) {
    throw ESoundError(SoundErrorText(FSOUND_GetError()) + step);
}

}  // namespace

void InitSound(void* window, bool force) {
    if (!force && gInitialised) return;
    const float version = FSOUND_GetVersion();
    if (version < kSoundLibVersion) {
        char text[96];
        std::snprintf(text, sizeof text, "API version %3.2f is newer than DLL version %3.2f",
                      static_cast<double>(kSoundLibVersion), static_cast<double>(version));
        throw ESoundError(std::string(text) + "Version mismatch");
    }
    // The chain stops at the first setting that fails, so the error Raise picks up belongs to that
    // one. These choices have to be made before FSOUND_Init opens the output.
    if (!FSOUND_SetOutput(kOutputDirectSound) || !FSOUND_SetDriver(kDefaultDriver) ||
        !FSOUND_SetMixer(kMixerQualityAutodetect) || !FSOUND_SetHWND(window))
        Raise("Initialization");
    if (!FSOUND_Init(kMixRate, kSoftwareChannels, 0)) Raise("FSOUND_Init");
    gInitialised = true;
}

// force is needed because gInitialised is still true after FSOUND_Close; without it InitSound
// would return at once and leave the library closed.
void ReinitSound(void* window) {
    FSOUND_Close();
    InitSound(window, true);
}

void CloseSound() {
    if (gInitialised) {
        FMUSIC_StopAllSongs();
        FSOUND_Close();
    }
    gInitialised = false;
}

bool SoundInitialised() { return gInitialised; }

std::string SoundErrorText(int code) {
    // The position in the list is the library's code: 9 gives "File not found", 18 the missing
    // codec, and 19 or -1 "Unknown error". Keep the size equal to the number of texts: a spare
    // element would be a null pointer, from which no std::string can be built.
    static const std::array<const char*, 19> kTexts = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device",
        "The output device is already in use and cannot be reused",
        "Playing the sound failed",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo "
        "output)",
        "Error setting cooperative level for hardware",
        "Error creating hardware sound buffer",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory or resources",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output",
        "Failed to allocate a new channel",
        "Recording is not supported on this machine",
        "Required Mediaplayer codec is not installed",
    };
    if (code < 0 || static_cast<std::size_t>(code) >= kTexts.size()) return "Unknown error";
    return kTexts[static_cast<std::size_t>(code)];
}

void SetSoundErrorBox(std::function<void(const std::string& text)> box) {
    std::lock_guard<std::mutex> lock(gErrorBoxLock);
    gErrorBox = std::move(box);
}

void ShowSoundError(const std::string& text) {
    std::function<void(const std::string&)> box;
    {
        // The box is copied under the lock and called after its release, so a box that itself
        // calls SetSoundErrorBox does not deadlock.
        std::lock_guard<std::mutex> lock(gErrorBoxLock);
        box = gErrorBox;
    }
    if (box)
        box(text);
    else
        std::cerr << text << '\n';
}

// Only exceptions derived from std::exception are reported; others pass through, as does one
// thrown by the box itself.
bool GuardSound(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowSoundError(e.what());
    }
    return false;
}

bool WaitForSoundEnd(const TSound* sound, TClock& clock,
                     const std::function<void()>& processMessages, int pollMs, int maxWaitMs) {
    // No sound counts as ended. processMessages must not free the sound, since IsPlaying is asked
    // of it again after each round.
    if (!sound) return true;
    // Clock differences are in days: 86400000 ms make one day, so the default limit of 10000 ms is
    // about 0.000116.
    const TDateTime start = clock.Now();
    while (sound->IsPlaying()) {
        // Only a stalled output could keep a short sound going this long.
        if ((clock.Now() - start) * 86400000.0 >= maxWaitMs) return false;
        if (processMessages) processMessages();
        clock.Sleep(pollMs);
    }
    return true;
}

}  // namespace kep
