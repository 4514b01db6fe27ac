// Starting and stopping the library through InitSound, its version check, the error texts
// and the error box.
#include "SoundTestSupport.h"

#include "sound/uSounds.h"

#include <cstdlib>

namespace kep::test {
namespace {

// Unlike TSoundTest, this fixture leaves the library closed, because the tests call InitSound
// themselves and some expect it to fail.
class SoundInit : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        SoundLibSetVersion(kSoundLibVersion);
        SoundLibSetManualMixing(true);
    }
    void TearDown() override {
        CloseSound();
        SoundLibSetVersion(kSoundLibVersion);
        SoundLibSetManualMixing(false);
        // A test's box may refer to its local variables, and a failed ASSERT can leave the test
        // before it unsets the box.
        SetSoundErrorBox({});
    }
};

// Turns the outcome of a forced start into text that can be compared. Being forced, it also tries
// when the library is already open, which is how the busy error is provoked.
std::string InitError() {
    try {
        InitSound(nullptr, true);
    } catch (const ESoundError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(SoundInit, AnOlderLibraryFailsWithTheVersionMessageAndTheRightOnePasses) {
    SoundLibSetVersion(3.61f);
    EXPECT_EQ(InitError(), "API version 3.75 is newer than DLL version 3.61Version mismatch");
    EXPECT_FALSE(SoundInitialised());
    // 3.749 is compared as it is and refused, but the message rounds to two decimals and so names
    // 3.75 on both sides.
    SoundLibSetVersion(3.749f);
    EXPECT_EQ(InitError(), "API version 3.75 is newer than DLL version 3.75Version mismatch");
    SoundLibSetVersion(3.75f);
    // This succeeds only because the refused starts above left the library closed; a forced start
    // on an open one fails as busy.
    EXPECT_EQ(InitError(), "(no error)");
    EXPECT_TRUE(SoundInitialised());
    SoundLibSetVersion(4.0f);  // newer is fine
    // The library is open by now, so an unforced InitSound would return without looking at the new
    // version; ReinitSound goes through the start again.
    ReinitSound(nullptr);
    EXPECT_TRUE(SoundInitialised());
}

TEST_F(SoundInit, WithoutForceAnOpenLibraryIsLeftAlone) {
    InitSound(nullptr, false);
    // The lambda runs at once and removes its observer before returning, so calls holds just what
    // the second InitSound did. An empty list shows that it returned before reaching the library.
    const auto calls = [] {
        std::vector<std::string> c;
        SoundLibSetCallObserver([&](std::string_view call) { c.emplace_back(call); });
        InitSound(nullptr, false);
        SoundLibSetCallObserver({});
        return c;
    }();
    EXPECT_TRUE(calls.empty());
    // Forced while open, the settings are refused: that is the library's busy error.
    EXPECT_EQ(InitError(),
              "Cannot call this command after FSOUND_Init.  Call FSOUND_Close firstInitialization");
}

TEST_F(SoundInit, ReinitAndCloseLeaveTheLibraryAsTheyShould) {
    InitSound(nullptr, false);
    // Its address merely serves as a window handle that is not null.
    int window = 0;
    ReinitSound(&window);
    EXPECT_TRUE(SoundInitialised());
    EXPECT_EQ(SoundLibOutputDriver(), "dummy");
    CloseSound();
    EXPECT_FALSE(SoundInitialised());
    EXPECT_EQ(SoundLibOutputDriver(), "");
    CloseSound();  // twice is harmless
}

// 19 and -1 lie on either side of the known codes 0 to 18 and check the fallback text.
TEST(SoundErrors, EveryCodeHasItsText) {
    const struct {
        int Code;
        const char* Text;
    } cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first"},
        {2, "This command failed because FSOUND_Init was not called"},
        {3, "Error initializing output device"},
        {4, "The output device is already in use and cannot be reused"},
        {5, "Playing the sound failed"},
        {6,
         "Soundcard does not support the features needed for this soundsystem (16bit stereo "
         "output)"},
        {7, "Error setting cooperative level for hardware"},
        {8, "Error creating hardware sound buffer"},
        {9, "File not found"},
        {10, "Unknown file format"},
        {11, "Error loading file"},
        {12, "Not enough memory or resources"},
        {13, "The version number of this file format is not supported"},
        {14, "An invalid parameter was passed to this function"},
        {15, "Tried to use an EAX command on a non EAX enabled channel or output"},
        {16, "Failed to allocate a new channel"},
        {17, "Recording is not supported on this machine"},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundErrorText(c.Code), c.Text) << c.Code;
}

TEST_F(SoundInit, FailuresReachTheErrorBoxTheApplicationSets) {
    std::vector<std::string> shown;
    SetSoundErrorBox([&](const std::string& text) { shown.push_back(text); });
    SoundLibSetVersion(3.61f);
    // GuardSound turns the exception into false and passes its text to the box. The empty action
    // after it returns true and adds nothing, so exactly one text is expected.
    EXPECT_FALSE(GuardSound([] { InitSound(nullptr, false); }));
    EXPECT_TRUE(GuardSound([] {}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "API version 3.75 is newer than DLL version 3.61Version mismatch");

    // Unset, the text goes to standard error.
    SetSoundErrorBox({});
    testing::internal::CaptureStderr();
    // The text has no line end of its own; the newline expected below is added on output.
    ShowSoundError("Unknown file formatLoad error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown file formatLoad error\n");
}

}  // namespace
}  // namespace kep::test
