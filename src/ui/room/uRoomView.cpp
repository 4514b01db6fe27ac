// The room page's building, its skin colours and what the frame reads of it.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "sound/uSounds.h"
#include "ui/look/uLook.h"
#include "ui/look/uSkinParts.h"
#include "ui/uFrameServices.h"
#include "ui/room/uCaptionEdit.h"
#include "ui/room/uCaptionsGrid.h"
#include "ui/room/uTimeLeftDisplay.h"
#include "ui/room/uWinnerPage.h"
#include "ui/uGuard.h"
#include "ui/widgets/uAnimatedLabel.h"
#include "ui/widgets/uFonts.h"
#include "ui/widgets/uPictureBox.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kep::ui {

namespace {

QFont ArialFont(int pixels, bool bold = false) { return PixelFont("Arial", pixels, bold); }

// Texts are shown as they stand; QLabel's default format would take a text that looks like HTML as
// markup.
QLabel* PlainLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A width or height of 0 leaves that direction to the layout, so one helper makes both vertical
// and horizontal gaps.
QWidget* Spacer(const QString& name, int width, int height, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    if (width > 0) w->setFixedWidth(width);
    if (height > 0) w->setFixedHeight(height);
    return w;
}

QAction* MakeAction(QWidget* owner, const QString& name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    // A shortcut works only once its action has been added to a widget; being the action's parent
    // is not enough.
    owner->addAction(a);
    return a;
}

}  // namespace

// The order of the steps counts. The actions must exist before the pages, since building the
// caption page hands aSendCaption to the send button. The pictures, colours and idle page come
// last because they reach into widgets built above. The destructor still uses the context's
// engine, which must therefore outlive the view.
TRoomView::TRoomView(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("tsRoom");
    setAccessibleName("Room");

    aLoadPicture = MakeAction(this, "aLoadPicture", "Load picture");
    aSendCaption = MakeAction(this, "aSendCaption", "Send caption");
    aRetractCaption = MakeAction(this, "aRetractCaption", "Retract caption");
    aRetractCaption->setToolTip("Retract current caption");
    // Both keys are listed because Qt tells the main Enter key from the number pad's. The window
    // context makes them work wherever the focus is in the window.
    aRetractCaption->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    aRetractCaption->setShortcutContext(Qt::WindowShortcut);
    aSendVote = MakeAction(this, "aSendVote", "Vote!");
    connect(aLoadPicture, &QAction::triggered, this, [this] { Guard([this] { LoadPicture(); }); });
    connect(aSendCaption, &QAction::triggered, this, [this] { Guard([this] { SendCaption(); }); });
    connect(aRetractCaption, &QAction::triggered, this,
            [this] { Guard([this] { RetractCaption(); }); });
    connect(aSendVote, &QAction::triggered, this, [this] { Guard([this] { SendVote(); }); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildPicture();
    layout->addWidget(pPicture);
    layout->addWidget(Spacer("Bevel5", 8, 0, this));
    BuildCaptionPages();
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(pcCaptions, 1);
    pages->addWidget(BuildRoundLine());
    layout->addLayout(pages, 1);

    // The live text that readers of the screen are told about; it takes no room.
    lAnnounce = PlainLabel("lAnnounce", QString(), this);
    // The label is in no layout, so its place is set by hand. It stays shown, at one pixel and
    // with transparent text, because a hidden widget is reported to accessibility clients as
    // invisible.
    lAnnounce->setGeometry(0, 0, 1, 1);
    lAnnounce->setStyleSheet("color: transparent; background: transparent;");
    lAnnounce->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Made without a parent, as the frame takes it into its title area later; until then the
    // destructor is what frees it.
    pTimeLeft = new TTimeLeftDisplay;
    tmTimeLeft = new QTimer(this);
    tmTimeLeft->setObjectName("tmTimeLeft");
    tmTimeLeft->setInterval(kTimeLeftStep);
    connect(tmTimeLeft, &QTimer::timeout, this, [this] { Guard([this] { TimeLeftTick(); }); });
    tmTimeLeft->start();

    RefreshPictures();
    ApplySkinColors(SkinColors(FContext.Profile));
    ResetPicture();
    ShowIdlePage();
}

TRoomView::~TRoomView() {
    if (FPictureDownload) {
        // The member is cleared before the release, so code reached from that call sees no
        // download in progress.
        TKepHttpDownload download = FPictureDownload;
        FPictureDownload = nullptr;
        GuardQuiet([&] { FContext.Engine.ReleaseHttpDownload(download); });
    }
    // The frame reparents pTimeLeft into its title area; when it did not, it is ours.
    if (pTimeLeft && !pTimeLeft->parent()) delete pTimeLeft.data();
}

void TRoomView::BuildPicture() {
    pPicture = new QFrame(this);
    pPicture->setObjectName("pPicture");
    // With a gap of 8 on either side, 274 leaves the picture 258 less what the frame line takes.
    pPicture->setFixedWidth(274);
    auto* column = new QVBoxLayout(pPicture);
    column->setContentsMargins(0, 0, 0, 0);  // the style sheet's frame line takes one pixel
    column->setSpacing(0);
    column->addWidget(Spacer("Bevel1", 0, 8, pPicture));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(Spacer("Bevel2", 8, 0, pPicture));
    auto* cell = new QGridLayout;
    cell->setContentsMargins(0, 0, 0, 0);
    imPicture = new TPictureBox(pPicture);
    imPicture->setObjectName("imPicture");
    imPicture->setAccessibleName("Round picture");
    imPicture->setMinimumSize(1, 1);
    // Ignored in both directions: the picture takes the room the panel leaves, and its own size
    // does not push the layout.
    imPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lPictureInfo = PlainLabel("lPictureInfo", QString(), pPicture);
    lPictureInfo->setAlignment(Qt::AlignCenter);
    lPictureInfo->setWordWrap(false);
    lPictureInfo->setFont(ArialFont(21));
    lPictureInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lPictureInfo->setCursor(Qt::PointingHandCursor);
    // A plain label does not act on clicks or keys by itself; the focus policy and the event
    // filter together make it work as a button, with eventFilter as its handler.
    lPictureInfo->setFocusPolicy(Qt::StrongFocus);
    lPictureInfo->installEventFilter(this);
    cell->addWidget(imPicture, 0, 0);
    // Both share one grid cell. The label is created after the picture, so it lies on top and gets
    // the mouse first.
    cell->addWidget(lPictureInfo, 0, 0);
    row->addLayout(cell, 1);
    row->addWidget(Spacer("Bevel3", 8, 0, pPicture));
    column->addLayout(row, 1);
    Bevel4 = Spacer("Bevel4", 0, 8, pPicture);
    column->addWidget(Bevel4);
    lRoundInfo = new TAnimatedLabel("   Final round:", pPicture);
    lRoundInfo->setObjectName("lRoundInfo");
    lRoundInfo->setFixedHeight(38);
    lRoundInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lRoundInfo->setFont(ArialFont(19, true));
    // A hidden widget takes no room in the layout, so the picture gains these 38 pixels until the
    // label is shown.
    lRoundInfo->hide();
    connect(lRoundInfo, &TAnimatedLabel::AnimationFinished, this, [this] { RoundInfoFinished(); });
    column->addWidget(lRoundInfo);
}

// The stack shows one page at a time and takes ownership of the pages built without a parent. The
// first page added becomes the current one; ShowIdlePage picks its page by pointer, so it does not
// depend on the order here.
void TRoomView::BuildCaptionPages() {
    pcCaptions = new QStackedWidget(this);
    pcCaptions->setObjectName("pcCaptions");
    pcCaptions->setFrameShape(QFrame::NoFrame);
    pcCaptions->addWidget(BuildIdlePage());
    pcCaptions->addWidget(BuildPreparePage());
    pcCaptions->addWidget(BuildEnterCaptionPage());
    pcCaptions->addWidget(BuildCaptionsPage());
    tsWinner = new TWinnerPage(pcCaptions);
    pcCaptions->addWidget(tsWinner);
}

QWidget* TRoomView::BuildIdlePage() {
    tsIdle = new QWidget;
    tsIdle->setObjectName("tsIdle");
    auto* layout = new QVBoxLayout(tsIdle);
    layout->setContentsMargins(0, 0, 0, 0);
    // While the room waits, a new player is pointed to the rules.
    lIdle = PlainLabel("lIdle", QString::fromStdString(IdleRoomHint()), tsIdle);
    lIdle->setAlignment(Qt::AlignCenter);
    lIdle->setWordWrap(true);
    lIdle->setFont(ArialFont(13));
    layout->addWidget(lIdle);
    return tsIdle;
}

QWidget* TRoomView::BuildPreparePage() {
    tsPrepare = new QWidget;
    tsPrepare->setObjectName("tsPrepare");
    auto* layout = new QVBoxLayout(tsPrepare);
    layout->setContentsMargins(0, 0, 0, 0);
    lPrepare = PlainLabel("lPrepare", QString(), tsPrepare);
    lPrepare->setAlignment(Qt::AlignCenter);
    lPrepare->setWordWrap(true);
    lPrepare->setFont(ArialFont(13, true));
    layout->addWidget(lPrepare);
    return tsPrepare;
}

QWidget* TRoomView::BuildEnterCaptionPage() {
    tsEnterCaption = new QWidget;
    tsEnterCaption->setObjectName("tsEnterCaption");
    auto* layout = new QVBoxLayout(tsEnterCaption);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lInstruction = PlainLabel("lInstruction", QString(), tsEnterCaption);
    lInstruction->setFixedHeight(73);
    lInstruction->setAlignment(Qt::AlignCenter);
    lInstruction->setWordWrap(true);
    lInstruction->setFont(ArialFont(19));
    lInstruction->hide();
    layout->addWidget(lInstruction);
    lCaptionPrompt =
        PlainLabel("lCaptionPrompt", "Enter your caption for this picture:", tsEnterCaption);
    lCaptionPrompt->setFont(ArialFont(13, true));
    lCaptionPrompt->setFixedHeight(30);
    lCaptionPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lCaptionPrompt);

    pCaption = new QFrame(tsEnterCaption);
    pCaption->setObjectName("pCaption");
    auto* panel = new QVBoxLayout(pCaption);
    panel->setContentsMargins(0, 0, 0, 0);
    eCaption = new TCaptionEdit(pCaption);
    eCaption->setFont(ArialFont(21));
    eCaption->OnEnterKey = [this] {
        // The lambda given to Guard returns nothing, so the answer comes out through this
        // variable. It starts false: if CaptionEnterKey does not get as far as answering, the key
        // goes on to the editor.
        bool swallowed = false;
        Guard([&] { swallowed = CaptionEnterKey(); });
        return swallowed;
    };
    // textChanged also fires when code replaces the text, so a change made inside CaptionChanged
    // leads back into it.
    connect(eCaption, &QTextEdit::textChanged, this,
            [this] { Guard([this] { CaptionChanged(); }); });
    panel->addWidget(eCaption);
    layout->addWidget(pCaption, 1);

    pCaptionButtons = new QWidget(tsEnterCaption);
    pCaptionButtons->setObjectName("pCaptionButtons");
    pCaptionButtons->setFixedHeight(36);
    auto* buttons = new QHBoxLayout(pCaptionButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    lCaptionResult = PlainLabel("lCaptionResult", QString(), pCaptionButtons);
    lCaptionResult->setFont(ArialFont(13));
    lCaptionResult->setAlignment(Qt::AlignCenter);
    // A refusal naming characters takes two lines of the strip.
    lCaptionResult->setWordWrap(true);
    // A long result must not widen the page: the label's width is whatever the layout's stretch
    // gives it.
    lCaptionResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(lCaptionResult, 1);
    auto* sendPanel = new QWidget(pCaptionButtons);
    sendPanel->setObjectName("pSendCaption");
    sendPanel->setFixedWidth(112);
    btSendCaption = new QToolButton(sendPanel);
    btSendCaption->setObjectName("btSendCaption");
    // Starting at 9 and 95 wide, with 8 free at the right, the button fills the panel's 112;
    // SetSendAction keeps the same 17 of margin when the button grows.
    btSendCaption->setGeometry(9, 6, 95, 25);
    btSendCaption->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btSendCaption->setAutoRaise(true);
    // Only Tab reaches it: a click leaves the focus where it was, so Space in the chat
    // input never lands here.
    btSendCaption->setFocusPolicy(Qt::TabFocus);
    btSendCaption->setCursor(Qt::PointingHandCursor);
    // The button triggers whichever action SetSendAction gave it last, so the same button can send
    // or retract. A disabled action ignores trigger, even if the button itself is enabled.
    connect(btSendCaption, &QToolButton::clicked, this, [this] {
        if (FSendButtonAction) FSendButtonAction->trigger();
    });
    SetSendAction(aSendCaption);
    buttons->addWidget(sendPanel);
    layout->addWidget(pCaptionButtons);
    return tsEnterCaption;
}

namespace {
constexpr int kCaptionsTitleClearance = 8;
constexpr int kRoundLineHeight = 24;
}  // namespace

QWidget* TRoomView::BuildRoundLine() {
    pRoundLine = new QWidget(this);
    pRoundLine->setObjectName("pRoundLine");
    pRoundLine->setFixedHeight(kRoundLineHeight);
    auto* row = new QHBoxLayout(pRoundLine);
    row->setContentsMargins(8, 2, 0, 2);
    row->setSpacing(8);
    lRoundLine = PlainLabel("lRoundLine", QString(), pRoundLine);
    lRoundLine->setFont(ArialFont(12, true));
    lRoundLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long line is cut at the label's end rather than widening the page.
    lRoundLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lRoundLine->setMinimumWidth(1);
    row->addWidget(lRoundLine, 1);
    btHowToPlay = new QToolButton(pRoundLine);
    btHowToPlay->setObjectName("btHowToPlay");
    btHowToPlay->setText("How to play");
    btHowToPlay->setToolTip("The rules of the game (Shift+F1)");
    btHowToPlay->setAccessibleName("How to play");
    btHowToPlay->setAutoRaise(true);
    btHowToPlay->setCursor(Qt::PointingHandCursor);
    btHowToPlay->setFocusPolicy(Qt::TabFocus);
    btHowToPlay->setFont(ArialFont(12));
    // The view only passes the request on; showing the rules is up to whoever is connected.
    connect(btHowToPlay, &QToolButton::clicked, this, [this] { emit HowToPlayRequested(); });
    row->addWidget(btHowToPlay);
    return pRoundLine;
}

QWidget* TRoomView::BuildCaptionsPage() {
    tsCaptions = new QWidget;
    tsCaptions->setObjectName("tsCaptions");
    auto* layout = new QVBoxLayout(tsCaptions);
    // The frame's captions title floats over the top of the work area; the grid starts
    // below it, so its first row is never covered.
    layout->setContentsMargins(0, kCaptionsTitleClearance, 0, 0);
    sgCaptions = new TCaptionsGrid(tsCaptions);
    // The row is also the caption's index in the engine's list, as the model keeps one row per
    // caption in that order.
    connect(sgCaptions, &TCaptionsGrid::VoteCast, this,
            [this](int row) { Guard([this, row] { VoteCast(row); }); });
    connect(sgCaptions, &TCaptionsGrid::OwnCaptionPicked, this,
            [this] { Guard([this] { OwnCaptionPicked(); }); });
    layout->addWidget(sgCaptions);
    return tsCaptions;
}

// Copies the action's texts to the button as they are now; a later change of the action's text
// needs another call. QAction::toolTip falls back to the text when none was set, so aSendCaption
// gives "Send caption" and aRetractCaption "Retract current caption".
void TRoomView::SetSendAction(QAction* action) {
    FSendButtonAction = action;
    btSendCaption->setText(action->text());
    const QString hint = action->toolTip();
    btSendCaption->setToolTip(hint);
    btSendCaption->setAccessibleName(action->text());
    btSendCaption->setAccessibleDescription(hint);
    // As wide as its text needs ("Retract caption" is the longer), at any scale.
    btSendCaption->ensurePolished();
    // The hint is right only after polishing, which applies the style's font. A hint 110 wide
    // gives a button of 114 and a panel of 131; a hint of 80 stays at 95 and 112.
    const QSize wanted = btSendCaption->sizeHint();
    const int width = std::max(95, wanted.width() + 4);
    btSendCaption->resize(width, std::max(25, wanted.height()));
    btSendCaption->parentWidget()->setFixedWidth(width + 17);
}

void TRoomView::ShowIdlePage() {
    pcCaptions->setCurrentWidget(tsIdle);
    UpdateRoundLine();
}

QWidget* TRoomView::TimeLeftDisplay() const { return pTimeLeft; }
QWidget* TRoomView::CaptionEntry() const { return eCaption; }
QWidget* TRoomView::CaptionsGrid() const { return sgCaptions; }
QWidget* TRoomView::CurrentCaptionPage() const { return pcCaptions->currentWidget(); }
int TRoomView::CaptionsTag() const { return FCaptionsTag; }
void TRoomView::SetCaptionsTag(int tag) { FCaptionsTag = tag; }

void TRoomView::RefreshPictures() {
    // Skipped when the display is gone, as it can be destroyed together with the frame's title
    // area.
    if (pTimeLeft) pTimeLeft->SetTimerPicture(FContext.Look.Picture("timer.bmp"));
}

void TRoomView::ApplySkinColors(const TSkinColors& c) {
    FColors = c;
    StyleRoomParts(*this, c);
    // The grid's delegate paints from colours stored in the grid, so styling the room's widgets
    // does not reach its cells and the colours are passed in here.
    sgCaptions->SetColors(c.Content, c.Text, c.Winner);
    sgCaptions->SetText2Color(c.Text2);
    tsWinner->SetColors(c.Panel, c.Text, c.Winner);
}

// A press of any mouse button, Space or either Enter key on the label starts loading the picture.
// While a download is held the event goes on to the label instead, so no second load starts from
// here. Returning true keeps a handled event from the label.
bool TRoomView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lPictureInfo) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        bool key = false;
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            key = k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
        }
        if ((press || key) && !FPictureDownload) {
            Guard([this] { LoadPicture(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kep::ui
