// The mix: every playing stream and module summed at its gain, then the limiter.
#include "uSoundLib_system.h"

#include <algorithm>
#include <cmath>

namespace kep::soundlib {

namespace {

// Gain changes (a new sound, a volume, a pan) glide over this many frames instead of
// jumping, which would click.
constexpr std::size_t kRampFrames = 64;

// The limiter keeps block peaks at this level, and softly bends whatever still rises above
// the knee, so the output never reaches full scale and never wraps around.
constexpr float kCeiling = 0.89f;  // about -1 dB
constexpr float kKnee = 0.9f;
constexpr double kReleaseSeconds = 0.3;

constexpr int kHandleIndexBits = 12;
constexpr uint32_t kHandleGenerationMask = 0x7FFFF;  // keeps handles positive

void AddRamped(float* mix, const float* source, std::size_t frames, float& left, float& right,
               float targetLeft, float targetRight) {
    if (frames == 0) return;
    const std::size_t ramp = std::min(frames, kRampFrames);
    for (std::size_t i = 0; i < ramp; ++i) {
        const float t = static_cast<float>(i + 1) / static_cast<float>(ramp);
        mix[2 * i] += source[2 * i] * (left + (targetLeft - left) * t);
        mix[2 * i + 1] += source[2 * i + 1] * (right + (targetRight - right) * t);
    }
    for (std::size_t i = ramp; i < frames; ++i) {
        mix[2 * i] += source[2 * i] * targetLeft;
        mix[2 * i + 1] += source[2 * i + 1] * targetRight;
    }
    left = targetLeft;
    right = targetRight;
}

void ChannelGains(const TChannel& channel, float& left, float& right) {
    const float v = static_cast<float>(channel.Volume) / 255.0f;
    if (channel.Pan == FSOUND_STEREOPAN) {
        left = right = v;
        return;
    }
    // Balance: the middle keeps both sides at full level.
    const float p = static_cast<float>(channel.Pan);
    left = v * std::min(1.0f, 2.0f * (255.0f - p) / 255.0f);
    right = v * std::min(1.0f, 2.0f * p / 255.0f);
}

float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return x < 0 ? -bent : bent;
}

}  // namespace

int TSoundSystem::HandleOf(std::size_t index) const {
    return static_cast<int>((Channels[index].Generation << kHandleIndexBits) | index);
}

TChannel* TSoundSystem::ChannelOf(int handle) {
    if (handle < 0) return nullptr;
    const std::size_t index = static_cast<std::size_t>(handle) & ((1u << kHandleIndexBits) - 1);
    const uint32_t generation = static_cast<uint32_t>(handle) >> kHandleIndexBits;
    if (index >= Channels.size() || generation == 0) return nullptr;
    TChannel& channel = Channels[index];
    return channel.Generation == generation ? &channel : nullptr;
}

void TSoundSystem::Detach(TSoundStream& stream) {
    const std::size_t index = static_cast<std::size_t>(stream.ChannelIndex);
    if (stream.ChannelIndex >= 0 && index < Channels.size() && Channels[index].Stream == &stream)
        Channels[index].Stream = nullptr;
    stream.ChannelIndex = -1;
}

int TSoundSystem::Attach(std::size_t index, TSoundStream& stream) {
    TChannel& channel = Channels[index];
    if (channel.Stream) Detach(*channel.Stream);
    // One counter for all channels and sessions: a handle kept across FSOUND_Close never
    // names a later sound.
    LastGeneration = LastGeneration >= kHandleGenerationMask ? 1 : LastGeneration + 1;
    channel.Generation = LastGeneration;
    channel.Stream = &stream;
    channel.Volume = 255;
    channel.Pan = FSOUND_STEREOPAN;
    channel.GainLeft = channel.GainRight = 0;  // fades in over the first frames
    stream.ChannelIndex = static_cast<int>(index);
    return HandleOf(index);
}

void TSoundSystem::MixLocked(int16_t* out, std::size_t frames) {
    frames = std::min(frames, kMixBlock);
    float* mix = FMix.data();
    float* source = FSource.data();
    std::fill(mix, mix + 2 * frames, 0.0f);

    for (TChannel& channel : Channels) {
        TSoundStream* stream = channel.Stream;
        if (!stream) continue;
        const std::size_t n = stream->Decoder->Render(source, frames, MixRate, stream->Looping);
        float left = 0, right = 0;
        ChannelGains(channel, left, right);
        AddRamped(mix, source, n, channel.GainLeft, channel.GainRight, left, right);
        if (n < frames) Detach(*stream);  // it ended
    }
    for (TMusicModule* module : Modules) {
        if (!module->Playing) continue;
        const std::size_t n = module->Renderer->Render(source, frames, MixRate);
        const float target = static_cast<float>(module->MasterVolume) / 255.0f;
        float right = module->Gain;
        AddRamped(mix, source, n, module->Gain, right, target, target);
        if (n < frames) module->Playing = false;
    }

    // Limiter: at once down to what this block's peak needs, slowly back up.
    float peak = 0;
    for (std::size_t i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(mix[i]));
    const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
    const float release =
        static_cast<float>(static_cast<double>(frames) / (kReleaseSeconds * MixRate));
    const float gain = wanted < FLimiterGain ? wanted : std::min(wanted, FLimiterGain + release);
    const std::size_t ramp = std::min(frames, kRampFrames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float g = i < ramp
                            ? FLimiterGain + (gain - FLimiterGain) * static_cast<float>(i + 1) /
                                                 static_cast<float>(ramp)
                            : gain;
        for (std::size_t c = 0; c < 2; ++c) {
            float y = SoftClip(mix[2 * i + c] * g);
            if (!std::isfinite(y)) y = 0;
            out[2 * i + c] = static_cast<int16_t>(std::lrint(y * 32767.0f));
        }
    }
    FLimiterGain = gain;
    MixedFrames += frames;
}

}  // namespace kep::soundlib
