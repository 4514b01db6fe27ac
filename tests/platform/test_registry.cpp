/*
 * Exercises the ini-backed registry and the folder helpers against real files. Before each test
 * the fixture makes a fresh temporary root and points the XDG variables into it, so a default
 * TRegistry works on a file there and not on the user's own. Tests then drive keys and values
 * through the class and compare the outcome with the raw file text, a second registry object or a
 * count of file reads. An open key is the state most calls depend on: relative paths, reads and
 * writes all start from it.
 */
#include "platform/uRegistry.h"

#include "WriteCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace kep {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test.
class TEnvVar {
public:
    TEnvVar(const char* name, const char* value) : FName(name) {
        // Copied into a string before the change, since setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) FOld = old;
        // Null removes the variable, while "" leaves it set but empty; the folder tests need both
        // cases.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~TEnvVar() {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than set to "".
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* FName;
    std::optional<std::string> FOld;
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zumvo-registry-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why it gets the string's own writable
        // buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only after success: if the assertion above returns early, FRoot stays empty and
        // TearDown has nothing to remove.
        FRoot = pattern;
        ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
        FFile = (FRoot / "config" / "Kep" / "registry.ini").string();
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    // Returns the file's bytes unchanged, so tests can check the \r\n line ends; a file that
    // cannot be opened gives "".
    std::string Content() const {
        std::ifstream in(FFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path FRoot;
    std::string FFile;
};

TEST_F(Registry, ValuesRoundTripThroughTheFileInAnyCase) {
    {
        // This object ends with the block, so the second registry below can only learn the values
        // from the file.
        TRegistry reg;
        EXPECT_EQ(reg.FileName(), FFile);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\config", true));
        EXPECT_EQ(reg.CurrentPath(), "Software\\Kep\\config");
        reg.WriteString("StoreFolder", "/home/u/kep store/");
        reg.WriteInteger("Left", -120);
        reg.WriteBool("Maximized", true);
        reg.CloseKey();
        EXPECT_FALSE(reg.HasCurrentKey());
    }
    struct stat st {};
    ASSERT_EQ(::stat((FRoot / "config" / "Kep").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: access for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Content(),
              "[Software\\Kep\\config]\r\n"
              "StoreFolder=/home/u/kep store/\r\n"
              "Left=-120\r\n"
              "Maximized=1\r\n");

    TRegistry reg;
    // With no key open, a path without a leading backslash starts at the root; the trailing one is
    // ignored.
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\kep\\Config\\", false));
    EXPECT_EQ(reg.ReadString("storefolder"), "/home/u/kep store/");
    EXPECT_EQ(reg.ReadInteger("LEFT"), -120);
    EXPECT_TRUE(reg.ReadBool("maximized"));
    EXPECT_TRUE(reg.ValueExists("STOREFOLDER"));
    reg.WriteString("storefolder", "/other/");  // the same value, not a second one
    // The name keeps the spelling and position of its first write, though the last write said
    // "storefolder".
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"StoreFolder", "Left", "Maximized"}));
    EXPECT_EQ(reg.ReadString("StoreFolder"), "/other/");
}

TEST_F(Registry, MissingKeysAndValues) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Kep\\config", false));
    EXPECT_FALSE(fs::exists(FFile)) << "opening without create writes nothing";
    EXPECT_FALSE(reg.KeyExists("Software"));

    // Without an open key there is nothing to read, and no place to write.
    EXPECT_EQ(reg.ReadString("StoreFolder"), "");
    EXPECT_FALSE(reg.ValueExists("StoreFolder"));
    EXPECT_THROW(reg.WriteString("StoreFolder", "/x/"), ERegistryException);

    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\config", true));
    EXPECT_EQ(Content(), "[Software\\Kep\\config]\r\n");  // a key with no values yet
    // The file holds a single header for the full path; its parents count as existing keys without
    // headers of their own.
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    EXPECT_TRUE(reg.KeyExists("\\software\\KEP"));
    // A key must match by whole path parts, so "Ke" is not found as a prefix of "Kep".
    EXPECT_FALSE(reg.KeyExists("\\Software\\Ke"));

    EXPECT_EQ(reg.ReadString("StoreFolder"), "");
    // A missing string reads as "", but a missing number or flag has no such neutral value and
    // throws.
    EXPECT_THROW(reg.ReadInteger("Left"), ERegistryException);
    EXPECT_THROW(reg.ReadBool("Maximized"), ERegistryException);
    reg.WriteString("Left", "wide");
    EXPECT_THROW(reg.ReadInteger("Left"), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("Right"));
    EXPECT_TRUE(reg.DeleteValue("left"));
    EXPECT_FALSE(reg.ValueExists("Left"));
}

TEST_F(Registry, EachReadOfAValueReadsTheFileOnce) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\config", true));
    reg.WriteString("StoreFolder", "/home/u/");
    reg.WriteInteger("Left", 7);
    // Created after the writes, so that only the reads below are counted. The count is a running
    // total: 1, 2, 3.
    test::TReadCounter reads(FRoot / "config" / "Kep", "registry.ini");
    EXPECT_EQ(reg.ReadString("StoreFolder"), "/home/u/");
    EXPECT_EQ(reads.Count(), 1);
    EXPECT_EQ(reg.ReadInteger("Left"), 7);
    EXPECT_EQ(reads.Count(), 2);
    EXPECT_TRUE(reg.ValueExists("Left"));
    EXPECT_EQ(reads.Count(), 3);
}

TEST_F(Registry, RelativePathsSubKeysAndDeletion) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep", true));
    ASSERT_TRUE(reg.OpenKey("FormMain", true));  // below the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Kep\\FormMain");
    reg.WriteInteger("Top", 10);
    // The leading backslash starts from the root again, although FormMain is still open.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\config", true));
    reg.WriteString("StoreFolder", "/s/");

    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep", false));
    auto keys = reg.GetKeyNames();
    // Sorting makes the check independent of the order returned. It compares bytes, so "FormMain"
    // comes before "config".
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"FormMain", "config"}));
    reg.CloseKey();
    // With no key open, the listing is that of the root.
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Software"});

    EXPECT_TRUE(reg.DeleteKey("\\software\\kep\\formmain"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Kep\\FormMain"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Kep\\config"));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Kep\\FormMain"));
    // Deleting a key takes everything below it along, as the check on config shows.
    EXPECT_TRUE(reg.DeleteKey("\\Software"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Kep\\config"));
}

TEST_F(Registry, NamesTheFileCannotHoldAreRefused) {
    TRegistry reg;
    // Key paths are written as [path] lines, so a "]" or a line break inside one would damage the
    // header.
    EXPECT_THROW(reg.OpenKey("\\Soft]ware", true), ERegistryException);
    EXPECT_THROW(reg.OpenKey("\\Soft\nware", true), ERegistryException);
    // The root has no name to create, so this is a plain false and not an exception.
    EXPECT_FALSE(reg.OpenKey("\\", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\config", true));
    // Each name would be misread in a name=value line: "a=b", for one, would come back as the name
    // a with the value b=v.
    for (const char* name : {"", "a=b", "[x", ";x", " x", "x\r\ny", "tab\t"})
        EXPECT_THROW(reg.WriteString(name, "v"), ERegistryException) << name;
    reg.WriteString("ok", "line\r\nbreak");
    // \r and \n each become one space, hence the two spaces.
    EXPECT_EQ(reg.ReadString("ok"), "line  break");  // a value stays one line

    TRegistry readOnly;
    ASSERT_TRUE(readOnly.OpenKeyReadOnly("\\Software\\Kep\\config"));
    EXPECT_EQ(readOnly.ReadString("ok"), "line  break");
    EXPECT_THROW(readOnly.WriteString("ok", "v"), ERegistryException);
    EXPECT_THROW(readOnly.DeleteValue("ok"), ERegistryException);
}

TEST_F(Registry, UnwritableFileIsAnErrorWithTheCause) {
    // A plain file where a folder is needed fails for root too, whom permission bits would not
    // stop.
    const fs::path blocker = FRoot / "blocker";
    std::ofstream(blocker) << "a file, not a folder";
    TRegistry reg((blocker / "registry.ini").string());
    EXPECT_FALSE(reg.OpenKey("\\Software", false));
    try {
        reg.OpenKey("\\Software", true);
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("Software"), std::string::npos) << e.what();
    }
}

TEST_F(Registry, FoldersFollowTheXdgRules) {
    EXPECT_EQ(KepConfigFolder(), (FRoot / "config" / "Kep").string() + "/");
    EXPECT_EQ(KepDataFolder(), (FRoot / "data" / "Kep").string() + "/");
    const TEnvVar home("HOME", (FRoot / "home").c_str());
    {
        const TEnvVar config("XDG_CONFIG_HOME", nullptr);
        // An empty variable counts as unset, so the default below HOME applies.
        const TEnvVar data("XDG_DATA_HOME", "");
        EXPECT_EQ(KepConfigFolder(), (FRoot / "home" / ".config" / "Kep").string() + "/");
        EXPECT_EQ(KepDataFolder(), (FRoot / "home" / ".local" / "share" / "Kep").string() + "/");
    }
    {
        const TEnvVar config("XDG_CONFIG_HOME", "relative/config");  // ignored, as XDG says
        EXPECT_EQ(KepConfigFolder(), (FRoot / "home" / ".config" / "Kep").string() + "/");
    }
    {
        // Surplus slashes at the end are dropped: "c//" gives "c/Kep/".
        const TEnvVar config("XDG_CONFIG_HOME", (FRoot / "c//").c_str());
        EXPECT_EQ(KepConfigFolder(), (FRoot / "c" / "Kep").string() + "/");
    }
}

TEST_F(Registry, ForceFoldersMakesEveryMissingLevel) {
    const std::string deep = (FRoot / "a" / "b" / "c").string() + "/";
    EXPECT_TRUE(ForceFolders(deep, 0700));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(ForceFolders(deep, 0700));  // already there
    // The temporary stream closes at the end of this statement, so the file exists before the next
    // check.
    std::ofstream(FRoot / "file") << "x";
    EXPECT_FALSE(ForceFolders((FRoot / "file" / "sub").string(), 0700));
    // An existing path is not enough; it must be a folder.
    EXPECT_FALSE(ForceFolders((FRoot / "file").string(), 0700));
    EXPECT_FALSE(ForceFolders("", 0700));
}

}  // namespace
}  // namespace kep
