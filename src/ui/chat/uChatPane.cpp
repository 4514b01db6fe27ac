/*
 * Shows the current room's chat above an input row and sends what is typed there. New lines come
 * through AddChatLine and a whole room through ReloadChat; both use AddLine, which lets
 * ChatLineFor choose the look and appends to the view. Enter, caught in eventFilter, and the
 * button both lead to SendMessage, which hands the line to the engine. The pane remembers the
 * input's cursor and selection, so that a click in the messages can give the focus back without
 * losing them. Scrolling is posted to the event loop rather than done at once.
 */
#include "ui/chat/uChatPane.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "ui/chat/uChatLine.h"
#include "ui/chat/uChatView.h"
#include "ui/look/uLook.h"
#include "ui/look/uSkinParts.h"
#include "ui/uFrameServices.h"
#include "ui/uColors.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"
#include "ui/widgets/uFonts.h"
#include "ui/widgets/uImageButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kep::ui {

namespace {

// No ShownText here, unlike in the chat lines: this fills the input from the history, where the
// text has to stay as it was typed.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The bar's value grows towards the bottom, so up is a subtracting step and down an adding one.
QAbstractSlider::SliderAction SliderActionFor(TChatPane::TScroll how) {
    switch (how) {
        case TChatPane::TScroll::LineUp:
            return QAbstractSlider::SliderSingleStepSub;
        case TChatPane::TScroll::LineDown:
            return QAbstractSlider::SliderSingleStepAdd;
        case TChatPane::TScroll::PageUp:
            return QAbstractSlider::SliderPageStepSub;
        case TChatPane::TScroll::PageDown:
            return QAbstractSlider::SliderPageStepAdd;
        case TChatPane::TScroll::Top:
            return QAbstractSlider::SliderToMinimum;
        case TChatPane::TScroll::Bottom:
            return QAbstractSlider::SliderToMaximum;
    }
    return QAbstractSlider::SliderNoAction;
}

}  // namespace

TChatPane::TChatPane(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("pMessages");
    setAccessibleName("Chat");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildMessages();
    layout->addWidget(mMessages, 1);
    layout->addWidget(BuildInputRow());
    // These calls reach the view, the button and its panel, so they have to follow both Build
    // methods.
    RefreshPictures();
    ApplySkinColors(SkinColors(FContext.Profile));
    ShowSendButton(FContext.Profile.ShowSendButton);
}

void TChatPane::BuildMessages() {
    mMessages = new TChatView(this);
    // The chat panel may be made as low as its input row (the picture can claim the rest).
    mMessages->setMinimumHeight(1);
    connect(mMessages, &TChatView::LinkClicked, this, [this](const QString& href) {
        Guard([&] {
            // Anchors that fail the test, such as mailto, do nothing when clicked.
            if (IsOpenableLink(href)) FContext.Prompts.OpenUrl(QUrl(href));
        });
    });
    // A click in the messages takes the focus; this returns it with the old selection.
    connect(mMessages, &TChatView::MouseReleased, this, [this] { FocusChatInput(true); });
    connect(mMessages, &TChatView::ClearRequested, this, [this] {
        // Clearing forgets the room's lines too, so a rebuild does not bring them back.
        Guard([this] { FContext.Engine.ClearChat(); });
        ClearLines();
    });
}

QWidget* TChatPane::BuildInputRow() {
    pMessage = new QWidget(this);
    pMessage->setObjectName("pMessage");
    pMessage->setAutoFillBackground(true);
    pMessage->setFixedHeight(28);
    auto* row = new QHBoxLayout(pMessage);
    // The margins of 3 and 4 leave 21 of the row's 28 pixels, the height of the input.
    row->setContentsMargins(1, 3, 1, 4);
    row->setSpacing(3);

    eMessage = new QLineEdit(pMessage);
    eMessage->setObjectName("eMessage");
    eMessage->setAccessibleName("Message");
    eMessage->setFrame(false);
    eMessage->setFixedHeight(21);
    eMessage->setMinimumWidth(40);
    // Lets eventFilter see the keys before the input handles them.
    eMessage->installEventFilter(this);
    connect(eMessage, &QLineEdit::textChanged, this, [this] { InputChanged(); });
    connect(eMessage, &QLineEdit::cursorPositionChanged, this, [this] {
        // Moves made while the focus is elsewhere are not taken as the user's.
        if (eMessage->hasFocus()) SaveChatSelection();
    });
    row->addWidget(eMessage, 1, Qt::AlignVCenter);

    pSend = new QWidget(pMessage);
    pSend->setObjectName("pSend");
    // The button's 70 pixels and the left margin of 3.
    pSend->setFixedWidth(73);
    auto* send = new QHBoxLayout(pSend);
    send->setContentsMargins(3, 0, 0, 0);
    btSend = new TImageButton("btSend", "Send", QSize(70, 28), pSend);
    btSend->setText("Send");
    // The input starts empty; InputChanged enables the button once there is text.
    btSend->setEnabled(false);
    connect(btSend, &QAbstractButton::clicked, this, [this] { SendMessage(); });
    send->addWidget(btSend);
    row->addWidget(pSend);
    // The row is 28 high like the button: the button sits flush in it.
    row->setAlignment(pSend, Qt::AlignVCenter);
    return pMessage;
}

void TChatPane::RefreshPictures() {
    // Indexed by the glyph's own value, so the order here must follow that of TImageButton's
    // glyphs.
    static const char* const kGlyphs[] = {"bt_send_active.bmp", "bt_send_inactive.bmp",
                                          "bt_send_pushed.bmp", "bt_send_mask.bmp",
                                          "bt_send_disabled.bmp"};
    for (int g = TImageButton::gActive; g <= TImageButton::gDisabled; ++g)
        btSend->SetGlyph(static_cast<TImageButton::TGlyph>(g), FContext.Look.Picture(kGlyphs[g]));
}

void TChatPane::AddChatLine(uint8_t kind, int32_t roomId, const std::string& from,
                            const std::string& text, const TKepMessage* message) {
    Guard([&] { AddLine(SkinColors(FContext.Profile), kind, roomId, from, text, message, true); });
    PostScrollToBottom();
    // Done whether or not AddLine showed anything, so a line of another room, which the pane
    // leaves out, still reaches the log object.
    if (FContext.Profile.KeepChatLogs) Guard([&] { KeepInLog(kind, roomId, from, text, message); });
}

void TChatPane::KeepInLog(uint8_t kind, int32_t roomId, const std::string& from,
                          const std::string& text, const TKepMessage* message) {
    // A result means that recording failed and holds the text to tell the user, which goes through
    // the engine as an info line.
    if (const auto failure = FChatLog.Record(FContext.Engine, kind, roomId, from, text, message))
        FContext.Engine.ShowInfoLine(*failure, std::string());
}

// sideEffects is false for replayed lines and for refusals made here, so that an old or local
// error is not reported to the frame as a failed profile submission.
void TChatPane::AddLine(const TSkinColors& colors, uint8_t kind, int32_t roomId,
                        const std::string& from, const std::string& text,
                        const TKepMessage* message, bool sideEffects) {
    const std::optional<TChatLine> line =
        ChatLineFor(FContext.Engine, FContext.Profile, colors, kind, roomId, from, text, message);
    if (!line) return;
    AppendLine(*line);
    if (sideEffects && kind == mkError) {
        FFrame.ShowProfileSubmitError(text);
    }
}

void TChatPane::AppendLine(const TChatLine& line) {
    mMessages->AppendLine(line.Text, ChatLineFormat(FContext.Profile, line));
}

void TChatPane::ClearLines() { mMessages->clear(); }

void TChatPane::ReloadChat() {
    Guard([this] {
        ClearLines();
        mMessages->document()->setDefaultFont(PlainQFont(FContext.Profile.ChatFont));
        const TKepClientRoom* room = FContext.Engine.CurrentRoom();
        // Without a room the pane stays empty, already cleared above.
        if (!room) return;
        // One edit for the whole rebuild: the view catches up once, not per line.
        const TChatView::TBatch batch(*mMessages);
        const TSkinColors colors = SkinColors(FContext.Profile);
        for (std::size_t i = 0; i < room->MessageCount(); ++i) {
            const TKepMessage* m = room->MessageAt(i);
            // Passes the room's own id, which ChatLineFor compares with the current room.
            if (m) AddLine(colors, m->Kind, room->Id(), m->From, m->Text, m, false);
        }
    });
    PostScrollToBottom();
}

void TChatPane::PostScrollToBottom() {
    // Posted, and once however many lines arrive before it runs.
    if (FScrollPosted) return;
    // A burst of 50 lines posts one call. The flag is dropped first thing in that call, so a line
    // that comes later posts a new one.
    FScrollPosted = true;
    QTimer::singleShot(0, this, [this] {
        FScrollPosted = false;
        // The maximum is read when the call runs, not when it is posted, so it counts the lines
        // added in between.
        mMessages->verticalScrollBar()->setValue(mMessages->verticalScrollBar()->maximum());
    });
}

void TChatPane::ScrollChat(TScroll how) {
    // Unlike PostScrollToBottom, requests are not merged: two quick page steps move two pages.
    const QAbstractSlider::SliderAction action = SliderActionFor(how);
    QTimer::singleShot(0, this,
                       [this, action] { mMessages->verticalScrollBar()->triggerAction(action); });
}

void TChatPane::FocusChatInput(bool restoreSelection) {
    GuardQuiet([&] {
        eMessage->setFocus(Qt::OtherFocusReason);
        if (restoreSelection) {
            const int length = static_cast<int>(eMessage->text().size());
            // The text may have become shorter since the selection was saved. With start 10 and
            // length 5 saved and 12 characters left, 2 are selected; with 4 left, the cursor goes
            // to 4 and nothing is selected.
            const int start = std::clamp(FChatSelStart, 0, length);
            const int selected = std::clamp(FChatSelLength, 0, length - start);
            if (selected > 0)
                eMessage->setSelection(start, selected);
            else
                eMessage->setCursorPosition(start);
        } else {
            eMessage->deselect();
            eMessage->end(false);
        }
    });
}

// Without a selection Qt reports its start as -1, so the cursor position is kept instead, with
// length 0.
void TChatPane::SaveChatSelection() {
    if (eMessage->hasSelectedText()) {
        FChatSelStart = eMessage->selectionStart();
        FChatSelLength = static_cast<int>(eMessage->selectionLength());
    } else {
        FChatSelStart = eMessage->cursorPosition();
        FChatSelLength = 0;
    }
}

void TChatPane::PrefillChatCommand(const QString& command) {
    // What was typed becomes the command's argument: "hello" with the command "me" gives "/me
    // hello". Both parts are filled in by one arg call, so a "%1" typed by the user is not
    // replaced.
    eMessage->setText(QString("/%1 %2").arg(command, eMessage->text().trimmed()));
    FocusChatInput(false);
}

void TChatPane::SendMessage() {
    Guard([this] {
        const QString text = eMessage->text();
        // Blank text is not sent and stays in the input; other text goes out untrimmed.
        if (text.trimmed().isEmpty()) return;
        const std::string line = text.toStdString();
        // What the code page can not carry is refused whole, the line left to mend.
        const std::string refusal = CodePageRefusal(line);
        if (!refusal.empty()) {
            // Drawn directly rather than through AddChatLine, so the refusal does not enter the
            // chat log.
            AddLine(SkinColors(FContext.Profile), mkError, FContext.Engine.CurrentRoomId(), "E",
                    refusal, nullptr, false);
            PostScrollToBottom();
            FocusChatInput(true);
            return;
        }
        // If this throws, the steps below do not run: the text stays in the input and out of the
        // history.
        FContext.Engine.ParseChatLine(line, FContext.Engine.CurrentRoomId());
        FContext.Engine.AddHistoryLine(line);
        eMessage->clear();
        FocusChatInput(true);
        eMessage->update();
        btSend->setEnabled(false);
    });
}

void TChatPane::InputChanged() {
    // setText below emits textChanged and so calls this method again; the flag makes that inner
    // call return. The button and the saved selection are then updated once, from the cut text.
    if (FCutting) return;
    if (eMessage->text().size() > kMaxInputLength) {
        FCutting = true;
        eMessage->setText(eMessage->text().left(kMaxInputLength));
        eMessage->setCursorPosition(kMaxInputLength);
        FCutting = false;
    }
    btSend->setEnabled(!eMessage->text().trimmed().isEmpty());
    SaveChatSelection();
}

bool TChatPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eMessage && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        SaveChatSelection();
        // Keys of the numeric pad carry this flag, which would make its Enter look like a key with
        // a modifier.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Enter sends with or without Shift: both type the same character.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Other combinations, such as Ctrl with an arrow, fall through to the input's own
        // handling.
        if ((modifiers == Qt::NoModifier || (enter && modifiers == Qt::ShiftModifier)) &&
            InputKey(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// True means the key is used up and the input does not see it, which holds for Up even when the
// history has nothing to give.
bool TChatPane::InputKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            Guard([this] {
                const std::string previous = FContext.Engine.HistoryPrevious();
                // An empty answer leaves the typed text alone. Down has no such test: there an
                // empty answer empties the input.
                if (previous.empty()) return;
                eMessage->setText(Q(previous));
                eMessage->deselect();
                eMessage->end(false);
            });
            return true;
        case Qt::Key_Down:
            Guard([this] {
                eMessage->setText(Q(FContext.Engine.HistoryNext()));
                eMessage->deselect();
                eMessage->end(false);
            });
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SendMessage();
            return true;
        default:
            return false;
    }
}

// Leaves the engine's lines in place, so ReloadChat can bring them back; the view's own clear
// request drops those too.
void TChatPane::Clear() {
    ClearLines();
    eMessage->clear();
}

// Hides the whole panel, not just the button, so the input gets its width and margin.
void TChatPane::ShowSendButton(bool show) { pSend->setVisible(show); }

QWidget* TChatPane::Input() const { return eMessage; }
bool TChatPane::IsTyping() const {
    // The window's focus widget, so a line half typed before switching away counts too.
    return eMessage->window()->focusWidget() == eMessage && !eMessage->text().isEmpty();
}
TImageButton* TChatPane::SendButton() const { return btSend; }
TChatView* TChatPane::Messages() const { return mMessages; }

void TChatPane::ApplySkinColors(const TSkinColors& colors) { StyleChatParts(*this, colors); }

}  // namespace kep::ui
