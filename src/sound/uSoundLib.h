#pragma once
// The sound library: the FSOUND_ and FMUSIC_ calls the sound manager is written against,
// over SDL2 (output), libsndfile (streams from memory: MP3, OGG, WAV, FLAC...) and
// libopenmpt (tracker modules from memory: MOD, S3M, XM, IT).
//
// Streams play on software channels, modules beside them; everything is mixed on SDL's
// audio thread, under one lock that the calls below take only briefly. Streams are decoded
// a small block at a time while they play, never whole up front. The mix goes through a
// soft limiter, so many loud sounds at once get quieter instead of clipping.
//
// When no audio device can be opened (a machine without a sound card), FSOUND_Init falls
// back to SDL's "dummy" driver: sounds then play, end and report as usual, silently.
//
// Failing calls return false, a null handle or a negative channel and leave their reason
// for FSOUND_GetError (codes of TSoundLibError). Every call is safe from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kep {

// Handles; the library owns what they point to until FMUSIC_FreeSong or FSOUND_Stream_Close.
class TMusicModule;
class TSoundStream;

// The version this implementation reports.
constexpr float kSoundLibVersion = 3.75f;

// Mode bits of loads and of FSOUND_Stream_SetMode.
constexpr unsigned FSOUND_LOOP_OFF = 0x0001;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x0002;
constexpr unsigned FSOUND_NORMAL = 0x0130;  // 16 bits, signed, mono: the plain default
constexpr unsigned FSOUND_LOADMEMORY = 0x8000;  // the data argument is bytes, not a file name

constexpr int FSOUND_FREE = -1;  // FSOUND_Stream_Play: any free channel
constexpr int FSOUND_STEREOPAN = -1;  // FSOUND_SetPan: each side of the sound to its side

// FSOUND_SetOutput values.
constexpr int kOutputAutodetect = -1;
constexpr int kOutputNoSound = 0;  // SDL's dummy driver: everything plays, silently
constexpr int kOutputSystem = 1;  // the system's default output
constexpr int kOutputDirectSound = 2;  // the same here; the value the sound manager passes

// FMUSIC_GetType results.
enum TMusicType : int { mtNone = 0, mtMod = 1, mtS3m = 2, mtXm = 3, mtIt = 4 };

// FSOUND_GetError codes; SoundErrorText (uSounds.h) has their texts.
enum TSoundLibError : int {
    seNone = 0,
    seBusy = 1,  // not allowed after FSOUND_Init
    seUninitialized = 2,  // needs FSOUND_Init
    seInit = 3,  // the output device would not open
    seAllocated = 4,  // the output device is in use
    sePlay = 5,  // playing failed
    seOutputFormat = 6,  // 16-bit stereo output not available
    seCooperativeLevel = 7,
    seCreateBuffer = 8,
    seFileNotFound = 9,
    seFileFormat = 10,  // not a format this call reads
    seFileBad = 11,  // a file or buffer that cannot be read
    seMemory = 12,
    seVersion = 13,
    seInvalidParam = 14,  // a bad handle, channel or value
    seNoEax = 15,
    seChannelAlloc = 16,  // every channel is busy
    seRecord = 17,
    seMediaPlayer = 18,
};

// The library's version; kSoundLibVersion unless SoundLibSetVersion changed it.
float FSOUND_GetVersion();
// Settings of the next FSOUND_Init; each fails with seBusy while initialised.
bool FSOUND_SetOutput(int output);  // kOutput...
bool FSOUND_SetDriver(int driver);  // 0: the default device; n: SDL's output device n - 1
bool FSOUND_SetMixer(int mixer);  // 0..8; one mixer here, the value is only checked
bool FSOUND_SetHWND(void* window);  // kept; SDL needs no window for sound
// Opens the output: mixRate 8000..192000 Hz, 1..4096 software channels, flags unused.
bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags);
// Stops every sound and closes the output. Handles stay valid and play again after the
// next FSOUND_Init.
void FSOUND_Close();
int FSOUND_GetError();

// A module from bytes (with FSOUND_LOADMEMORY: data + offset, length bytes; else data is a
// file name, read from offset, length bytes or all when 0). Null when it is not a MOD,
// S3M, XM or IT module. The bytes are not needed after the call. No sample list is used.
TMusicModule* FMUSIC_LoadSongEx(const void* data, int offset, int length, unsigned mode,
                                const int* sampleList, int sampleListCount);
int FMUSIC_GetType(TMusicModule* module);  // TMusicType
bool FMUSIC_SetPanSeperation(TMusicModule* module, float separation);  // 0 mono .. 1 full
bool FMUSIC_SetMasterVolume(TMusicModule* module, int volume);  // 0..255
int FMUSIC_GetMasterVolume(TMusicModule* module);  // -1 for a bad handle
bool FMUSIC_SetLooping(TMusicModule* module, bool looping);
bool FMUSIC_PlaySong(TMusicModule* module);  // from the start; needs FSOUND_Init
bool FMUSIC_StopSong(TMusicModule* module);
bool FMUSIC_IsPlaying(TMusicModule* module);  // false once it ended
bool FMUSIC_FreeSong(TMusicModule* module);
bool FMUSIC_StopAllSongs();

// A stream over bytes (with FSOUND_LOADMEMORY: data + offset, length bytes, which the
// caller keeps unchanged until FSOUND_Stream_Close; else a file name, read whole now).
// Null when libsndfile cannot read it. The loop bits of mode set its looping.
TSoundStream* FSOUND_Stream_Open(const void* data, unsigned mode, int offset, int length);
// Plays the stream from its start on the given channel (FSOUND_FREE: any free one);
// returns a channel handle (not negative), or -1. A stream plays on one channel at a time.
int FSOUND_Stream_Play(int channel, TSoundStream* stream);
bool FSOUND_Stream_SetMode(TSoundStream* stream, unsigned mode);  // only the loop bits count
bool FSOUND_Stream_Stop(TSoundStream* stream);
bool FSOUND_Stream_Close(TSoundStream* stream);

// Channel handles from FSOUND_Stream_Play. A handle goes stale when its channel is given to
// another sound: the calls then fail and FSOUND_IsPlaying is false.
bool FSOUND_SetPan(int channel, int pan);  // FSOUND_STEREOPAN or 0 left .. 255 right
bool FSOUND_SetVolume(int channel, int volume);  // 0..255
int FSOUND_GetVolume(int channel);  // -1 for a bad handle
bool FSOUND_IsPlaying(int channel);  // false for -1

// --- For tests, tools and diagnostics; not part of the classic interface ---------------

// The version FSOUND_GetVersion reports from now on.
void SoundLibSetVersion(float version);
// The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk"...), empty when closed.
std::string SoundLibOutputDriver();
// Called with the name of every FSOUND_/FMUSIC_ call made from now on (empty to stop), on
// the caller's thread.
void SoundLibSetCallObserver(std::function<void(std::string_view call)> observer);
// On: the audio device gets silence and sounds advance only through SoundLibMix, so a test
// decides exactly how much has played.
void SoundLibSetManualMixing(bool on);
// With manual mixing on and the library initialised: mixes frames stereo frames (16-bit,
// interleaved) into out and returns frames; else returns 0 and leaves out alone.
std::size_t SoundLibMix(int16_t* out, std::size_t frames);
// Frames mixed since the process started, by the device and by SoundLibMix.
uint64_t SoundLibMixedFrames();

}  // namespace kep
