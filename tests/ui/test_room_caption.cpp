// Caption entry: cleaning, the length limit, Enter, sending with the typing time, and the
// accept, retract and retracted cycle.
#include "RoomTestFixture.h"

#include <QClipboard>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

namespace kep::test {
namespace {

// Drives the caption box of a room with simulated keys, clicks and pastes, then checks the box,
// the result label, the button and the messages that went out. Setup puts the room in state 2,
// where captions are written, and empties the list of sent messages so that each test sees just
// its own. Server answers are played by calling the view directly, and typing times come from a
// clock the tests advance by hand, so the expected values are exact.
class CaptionTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        State(2);
        edit = Find<QTextEdit>("eCaption");
        result = Find<QLabel>("lCaptionResult");
        button = Find<QToolButton>("btSendCaption");
        Sent();
    }
    std::vector<TCaptionRecord> SentCaptions() {
        std::vector<TCaptionRecord> out;
        // Sent() hands over only what went out since its last call. Reading captions therefore
        // also discards messages with other codes, and a second call returns nothing new; keep the
        // result when it is needed twice.
        for (auto& c : Sent())
            if (c->Code() == csSendCaption)
                out.push_back(TCaptionRecord::Decode(c->PayloadBytes()));
        return out;
    }
    QTextEdit* edit = nullptr;
    QLabel* result = nullptr;
    QToolButton* button = nullptr;
};

TEST_F(CaptionTest, TextIsCutAt300AndCleanedOfLineBreaks) {
    QTest::keyClicks(edit, QString(305, 'a'));
    EXPECT_EQ(edit->toPlainText().size(), 300);
    EXPECT_EQ(result->text(), "chars: 300/300");
    EXPECT_TRUE(result->alignment() & Qt::AlignLeft);

    // A paste over the end: the selection keeps its start and the part that still fits.
    edit->setPlainText(QString(290, 'b'));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(280);
    cursor.setPosition(290, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // Replaces the ten selected letters: 280 stay, which leaves room for 20 of the 30 inserted.
    edit->textCursor().insertText(QString(30, 'c'));
    EXPECT_EQ(edit->toPlainText(), QString(280, 'b') + QString(20, 'c'));

    edit->clear();
    // Breaks and the tab are dropped, not turned into spaces: 3 + 3 + 5 + 4 = 15 characters.
    QGuiApplication::clipboard()->setText("one\ntwo\r\nthree\tfour");
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), "onetwothreefour");
    EXPECT_EQ(edit->textCursor().position(), 15);
    EXPECT_EQ(result->text(), "chars: 15/300");
}

TEST_F(CaptionTest, EnterSendsTheTrimmedCaptionWithItsTypingTime) {
    // Blanks trim to an empty caption, which is not sent and leaves the box open.
    QTest::keyClicks(edit, "   ");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->toPlainText(), "   ");  // no line break
    EXPECT_TRUE(SentCaptions().empty());
    EXPECT_TRUE(edit->isEnabled());

    edit->clear();
    clock.Advance(5000);
    QTest::keyClicks(edit, " A cat ");
    QTest::keyClick(edit, Qt::Key_Enter);
    const auto sent = SentCaptions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, "A cat");
    // The divisor is the trimmed length, inner space included; the seven characters typed would
    // give about 714.
    EXPECT_FLOAT_EQ(sent[0].TypingTime, 1000.0f);  // 5 s over 5 letters
    EXPECT_EQ(result->text(), "Sending caption to server...");
    EXPECT_TRUE(result->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isVisible());
    // The keyboard stays with the game pages for the coming vote, not the chat input.
    EXPECT_EQ(frame.FocusChatCalls, 0);
}

TEST_F(CaptionTest, ShiftEnterSendsLikeEnter) {
    QTest::keyClicks(edit, "A hat");
    // A plain QTextEdit puts a line separator in for this key, so the unchanged text below
    // matters.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    const auto sent = SentCaptions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, "A hat");
    EXPECT_EQ(edit->toPlainText(), "A hat");  // no line break
}

TEST_F(CaptionTest, CtrlEnterRetractsOnlyAnAcceptedCaption) {
    // Qt reports hasFocus() only inside the active window, and the focus is checked after the
    // retraction.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto retractSent = [&] {
        int n = 0;
        for (auto& c : Sent()) n += c->Code() == csRetractCaption;
        return n;
    };
    QTest::keyClicks(edit, "Hats off");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(retractSent(), 0);
    EXPECT_EQ(edit->toPlainText(), "Hats off");

    QTest::mouseClick(button, Qt::LeftButton);  // sends
    EXPECT_EQ(SentCaptions().size(), 1u);
    // The key goes to the window, as the caption box is disabled once its caption is sent.
    QTest::keyClick(host.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(retractSent(), 0);  // not accepted yet
    EXPECT_EQ(result->text(), "Sending caption to server...");

    Deliver(scCaptionAccepted, {}, 7);
    view->CaptionAccepted();
    EXPECT_EQ(result->text(), "Your caption was accepted");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Retract caption");
    EXPECT_EQ(button->toolTip(), "Retract current caption");
    QTest::keyClick(host.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(retractSent(), 1);
    EXPECT_EQ(result->text(), "Retracting caption...");
    EXPECT_FALSE(button->isVisible());

    // Time spent waiting for the retraction must not count: with it the result below would be 2800
    // / 8 = 350.
    clock.Advance(2000);
    view->CaptionRetracted();
    EXPECT_EQ(result->text(), "Your caption was retracted");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(button->text(), "Send caption");
    EXPECT_TRUE(button->isVisible());

    // The typing time starts again at the retraction.
    clock.Advance(800);
    // The retracted text is still in the box, so Enter sends it again without retyping.
    QTest::keyClick(edit, Qt::Key_Return);
    const auto sent = SentCaptions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0].TypingTime, 100.0f);  // 800 ms over 8 letters
}

}  // namespace
}  // namespace kep::test
