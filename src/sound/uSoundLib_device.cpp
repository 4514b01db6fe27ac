// The SDL side: the audio device, its callback, and the fall-back to the dummy driver.
#include "uSoundLib_system.h"

#include "uSoundLib_apis.h"

#include <algorithm>
#include <cstring>

namespace kep::soundlib {

namespace {

// About 23 ms a block at 22050 Hz: short enough for prompt effects, long enough that the
// audio thread wakes up rarely.
Uint16 BlockFrames(int mixRate) {
    if (mixRate <= 24000) return 512;
    if (mixRate <= 48000) return 1024;
    return 2048;
}

void SDLCALL AudioCallback(void* user, Uint8* stream, int length) {
    TSoundSystem& system = *static_cast<TSoundSystem*>(user);
    std::size_t frames = static_cast<std::size_t>(length) / 4;
    int16_t block[kMixBlock * 2];
    std::lock_guard<std::mutex> lock(system.Lock);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kMixBlock);
        if (system.Initialised && !system.ManualMixing)
            system.MixLocked(block, n);
        else
            std::fill(block, block + 2 * n, int16_t{0});
        std::memcpy(stream, block, n * 4);
        stream += n * 4;
        frames -= n;
    }
    std::memset(stream, 0, static_cast<std::size_t>(length) % 4);
}

}  // namespace

bool TSoundSystem::OpenDevice(int mixRate, std::string& driverName) {
    const TSdlApi* sdl = Sdl();
    if (!sdl) return false;
    // The program ends itself on SIGTERM and SIGINT; the library must not take them over
    // (its handlers only queue a quit event nobody reads).
    sdl->SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    const auto tryDriver = [&](const char* forced) {
        if (forced) sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, forced, SDL_HINT_OVERRIDE);
        const bool up = sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (forced) sdl->ResetHint(SDL_HINT_AUDIODRIVER);
        if (!up) return false;

        const char* device = nullptr;
        if (Driver > 0 && Driver <= sdl->GetNumAudioDevices(0))
            device = sdl->GetAudioDeviceName(Driver - 1, 0);
        SDL_AudioSpec wanted{};
        wanted.freq = mixRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = BlockFrames(mixRate);
        wanted.callback = AudioCallback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        FDevice = sdl->OpenAudioDevice(device, 0, &wanted, &obtained, 0);
        if (FDevice == 0) {
            sdl->QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        const char* name = sdl->GetCurrentAudioDriver();
        driverName = name ? name : "";
        sdl->PauseAudioDevice(FDevice, 0);
        return true;
    };
    // No sound card: run silent rather than fail at every start.
    if (Output != kOutputNoSound && tryDriver(nullptr)) return true;
    return tryDriver("dummy");
}

void TSoundSystem::CloseDevice() {
    if (FDevice == 0) return;
    const TSdlApi* sdl = Sdl();  // loaded: the device is open
    sdl->CloseAudioDevice(FDevice);  // waits for the callback to return
    FDevice = 0;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace kep::soundlib
