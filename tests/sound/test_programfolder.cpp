// Where the program's data is looked for: beside the executable, in a share/zumvo beside
// it, in the build tree, else the install folder; and sfx.dat from the working folder
// before the program folder.
#include "SoundTestSupport.h"

#include "sound/uSounds.h"
#include "storage/uProgramFolder.h"

#include <fstream>

#include <unistd.h>

namespace kep::test {
namespace {

class ProgramFolder : public ::testing::Test {
protected:
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(FFolder.Path() / name);
        return (FFolder.Path() / name).string() + "/";
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

    TTempFolder FFolder;
};

TEST_F(ProgramFolder, TheFirstFolderThatHoldsTheDataWins) {
    const std::string exe = Folder("prefix/bin");
    const std::string build = Folder("build/data");
    const std::string install = Folder("install/share/zumvo");
    EXPECT_EQ(ChooseProgramDataFolder(exe, build, install), install);  // nothing anywhere

    Folder("build/data/music");
    EXPECT_EQ(ChooseProgramDataFolder(exe, build, install), build);

    Touch(Folder("prefix/share/zumvo") + "sfx.dat");
    EXPECT_EQ(ChooseProgramDataFolder(exe, build, install),
              (FFolder.Path() / "prefix/share/zumvo/").string());

    Folder("prefix/bin/skins");
    EXPECT_EQ(ChooseProgramDataFolder(exe.substr(0, exe.size() - 1), build, install), exe);
    EXPECT_EQ(ChooseProgramDataFolder("", build, "/x/y"), build);
    EXPECT_EQ(ChooseProgramDataFolder("", "", "/x/y"), "/x/y/");
}

TEST_F(ProgramFolder, TheEffectsPackComesFromTheWorkingFolderFirst) {
    EXPECT_FALSE(ExecutableFolder().empty());
    EXPECT_EQ(ExecutableFolder().back(), '/');
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(FFolder.Path().c_str()), 0);
    EXPECT_EQ(EffectsPackFileName(), ProgramDataFolder() + "sfx.dat");
    Touch("sfx.dat");
    EXPECT_EQ(EffectsPackFileName(), "sfx.dat");
    EXPECT_EQ(MusicPacksFolder(), ProgramDataFolder() + "music/");
    ASSERT_EQ(::chdir(saved), 0);
}

}  // namespace
}  // namespace kep::test
