// The FSOUND_/FMUSIC_ calls: argument checks, error codes and the handle registry over the
// one TSoundSystem. Decoders are built and destroyed outside the mixer's lock, so a load
// never holds up the audio thread.
#include "uSoundLib.h"

#include "uSoundLib_system.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace kep {

using soundlib::System;
using soundlib::TChannel;
using soundlib::TSoundSystem;

namespace soundlib {

// The local static makes the first call create the system, even when several threads arrive at
// once.
TSoundSystem& System() {
    // Never destroyed: the audio thread may still run while static objects go away.
    static TSoundSystem* const system = new TSoundSystem;
    return *system;
}

}  // namespace soundlib

namespace {

constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 192000;
constexpr int kMaxChannels = 4096;  // what a handle's index bits hold
constexpr unsigned kLoopBidi = 0x0004;

// Guards gObserver only, apart from the sound system's own lock.
std::mutex gObserverLock;
std::function<void(std::string_view)> gObserver;

// Copies the observer under its lock and calls the copy after releasing it, so an observer may
// make sound calls or replace itself without deadlock. The calls here run Note before taking the
// system's lock, for the same reason.
void Note(std::string_view call) {
    std::function<void(std::string_view)> observer;
    {
        std::lock_guard<std::mutex> lock(gObserverLock);
        observer = gObserver;
    }
    if (observer) observer(call);
}

// Returns false so that a caller can record the reason and leave in one statement. It takes no
// lock itself, which lets it run inside the actions of WithModule, WithStream and WithChannel,
// where Lock is already held.
bool Fail(int code) {
    System().Error = code;
    return false;
}

// The same as Fail for calls that answer with a handle.
template <class T>
T* FailNull(int code) {
    System().Error = code;
    return nullptr;
}

// Either loop bit is enough, and a bidirectional loop is treated as a plain one. FSOUND_LOOP_OFF
// is not consulted: 0x0001 does not loop, but 0x0003 does.
bool Loops(unsigned mode) { return (mode & (FSOUND_LOOP_NORMAL | kLoopBidi)) != 0; }

// A file, from offset, length bytes (0: to its end).
bool ReadFile(const char* name, int offset, int length, std::vector<uint8_t>& out, int& error) {
    if (!name || offset < 0 || length < 0) {
        error = seInvalidParam;
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = seFileNotFound;
        return false;
    }
    in.seekg(offset);
    if (!in) {
        error = seFileBad;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = seFileBad;
        return false;
    }
    // A length beyond the data is no error, the load just gets what there is: 100 bytes read from
    // offset 40 with length 100 give 60 bytes.
    if (length > 0 && out.size() > static_cast<std::size_t>(length))
        out.resize(static_cast<std::size_t>(length));
    return true;
}

// The bytes a load names: data + offset, length bytes, or the file data names.
bool LoadBytes(const void* data, unsigned mode, int offset, int length, std::vector<uint8_t>& file,
               const uint8_t*& bytes, std::size_t& size, int& error) {
    // On success bytes points either into the caller's memory or into file, so file must live,
    // unchanged, for as long as bytes is used.
    if (!data) {
        error = seInvalidParam;
        return false;
    }
    if (mode & FSOUND_LOADMEMORY) {
        // Memory has no end to read up to, so a length of 0 is refused here, though it means "the
        // rest" for a file.
        if (offset < 0 || length <= 0) {
            error = seInvalidParam;
            return false;
        }
        // Nothing is copied; the caller's buffer must really hold offset + length bytes.
        bytes = static_cast<const uint8_t*>(data) + offset;
        size = static_cast<std::size_t>(length);
        return true;
    }
    if (!ReadFile(static_cast<const char*>(data), offset, length, file, error)) return false;
    bytes = file.data();
    size = file.size();
    return true;
}

// The caller must hold s.Lock, so that Initialised cannot change between this check and the
// setting that follows it.
bool SettingAllowed(TSoundSystem& s) {
    if (!s.Initialised) return true;
    s.Error = seBusy;
    return false;
}

}  // namespace

float FSOUND_GetVersion() {
    Note("FSOUND_GetVersion");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.Version;
}

bool FSOUND_SetOutput(int output) {
    Note("FSOUND_SetOutput");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!SettingAllowed(s)) return false;
    // Accepts -1, which is kOutputAutodetect, up to 8.
    if (output < kOutputAutodetect || output > 8) return Fail(seInvalidParam);
    s.Output = output;
    return true;
}

bool FSOUND_SetDriver(int driver) {
    Note("FSOUND_SetDriver");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!SettingAllowed(s)) return false;
    if (driver < 0) return Fail(seInvalidParam);
    s.Driver = driver;
    return true;
}

bool FSOUND_SetMixer(int mixer) {
    Note("FSOUND_SetMixer");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!SettingAllowed(s)) return false;
    if (mixer < 0 || mixer > 8) return Fail(seInvalidParam);
    s.Mixer = mixer;
    return true;
}

bool FSOUND_SetHWND(void* window) {
    Note("FSOUND_SetHWND");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!SettingAllowed(s)) return false;
    s.Window = window;
    return true;
}

bool FSOUND_Init(int mixRate, int maxChannels, unsigned flags) {
    Note("FSOUND_Init");
    (void)flags;
    TSoundSystem& s = System();
    // InitLock is held for the whole call and by FSOUND_Close too, so opening and closing cannot
    // overlap. It is taken before Lock in both; keep that order or the two could deadlock.
    std::lock_guard<std::mutex> init(s.InitLock);
    {
        // Lock is held only for the check and released before the device is opened, because the
        // audio thread needs it for mixing.
        std::lock_guard<std::mutex> lock(s.Lock);
        if (!SettingAllowed(s)) return false;
    }
    if (mixRate < kMinMixRate || mixRate > kMaxMixRate || maxChannels < 1 ||
        maxChannels > kMaxChannels)
        return Fail(seInvalidParam);
    std::string driver;
    // Initialised is still false if this fails, so the settings can be changed and FSOUND_Init
    // tried again.
    if (!s.OpenDevice(mixRate, driver)) return Fail(seInit);
    // Channels and Initialised change together under Lock, so no other call sees an initialised
    // system without its channels.
    std::lock_guard<std::mutex> lock(s.Lock);
    s.MixRate = mixRate;
    s.Channels.assign(static_cast<std::size_t>(maxChannels), TChannel{});
    s.DriverName = driver;
    s.Initialised = true;
    return true;
}

void FSOUND_Close() {
    Note("FSOUND_Close");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> init(s.InitLock);
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        // Closing twice, or before any FSOUND_Init, does nothing and records no error.
        if (!s.Initialised) return;
        // Streams are detached while the channels still exist. Streams and Modules keep their
        // entries, which is why the handles survive the close.
        for (TSoundStream* stream : s.Streams) s.Detach(*stream);
        for (TMusicModule* module : s.Modules) module->Playing = false;
        s.Channels.clear();
        s.DriverName.clear();
        s.Initialised = false;
    }
    // Outside Lock on purpose: SDL waits for a running audio callback when it closes a device, and
    // that callback may itself be waiting for Lock. InitLock still keeps a new FSOUND_Init out.
    s.CloseDevice();
}

int FSOUND_GetError() {
    Note("FSOUND_GetError");
    // Reading the code does not clear it, and the calls here do not reset it on success, so look
    // at it only after a failure.
    return System().Error;
}

// --- modules ---------------------------------------------------------------------------

TMusicModule* FMUSIC_LoadSongEx(const void* data, int offset, int length, unsigned mode,
                                const int* sampleList, int sampleListCount) {
    Note("FMUSIC_LoadSongEx");
    (void)sampleList;
    (void)sampleListCount;
    // Holds the bytes of a file load only until this call returns, so the renderer must not keep
    // pointers into it.
    std::vector<uint8_t> file;
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int error = seNone;
    if (!LoadBytes(data, mode, offset, length, file, bytes, size, error))
        return FailNull<TMusicModule>(error);
    auto renderer = soundlib::TModuleRenderer::Open(bytes, size, error);
    if (!renderer) return FailNull<TMusicModule>(error);
    // No lock is needed up to the insert below, since nobody else can know the module yet.
    renderer->SetLooping(Loops(mode));
    auto* module = new TMusicModule;
    module->Renderer = std::move(renderer);
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    // From here on the other calls accept the handle.
    s.Modules.insert(module);
    return module;
}

namespace {

// Runs action on a known module under the lock; false (seInvalidParam) for anything else.
template <class F>
bool WithModule(TMusicModule* module, F&& action) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    // The pointer is looked up in the registry before it is dereferenced, so an unregistered
    // handle is refused without touching its memory.
    if (!module || !s.Modules.contains(module)) return Fail(seInvalidParam);
    // The action runs with Lock held, and std::mutex is not recursive: it must not make a public
    // call that takes Lock.
    return action(s, *module);
}

}  // namespace

int FMUSIC_GetType(TMusicModule* module) {
    Note("FMUSIC_GetType");
    int type = mtNone;
    // The result is ignored because type stays mtNone when the handle is refused, with
    // seInvalidParam recorded.
    WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        type = m.Renderer->Type();
        return true;
    });
    return type;
}

bool FMUSIC_SetPanSeperation(TMusicModule* module, float separation) {
    Note("FMUSIC_SetPanSeperation");
    return WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(separation >= 0.0f && separation <= 1.0f)) return Fail(seInvalidParam);
        m.Renderer->SetSeparation(separation);
        return true;
    });
}

bool FMUSIC_SetMasterVolume(TMusicModule* module, int volume) {
    Note("FMUSIC_SetMasterVolume");
    return WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        if (volume < 0 || volume > 255) return Fail(seInvalidParam);
        m.MasterVolume = volume;
        return true;
    });
}

int FMUSIC_GetMasterVolume(TMusicModule* module) {
    Note("FMUSIC_GetMasterVolume");
    int volume = -1;
    WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        volume = m.MasterVolume;
        return true;
    });
    return volume;
}

bool FMUSIC_SetLooping(TMusicModule* module, bool looping) {
    Note("FMUSIC_SetLooping");
    return WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        m.Renderer->SetLooping(looping);
        return true;
    });
}

bool FMUSIC_PlaySong(TMusicModule* module) {
    Note("FMUSIC_PlaySong");
    return WithModule(module, [&](TSoundSystem& s, TMusicModule& m) {
        if (!s.Initialised) return Fail(seUninitialized);
        // Rewinds even a module that is already playing, so a second call starts it over. All
        // three steps happen under one hold of Lock, and the mixer cannot catch the module half
        // reset.
        m.Renderer->Rewind();
        m.Playing = true;
        m.Gain = 0;  // fades in over the first frames
        return true;
    });
}

bool FMUSIC_StopSong(TMusicModule* module) {
    Note("FMUSIC_StopSong");
    return WithModule(module, [&](TSoundSystem&, TMusicModule& m) {
        // The position is left as it is, but FMUSIC_PlaySong rewinds, so this is no pause.
        // Stopping a stopped module succeeds too.
        m.Playing = false;
        return true;
    });
}

bool FMUSIC_IsPlaying(TMusicModule* module) {
    Note("FMUSIC_IsPlaying");
    // Unlike FSOUND_IsPlaying, this records seInvalidParam for an unknown handle, and its false is
    // then not told apart from "stopped".
    return WithModule(module, [&](TSoundSystem&, TMusicModule& m) { return m.Playing; });
}

bool FMUSIC_FreeSong(TMusicModule* module) {
    Note("FMUSIC_FreeSong");
    TSoundSystem& s = System();
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        // The erase both checks the handle and unregisters it in one step, so of two threads
        // freeing the same module only one gets to the delete.
        if (!module || s.Modules.erase(module) == 0) return Fail(seInvalidParam);
    }
    delete module;  // out of the mixer's reach now
    return true;
}

bool FMUSIC_StopAllSongs() {
    Note("FMUSIC_StopAllSongs");
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Affects modules only; streams play on. It succeeds with nothing playing and before
    // FSOUND_Init as well.
    for (TMusicModule* module : s.Modules) module->Playing = false;
    return true;
}

// --- streams ---------------------------------------------------------------------------

TSoundStream* FSOUND_Stream_Open(const void* data, unsigned mode, int offset, int length) {
    Note("FSOUND_Stream_Open");
    std::vector<uint8_t> file;
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int error = seNone;
    if (!LoadBytes(data, mode, offset, length, file, bytes, size, error))
        return FailNull<TSoundStream>(error);
    // The two ways differ in ownership: from memory the decoder reads the caller's bytes, while a
    // file's buffer is moved into it, as the local vector ends with this call.
    auto decoder = (mode & FSOUND_LOADMEMORY)
                       ? soundlib::TStreamDecoder::Open(bytes, size, error)
                       : soundlib::TStreamDecoder::Open(std::move(file), error);
    if (!decoder) return FailNull<TSoundStream>(error);
    auto* stream = new TSoundStream;
    stream->Decoder = std::move(decoder);
    stream->Looping = Loops(mode);
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Streams.insert(stream);
    return stream;
}

namespace {

// The counterpart of WithModule for streams, with the same rules: registry check first, then the
// action under Lock.
template <class F>
bool WithStream(TSoundStream* stream, F&& action) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (!stream || !s.Streams.contains(stream)) return Fail(seInvalidParam);
    return action(s, *stream);
}

// Here the handle is resolved by ChannelOf, and the action gets just the channel. A null answer,
// as for a stale handle, becomes seInvalidParam.
template <class F>
bool WithChannel(int handle, F&& action) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    TChannel* channel = s.ChannelOf(handle);
    if (!channel) return Fail(seInvalidParam);
    return action(*channel);
}

}  // namespace

// The channel argument is a plain index or FSOUND_FREE, but the result is a handle, which is what
// the channel calls expect.
int FSOUND_Stream_Play(int channel, TSoundStream* stream) {
    Note("FSOUND_Stream_Play");
    int handle = -1;
    WithStream(stream, [&](TSoundSystem& s, TSoundStream& st) {
        if (!s.Initialised) return Fail(seUninitialized);
        // Taken off its old channel before the search, so that channel counts as free: with a
        // single channel, a stream can still be restarted. The stream is also stopped when the
        // channel number turns out to be bad.
        s.Detach(st);
        // One past the last index stands for "none found" until the search sets it.
        std::size_t index = s.Channels.size();
        if (channel == FSOUND_FREE) {
            for (std::size_t i = 0; i < s.Channels.size(); ++i)
                if (!s.Channels[i].Stream) {
                    index = i;
                    break;
                }
            if (index == s.Channels.size()) return Fail(seChannelAlloc);
        } else if (channel >= 0 && static_cast<std::size_t>(channel) < s.Channels.size()) {
            // A channel asked for by number is used even if another stream is on it; only
            // FSOUND_FREE looks for an empty one.
            index = static_cast<std::size_t>(channel);
        } else {
            return Fail(seInvalidParam);
        }
        // Rewound before it is attached, and both under Lock, so the mixer starts at the
        // beginning.
        st.Decoder->Rewind();
        handle = s.Attach(index, st);
        return true;
    });
    return handle;
}

bool FSOUND_Stream_SetMode(TSoundStream* stream, unsigned mode) {
    Note("FSOUND_Stream_SetMode");
    return WithStream(stream, [&](TSoundSystem&, TSoundStream& st) {
        // Changes the stream in place without detaching it, so a playing sound goes on with the
        // new setting.
        st.Looping = Loops(mode);
        return true;
    });
}

bool FSOUND_Stream_Stop(TSoundStream* stream) {
    Note("FSOUND_Stream_Stop");
    return WithStream(stream, [&](TSoundSystem& s, TSoundStream& st) {
        // The stream stays registered and can be played again, from its start.
        s.Detach(st);
        return true;
    });
}

bool FSOUND_Stream_Close(TSoundStream* stream) {
    Note("FSOUND_Stream_Close");
    TSoundSystem& s = System();
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        if (!stream || s.Streams.erase(stream) == 0) return Fail(seInvalidParam);
        // Must come before the delete and under the same Lock, or a channel could still lead the
        // mixer to the destroyed stream.
        s.Detach(*stream);
    }
    // Until the decoder is gone, a stream opened from memory may still refer to the caller's
    // bytes, so they can be released only after this call returns.
    delete stream;
    return true;
}

// --- channels --------------------------------------------------------------------------

bool FSOUND_SetPan(int channel, int pan) {
    Note("FSOUND_SetPan");
    return WithChannel(channel, [&](TChannel& c) {
        // FSOUND_STEREOPAN is -1, outside 0..255, and so has to be let through separately.
        if (pan != FSOUND_STEREOPAN && (pan < 0 || pan > 255)) return Fail(seInvalidParam);
        c.Pan = pan;
        return true;
    });
}

bool FSOUND_SetVolume(int channel, int volume) {
    Note("FSOUND_SetVolume");
    return WithChannel(channel, [&](TChannel& c) {
        if (volume < 0 || volume > 255) return Fail(seInvalidParam);
        c.Volume = volume;
        return true;
    });
}

int FSOUND_GetVolume(int channel) {
    Note("FSOUND_GetVolume");
    // Stays -1 when the handle is refused, which no real volume can be.
    int volume = -1;
    WithChannel(channel, [&](TChannel& c) {
        volume = c.Volume;
        return true;
    });
    return volume;
}

bool FSOUND_IsPlaying(int channel) {
    Note("FSOUND_IsPlaying");
    if (channel < 0) return false;  // "not playing" is not an error
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Asks ChannelOf directly instead of using WithChannel, so a stale handle gives false without
    // overwriting the last error.
    const TChannel* c = s.ChannelOf(channel);
    return c && c->Stream != nullptr;
}

// --- for tests and tools ---------------------------------------------------------------

void SoundLibSetVersion(float version) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Version = version;
}

std::string SoundLibOutputDriver() {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.DriverName;
}

void SoundLibSetCallObserver(std::function<void(std::string_view call)> observer) {
    std::lock_guard<std::mutex> lock(gObserverLock);
    // A call already past its copy in Note may still reach the old observer after this returns, so
    // what that observer uses must outlive such calls.
    gObserver = std::move(observer);
}

void SoundLibSetManualMixing(bool on) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.ManualMixing = on;
}

std::size_t SoundLibMix(int16_t* out, std::size_t frames) {
    TSoundSystem& s = System();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Refuses unless manual mixing is on, so that the device and this call do not both advance the
    // sounds.
    if (!out || !s.Initialised || !s.ManualMixing) return 0;
    // Mixes in pieces of at most kMixBlock frames under one hold of Lock, so no other call can
    // change a sound in between. The last piece may be shorter, and 0 frames mix nothing.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(frames - done, soundlib::kMixBlock);
        // A frame is two samples, left and right: after 100 frames the next piece starts at out +
        // 200. The buffer must hold 2 * frames samples.
        s.MixLocked(out + 2 * done, n);
        done += n;
    }
    return frames;
}

uint64_t SoundLibMixedFrames() { return System().MixedFrames; }

}  // namespace kep
