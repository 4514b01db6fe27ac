/*
 * Checks that text put through ProtectText comes back from UnprotectText, and that the key file
 * both rely on is made, kept and refused as it should be. Each test gets a temporary folder with
 * the XDG variables pointing into it, so the first ProtectText makes its key there and not in the
 * user's own configuration. Tests then damage the text, swap the key or block its path. Text that
 * cannot be opened gives nullopt, while an unusable key file throws. The key path outlives a test,
 * so the fixture resets it before and after each one.
 */
#include "platform/uDataProtection.h"
#include "platform/uException.h"
#include "platform/uRegistry.h"

#include <gtest/gtest.h>

#include <functional>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace kep {
namespace {

namespace fs = std::filesystem;

class DataProtection : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zumvo-protect-XXXXXX").string();
        // mkdtemp overwrites the X's in pattern with the name it chose, so FRoot may only be taken
        // from pattern after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FRoot = pattern;
        ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
        SetKeyFileName("");
        // Only the expected default path is worked out here. Nothing creates the file or its
        // folder, which lets tests observe the first use.
        FKey = (FRoot / "config" / "Kep" / "user.key").string();
    }
    void TearDown() override {
        SetKeyFileName("");
        // With an error_code, remove_all reports a failed clean-up without throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    // Reads in binary so that key bytes come back unchanged. A file that cannot be opened gives an
    // empty string.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Returns only the permission bits. stat follows links, and if it fails the zeroed struct
    // makes the result 0 after the failure is recorded.
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }

    fs::path FRoot;
    std::string FKey;
};

TEST_F(DataProtection, RoundTripsAnyTextAsHexWithoutThePlainText) {
    // The explicit length 6 keeps the bytes after the NUL, which a plain C string would cut off.
    // The 5000 characters cover a long text.
    const std::vector<std::string> texts = {"hunter2", "", std::string("a\0b\xFF\r\n", 6),
                                            "p\xC3\xA4sswort", std::string(5000, 'x')};
    for (const std::string& plain : texts) {
        const std::string hex = ProtectText(plain);
        EXPECT_TRUE(LooksProtected(hex));
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        // An empty string is found at position 0 of any string, so very short texts would fail
        // this search without anything having leaked.
        if (plain.size() > 2) {
            EXPECT_EQ(hex.find(plain), std::string::npos);
        }
        EXPECT_EQ(UnprotectText(hex), plain);
    }
    // A fresh nonce every time.
    EXPECT_NE(ProtectText("same"), ProtectText("same"));
}

TEST_F(DataProtection, KeyFileIsMadeOnFirstUsePrivateAndThenKept) {
    EXPECT_FALSE(fs::exists(FKey));
    // A hundred 'a's are valid hexadecimal of even length, but there is no key yet, and the answer
    // is nullopt rather than an exception.
    EXPECT_EQ(UnprotectText(std::string(100, 'a')), std::nullopt);
    EXPECT_FALSE(fs::exists(FKey)) << "reading never makes a key";

    const std::string hex = ProtectText("secret");
    ASSERT_TRUE(fs::exists(FKey));
    EXPECT_EQ(fs::file_size(FKey), 32u);
    EXPECT_EQ(Mode(FKey), 0600u);
    EXPECT_EQ(Mode((FRoot / "config" / "Kep").string()), 0700u);

    // The key's bytes are compared, not just its presence: a second ProtectText that made a new
    // key would leave the earlier hex unreadable.
    const std::string key = Get(FKey);
    ProtectText("again");
    EXPECT_EQ(Get(FKey), key);
    EXPECT_EQ(UnprotectText(hex), "secret");

    ::chmod(FKey.c_str(), 0644);  // opened up by hand: closed again at the next use
    EXPECT_EQ(UnprotectText(hex), "secret");
    EXPECT_EQ(Mode(FKey), 0600u);
}

TEST_F(DataProtection, WhatDoesNotUnprotectIsNullopt) {
    const std::string hex = ProtectText("secret");
    std::string flipped = hex;
    // Changes the last digit whatever it was: '0' becomes '1' and any other digit becomes '0'. One
    // altered digit must be enough for refusal.
    flipped[hex.size() - 1] = flipped.back() == '0' ? '1' : '0';
    std::string upper = hex;
    // toupper is undefined for negative values, hence the cast through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    EXPECT_EQ(UnprotectText(upper), "secret");  // hexadecimal in either case
    // Covers a changed digit, a byte missing, a byte too many, an odd number of digits, characters
    // that are not hexadecimal, no text at all and a text cut short.
    for (const std::string& bad :
         {flipped, hex.substr(0, hex.size() - 2), hex + "00", hex.substr(1), std::string("secret"),
          std::string(), std::string(80, 'z'), hex.substr(0, 78)}) {
        EXPECT_EQ(UnprotectText(bad), std::nullopt) << bad;
    }
    EXPECT_FALSE(LooksProtected("secret"));
    EXPECT_FALSE(LooksProtected(hex.substr(1)));

    // Another user's key (here: a key made after this one was lost) opens nothing.
    fs::remove(FKey);
    // UnprotectText makes no key itself, so this call is needed to have the next check fail on a
    // different key and not on a missing one.
    ProtectText("new key");
    EXPECT_EQ(UnprotectText(hex), std::nullopt);
}

TEST_F(DataProtection, KeyFileOfTheWrongSizeIsAnErrorAndIsLeftAlone) {
    const std::string hex = ProtectText("secret");
    Put(FKey, "short");
    try {
        ProtectText("x");
        FAIL() << "no error";
    } catch (const Exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(FKey), std::string::npos) << text;
        EXPECT_NE(text.find("5 bytes instead of 32"), std::string::npos) << text;
    }
    // A broken key is told apart from bad text: the hex is still good, so nullopt here would
    // wrongly suggest that the text was at fault.
    EXPECT_THROW(UnprotectText(hex), Exception);
    EXPECT_EQ(Get(FKey), "short");

    fs::remove(FKey);
    fs::create_directory(FKey);
    EXPECT_THROW(ProtectText("x"), Exception);
}

// Opening a pipe that has no writer can block, and /dev/zero has no end, so a reader that did not
// check the kind of file first could hang this test.
TEST_F(DataProtection, AKeyFileThatIsNoFileIsRefusedWithoutWaitingOrReading) {
    const std::string hex = ProtectText("secret");
    // One obstacle: make puts it at FKey, and says is the part of the error message that must name
    // the reason.
    struct TCase {
        const char* what;
        std::function<void()> make;
        const char* says;
    };
    const TCase cases[] = {
        {"too long", [this] { Put(FKey, std::string(33, 'k')); }, "33 bytes instead of 32"},
        {"empty", [this] { Put(FKey, ""); }, "0 bytes instead of 32"},
        {"a folder", [this] { fs::create_directory(FKey); }, "is a folder"},
        {"a link to /dev/zero", [this] { fs::create_symlink("/dev/zero", FKey); },
         "is not a regular file"},
        {"a named pipe", [this] { ASSERT_EQ(::mkfifo(FKey.c_str(), 0600), 0); },
         "is not a regular file"},
    };
    // Moves the real key aside so that each case starts with a free path and the key can be
    // brought back unchanged at the end.
    fs::rename(FKey, FKey + ".good");
    for (const TCase& c : cases) {
        c.make();
        // Runs both directions against the same obstacle, since each has to load the key: call 0
        // protects and call 1 unprotects.
        for (int call = 0; call < 2; ++call) {
            try {
                if (call == 0)
                    ProtectText("x");
                else
                    UnprotectText(hex);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const Exception& e) {
                const std::string text = e.what();
                EXPECT_NE(text.find(FKey), std::string::npos) << c.what << ": " << text;
                EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
            }
        }
        // symlink_status looks at the link itself and not at its target, so this proves that the
        // link was left there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(FKey))) << c.what << " is left in place";
        fs::remove(FKey);
    }
    fs::rename(FKey + ".good", FKey);
    EXPECT_EQ(UnprotectText(hex), "secret");
}

TEST_F(DataProtection, KeyFileCanBePointedElsewhere) {
    // The folder "elsewhere" does not exist yet, so making the key must also make its folder.
    const std::string other = (FRoot / "elsewhere" / "k").string();
    SetKeyFileName(other);
    EXPECT_EQ(KeyFileName(), other);
    const std::string hex = ProtectText("secret");
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(FKey));
    SetKeyFileName("");
    EXPECT_EQ(KeyFileName(), FKey);
    EXPECT_EQ(UnprotectText(hex), std::nullopt);
}

TEST_F(DataProtection, ThreadsProtectingAtOnceShareOneKey) {
    constexpr int kThreads = 6;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<std::string> hex(kThreads);
    std::vector<std::thread> threads;
    // Built by appending: GCC 12 at -O3 misreads "t" + std::to_string(i) (-Wrestrict).
    const auto text = [](int i) { return std::string("t").append(std::to_string(i)); };
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&hex, &text, i] { hex[static_cast<std::size_t>(i)] = ProtectText(text(i)); });
    for (std::thread& t : threads) t.join();
    // If two threads had each made a key, the texts protected with the one that was not kept would
    // come back as nullopt here.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(UnprotectText(hex[static_cast<std::size_t>(i)]), text(i));
    // No temporary file is left beside the key.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(FRoot / "config" / "Kep")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace kep
