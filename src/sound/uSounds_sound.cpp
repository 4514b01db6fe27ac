// TSound: one sound's library handle, its bytes, volume and looping.
#include "uSounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kep {

namespace {

[[noreturn]] void Raise(const char* step) {
    throw ESoundError(SoundErrorText(FSOUND_GetError()) + step);
}

}  // namespace

TSound::TSound(std::string name) : Name(std::move(name)) {}

TSound::~TSound() {
    try {
        Stop();
    } catch (...) {
        // errors while going away are of no interest
    }
    Release();
}

void TSound::Release() {
    if (Song) FMUSIC_FreeSong(Song);
    if (Stream) {
        FSOUND_Stream_Stop(Stream);
        FSOUND_Stream_Close(Stream);
    }
    Song = nullptr;
    Stream = nullptr;
    Channel = -1;
}

int TSound::LoadFromMemory(const uint8_t* bytes, std::size_t length) {
    Release();  // a second load must not leak the first one's handle
    // The library counts in int; anything larger cannot be one of our sounds.
    const int size = length > static_cast<std::size_t>(std::numeric_limits<int>::max())
                         ? 0
                         : static_cast<int>(length);
    const unsigned mode = (Looping ? kModeLoopNormal : kModeLoopOff) | FSOUND_LOADMEMORY;
    Song = FMUSIC_LoadSongEx(bytes, 0, size, mode, nullptr, 0);
    if (Song)
        FMUSIC_SetLooping(Song, Looping);
    else
        Stream = FSOUND_Stream_Open(bytes, mode, 0, size);
    if (!Song && !Stream) Raise("Load error");
    if (Song) {
        FMUSIC_SetMasterVolume(Song, 255);
        const int type = FMUSIC_GetType(Song);
        // Amiga-style hard panning is tiring on headphones.
        if (type == mtMod || type == mtS3m) FMUSIC_SetPanSeperation(Song, 0.15f);
        return 1;
    }
    return 2;
}

void TSound::LoadFromStream(const TMemoryStream& stream) {
    // The old module or stream goes first: a stream reads from the bytes about to be freed.
    Release();
    Data.assign(stream.Bytes().begin(), stream.Bytes().end());
    LoadFromMemory(Data.data(), Data.size());
}

int TSound::LibraryVolume(int volume) const {
    const double v = static_cast<double>(volume) * static_cast<double>(VolumeFactor);
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 255) return 255;
    return static_cast<int>(std::nearbyint(v));  // the default rounding: half to even
}

void TSound::Play(bool loop, int volume) {
    if (IsPlaying()) return;
    const int v = volume >= 0 ? volume : Volume;
    if (Song) {
        const bool started = FMUSIC_PlaySong(Song);
        FMUSIC_SetMasterVolume(Song, LibraryVolume(v));
        SetLooping(loop);
        if (!started) Raise(" Play song");
    } else if (Stream) {
        Channel = FSOUND_Stream_Play(FSOUND_FREE, Stream);
        SetLooping(loop);
        if (Channel < 0) Raise(" Play stream");
        FSOUND_SetPan(Channel, FSOUND_STEREOPAN);
        FSOUND_SetVolume(Channel, LibraryVolume(v));
    }
}

void TSound::Stop() {
    if (Song)
        FMUSIC_StopSong(Song);
    else if (Stream)
        FSOUND_Stream_Stop(Stream);
    Channel = -1;
}

bool TSound::IsPlaying() const {
    if (Song) return FMUSIC_IsPlaying(Song);
    if (Stream) return FSOUND_IsPlaying(Channel);
    return false;
}

void TSound::ApplyVolume(int volume) {
    if (Song)
        FMUSIC_SetMasterVolume(Song, LibraryVolume(volume));
    else if (Stream)
        FSOUND_SetVolume(Channel, LibraryVolume(volume));
}

void TSound::SetVolume(int volume) {
    volume = std::clamp(volume, 0, 255);
    if (volume == Volume) return;
    Volume = volume;
    ApplyVolume(volume);
}

void TSound::SetVolumeFactor(float factor) {
    VolumeFactor = factor;
    ApplyVolume(Volume);
}

void TSound::SetLooping(bool looping) {
    Looping = looping;
    if (Song)
        FMUSIC_SetLooping(Song, looping);
    else if (Stream && Channel >= 0)
        FSOUND_Stream_SetMode(Stream, looping ? kModeLoopNormal : kModeLoopOff);
}

void TSound::SetPending(bool loop, int volume) {
    Looping = loop;
    PendingVolume = volume;
}

void TSound::PlayPending() { Play(Looping, PendingVolume); }

}  // namespace kep
