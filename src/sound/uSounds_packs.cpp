// Where the packs are, and how the settings store learns about new music packs.
#include "uSounds.h"

#include "storage/uProgramFolder.h"
#include "storage/uUserProfile.h"

namespace kep {

std::string EffectsPackFileName() { return WorkingOrProgramFile(kEffectsPackName); }

std::string MusicPacksFolder() { return ProgramDataFolder() + "music/"; }

std::vector<std::string> PackTracks(const TZPackage* pack) {
    std::vector<std::string> names;
    // SyncMusicPacks relies on this: a new pack name that FindPackByFileName does not find adds an
    // empty list of tracks.
    if (!pack) return names;
    names.reserve(pack->EntryCount());
    for (std::size_t i = 0; i < pack->EntryCount(); ++i) names.push_back(pack->EntryName(i));
    return names;
}

void SyncMusicPacks(TUserProfile& profile, const TSounds& sounds) {
    profile.SyncMusicPacks(sounds.MusicPackNames);
    for (int i = 0; i < profile.NewMusicPackCount(); ++i)
        profile.AddPackTracks(PackTracks(sounds.FindPackByFileName(profile.NewMusicPack(i))));
    // Cleared only after the loop, which reads the list by index; if adding tracks throws, the new
    // packs stay listed.
    profile.ClearNewMusicPacks();
}

}  // namespace kep
