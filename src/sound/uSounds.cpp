// TSounds: the packs, the cache of loaded sounds, the queue and the playlist.
#include "uSounds.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fnmatch.h>

namespace kep {

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Deeper than any real music folder; a link that loops back stops here.
constexpr int kMaxFolderDepth = 16;

// Files of folder matching mask in name order, then each subfolder the same way.
void FindFiles(const std::filesystem::path& folder, const std::string& mask,
               std::vector<std::filesystem::path>& found, int depth = 0) {
    // The folder first given is depth 0, so at most 17 levels are searched.
    if (depth > kMaxFolderDepth) return;
    // A folder that cannot be read sets ec and is passed over without an exception.
    std::error_code ec;
    std::vector<std::filesystem::path> files, folders;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // loop.
        std::error_code typeError;
        if (it->is_directory(typeError))
            folders.push_back(it->path());
        else if (it->is_regular_file(typeError) &&
                 ::fnmatch(mask.c_str(), it->path().filename().c_str(), FNM_CASEFOLD) == 0)
            files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting fixes the order of the packs, and with it which pack
    // LoadSound asks first.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    found.insert(found.end(), files.begin(), files.end());
    for (const auto& sub : folders) FindFiles(sub, mask, found, depth + 1);
}

}  // namespace

TSounds::~TSounds() {
    // An exception leaving a destructor would end the program through std::terminate.
    try {
        Clear();
    } catch (...) {
        // the program is ending; nothing can be done about a failing library now
    }
}

// A file name equal to that of a held pack returns that pack, and onDemand is then ignored. A new
// pack joins the list only after Open returns, so an exception there leaves Packs unchanged.
TZPackage* TSounds::AddPack(const std::string& fileName, bool onDemand) {
    for (const auto& pack : Packs)
        if (pack->FileName() == fileName) return pack.get();
    auto pack = std::make_unique<TZPackage>();
    pack->Open(fileName, onDemand);
    Packs.push_back(std::move(pack));
    return Packs.back().get();
}

void TSounds::LoadPacks(const std::string& folder, const std::string& mask, bool onDemand) {
    std::vector<std::filesystem::path> found;
    FindFiles(folder, mask, found);
    for (const auto& path : found) {
        AddPack(path.string(), onDemand);
        MusicPackNames.push_back(path.filename().string());
    }
}

// Compares without the folder but with case; of packs that share a base name, the first added is
// returned.
TZPackage* TSounds::FindPackByFileName(const std::string& name) const {
    for (const auto& pack : Packs)
        if (BaseName(pack->FileName()) == name) return pack.get();
    return nullptr;
}

int TSounds::MusicPackCount() const { return static_cast<int>(MusicPackNames.size()); }

const std::string& TSounds::MusicPackName(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= MusicPackNames.size())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return MusicPackNames[static_cast<std::size_t>(index)];
}

TSound* TSounds::FindSound(const std::string& name) const {
    // The packs' own comparison, so a name found in a pack is also found in the cache.
    const std::string key = PackNameKey(name);
    for (const auto& sound : CachedSounds)
        if (PackNameKey(sound->Name) == key) return sound.get();
    return nullptr;
}

// Asks the packs in the order they were added, and the first that has the name wins. The cache is
// not consulted: for a name already loaded this would add a second copy, which is why FindOrLoad
// looks there first.
TSound* TSounds::LoadSound(const std::string& name) {
    TMemoryStream stream;
    for (const auto& pack : Packs) {
        stream.Clear();
        if (!pack->Extract(name, stream)) continue;
        auto sound = std::make_unique<TSound>(name);
        sound->LoadFromStream(stream);
        // The cache is the owner; Queue and CurrentTrack hold plain pointers. These stay valid
        // while the vector grows or shifts, because only the unique_ptrs move.
        CachedSounds.push_back(std::move(sound));
        return CachedSounds.back().get();
    }
    return nullptr;
}

TSound* TSounds::FindOrLoad(const std::string& name) {
    TSound* sound = FindSound(name);
    return sound ? sound : LoadSound(name);
}

float TSounds::FactorOf(TSoundKind kind) const {
    return kind == skMusic ? MusicFactor : EffectsFactor;
}

TSound* TSounds::PlaySound(const std::string& name, TSoundKind kind, int volume, bool loop) {
    TSound* sound = FindOrLoad(name);
    if (sound) {
        sound->Kind = kind;
        sound->SetVolumeFactor(FactorOf(kind));
        sound->Play(loop, volume);
    }
    // The sound just asked for is spared, so the returned pointer is valid even when it is not
    // playing. For a name not found nothing is spared.
    ReleaseFinished(sound);
    return sound;
}

TSound* TSounds::QueueSound(const std::string& name, TSoundKind kind, int volume, bool loop) {
    TSound* sound = FindOrLoad(name);
    if (!sound) return nullptr;
    sound->Kind = kind;
    sound->SetVolumeFactor(FactorOf(kind));
    // Only the head of the queue is started here; a later sound stores its loop and volume until
    // Tick reaches it.
    if (!Queue.empty())
        sound->SetPending(loop, volume);
    else
        sound->Play(loop, volume);
    Queue.push_back(sound);
    return sound;
}

TSound* TSounds::StopSound(const std::string& name) {
    TSound* sound = FindSound(name);
    if (sound) sound->Stop();
    return sound;
}

bool TSounds::IsSoundPlaying(const std::string& name) const {
    const TSound* sound = FindSound(name);
    return sound && sound->IsPlaying();
}

void TSounds::StopAll() {
    for (const auto& sound : CachedSounds) sound->Stop();
}

void TSounds::ClearQueue() {
    // The queue is emptied before the first Stop, so if one throws, Tick does not go on to start
    // the rest.
    const std::vector<TSound*> queued = std::move(Queue);
    Queue.clear();
    for (TSound* sound : queued) sound->Stop();
}

void TSounds::ClearPlaylist() {
    Playlist.clear();
    // Tick adds one before it plays, so a refilled playlist starts at entry 0.
    TrackIndex = -1;
}

void TSounds::AddToPlaylist(const std::string& name) { Playlist.push_back(name); }

void TSounds::StartPlaylist() {
    // Cleared even for an empty playlist, so that Tick starts the music once names are added.
    MusicStopped = false;
    if (Playlist.empty()) return;
    if (TrackIndex < 0 || static_cast<std::size_t>(TrackIndex) >= Playlist.size()) TrackIndex = 0;
    CurrentTrack = PlaySound(Playlist[static_cast<std::size_t>(TrackIndex)], skMusic, -1, false);
}

void TSounds::StopMusic() {
    if (CurrentTrack) CurrentTrack->Stop();
    CurrentTrack = nullptr;
    // Without this Tick would take the silence for a finished track and start the next. TrackIndex
    // is kept, so StartPlaylist begins the stopped track again.
    MusicStopped = true;
}

bool TSounds::IsMusicPlaying() const {
    try {
        return CurrentTrack && CurrentTrack->IsPlaying();
    } catch (...) {
        return false;
    }
}

void TSounds::SetEffectsVolume(float factor) {
    EffectsFactor = factor;
    for (const auto& sound : CachedSounds)
        if (sound->Kind == skEffect) sound->SetVolumeFactor(factor);
}

void TSounds::SetMusicVolume(float factor) {
    MusicFactor = factor;
    for (const auto& sound : CachedSounds)
        if (sound->Kind == skMusic) sound->SetVolumeFactor(factor);
    // The track shares its cached object with other plays of that name; one played since as an
    // effect has changed Kind, and the loop above passes it over.
    if (CurrentTrack) CurrentTrack->SetVolumeFactor(factor);
}

void TSounds::Tick() {
    if (!Queue.empty() && !Queue.front()->IsPlaying()) {
        TSound* done = Queue.front();
        Queue.erase(Queue.begin());
        // Stop comes before PlayPending: the same sound may be queued twice in a row, and the
        // other order would silence its second turn.
        done->Stop();
        if (!Queue.empty()) Queue.front()->PlayPending();
    }
    if (!MusicStopped && !Playlist.empty() && (!CurrentTrack || !CurrentTrack->IsPlaying())) {
        // Wraps at the end: with three tracks, index 2 goes to 3 % 3 = 0, and a single track
        // repeats. A name that cannot be loaded leaves CurrentTrack null, so the next Tick moves
        // on to the following one.
        TrackIndex = static_cast<int>((static_cast<std::size_t>(TrackIndex + 1)) % Playlist.size());
        CurrentTrack =
            PlaySound(Playlist[static_cast<std::size_t>(TrackIndex)], skMusic, -1, false);
    }
    ReleaseFinished(nullptr);
}

void TSounds::ReleaseFinished(TSound* except) {
    // Runs backwards, so an erase shifts only entries already visited.
    for (std::size_t i = CachedSounds.size(); i-- > 0;) {
        TSound* sound = CachedSounds[i].get();
        // Only music is released; effects stay cached until Clear.
        if (sound->Kind != skMusic || sound == except || sound->IsPlaying()) continue;
        // A sound still waiting in the queue is not finished, whatever its kind.
        if (std::find(Queue.begin(), Queue.end(), sound) != Queue.end()) continue;
        sound->Stop();
        // Cleared before the erase frees the sound, or Tick and IsMusicPlaying would follow a
        // dangling pointer.
        if (CurrentTrack == sound) CurrentTrack = nullptr;
        CachedSounds.erase(CachedSounds.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TSounds::Clear() {
    // The plain pointers in Queue and CurrentTrack go before the sounds they point to.
    Queue.clear();
    Playlist.clear();
    TrackIndex = -1;
    CurrentTrack = nullptr;
    CachedSounds.clear();  // each stops and releases itself
    Packs.clear();
    MusicPackNames.clear();  // they named the packs just freed
}

}  // namespace kep
