// The settings dialog: the copy between store and controls, the skin list, the volume
// preview with its mutes, the colour swatches, OK and Cancel, and which pages OK found changed.
#include "SettingsFixture.h"

#include "ui/dialogs/uSettings_swatch.h"
#include "ui/uColors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace kep::test {
namespace {

using ui::TColorSwatch;

// Nothing is added to the fixture; the class gives these tests a suite name of their own.
class SettingsDialog : public SettingsFixture {};

// The profile is filled before the dialog opens, because opening is what copies the values into
// the controls. Values set afterwards would not be seen here.
TEST_F(SettingsDialog, OpensOnFontsWithTheStoredValues) {
    profile->ChatFont = {"Liberation Serif", 12, 0, {fsBold}};
    profile->JoinLeaveColor = 0x0000ff;  // red in the low byte
    profile->AlwaysOnTop = true;
    profile->MeItalic = false;
    profile->MusicVolume = 128;
    profile->Playlist = {"a.ogg", "b.mod"};
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "Customization settings");
    EXPECT_EQ(Find<QTabWidget>(*form, "pcMain")->currentIndex(), 0);
    EXPECT_EQ(Find<QTabWidget>(*form, "pcMain")->tabText(2), "Sound");
    EXPECT_EQ(Find<QLineEdit>(*form, "eFontChat")->text(), "Liberation Serif");
    EXPECT_TRUE(Find<QLineEdit>(*form, "eFontChat")->isReadOnly());
    EXPECT_EQ(Find<TColorSwatch>(*form, "tFontColorJoin")->Color(), QColor(255, 0, 0));
    // A colour that has a name shows that name; the others show their hex digits, as the next test
    // covers.
    EXPECT_EQ(Find<TColorSwatch>(*form, "tFontColorJoin")->text(), "red");
    EXPECT_TRUE(Find<QCheckBox>(*form, "cbAlwaysOnTop")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "cbFontMeItalic")->isChecked());
    EXPECT_EQ(Find<QSlider>(*form, "slMusic")->value(), 128);
    EXPECT_EQ(form->PlaylistTracks(), (QStringList{"a.ogg", "b.mod"}));
    // The number in front is added for display and counts from 1. The playlist itself, checked
    // above, holds the bare file names.
    EXPECT_EQ(Find<QListWidget>(*form, "plUserTracks")->item(1)->text(), "2. b.mod");
}

// White text needs a red of at most 130, which the first two cases pin from both sides. Red alone
// does not settle it: the last case has a red of only 10 and still takes black because of its
// strong green.
TEST_F(SettingsDialog, SwatchTextTurnsBlackAboveRed130) {
    auto form = Open();
    auto* swatch = Find<TColorSwatch>(*form, "tFontColorErrors");
    const struct {
        QColor Chosen;
        bool White;
        const char* Name;
    } cases[] = {{QColor(131, 0, 0), false, "#830000"},
                 {QColor(130, 0, 0), true, "#820000"},
                 {QColor(0, 0, 128), true, "navy"},
                 {QColor(10, 200, 10), false, "#0AC80A"}};
    for (const auto& c : cases) {
        // The answer is queued before the click, since the colour dialog is asked for and answered
        // within the click.
        prompts.Colours.push_back(c.Chosen);
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(swatch->Color(), c.Chosen);
        EXPECT_EQ(swatch->WhiteText(), c.White) << c.Name;
        EXPECT_EQ(swatch->text(), c.Name);
    }
    // A cancelled colour dialog changes nothing; the keyboard opens it too.
    swatch->setFocus();
    // No answer is queued for this one, which counts as a cancelled dialog. It is still recorded
    // as asked: four clicks and this key make five.
    QTest::keyClick(swatch, Qt::Key_Space);
    EXPECT_EQ(prompts.Texts("colour").size(), 5);
    EXPECT_EQ(swatch->Color(), QColor(10, 200, 10));
    form->StoreToProfile();
    // The stored value has red in its low byte. With red and blue both at 10 this colour reads the
    // same either way, so it checks the value but not the byte order.
    EXPECT_EQ(profile->ErrorsColor, 0x0ac80aU);
}

// A skin is found by its .dat ending in either letter case, in subfolders too, and is listed in
// sorted order without folder or ending. The text file is left out, so three skins and the default
// make four entries.
TEST_F(SettingsDialog, SkinsAreListedAndMatchedInAnyLetterCase) {
    SkinFile("Dusk.dat");
    SkinFile("Classic.DAT");
    SkinFile("more/Night.dat");
    SkinFile("readme.txt");
    // Storing writes the name as listed and not as it was typed: "dusk" becomes "Dusk". A skin
    // that is not there falls back to the default, and storing then empties the setting, so "Gone"
    // is not kept.
    const struct {
        const char* Stored;
        const char* Selected;
        const char* AfterOk;
    } cases[] = {{"dusk", "Dusk", "Dusk"},
                 {"", "<default>", ""},
                 {"Gone", "<default>", ""},
                 {"NIGHT", "Night", "Night"}};
    for (const auto& c : cases) {
        profile->Skin = c.Stored;
        auto form = Open();
        auto* list = Find<QComboBox>(*form, "cbSkin");
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "<default>");
        EXPECT_EQ(list->itemText(1), "Classic");
        EXPECT_EQ(list->itemText(2), "Dusk");
        EXPECT_EQ(list->itemText(3), "Night");
        EXPECT_EQ(list->currentText(), c.Selected) << c.Stored;
        form->StoreToProfile();
        EXPECT_EQ(profile->Skin, c.AfterOk) << c.Stored;
    }
}

// The two volumes differ, 204 / 255 = 0.8 and 102 / 255 = 0.4, so a release that mixed up the
// channels would be noticed.
TEST_F(SettingsDialog, MuteAllSilencesBothChannelsAndItsReleaseRestoresEach) {
    profile->MusicVolume = 204;
    profile->SoundVolume = 102;
    auto form = Open();
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 204.0f / 255);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 102.0f / 255);
    auto* muteAll = Find<QPushButton>(*form, "btMuteAll");
    auto* muteMusic = Find<QPushButton>(*form, "btMuteMusic");
    auto* muteSfx = Find<QPushButton>(*form, "btMuteSound");

    // The button toggles. While it is down, the single mutes and the music slider are disabled, so
    // a channel cannot be changed behind the overall mute.
    QTest::mouseClick(muteAll, Qt::LeftButton);
    EXPECT_FALSE(muteMusic->isEnabled());
    EXPECT_FALSE(muteSfx->isEnabled());
    EXPECT_FALSE(Find<QSlider>(*form, "slMusic")->isEnabled());
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 0.0f);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 0.0f);

    QTest::mouseClick(muteAll, Qt::LeftButton);
    EXPECT_TRUE(muteMusic->isEnabled());
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 204.0f / 255);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 102.0f / 255);

    // A channel muted on its own stays muted when "X" is released.
    QTest::mouseClick(muteMusic, Qt::LeftButton);
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 0.0f);
    // On and off again: the release goes back to what each channel's own button says, which for
    // the music is silence.
    QTest::mouseClick(muteAll, Qt::LeftButton);
    QTest::mouseClick(muteAll, Qt::LeftButton);
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 0.0f);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 102.0f / 255);

    // The slider previews live, in steps of 4.
    auto* sfx = Find<QSlider>(*form, "slSfx");
    sfx->setFocus();
    QTest::keyClick(sfx, Qt::Key_Right);
    // One key press takes the slider from 102 to 106, and the sound follows without OK.
    EXPECT_EQ(sfx->value(), 106);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 106.0f / 255);
}

// A mute from the profile has to act through the opening alone, for both the sound and the
// buttons; nothing is clicked here.
TEST_F(SettingsDialog, StoredMutesApplyAtOnce) {
    profile->MuteAll = true;
    auto form = Open();
    EXPECT_FLOAT_EQ(sounds.MusicFactor, 0.0f);
    EXPECT_FLOAT_EQ(sounds.EffectsFactor, 0.0f);
    EXPECT_TRUE(Find<QPushButton>(*form, "btMuteAll")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(*form, "btMuteSound")->isEnabled());
}

// The preview changes the playing volume and not the profile. Escape sets the volume back to the
// stored 200, while closing the window leaves it at the previewed 40. Both count as rejected, so
// the result does not tell them apart.
TEST_F(SettingsDialog, CancelUndoesThePreviewAndTheCloseBoxKeepsIt) {
    profile->MusicVolume = 200;
    for (const bool closeBox : {false, true}) {
        auto form = Open();
        form->show();
        Find<QSlider>(*form, "slMusic")->setValue(40);
        EXPECT_FLOAT_EQ(sounds.MusicFactor, 40.0f / 255);
        if (closeBox)
            form->close();
        else
            QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FLOAT_EQ(sounds.MusicFactor, closeBox ? 40.0f / 255 : 200.0f / 255) << closeBox;
        // Whichever way the dialog was left, the stored volume is untouched.
        EXPECT_EQ(profile->MusicVolume, 200);
    }
}

// The same edits are made twice, first cancelled and then accepted. The cancelled run must leave
// the file identical to the byte; the accepted one must bring each edit back from disk.
TEST_F(SettingsDialog, KepIniAfterOkHoldsWhatTheDialogShowedAndCancelLeavesIt) {
    MusicPack("pack.dat", {"one.ogg", "two.ogg"});
    SkinFile("Dusk.dat");
    profile->Load("kep.ini");
    // The file is written once before anything is edited, so the later comparison is between two
    // files from the same writer.
    profile->Save("kep.ini", false);
    const auto ini = folder / "store" / "kep.ini";
    // The file is opened anew on each call, so the text is what is on disk at that moment.
    const auto Read = [&] {
        std::ifstream in(ini);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = Read();

    const auto Edit = [&](ui::TFormSettings& form) {
        // Each font, colour or confirmation is queued just ahead of the action that asks for it;
        // an answer queued too late would leave that question without one.
        prompts.Fonts.push_back(QFont("Liberation Mono", 14));
        QTest::mouseClick(Find<QPushButton>(form, "btFontUserslist"), Qt::LeftButton);
        prompts.Colours.push_back(QColor(1, 2, 3));
        QTest::mouseClick(Find<TColorSwatch>(form, "tFontColorAway"), Qt::LeftButton);
        Find<QCheckBox>(form, "cbShowSendButton")->setChecked(true);
        auto* logs = Find<QCheckBox>(form, "cbKeepChatLogs");
        EXPECT_FALSE(logs->isChecked());  // off unless asked for
        logs->setChecked(true);
        // The calls back start on; two turned off.
        EXPECT_TRUE(Find<QCheckBox>(form, "cbAttentionName")->isChecked());
        Find<QCheckBox>(form, "cbAttentionName")->setChecked(false);
        Find<QCheckBox>(form, "cbAttentionVoting")->setChecked(false);
        Find<QCheckBox>(form, "cbAutoReconnect")->setChecked(false);
        Find<QCheckBox>(form, "cbFontMeItalic")->setChecked(false);
        Find<QSlider>(form, "slSfx")->setValue(64);
        QTest::mouseClick(Find<QPushButton>(form, "btMuteMusic"), Qt::LeftButton);
        Find<QComboBox>(form, "cbSkin")->setCurrentText("Dusk");
        // The playlist action belongs to the Sound page, so that page is opened first. Replacing
        // the list asks for a confirmation, which the queued Yes gives.
        ShowSoundPage(form);
        prompts.Answers.push_back(ui::TPrompts::TAnswer::Yes);
        Find<QAction>(form, "aDefaultPlaylist")->trigger();
    };

    {
        auto form = Open();
        form->show();
        Edit(*form);
        QTest::mouseClick(Find<QPushButton>(*form, "aCancel"), Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    // The profile is saved without being filled from the form. If an edit had slipped into the
    // profile while the dialog was open, it would now be in the file.
    profile->Save("kep.ini", false);
    EXPECT_EQ(Read(), before);

    auto form = Open();
    form->show();
    Edit(*form);
    QTest::mouseClick(Find<QPushButton>(*form, "aOK"), Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // OK by itself only sets the result here. The caller copies the controls into the profile and
    // then saves; saving first would write the old values.
    form->StoreToProfile();
    profile->Save("kep.ini", false);

    // A second profile reads the file back, so these checks cover the writing and reading too and
    // not just the first profile's memory.
    TUserProfile again((folder / "store").string() + "/");
    again.Load("kep.ini");
    EXPECT_EQ(again.UsersListFont.Name, "Liberation Mono");
    EXPECT_EQ(again.UsersListFont.Size, 14);
    // Red 1 goes into the low byte, green 2 above it and blue 3 on top, which gives 0x030201.
    EXPECT_EQ(again.AwayColor, 0x030201U);
    EXPECT_TRUE(again.ShowSendButton);
    EXPECT_TRUE(again.KeepChatLogs);
    // Of the four calls back two were turned off. The other two must stay on, so a setting stored
    // under its neighbour's name is caught.
    EXPECT_TRUE(again.AttentionPrivateMessage);
    EXPECT_FALSE(again.AttentionOwnName);
    EXPECT_TRUE(again.AttentionNewPicture);
    EXPECT_FALSE(again.AttentionVoting);
    EXPECT_FALSE(again.AutoReconnect);
    EXPECT_FALSE(again.MeItalic);
    EXPECT_EQ(again.SoundVolume, 64);
    EXPECT_TRUE(again.MuteMusic);
    EXPECT_FALSE(again.MuteAll);
    EXPECT_EQ(again.Skin, "Dusk");
    // The default playlist is made of the music pack's tracks, in the order of the pack.
    EXPECT_EQ(again.Playlist, (std::vector<std::string>{"one.ogg", "two.ogg"}));
    // The chat font was not edited and must come through the whole way unchanged.
    EXPECT_EQ(again.ChatFont, profile->ChatFont);
}

// The colour is part of the stored font, but the dialog edits it apart, with a swatch beside the
// font button. Both edits are made for both fonts before OK, and each has to end up in its own
// font.
TEST_F(SettingsDialog, EachFontsColourHasItsSwatchAndOkStoresIt) {
    profile->ChatFont = {"Arial", 10, 0x000080, {}};
    profile->UsersListFont = {"Arial", 10, 0x008000, {fsBold}};
    const struct {
        const char* Swatch;
        const char* Button;
        // The member pointer ties a row's controls to the font they edit, so the same table can
        // check the profile after OK.
        TFont TUserProfile::*Font;
        QColor Shown, Chosen;
    } cases[] = {{"tFontColorChat", "btFontChat", &TUserProfile::ChatFont, QColor(0x80, 0, 0),
                  QColor(10, 20, 30)},
                 {"tFontColorUserslist", "btFontUserslist", &TUserProfile::UsersListFont,
                  QColor(0, 0x80, 0), QColor(200, 100, 50)}};
    auto form = Open();
    form->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Swatch);
        auto* swatch = Find<TColorSwatch>(*form, c.Swatch);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->Color(), c.Shown);
        // The swatch needs a name for readers, as its text says only which colour it has.
        EXPECT_FALSE(swatch->accessibleName().isEmpty());
        // A new font keeps the swatch's colour; the swatch takes a new colour from the keyboard.
        prompts.Fonts.push_back(QFont("Liberation Mono", 12));
        QTest::mouseClick(Find<QPushButton>(*form, c.Button), Qt::LeftButton);
        prompts.Colours.push_back(c.Chosen);
        swatch->setFocus();
        QTest::keyClick(swatch, Qt::Key_Space);
        EXPECT_EQ(swatch->Color(), c.Chosen);
    }
    QTest::mouseClick(Find<QPushButton>(*form, "aOK"), Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    form->StoreToProfile();
    for (const auto& c : cases) {
        // The stored number is turned back into a QColor, so the comparison does not depend on the
        // byte order of the profile.
        EXPECT_EQ(ui::ToQColor((profile.get()->*c.Font).Color), c.Chosen) << c.Swatch;
        EXPECT_EQ((profile.get()->*c.Font).Name, "Liberation Mono") << c.Swatch;
    }
}

// Each edit is run twice, once with OK and once with Cancel. After OK exactly the page named in
// the table may count as changed, or none; after Cancel none may, whatever was edited.
TEST_F(SettingsDialog, OkFindsChangedExactlyThePageAChangeWasMadeOn) {
    using ui::TSettingsPage;
    MusicPack("pack.dat", {"one.ogg", "two.ogg", "three.ogg"});
    SkinFile("Dusk.dat");
    // The starting values are chosen to be met again: some cases pick exactly these and must not
    // count as a change, others differ in a single part, such as size 11 for 10 or a green of 254
    // for 255.
    profile->ChatFont = {"Liberation Serif", 10, 0x000080, {}};
    profile->UsersListFont = {"Liberation Mono", 9, 0x008000, {fsBold}};
    profile->MeColor = 0x00ff00;
    profile->Playlist = {"one.ogg", "two.ogg"};
    profile->MusicVolume = 100;
    // Bold is always set explicitly, so a chosen font says for certain whether it keeps the stored
    // style or drops it.
    const auto Font = [](const char* name, int size, bool bold) {
        QFont font(name, size);
        font.setBold(bold);
        return font;
    };
    using TEdit = std::function<void(ui::TFormSettings&)>;
    // The edit runs long after this helper has returned, so button and font are captured by value.
    // Only the fixture is reached through its pointer, for the queue of answers.
    const auto PickFont = [&](const char* button, QFont font) -> TEdit {
        return [this, button, font](ui::TFormSettings& form) {
            prompts.Fonts.push_back(font);
            QTest::mouseClick(Find<QPushButton>(form, button), Qt::LeftButton);
        };
    };
    const auto PickColour = [&](const char* swatch, QColor colour) -> TEdit {
        return [this, swatch, colour](ui::TFormSettings& form) {
            prompts.Colours.push_back(colour);
            QTest::mouseClick(Find<TColorSwatch>(form, swatch), Qt::LeftButton);
        };
    };
    // Toggled twice, a box is back where it began. That case shows that the page is judged by its
    // final values and not by whether it was touched.
    const auto Toggle = [](const char* box, int times = 1) -> TEdit {
        return [box, times](ui::TFormSettings& form) {
            for (int i = 0; i < times; ++i) Find<QCheckBox>(form, box)->toggle();
        };
    };
    // The mute buttons are on the Sound page, which is not the one the dialog opens on, so it is
    // brought up before the mouse goes there.
    const auto Press = [](const char* button) -> TEdit {
        return [button](ui::TFormSettings& form) {
            ShowSoundPage(form);
            QTest::mouseClick(Find<QPushButton>(form, button), Qt::LeftButton);
        };
    };
    // An empty optional equals no page, so the cases without a change expect false for all three
    // pages in the same comparison.
    const struct {
        const char* Name;
        TEdit Edit;
        std::optional<TSettingsPage> Changed;
    } cases[] = {
        {"nothing", [](ui::TFormSettings&) {}, std::nullopt},
        {"the same chat font chosen again",
         PickFont("btFontChat", Font("Liberation Serif", 10, false)), std::nullopt},
        {"the same colour chosen again", PickColour("tFontColorMe", QColor(0, 255, 0)),
         std::nullopt},
        {"a box ticked and unticked", Toggle("cbAlwaysOnTop", 2), std::nullopt},
        {"chat font name", PickFont("btFontChat", Font("Liberation Sans", 10, false)),
         TSettingsPage::Fonts},
        {"chat font size", PickFont("btFontChat", Font("Liberation Serif", 11, false)),
         TSettingsPage::Fonts},
        {"users list font style", PickFont("btFontUserslist", Font("Liberation Mono", 9, false)),
         TSettingsPage::Fonts},
        {"chat font colour", PickColour("tFontColorChat", QColor(1, 2, 3)), TSettingsPage::Fonts},
        {"users list font colour", PickColour("tFontColorUserslist", QColor(1, 2, 3)),
         TSettingsPage::Fonts},
        {"a line colour", PickColour("tFontColorMe", QColor(0, 254, 0)), TSettingsPage::Fonts},
        {"/me italic", Toggle("cbFontMeItalic"), TSettingsPage::Fonts},
        {"always on top", Toggle("cbAlwaysOnTop"), TSettingsPage::Interface},
        {"auto reconnect", Toggle("cbAutoReconnect"), TSettingsPage::Interface},
        {"a call back", Toggle("cbAttentionVoting"), TSettingsPage::Interface},
        {"the skin",
         [](ui::TFormSettings& form) { Find<QComboBox>(form, "cbSkin")->setCurrentText("Dusk"); },
         TSettingsPage::Interface},
        {"music volume",
         [](ui::TFormSettings& form) { Find<QSlider>(form, "slMusic")->setValue(101); },
         TSettingsPage::Sound},
        {"sfx volume", [](ui::TFormSettings& form) { Find<QSlider>(form, "slSfx")->setValue(3); },
         TSettingsPage::Sound},
        {"music mute", Press("btMuteMusic"), TSettingsPage::Sound},
        {"sfx mute", Press("btMuteSound"), TSettingsPage::Sound},
        {"mute all", Press("btMuteAll"), TSettingsPage::Sound},
        {"a track moved",
         [](ui::TFormSettings& form) {
             // Moving the first track down keeps the same two tracks and changes their order
             // alone, and that has to count. The button is triggered directly, without a mouse
             // position, so the page need not be showing.
             Find<QListWidget>(form, "plUserTracks")->setCurrentRow(0);
             Find<QToolButton>(form, "btMoveTrackDown")->click();
         },
         TSettingsPage::Sound},
        {"the default playlist",
         [this](ui::TFormSettings& form) {
             ShowSoundPage(form);
             // The pack has three tracks and the stored playlist two, so taking the default really
             // does change the list.
             prompts.Answers.push_back(ui::TPrompts::TAnswer::Yes);
             Find<QAction>(form, "aDefaultPlaylist")->trigger();
         },
         TSettingsPage::Sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool ok : {true, false}) {
            // Each run gets a new dialog, and the profile is not filled from any of them, so the
            // edits do not pile up from case to case.
            auto form = Open();
            form->show();
            c.Edit(*form);
            QTest::mouseClick(Find<QPushButton>(*form, ok ? "aOK" : "aCancel"), Qt::LeftButton);
            for (const TSettingsPage page :
                 {TSettingsPage::Fonts, TSettingsPage::Interface, TSettingsPage::Sound})
                EXPECT_EQ(form->PageChanged(page), ok && c.Changed == page)
                    << static_cast<int>(page) << (ok ? " after OK" : " after Cancel");
        }
    }
}

// Blanks around the skin's name do not count: " Dusk " is a skin and two blanks are none. The
// profile holds both colours either way, but they get into the style sheet only with a skin;
// without one the designed panel colour is used.
TEST_F(SettingsDialog, TheSkinColoursReplaceTheDesignedOnes) {
    for (const bool skinned : {false, true}) {
        profile->Skin = skinned ? " Dusk " : "  ";
        // The profile has red in the low byte while the style sheet writes red first, so the bytes
        // appear in reverse order there.
        profile->PanelColor = 0x302010;  // #102030
        profile->ContentColor = 0x605040;  // #405060
        auto form = Open();
        const QString sheet = form->styleSheet();
        EXPECT_EQ(sheet.contains("#102030"), skinned);
        EXPECT_EQ(sheet.contains("#405060"), skinned);
        // With a skin the designed colour must be gone altogether, not just be overruled by a
        // later rule in the sheet.
        EXPECT_EQ(sheet.contains(ui::designed::Panel.name()), !skinned);
    }
}

}  // namespace
}  // namespace kep::test
