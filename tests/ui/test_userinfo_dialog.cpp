// The profile dialog: the fill from a whois record, read-only for other users, the modified
// mark, the photo download, Change photo and the event slots it borrows.
#include "UserInfoFixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace kep::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UserInfoDialog : public UserInfoFixture {};

TEST_F(UserInfoDialog, ShowsEveryFieldOfTheRecord) {
    // Record without arguments describes the logged-on user, bob. The later tests pass another id
    // and name to get a stranger's profile.
    auto form = Open(Record());
    EXPECT_EQ(form->windowTitle(), "Whois - bob");
    EXPECT_EQ(Find<QLabel>(*form, "lStatus")->text(), "User is Online");
    EXPECT_EQ(Find<QLabel>(*form, "lUserType")->text(), "Registered user");
    EXPECT_EQ(Find<QLineEdit>(*form, "eFullName")->text(), "Bob Builder");
    EXPECT_EQ(Find<QLineEdit>(*form, "eContactInfo")->text(), "bob@example.test");
    EXPECT_EQ(Find<QPlainTextEdit>(*form, "eAbout")->toPlainText(), "Likes captions.");
    // The expected text is built with the same locale and format as the dialog's, so the check
    // holds whatever date style the system uses.
    EXPECT_EQ(Find<QLabel>(*form, "lDateRegistered")->text(),
              QLocale::system().toString(QDate(2021, 3, 14), QLocale::ShortFormat));
    // Only the time is looked for, because the date around it depends on the locale.
    EXPECT_TRUE(Find<QLabel>(*form, "lDateLastLogged")->text().contains("18:30:05"));
    EXPECT_EQ(Find<QLabel>(*form, "lRank")->text(), "(Sharpie)");
    EXPECT_EQ(Find<QLabel>(*form, "lPoints")->text(), "120");
    EXPECT_EQ(Find<QLabel>(*form, "lCaptionsWon")->text(), "6");
    EXPECT_TRUE(Find<QLabel>(*form, "lUserPhoto")->isVisible());
    EXPECT_EQ(Find<QLabel>(*form, "lUserPhoto")->text(), "Photo unavailable");
    // Filling the fields changes their text, and that must not count as an edit by the user.
    EXPECT_FALSE(form->Modified());

    // The values 1 to 3 have a name. Others, such as 0 and 9, must give an empty label and not a
    // wrong one.
    const struct {
        uint8_t Type;
        const char* Text;
    } types[] = {
        {1, "Registered user"}, {2, "GUEST ACCESS"}, {3, "Administrator"}, {0, ""}, {9, ""}};
    for (const auto& t : types) {
        auto r = Record(8, "ann");
        r.AccountType = t.Type;
        r.Online = 0;
        auto other = Open(r);
        EXPECT_EQ(Find<QLabel>(*other, "lUserType")->text(), t.Text) << int(t.Type);
        EXPECT_EQ(Find<QLabel>(*other, "lStatus")->text(), "User if Offline");
    }
}

// A control character is shown as a caret and the character 64 places away: 0x1b becomes "^[",
// 0x07 becomes "^G" and 0x7f becomes "^?". In the test strings a hex escape swallows every hex
// digit after it, so the character following one must not be 0-9 or a-f.
TEST_F(UserInfoDialog, AnotherPlayersControlCharactersShowAsEscapesTheTitleToo) {
    auto r = Record(8, "a\x1b]0;b");
    r.FullName = "Full\x07Name";
    r.Contact = "x\x7fy";
    r.About = "one\r\ntwo\x1b[31m";
    r.RankName = "R\x1b";
    auto form = Open(r);
    EXPECT_EQ(form->windowTitle(), "Whois - a^[]0;b");
    EXPECT_EQ(Find<QLineEdit>(*form, "eUserName")->text(), "a^[]0;b");
    EXPECT_EQ(Find<QLineEdit>(*form, "eFullName")->text(), "Full^GName");
    EXPECT_EQ(Find<QLineEdit>(*form, "eContactInfo")->text(), "x^?y");
    // Line breaks are the exception in this field: the CR LF pair stays a single break, while the
    // escape character in the same text is still replaced.
    EXPECT_EQ(Find<QPlainTextEdit>(*form, "eAbout")->toPlainText(), "one\ntwo^[[31m");
    EXPECT_EQ(Find<QLabel>(*form, "lRank")->text(), "(R^[)");
}
TEST_F(UserInfoDialog, AnotherUsersProfileIsReadOnlyWithClose) {
    // Id 8 is not the logged-on user's, and this alone makes the form read-only.
    auto form = Open(Record(8, "ann"));
    EXPECT_FALSE(form->Editable());
    EXPECT_TRUE(Find<QLineEdit>(*form, "eFullName")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>(*form, "eContactInfo")->isReadOnly());
    EXPECT_TRUE(Find<QPlainTextEdit>(*form, "eAbout")->isReadOnly());
    EXPECT_FALSE(Find<QPushButton>(*form, "btOK")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(*form, "btChangePhoto")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(*form, "cbNewPassword")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(*form, "eNewPassword2")->isVisible());
    auto* close = Find<QPushButton>(*form, "btCancel");
    EXPECT_EQ(close->text(), "Close");
    // Closing gives Rejected and asks nothing, since there can be no changes to lose.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(prompts.Asked.empty());
}

TEST_F(UserInfoDialog, TheModifiedMarkIsAddedOnceAndANewFillRemovesIt) {
    // The record is kept so that the very same data can be filled in again after the typing.
    const auto r = Record();
    auto form = Open(r);
    auto* submit = Find<QPushButton>(*form, "btOK");
    EXPECT_FALSE(submit->isEnabled());
    auto* about = Find<QPlainTextEdit>(*form, "eAbout");
    about->setFocus();
    // Three keys make three changes, but the title must end in one " *" and not three.
    QTest::keyClicks(about, "abc");
    EXPECT_EQ(form->windowTitle(), "Whois - bob *");
    EXPECT_TRUE(submit->isEnabled());
    // The refill writes over the typed text. It has to clear the mark and disable Submit, although
    // the same fields change again.
    form->ShowProfile(r, true);
    EXPECT_EQ(form->windowTitle(), "Whois - bob");
    EXPECT_FALSE(submit->isEnabled());
}

TEST_F(UserInfoDialog, AGuestsProfileCanNeverBeSubmitted) {
    // The guest logs on under the same id and name as the record, so this counts as the own
    // profile and is editable.
    LogOn("Guest12", 9, kAccountGuest);
    auto r = Record(9, "Guest12");
    r.AccountType = kAccountGuest;
    auto form = Open(r);
    EXPECT_TRUE(form->Editable());
    EXPECT_TRUE(Find<QLabel>(*form, "lGuestInfo")->isVisible());
    EXPECT_EQ(Find<QLabel>(*form, "lGuestInfo")->text(),
              "This information is only changeable by members");
    QTest::keyClicks(Find<QLineEdit>(*form, "eFullName"), "x");
    EXPECT_TRUE(form->Modified());
    // The profile is marked as modified and Submit still stays off: for a guest, being modified is
    // not enough.
    EXPECT_FALSE(Find<QPushButton>(*form, "btOK")->isEnabled());
    // Whether Escape asks depends on Submit being enabled, not on the modified mark alone. The
    // question would offer a guest something that cannot be done.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected) << "no question: Submit is disabled";
    EXPECT_TRUE(prompts.Texts("ask").isEmpty());
}

TEST_F(UserInfoDialog, RankPictureOnlyForARankIndexAndTextOnlyForARankName) {
    auto r = Record(8, "ann");
    // An index of -1 stands for no picture. An empty name must leave the label blank and not show
    // a pair of empty brackets.
    r.RankIndex = -1;
    r.RankName = "";
    auto form = Open(r);
    EXPECT_FALSE(Find<QLabel>(*form, "imRank")->isVisible());
    EXPECT_TRUE(Find<QLabel>(*form, "imRank")->pixmap().isNull());
    EXPECT_EQ(Find<QLabel>(*form, "lRank")->text(), "");
}

TEST_F(UserInfoDialog, TheUsersLocalTimeComesFromBothBiases) {
    // The clock is held at noon, so each expected time can be worked out from the bias alone.
    clock.Set(EncodeDate(2024, 5, 5) + EncodeTime(12, 0, 0, 0));
    const struct {
        // The difference is in minutes and is subtracted from the local time: 60 gives 11:00 and
        // -90 gives 13:30. 13 * 60 goes back past midnight, from 12:00 to 23:00 of the day before.
        int MoreBias;
        const char* Shown;
    } cases[] = {{60, "11:00:00"}, {0, "12:00:00"}, {-90, "13:30:00"}, {13 * 60, "23:00:00"}};
    for (const auto& c : cases) {
        auto r = Record(8, "ann");
        // Setting the bias relative to the engine's own makes the result independent of the time
        // zone of the machine running the test.
        r.TimeBias = engine->LocalTimeBias() + c.MoreBias;
        auto form = Open(r);
        // Only the start is compared, which leaves open what the label shows after the time.
        EXPECT_TRUE(Find<QLabel>(*form, "lLocalTime")->text().startsWith(c.Shown))
            << c.MoreBias << " " << Find<QLabel>(*form, "lLocalTime")->text().toStdString();
    }
}

TEST_F(UserInfoDialog, ThePhotoIsDownloadedOnceAndAFailureLeavesPhotoUnavailable) {
    // The picture is encoded to PNG in memory, so the server delivers a real image. Its uneven
    // sides make the size check below meaningful.
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    web.Serve("/photos/bob.png", png.toStdString(), "image/png");
    web.Fail("/photos/ann.png", -1, 500);
    web.Serve("/photos/broken.png", "not a png", "image/png");

    auto r = Record();
    r.PhotoAddress = web.Url("/photos/bob.png");
    auto form = Open(r);
    // This waits in real time, for up to five seconds, because the answer comes over a real
    // connection. ASSERT ends the test here, as the checks after it need the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Photo().isNull(); }, 5000));
    EXPECT_EQ(form->Photo().size(), QSize(80, 40));
    // The text and the picture are shown in turn: once the photo is there, "Photo unavailable"
    // must go.
    EXPECT_FALSE(Find<QLabel>(*form, "lUserPhoto")->isVisible());
    EXPECT_TRUE(Find<QLabel>(*form, "imPicture")->isVisible());

    // Two kinds of failure must end alike: a server error, and an answer that succeeds but cannot
    // be decoded as a picture.
    for (const char* path : {"/photos/ann.png", "/photos/broken.png"}) {
        auto other = Record(8, "ann");
        other.PhotoAddress = web.Url(path);
        auto failing = Open(other);
        // Every try is made before the download counts as done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failing->PhotoDownloadPending(); }, 5000));
        EXPECT_EQ(web.RequestCount(path), 1u) << "one try";
        // Later turns of the dialog's timer start no new download.
        for (int i = 0; i < 5; ++i) Advance(1000);
        EXPECT_FALSE(failing->PhotoDownloadPending()) << path;
        // Requests are counted by path and each path belongs to one dialog, so a count still at 1
        // after five simulated seconds rules out a retry.
        EXPECT_EQ(web.RequestCount(path), 1u) << "one try";
        EXPECT_TRUE(failing->Photo().isNull());
        EXPECT_TRUE(Find<QLabel>(*failing, "lUserPhoto")->isVisible()) << path;
    }
}

TEST_F(UserInfoDialog, ChangePhotoShowsThePictureOrAnErrorAndLeavesTheDialogAsItWas) {
    auto form = Open(Record());
    // The name ends in .png but the content is text, so the refusal must come from reading the
    // file and not from its extension.
    std::ofstream(folder / "fake.png") << "no picture here";
    prompts.Files = {
        std::optional<QString>(QString::fromStdString((folder / "fake.png").string()))};
    QTest::mouseClick(Find<QPushButton>(*form, "btChangePhoto"), Qt::LeftButton);
    ASSERT_EQ(prompts.Texts("error").size(), 1);
    // A refused file leaves no trace: no changed photo, no modified mark, and the old text still
    // visible. Otherwise Submit would become possible with nothing to upload.
    EXPECT_FALSE(form->PhotoChanged());
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(Find<QLabel>(*form, "lUserPhoto")->isVisible());
    EXPECT_TRUE(
        prompts.Texts("file")[0].contains("All supported (*.gif;*.jpg;*.jpeg;*.png;*.tiff;*.bmp)"));
    // Qt separates the filters of a file dialog with ";;". The combined filter is tested above on
    // its own.
    EXPECT_TRUE(prompts.Texts("file")[0].contains(
        ";;CompuServe GIF Image (*.gif);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
        "Portable Network Graphics (*.png);;Bitmap Image (*.bmp)"));

    prompts.Files = {std::optional<QString>(QString::fromStdString(PngFile("me.png", 300, 150)))};
    QTest::mouseClick(Find<QPushButton>(*form, "btChangePhoto"), Qt::LeftButton);
    EXPECT_TRUE(form->PhotoChanged());
    EXPECT_EQ(form->windowTitle(), "Whois - bob *");
    // The photo keeps its full size of 300 by 150, so fitting it to the dialog must not alter the
    // stored picture.
    EXPECT_EQ(form->Photo().size(), QSize(300, 150));
    EXPECT_FALSE(Find<QLabel>(*form, "lUserPhoto")->isVisible());
}

TEST_F(UserInfoDialog, TheBorrowedEventSlotsArePutBack) {
    int work = 0, begin = 0, end = 0, updated = 0;
    // The handlers are set before the dialog opens, as it must find them in order to put them
    // back. Each only counts its calls and ignores its arguments.
    engine->OnWork = [&](TKepClient*, int, int64_t) { ++work; };
    engine->OnHttpWorkBegin = [&](TKepClient*, int, int64_t) { ++begin; };
    engine->OnHttpWorkEnd = [&](TKepClient*, int) { ++end; };
    engine->OnProfileUpdated = [&](TKepClient*) { ++updated; };
    {
        auto form = Open(Record());
        prompts.Files = {std::optional<QString>(QString::fromStdString(PngFile("p.png", 50, 50)))};
        QTest::mouseClick(Find<QPushButton>(*form, "btChangePhoto"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(*form, "btOK"), Qt::LeftButton);
        // The confirmation goes to the dialog, which then starts the upload, so one delivery puts
        // all four slots to use.
        Deliver(scProfileUpdated);
        EXPECT_EQ(updated, 0) << "the dialog had the confirmation";
        EXPECT_EQ(web.Uploads().size(), 1u);
        // The counters only grow, so a sum of zero means that none of the three was called.
        EXPECT_EQ(work + begin + end, 0) << "the upload's progress went to the dialog";
    }
    // The dialog is gone now, destroyed before its closing delay had run out, so the slots must
    // come back however it ends. They are called directly, and one call must reach each old
    // handler.
    engine->OnWork(nullptr, 0, 0);
    engine->OnHttpWorkBegin(nullptr, 0, 0);
    engine->OnHttpWorkEnd(nullptr, 0);
    // This one goes through the engine's own handling of a message, which shows that the restored
    // handler is also reached on the normal way.
    Deliver(scProfileUpdated);
    EXPECT_EQ(work, 1);
    EXPECT_EQ(begin, 1);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(updated, 1);
}

TEST_F(UserInfoDialog, PicturesOfTheOwnAndAnothersProfile) {
    auto own = Open(Record());
    // The own profile is pictured with a new photo, and so with the modified mark and Submit
    // enabled.
    prompts.Files = {std::optional<QString>(QString::fromStdString(PngFile("own.png", 240, 200)))};
    QTest::mouseClick(Find<QPushButton>(*own, "btChangePhoto"), Qt::LeftButton);
    QApplication::processEvents();
    Shot(*own, "userinfo_own");
    auto r = Record(8, "ann");
    r.FullName = "Ann Other";
    // The line break gives the picture a text of more than one line. No rank name and an offline
    // state show the form with little filled in.
    r.About = "Writes captions at night.\nLikes the quiet rooms.";
    r.Online = 0;
    r.RankName = "";
    auto other = Open(r);
    // Both dialogs are open together here. The second must still show its own record and not the
    // first one's.
    QApplication::processEvents();
    Shot(*other, "userinfo_other");
    EXPECT_TRUE(QFile::exists(QString(ZUMVO_SHOTS_DIR) + "userinfo_other.png"));
}

}  // namespace
}  // namespace kep::test
