#pragma once
// The sound manager: sound effects and music from resource packs, played through the sound
// library (uSoundLib.h). Sounds are addressed by their entry names in the packs, compared
// trimmed and without regard to ASCII case. Loaded sounds are cached: effects for the
// program's life, music tracks until they have ended. A queue plays announcements one
// after another; a playlist plays the music tracks in turn, advanced by Tick.
//
// Everything here runs on the GUI thread; the library mixes on threads of its own, and the
// manager only polls whether a sound has ended. Failures of the library raise ESoundError
// with the library's error text followed by the step's word.
#include "platform/uClock.h"
#include "platform/uException.h"
#include "sound/uSoundLib.h"
#include "storage/uZPackage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kep {

class TUserProfile;

class ESoundError : public Exception {
public:
    using Exception::Exception;
};

enum TSoundKind : int { skNone = 0, skEffect = 1, skMusic = 2 };

// The library's modes of a load: FSOUND_NORMAL with the loop bit, from memory.
constexpr unsigned kModeLoopOff = FSOUND_NORMAL | FSOUND_LOOP_OFF;  // 305
constexpr unsigned kModeLoopNormal = FSOUND_NORMAL | FSOUND_LOOP_NORMAL;  // 306

// The pack of the sound effects, opened by its bare name (see EffectsPackFileName).
inline constexpr const char* kEffectsPackName = "sfx.dat";

// One loaded sound: a module or a stream, with its own copy of the bytes, which the
// library plays from.
class TSound {
public:
    explicit TSound(std::string name);
    // Stops the sound and releases its module or stream; errors are ignored.
    ~TSound();
    TSound(const TSound&) = delete;
    TSound& operator=(const TSound&) = delete;

    std::string Name;
    TMusicModule* Song = nullptr;
    TSoundStream* Stream = nullptr;  // at most one of Song and Stream is set
    int Channel = -1;  // of the playing stream; -1 when not playing
    int Volume = 255;  // 0..255
    float VolumeFactor = 1.0f;
    bool Looping = false;
    int PendingVolume = -1;
    std::vector<uint8_t> Data;
    TSoundKind Kind = skNone;  // set when first played

    // 1 for a module, 2 for a stream. The bytes must stay as they are while the sound
    // lives (a stream is read from them); LoadFromStream keeps them in Data.
    int LoadFromMemory(const uint8_t* bytes, std::size_t length);
    // Copies the whole stream into Data and loads from there.
    void LoadFromStream(const TMemoryStream& stream);

    // A sound that is playing is never restarted. volume -1 plays at Volume; another value
    // overrides it for this start only.
    void Play(bool loop, int volume = -1);
    void Stop();
    bool IsPlaying() const;

    void SetVolume(int volume);  // 0..255; the same value again does nothing
    void SetVolumeFactor(float factor);
    void SetLooping(bool looping);
    // Keeps loop and volume for PlayPending, which plays with them.
    void SetPending(bool loop, int volume);
    void PlayPending();

    // volume times VolumeFactor, rounded half to even, 0..255: what the library is given.
    int LibraryVolume(int volume) const;

private:
    void ApplyVolume(int volume);
    void Release();
};

class TSounds {
public:
    TSounds() = default;
    ~TSounds();  // Clear, ignoring errors
    TSounds(const TSounds&) = delete;
    TSounds& operator=(const TSounds&) = delete;

    std::vector<std::unique_ptr<TZPackage>> Packs;  // in the order added
    std::vector<std::unique_ptr<TSound>> CachedSounds;
    float EffectsFactor = 1.0f, MusicFactor = 1.0f;  // 0..1
    std::vector<TSound*> Queue;  // sounds of CachedSounds
    std::vector<std::string> Playlist;
    TSound* CurrentTrack = nullptr;  // the track playing or last started
    int TrackIndex = -1;
    bool MusicStopped = false;
    std::vector<std::string> MusicPackNames;  // file names without folder, in the order found

    // The pack already added under exactly this file name, else a newly opened one (no
    // key). Errors of TZPackage::Open propagate; nothing is added then.
    TZPackage* AddPack(const std::string& fileName, bool onDemand);
    // Every file under folder (subfolders included) whose name matches mask (a wildcard
    // pattern, letters in any case): AddPack and its name into MusicPackNames. Files of a
    // folder come in name order, before its subfolders (also in name order).
    void LoadPacks(const std::string& folder, const std::string& mask, bool onDemand);
    TZPackage* FindPackByFileName(const std::string& name) const;
    int MusicPackCount() const;
    const std::string& MusicPackName(int index) const;  // throws Exception out of range

    TSound* FindSound(const std::string& name) const;
    // From the first pack that holds name; none when no pack does.
    TSound* LoadSound(const std::string& name);
    TSound* PlaySound(const std::string& name, TSoundKind kind, int volume = -1, bool loop = false);
    TSound* QueueSound(const std::string& name, TSoundKind kind, int volume = -1,
                       bool loop = false);
    TSound* StopSound(const std::string& name);
    bool IsSoundPlaying(const std::string& name) const;
    void StopAll();
    // Stops the announcements that wait or play and forgets them.
    void ClearQueue();

    void ClearPlaylist();
    void AddToPlaylist(const std::string& name);
    void StartPlaylist();
    void StopMusic();
    bool IsMusicPlaying() const;  // false on any error

    void SetEffectsVolume(float factor);
    void SetMusicVolume(float factor);

    // Every 40 ms: the queue, the playlist, then ReleaseFinished.
    void Tick();
    // Stops and frees every ended music sound other than except (and not in Queue).
    void ReleaseFinished(TSound* except);
    // Empties Queue and Playlist, frees every sound and every pack.
    void Clear();

private:
    float FactorOf(TSoundKind kind) const;
    TSound* FindOrLoad(const std::string& name);
};

// The library's state: InitSound opens it (unless it is open and force is not set),
// checking its version first; ReinitSound closes and opens it again; CloseSound closes it.
void InitSound(void* window, bool force);
void ReinitSound(void* window);
void CloseSound();
bool SoundInitialised();
// The text of a library error code.
std::string SoundErrorText(int code);

// The standard error box for sound failures that reach a timer or window handler: the
// application sets it; unset, the text goes to standard error.
void SetSoundErrorBox(std::function<void(const std::string& text)> box);
void ShowSoundError(const std::string& text);
// Runs action; an exception it raises goes to the error box. True when none was raised.
bool GuardSound(const std::function<void()>& action);

// sfx.dat as the program opens it: the bare name when the working directory holds the
// file, else the program folder's copy (ProgramDataFolder()), so a start from another
// folder still has its sound effects.
std::string EffectsPackFileName();
// The folder of the music packs: the program folder's "music/".
std::string MusicPacksFolder();

// Start-up: the settings store learns the music packs the manager found, and the tracks
// of every pack it had not seen are appended to the user's playlist.
void SyncMusicPacks(TUserProfile& profile, const TSounds& sounds);
// The entry names of a pack in directory order; none for none.
std::vector<std::string> PackTracks(const TZPackage* pack);

// Polls every pollMs (on the clock) until sound has ended, calling processMessages in
// between, for at most maxWaitMs; true when it ended. Used at closing for "bling1.mp3".
bool WaitForSoundEnd(const TSound* sound, TClock& clock,
                     const std::function<void()>& processMessages, int pollMs = 10,
                     int maxWaitMs = 10000);

}  // namespace kep
