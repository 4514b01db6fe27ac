// Finding the music packs in their folder tree, and the settings store learning about new
// ones at start-up: on the first start every pack's tracks join the playlist, later only
// those of packs that were not there before.
#include "SoundTestSupport.h"

#include "sound/uSounds.h"
#include "storage/uUserProfile.h"

namespace kep::test {
namespace {

using TNames = std::vector<std::string>;

class MusicPacks : public ::testing::Test {
protected:
    void Pack(const std::string& path, const TNames& tracks) {
        std::vector<std::pair<std::string, TBytes>> entries;
        for (const auto& t : tracks) entries.emplace_back(t, TBytes{1, 2, 3});
        WritePack(FFolder / path, entries);
    }
    // One program start: a new manager finds the packs, the store syncs with them.
    void Start(TUserProfile& profile) {
        TSounds sounds;
        sounds.LoadPacks(FFolder / "music/", "*.dat", true);
        SyncMusicPacks(profile, sounds);
        FFound = sounds.MusicPackNames;
    }

    TTempFolder FFolder;
    TNames FFound;
};

TEST_F(MusicPacks, PacksAreFoundInTheFolderAndItsSubfoldersInNameOrder) {
    Pack("music/b.dat", {"b1.ogg"});
    Pack("music/A.DAT", {"a1.ogg"});
    Pack("music/z/deep/c.dat", {"c1.ogg"});
    Pack("music/m/d.dat", {"d1.ogg"});
    Pack("music/notes.txt", {"x.ogg"});
    TSounds sounds;
    sounds.LoadPacks(FFolder / "music", "*.dat", true);
    EXPECT_EQ(sounds.MusicPackNames, (TNames{"A.DAT", "b.dat", "d.dat", "c.dat"}));
    ASSERT_EQ(sounds.MusicPackCount(), 4);
    EXPECT_EQ(sounds.MusicPackName(2), "d.dat");
    ASSERT_NE(sounds.FindPackByFileName("c.dat"), nullptr);
    EXPECT_EQ(sounds.FindPackByFileName("c.dat")->EntryName(0), "c1.ogg");
    EXPECT_TRUE(sounds.FindPackByFileName("c.dat")->OnDemand());
    EXPECT_EQ(sounds.FindPackByFileName("C.dat"), nullptr);  // exact file names
    EXPECT_EQ(PackTracks(sounds.FindPackByFileName("b.dat")), TNames{"b1.ogg"});
    EXPECT_TRUE(PackTracks(nullptr).empty());

    TSounds none;
    none.LoadPacks(FFolder / "no-such-folder", "*.dat", true);
    EXPECT_EQ(none.MusicPackCount(), 0);
}

TEST_F(MusicPacks, TheFirstStartTakesEveryTrackAndALaterOneOnlyTheNewPacks) {
    Pack("music/one.dat", {"first.ogg", "second.mod"});
    Pack("music/more/two.dat", {"third.ogg"});
    TUserProfile profile(FFolder / "store/");

    Start(profile);
    EXPECT_EQ(profile.Playlist, (TNames{"first.ogg", "second.mod", "third.ogg"}));
    EXPECT_EQ(profile.MusicPacks, (TNames{"one.dat", "two.dat"}));
    EXPECT_EQ(profile.NewMusicPackCount(), 0);

    // The user dropped a track; a pack is installed; the next start adds only its tracks.
    profile.Playlist.erase(profile.Playlist.begin());
    Pack("music/three.dat", {"fourth.ogg", "fifth.ogg"});
    Start(profile);
    EXPECT_EQ(profile.Playlist, (TNames{"second.mod", "third.ogg", "fourth.ogg", "fifth.ogg"}));
    EXPECT_EQ(profile.MusicPacks, (TNames{"one.dat", "three.dat", "two.dat"}));

    // Nothing new: nothing changes.
    Start(profile);
    EXPECT_EQ(profile.Playlist.size(), 4u);
}

}  // namespace
}  // namespace kep::test
