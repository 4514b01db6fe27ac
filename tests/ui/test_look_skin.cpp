// The one style source: contrast measured as readers measure it, player colours that give
// way only when they would not read, every dialog readable on no skin, Classic and Dusk, and
// a skin chosen at OK reaching the main window and an open dialog at once.
#include "ContrastCheck.h"
#include "MainFixture.h"

#include "protocol/uKepRecords.h"
#include "storage/uProgramFolder.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uFormEnterPassword.h"
#include "ui/dialogs/uSettings.h"
#include "ui/dialogs/uSettings_swatch.h"
#include "ui/dialogs/uUserInfo.h"
#include "ui/look/uSkinStyle.h"
#include "ui/look/uSplitterGrip.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Pins ContrastRatio at its ends and near the usual limit, then Readable. The ratio is (lighter +
// 0.05) / (darker + 0.05) in luminance, so black and white give 1.05 / 0.05 = 21 in either order,
// and a colour on itself gives 1.
TEST(LookContrast, RatiosAndReadableColours) {
    EXPECT_NEAR(ui::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ui::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ui::ContrastRatio(QColor("#777777"), QColor("#777777")), 1.0, 1e-9);
    EXPECT_NEAR(ui::ContrastRatio(QColor("#767676"), Qt::white), 4.54, 0.01);
    struct TCase {
        const char *Text, *Background;
        double Ratio;
        bool Kept;
    };
    // #6E6E6E on #D4D2D1 reaches about 3.4, under 4.5, so it has to move; #777777 on itself starts
    // at 1 and has to get to 3.
    for (const TCase c :
         {TCase{"#000000", "#1C1F24", 4.5, false}, TCase{"#6E6E6E", "#D4D2D1", 4.5, false},
          TCase{"#9CA6B2", "#3B4048", 4.5, false}, TCase{"#E6E8EB", "#2D3138", 4.5, true},
          TCase{"#777777", "#777777", 3.0, false}, TCase{"#000000", "#EEEDED", 4.5, true}}) {
        SCOPED_TRACE(std::string(c.Text) + " on " + c.Background);
        const QColor out = ui::Readable(QColor(c.Text), QColor(c.Background), c.Ratio);
        EXPECT_GE(ui::ContrastRatio(out, QColor(c.Background)), c.Ratio);
        EXPECT_EQ(out == QColor(c.Text), c.Kept);
        // Moved no further than needed: a step back is under the ratio.
        if (!c.Kept) {
            // For a ratio of 4.5 the moved colour must land from 4.5 up to, but not at, 4.85;
            // plain black or white as a blanket answer would overshoot in these cases.
            EXPECT_LT(ui::ContrastRatio(out, QColor(c.Background)), c.Ratio + 0.35);
        }
    }
}

// The sRGB curve as the relative-luminance definition writes it, on QColor's own channels:
// the looked-up 8-bit values and computed 16-bit ones must give exactly this.
double FormulaLuminance(const QColor& c) {
    // Values up to 0.04045 take the straight part: channel 10 is 10 / 255 = 0.039 and is divided,
    // channel 11 is 0.043 and goes through the power.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Compares without a tolerance, so RelativeLuminance must agree to the last bit; a change in its
// order of arithmetic can already fail here.
TEST(LookContrast, LuminanceOfEveryChannelValueIsTheFormulas) {
    for (int v = 0; v < 256; ++v) {
        // The last colour mixes three different channels, 100 giving (100, 155, 188), so swapped
        // weights show up, which a grey would hide.
        for (const QColor& c : {QColor(v, 0, 0), QColor(0, v, 0), QColor(0, 0, v), QColor(v, v, v),
                                QColor(v, 255 - v, (v * 7) % 256)}) {
            SCOPED_TRACE(c.name().toStdString());
            EXPECT_EQ(ui::RelativeLuminance(c), FormulaLuminance(c));
        }
    }
    // Between the 8-bit steps (a lighter() or an HSV colour): computed.
    for (const QColor& c :
         {QColor::fromRgba64(1000, 30000, 65000), QColor::fromRgba64(258, 514, 65534),
          QColor("#3A6EA5").lighter(137), QColor::fromHsv(200, 90, 180)}) {
        // An 8-bit step v is v * 257 in 16 bits, so 258 and 65534 lie one off a step while 514 is
        // step 2 exactly. name() keeps 8 bits per channel, so the trace shows a close colour, not
        // the exact one.
        SCOPED_TRACE(c.name().toStdString());
        EXPECT_EQ(ui::RelativeLuminance(c), FormulaLuminance(c));
    }
}

TEST(LookContrast, PlayerColoursGiveWayOnlyWhenTheyWouldNotRead) {
    ui::TSkinColors dusk{true,
                         QColor("#2D3138"),
                         QColor("#22262C"),
                         QColor("#1C1F24"),
                         QColor("#E6E8EB"),
                         QColor("#9CA6B2"),
                         QColor("#4A4526")};
    dusk = ui::ReadableColors(dusk);
    const ui::TSkinColors designed = ui::DesignedColors();
    struct TCase {
        const char* Name;
        const ui::TSkinColors* Skin;
        // TColor keeps red in its lowest byte, so 0x4040FF is #FF4040 and 0x800000 is #000080.
        // SkinText expects the skin's text as the result, Replaced expects the player's choice to
        // be reported as overruled.
        TColor Chosen, Standard;
        bool SkinText, Replaced;
    };
    // Black equal to the standard gives the skin's text without counting as replaced: nothing the
    // player picked was lost.
    const TCase cases[] = {
        {"default black on Dusk", &dusk, 0, 0, true, false},
        {"default black without a skin", &designed, 0, 0, true, false},
        {"chosen red on Dusk reads", &dusk, 0x4040FF, 0, false, false},
        {"chosen navy on Dusk does not", &dusk, 0x800000, 0, true, true},
        {"chosen yellow without a skin does not", &designed, 0x00FFFF, 0, true, true},
        {"chosen dark green without a skin reads", &designed, 0x006000, 0, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QColor out = ui::PlayerColour(*c.Skin, c.Chosen, c.Standard);
        EXPECT_EQ(out == c.Skin->Text, c.SkinText) << out.name().toStdString();
        if (!c.SkinText) {
            EXPECT_EQ(out, ui::ToQColor(c.Chosen));
        }
        EXPECT_EQ(ui::PlayerColourReplaced(*c.Skin, c.Chosen, c.Standard), c.Replaced);
    }
    // The standard away colour keeps a tint of its own, readable on a row and a winner's row.
    const QColor away = ui::PlayerColour(dusk, kDefaultAwayColor, kDefaultAwayColor);
    // Unlike the black default, this standard must not collapse into the plain text, or the away
    // colour would mark nothing.
    EXPECT_NE(away, dusk.Text);
    EXPECT_GE(ui::ContrastRatio(away, dusk.Content), ui::kBodyContrast);
    EXPECT_GE(ui::ContrastRatio(away, dusk.Winner), ui::kBodyContrast);
    EXPECT_FALSE(ui::PlayerColourReplaced(dusk, kDefaultAwayColor, kDefaultAwayColor));
}

class SkinLook : public MainFixture {
protected:
    // The looks to go through: none, and the skins we ship when they were built.
    static std::vector<std::string> Looks() {
        // The empty name stands for no skin and is in the list whether or not skins were built, so
        // a size under 3 tells the tests below that Classic or Dusk is missing.
        std::vector<std::string> out{""};
        for (const char* skin : {"Classic", "Dusk"})
            if (fs::exists(ProgramDataFolder() + "skins/" + skin + ".dat")) out.push_back(skin);
        return out;
    }
    // Gives for example Dusk_x1_5 at a ratio of 1.5, so shots taken at different ratios do not
    // overwrite one another; the dot is replaced to keep it out of the file name.
    static std::string Tag(const std::string& skin) {
        return (skin.empty() ? std::string("designed") : skin) + "_x" +
               QString::number(qApp->devicePixelRatio()).replace('.', '_').toStdString();
    }
    // Runs pending events first so that a new page or skin is in place before the texts are
    // measured. It uses EXPECT, so an unreadable text is reported and the remaining dialogs still
    // get their turn.
    void ExpectReadable(QWidget& w, const std::string& what) {
        QApplication::processEvents();
        const auto failures = UnreadableTexts(w, {"lConnected"});
        EXPECT_TRUE(failures.empty()) << what << ":\n" << Describe(failures);
    }
    static TProfileRecord Record(uint8_t account, const std::string& name) {
        TProfileRecord r;
        r.UserId = 7;
        r.AccountType = account;
        r.UserName = name;
        r.FullName = "Bob Builder";
        r.Contact = "bob@example.test";
        r.About = "Likes captions.";
        r.Tokens = 3;
        r.Points = 120;
        r.RankIndex = 2;
        r.RankName = "Sharpie";
        r.Online = 1;
        r.CaptionsSent = 45;
        r.CaptionsWon = 6;
        r.DateRegistered = EncodeDate(2021, 3, 14);
        r.DateLastLogon = EncodeDate(2024, 6, 1) + EncodeTime(18, 30, 5, 0);
        return r;
    }
};

TEST_F(SkinLook, EveryDialogReadsOnEachLook) {
    for (const std::string& skin : Looks()) {
        SCOPED_TRACE(skin);
        UseSkin(skin);
        profile->MuteAll = true;
        LogOn("bob", 7, kAccountGuest);
        look.Style().SetColors(ui::SkinColors(*profile));

        ui::TFormSettings settings(*context);
        settings.LoadFromProfile();
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        auto* pages = settings.findChild<QTabWidget*>("pcMain");
        // A tab widget shows one page at a time, so a page is made current before it is measured
        // and shot.
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const std::string page = pages->tabText(i).toStdString();
            ExpectReadable(settings, "settings " + page);
            Shot(settings, "dialog_settings_" + page + "_" + Tag(skin));
        }
        // The settings dialog takes the main window's font family.
        EXPECT_EQ(QFontInfo(settings.font()).family(), QFontInfo(QFont("MS Sans Serif")).family());
        // Names the family outright, as the comparison above would also hold if both fonts fell
        // back to another one.
        EXPECT_EQ(QFontInfo(settings.font()).family(), "Liberation Sans");

        for (const bool guest : {true, false}) {
            ui::TFormAbout about(*context);
            if (guest)
                about.ShowGuestInfo();
            else
                about.ShowMemberInfo("bob");
            about.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
            ExpectReadable(about, guest ? "about guest" : "about member");
            Shot(about, std::string("dialog_about_") + (guest ? "guest_" : "member_") + Tag(skin));
        }

        // Own goes with a guest account and other with a member, so two runs cover both account
        // types as well.
        for (const bool own : {true, false}) {
            ui::TFormUserInfo info(*context);
            const TProfileRecord r =
                Record(own ? kAccountGuest : kAccountMember, own ? "bob" : "carol");
            info.ShowProfile(r, own);
            info.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
            ExpectReadable(info, own ? "own profile" : "other profile");
            Shot(info, std::string("dialog_profile_") + (own ? "own_" : "other_") + Tag(skin));
        }

        ui::TFormEnterPassword password;
        password.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&password));
        ExpectReadable(password, "password");
        Shot(password, "dialog_password_" + Tag(skin));
    }
}

TEST_F(SkinLook, TheSettingsDialogSaysWhenTheSkinsTextStandsInForAColour) {
    if (Looks().size() < 3) GTEST_SKIP() << "the skins were not built";
    UseSkin("Dusk");
    profile->AwayColor = kDefaultAwayColor;  // the standard: tinted, readable
    profile->MeColor = 0x400000;  // a dark navy the player chose: under 3:1 on Dusk
    profile->ServerColor = 0x40C0FF;  // a warm orange: reads
    ui::TFormSettings settings(*context);
    settings.LoadFromProfile();
    settings.show();
    for (const auto& [name, shown] :
         {std::pair{"tFontColorAwayNote", false}, std::pair{"tFontColorMeNote", true},
          std::pair{"tFontColorServerNote", false}}) {
        auto* note = settings.findChild<QLabel*>(name);
        ASSERT_NE(note, nullptr) << name;
        // isVisible needs the parents on screen too, which is why the dialog is shown before its
        // notes are asked.
        EXPECT_EQ(note->isVisible(), shown) << name;
    }
    // A new choice that reads takes the note away.
    prompts.Colours.push_back(QColor("#FFC040"));
    // The colour is queued before the click, which takes it as the player's answer. OK is not
    // pressed: the note has to go with the choice alone.
    QTest::mouseClick(settings.findChild<ui::TColorSwatch*>("tFontColorMe"), Qt::LeftButton);
    EXPECT_FALSE(settings.findChild<QLabel*>("tFontColorMeNote")->isVisible());
}

TEST_F(SkinLook, ASkinChosenAtOkReachesTheMainWindowAndAnOpenDialog) {
    if (Looks().size() < 3) GTEST_SKIP() << "the skins were not built";
    UseSkin("Classic");
    LogOn("bob", 7, kAccountMember);
    auto& f = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The about box stays open beside the main window while the skin changes.
    auto* about = new ui::TFormAbout(*context, &f);
    about->ShowMemberInfo("bob");
    about->show();
    const QColor classic = about->palette().color(QPalette::Window);

    // Goes from Classic to Dusk and then to no skin, so leaving skins is covered like changing
    // them.
    for (const std::string& next : {std::string("Dusk"), std::string()}) {
        SCOPED_TRACE(next);
        // The answer is arranged before the action runs, because the action holds the dialog open
        // until it is closed.
        AnswerDialog(
            f, "FormSettings",
            [&](QDialog& d) {
                auto* skins = d.findChild<QComboBox*>("cbSkin");
                skins->setCurrentIndex(
                    next.empty() ? 0 : skins->findText(QString::fromStdString(next)));
            },
            true);
        f.aSettingsExecute();
        EXPECT_EQ(profile->Skin, next);
        const ui::TSkinColors now = ui::SkinColors(*profile);
        EXPECT_EQ(now.Skinned, !next.empty());
        if (!next.empty()) {
            // If Dusk shared its panel colour with Classic, a window that never changed could pass
            // the panel check below.
            EXPECT_NE(now.Panel, classic);
        }
        // Both windows in the new colours, the main window's views and texts too.
        EXPECT_EQ(about->palette().color(QPalette::Window), now.Panel);
        EXPECT_EQ(about->palette().color(QPalette::Base), now.Content);
        // This panel gets its colour from a style sheet, so the sheet's text is searched instead
        // of the palette.
        EXPECT_TRUE(f.findChild<QWidget*>("pTop")->styleSheet().contains(now.Panel.name()));
        EXPECT_EQ(f.findChild<QWidget*>("lvUsers")->palette().color(QPalette::Base), now.Content);
        EXPECT_EQ(f.findChild<QWidget*>("mMessages")->palette().color(QPalette::Base), now.Content);
        EXPECT_EQ(f.findChild<QLabel*>("lUserInfo")->palette().color(QPalette::WindowText),
                  now.Text2);
        // The title is shown for a moment so that its label takes up the new style before the
        // colour is read, then hidden again for the checks and shots that follow.
        f.findChild<QWidget*>("pCaptionsTitle")->show();
        QApplication::processEvents();
        EXPECT_EQ(f.findChild<QLabel*>("lCaptionsTitle")->palette().color(QPalette::WindowText),
                  now.Text);
        f.findChild<QWidget*>("pCaptionsTitle")->hide();
        // Both splitters show a grip that stands out from the panel.
        const auto grips = f.findChildren<ui::TSplitterGrip*>();
        EXPECT_EQ(grips.size(), 2);
        for (const ui::TSplitterGrip* grip : grips) {
            EXPECT_TRUE(grip->isVisible());
            EXPECT_GE(ui::ContrastRatio(grip->Colour(), now.Panel), ui::kLargeContrast);
        }
        ExpectReadable(f, "main after the switch");
        ExpectReadable(*about, "about after the switch");
        Shot(*about, "skin_switch_about_" + Tag(next));
        Shot(f, "skin_switch_main_" + Tag(next));
        EXPECT_TRUE(prompts.Texts("error").isEmpty());
    }
}

TEST_F(SkinLook, DialogTitlesNameNoUser) {
    LogOn("bob", 7, kAccountMember);
    auto& f = Open();
    f.UpdateTitle();
    EXPECT_EQ(f.windowTitle(), "Wendle - bob");
    // Qt can append the display name to window titles, so a user's name in it would turn up on
    // dialogs too.
    EXPECT_EQ(QApplication::applicationDisplayName(), "Zumvo");
    ui::TFormSettings settings(*context, &f);
    EXPECT_FALSE(settings.windowTitle().contains("bob"));
}

}  // namespace
}  // namespace kep::test
