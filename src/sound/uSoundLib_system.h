#pragma once
// Inside the sound library: the one mixer behind the FSOUND_/FMUSIC_ calls. Its state is
// guarded by Lock; the audio thread holds it while it mixes one block, the calls hold it
// while they change a few fields. Decoders are created and destroyed outside it.
#include "uSoundLib.h"
#include "uSoundLib_module.h"
#include "uSoundLib_stream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace kep {

class TSoundStream {
public:
    std::unique_ptr<soundlib::TStreamDecoder> Decoder;
    bool Looping = false;
    int ChannelIndex = -1;  // the channel it plays on, -1 when stopped
};

class TMusicModule {
public:
    std::unique_ptr<soundlib::TModuleRenderer> Renderer;
    bool Playing = false;
    int MasterVolume = 255;
    float Gain = 0;  // the gain the last block ended with: changes are ramped
};

namespace soundlib {

struct TChannel {
    TSoundStream* Stream = nullptr;  // none: the channel is free
    uint32_t Generation = 0;  // part of the handle; each new sound gets a new one
    int Volume = 255;
    int Pan = FSOUND_STEREOPAN;
    float GainLeft = 0, GainRight = 0;  // as the last block ended
};

// The longest block mixed in one go; the device's blocks are split into these.
constexpr std::size_t kMixBlock = 1024;

class TSoundSystem {
public:
    std::mutex Lock;
    // Serialises FSOUND_Init and FSOUND_Close, which open and close the device without Lock.
    std::mutex InitLock;

    // Settings for the next FSOUND_Init.
    int Output = kOutputAutodetect;
    int Driver = 0;
    int Mixer = 0;
    void* Window = nullptr;

    bool Initialised = false;
    int MixRate = 0;
    std::string DriverName;
    float Version = kSoundLibVersion;
    bool ManualMixing = false;

    std::vector<TChannel> Channels;
    std::unordered_set<TSoundStream*> Streams;
    std::unordered_set<TMusicModule*> Modules;

    uint32_t LastGeneration = 0;  // of the last channel handed out, over all sessions

    std::atomic<int> Error{seNone};
    std::atomic<uint64_t> MixedFrames{0};

    // Handle of channel index with its current generation.
    int HandleOf(std::size_t index) const;
    // The channel a handle names, or null when it is -1, stale or out of range.
    TChannel* ChannelOf(int handle);
    // Gives channel index to stream (stopping what played there); returns the new handle.
    int Attach(std::size_t index, TSoundStream& stream);
    void Detach(TSoundStream& stream);

    // Mixes frames (at most kMixBlock) into out as 16-bit stereo. Holds Lock.
    void MixLocked(int16_t* out, std::size_t frames);

    // The SDL side, called without Lock held: the default driver (unless Output is
    // kOutputNoSound), else the dummy one. Names the driver that opened.
    bool OpenDevice(int mixRate, std::string& driverName);
    void CloseDevice();

private:
    uint32_t FDevice = 0;

    float FLimiterGain = 1.0f;
    std::vector<float> FMix = std::vector<float>(kMixBlock * 2);
    std::vector<float> FSource = std::vector<float>(kMixBlock * 2);
};

TSoundSystem& System();

}  // namespace soundlib
}  // namespace kep
