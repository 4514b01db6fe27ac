// The exception barrier of the windows and the address rule of the prompts.
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kep::ui;

// Exercises Guard and GuardQuiet, which turn an exception into a false result, and the rule by
// which prompts accept an address. The error box is set through a free function and outlives a
// single call, so the test has to put it back at the end.
TEST(UiGuard, AnExceptionEndsInTheErrorBoxAndGoesNoFurther) {
    std::vector<std::string> shown;
    SetGuardErrorBox([&](const std::string& text) { shown.push_back(text); });
    EXPECT_TRUE(Guard([] {}));
    EXPECT_FALSE(Guard([] { throw std::runtime_error("Bitmap image is not valid"); }));
    EXPECT_FALSE(GuardQuiet([] { throw 42; }));
    // A box that fails itself must not take the program down.
    SetGuardErrorBox([](const std::string&) { throw std::runtime_error("box"); });
    EXPECT_FALSE(Guard([] { throw std::runtime_error("second"); }));
    // Without this the throwing box would stay in place for later tests.
    SetGuardErrorBox(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Bitmap image is not valid"});
}

TEST(UiPrompts, OnlyWebAddressesAreOpened) {
    struct TCase {
        const char* Url;
        bool Web;
    };
    for (const TCase c :
         {TCase{"http://127.0.0.1:7081/", true}, TCase{"HTTPS://example.org/a", true},
          TCase{"file:///etc/passwd", false}, TCase{"javascript:alert(1)", false},
          TCase{"mailto:a@b", false}, TCase{"http://", false}, TCase{"", false}})
        EXPECT_EQ(TPrompts::IsWebAddress(QUrl(c.Url)), c.Web) << c.Url;
}
