// The skin: packs built with the project's pack writer into the program folder's skins/,
// loaded in the table's order.
#include "MainFixture.h"

#include "storage/uProgramFolder.h"
#include "storage/uZPackageWriter.h"
#include "ui/main/uFramePicture.h"
#include "ui/widgets/uImageButton.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Writes skin packs of plain one-colour bitmaps and checks what the main window makes of a whole,
// a cut short, a missing and a blank skin. MakeSkin leaves a pack in the program folder and a
// colour file in the store, and returns the name that goes into the profile before Open loads it.
// As every picture in a pack has the same colour, one pixel tells whether a frame picture came
// from it. Failed loads are seen through the recorded prompts.
std::vector<uint8_t> Bmp(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

// Entries in the skin table's order, up to (not including) the one named stopAt.
const std::vector<std::string>& TableEntries() {
    static const std::vector<std::string> t = [] {
        // The order matters: timer.bmp is the 16th entry and stands before all the buttons, so a
        // pack stopped there holds 15 pictures and no button.
        std::vector<std::string> out = {"panel_top_left.bmp",    "panel_top_middle.bmp",
                                        "panel_top_right.bmp",   "panel_buttons.bmp",
                                        "bevel_lt.bmp",          "bevel_rt.bmp",
                                        "bevel_lb.bmp",          "bevel_rb.bmp",
                                        "bevel_top.bmp",         "bevel_bottom.bmp",
                                        "bevel_left.bmp",        "bevel_right.bmp",
                                        "panel_title_left.bmp",  "panel_title_middle.bmp",
                                        "panel_title_right.bmp", "timer.bmp"};
        for (const char* b : {"back", "refresh", "next", "settings", "myinfo", "about", "quit",
                              "minimize", "maximize", "close", "send"})
            for (const char* g : {"active", "inactive", "pushed", "mask", "disabled"}) {
                // Only send has a disabled picture. That makes 11 * 4 + 1 = 45 button entries, 61
                // with the 16 above.
                if (std::string(g) == "disabled" && std::string(b) != "send") continue;
                out.push_back(std::string("bt_") + b + "_" + g + ".bmp");
            }
        return out;
    }();
    return t;
}

class SkinFixture : public MainFixture {
protected:
    void TearDown() override {
        // The base fixture is taken down first, and the packs are deleted after it.
        MainFixture::TearDown();
        for (const auto& f : made) fs::remove(f);
    }
    // A skin pack "skins/<name>.dat" of the program folder with its colour file in the store.
    std::string MakeSkin(const std::string& tag, const std::string& stopAt, QColor colour,
                         const std::string& colours) {
        // The process id keeps test programs running side by side from writing each other's packs,
        // as the program folder is shared.
        const std::string name = tag + std::to_string(::getpid());
        const std::string dir = ProgramDataFolder() + "skins/";
        fs::create_directories(dir);
        TZPackageWriter w;
        w.SetEnciphered(true);
        // The key is the profile's own SkinKey, set before the first entry is added.
        w.SetProgramKey(static_cast<int64_t>(profile->SkinKey));
        for (const std::string& e : TableEntries()) {
            // A name that matches no entry gives the whole table.
            if (e == stopAt) break;
            w.Add(e, Bmp({8, 8}, colour));
        }
        w.Save(dir + name + ".dat");
        made.push_back(dir + name + ".dat");
        fs::create_directories(profile->StoreFolder + "skins");
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a window can read it.
        std::ofstream(profile->StoreFolder + "skins/" + name + ".ini") << "[COLOURS]\r\n"
                                                                       << colours;
        return name;
    }
    QColor PixelOf(const char* name) const {
        auto* p = Child<ui::TFramePicture>(name);
        // A missing picture gives an invalid colour, which equals none of the tests' colours, so
        // the comparison fails instead of reading a pixel that is not there.
        return p->Picture().isNull() ? QColor() : p->Picture().toImage().pixelColor(0, 0);
    }
    std::vector<std::string> made;
};

// text2 is the one the tests look for, in the lUserInfo label.
const char* const kDusk =
    "panel=#2B2F36\r\ndkpanel=#1E2126\r\ncontent=#353A42\r\ntext=#E6E8EB\r\n"
    "text2=#A8B0BA\r\nwinner=#4A4330\r\n";

TEST_F(SkinFixture, AnEmptySkinKeepsTheDesignedLookWithoutError) {
    LogOn();
    // Blanks alone count as no skin.
    profile->Skin = "  ";
    Open();
    EXPECT_TRUE(prompts.Asked.empty());
    // Equal cache keys mean the very same picture, not just one that looks alike.
    EXPECT_EQ(Child<ui::TFramePicture>("imTopLeft")->Picture().cacheKey(),
              look.Designed("panel_top_left.bmp").cacheKey());
    EXPECT_EQ(Child<QLabel>("lUserInfo")->palette().color(QPalette::WindowText),
              ui::DesignedColors().Text2);
}

TEST_F(SkinFixture, AWholeSkinReplacesEveryPictureAndItsColoursApply) {
    LogOn();
    UseSkin(MakeSkin("Dusk", "", QColor(10, 20, 30), kDusk));
    Open();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(prompts.Asked.empty()) << prompts.Asked.front().Text.toStdString();
    for (const char* n :
         {"imTopLeft", "imTopMiddle", "imButtons", "imBevelRB", "imPanelCaptionsTitle_Right"})
        EXPECT_EQ(PixelOf(n), QColor(10, 20, 30)) << n;
    EXPECT_FALSE(Child<ui::TImageButton>("btClose")->Glyph(ui::TImageButton::gMask).isNull());
    // The timer picture is asked of the look directly, as it is not in a frame picture.
    EXPECT_FALSE(look.Picture("timer.bmp").isNull());
    EXPECT_EQ(Child<QLabel>("lUserInfo")->palette().color(QPalette::WindowText), QColor("#A8B0BA"));
    Shot(*form, "main_lobby_dusk_test");
}

TEST_F(SkinFixture, TheConnectionLabelKeepsItsDesignedColoursUnderASkin) {
    LogOn();
    UseSkin(MakeSkin("Dusk", "", QColor(10, 20, 30), kDusk));
    profile->ShowConnectedTime = true;
    Open();
    // One tick brings the label up to date before it is looked at.
    form->tmIfaceTimer();
    auto* label = Child<QLabel>("lConnected");
    ASSERT_TRUE(label->isVisible());
    // Asks for the role the label really draws its text with, which need not be WindowText.
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor("#6E6E6E"));
    const QImage shot = label->grab().toImage();
    // Two opposite corners, 3 pixels in from the edges, show the background clear of the text. In
    // a label 100 wide the second one is at x = 96, where the last column is 99.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor("#D4D2D1"));
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() - 4), QColor("#D4D2D1"));
}

TEST_F(SkinFixture, APackWithoutTheTimerKeepsWhatLoadedAndShowsTheError) {
    LogOn();
    // Everything before timer.bmp is in the pack, so loading gets through 15 pictures before it
    // fails.
    UseSkin(MakeSkin("NoTimer", "timer.bmp", QColor(200, 0, 0), kDusk));
    Open();
    ASSERT_EQ(prompts.Texts("error").size(), 1);
    EXPECT_TRUE(prompts.Texts("error")[0].startsWith("Error while loading skin with message: \r"));
    EXPECT_EQ(PixelOf("imTopLeft"), QColor(200, 0, 0));
    // Pictures loaded before the failure stay; they are not rolled back to the designed ones.
    EXPECT_EQ(PixelOf("imPanelCaptionsTitle_Right"), QColor(200, 0, 0));
    // The buttons come after the missing entry, so none was taken from the pack. Either no glyph
    // or the designed one is accepted.
    EXPECT_TRUE(Child<ui::TImageButton>("btBack")->Glyph(ui::TImageButton::gActive).isNull() ||
                Child<ui::TImageButton>("btBack")->Glyph(ui::TImageButton::gActive).cacheKey() ==
                    look.Designed("bt_back_active.bmp").cacheKey());
    // The colours are not applied.
    EXPECT_EQ(Child<QLabel>("lUserInfo")->palette().color(QPalette::WindowText),
              ui::DesignedColors().Text2);
}

TEST_F(SkinFixture, AMissingPackShowsTheErrorAndKeepsTheDesignedLook) {
    LogOn();
    // With the process id added, the name cannot meet a pack that happens to be there.
    profile->Skin = "NoSuchSkin" + std::to_string(::getpid());
    Open();
    ASSERT_EQ(prompts.Texts("error").size(), 1);
    EXPECT_TRUE(prompts.Texts("error")[0].startsWith("Error while loading skin with message: \r"));
    // Longer than the fixed opening, so a reason follows it. Its wording is left open.
    EXPECT_GT(prompts.Texts("error")[0].size(),
              QString("Error while loading skin with message: \r").size());
    EXPECT_EQ(Child<ui::TFramePicture>("imTopLeft")->Picture().cacheKey(),
              look.Designed("panel_top_left.bmp").cacheKey());
}

}  // namespace
}  // namespace kep::test
