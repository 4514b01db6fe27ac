// The room page's building, its skin colours and what the frame reads of it.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "sound/USounds.h"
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

QLabel* PlainLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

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
    owner->addAction(a);
    return a;
}

} // namespace

TRoomView::TRoomView(TUiContext& context, TFrameServices& frame, QWidget* parent)
    : QWidget(parent), FContext(context), FFrame(frame) {
    setObjectName("tsRoom");
    setAccessibleName("Room");

    FLoadPictureAction = MakeAction(this, "aLoadPicture", "Load picture");
    FSendCaptionAction = MakeAction(this, "aSendCaption", "Send caption");
    FRetractCaptionAction = MakeAction(this, "aRetractCaption", "Retract caption");
    FRetractCaptionAction->setToolTip("Retract current caption");
    FRetractCaptionAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                                         QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    FRetractCaptionAction->setShortcutContext(Qt::WindowShortcut);
    FSendVoteAction = MakeAction(this, "aSendVote", "Vote!");
    connect(FLoadPictureAction, &QAction::triggered, this, [this] { Guard([this] { LoadPicture(); }); });
    connect(FSendCaptionAction, &QAction::triggered, this, [this] { Guard([this] { SendCaption(); }); });
    connect(FRetractCaptionAction, &QAction::triggered, this,
            [this] { Guard([this] { RetractCaption(); }); });
    connect(FSendVoteAction, &QAction::triggered, this, [this] { Guard([this] { SendVote(); }); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildPicture();
    layout->addWidget(FPicturePanel);
    layout->addWidget(Spacer("Bevel5", 8, 0, this));
    BuildCaptionPages();
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(FCaptions, 1);
    pages->addWidget(BuildRoundLine());
    layout->addLayout(pages, 1);

    // The live text that readers of the screen are told about; it takes no room.
    FAnnouncer = PlainLabel("lAnnounce", QString(), this);
    FAnnouncer->setGeometry(0, 0, 1, 1);
    FAnnouncer->setStyleSheet("color: transparent; background: transparent;");
    FAnnouncer->setAttribute(Qt::WA_TransparentForMouseEvents);

    FTimeLeft = new TTimeLeftDisplay;
    FTimeLeftTimer = new QTimer(this);
    FTimeLeftTimer->setObjectName("tmTimeLeft");
    FTimeLeftTimer->setInterval(kTimeLeftStep);
    connect(FTimeLeftTimer, &QTimer::timeout, this, [this] { Guard([this] { TimeLeftTick(); }); });
    FTimeLeftTimer->start();

    RefreshPictures();
    ApplySkinColors(SkinColors(FContext.Profile));
    ResetPicture();
    ShowIdlePage();
}

TRoomView::~TRoomView() {
    if (FPictureDownload) {
        TKepHttpDownload download = FPictureDownload;
        FPictureDownload = nullptr;
        GuardQuiet([&] { FContext.Engine.ReleaseHttpDownload(download); });
    }
    // The frame reparents pTimeLeft into its title area; when it did not, it is ours.
    if (FTimeLeft && !FTimeLeft->parent()) delete FTimeLeft.data();
}

void TRoomView::BuildPicture() {
    FPicturePanel = new QFrame(this);
    FPicturePanel->setObjectName("pPicture");
    FPicturePanel->setFixedWidth(274);
    auto* column = new QVBoxLayout(FPicturePanel);
    column->setContentsMargins(0, 0, 0, 0);  // the style sheet's frame line takes one pixel
    column->setSpacing(0);
    column->addWidget(Spacer("Bevel1", 0, 8, FPicturePanel));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(Spacer("Bevel2", 8, 0, FPicturePanel));
    auto* cell = new QGridLayout;
    cell->setContentsMargins(0, 0, 0, 0);
    FPicture = new TPictureBox(FPicturePanel);
    FPicture->setObjectName("imPicture");
    FPicture->setAccessibleName("Round picture");
    FPicture->setMinimumSize(1, 1);
    FPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FPictureInfo = PlainLabel("lPictureInfo", QString(), FPicturePanel);
    FPictureInfo->setAlignment(Qt::AlignCenter);
    FPictureInfo->setWordWrap(false);
    FPictureInfo->setFont(ArialFont(21));
    FPictureInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FPictureInfo->setCursor(Qt::PointingHandCursor);
    FPictureInfo->setFocusPolicy(Qt::StrongFocus);
    FPictureInfo->installEventFilter(this);
    cell->addWidget(FPicture, 0, 0);
    cell->addWidget(FPictureInfo, 0, 0);
    row->addLayout(cell, 1);
    row->addWidget(Spacer("Bevel3", 8, 0, FPicturePanel));
    column->addLayout(row, 1);
    FBevel4 = Spacer("Bevel4", 0, 8, FPicturePanel);
    column->addWidget(FBevel4);
    FRoundInfo = new TAnimatedLabel("   Final round:", FPicturePanel);
    FRoundInfo->setObjectName("lRoundInfo");
    FRoundInfo->setFixedHeight(38);
    FRoundInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FRoundInfo->setFont(ArialFont(19, true));
    FRoundInfo->hide();
    connect(FRoundInfo, &TAnimatedLabel::AnimationFinished, this, [this] { RoundInfoFinished(); });
    column->addWidget(FRoundInfo);
}

void TRoomView::BuildCaptionPages() {
    FCaptions = new QStackedWidget(this);
    FCaptions->setObjectName("pcCaptions");
    FCaptions->setFrameShape(QFrame::NoFrame);
    FCaptions->addWidget(BuildIdlePage());
    FCaptions->addWidget(BuildPreparePage());
    FCaptions->addWidget(BuildEnterCaptionPage());
    FCaptions->addWidget(BuildCaptionsPage());
    FWinnerPage = new TWinnerPage(FCaptions);
    FCaptions->addWidget(FWinnerPage);
}

QWidget* TRoomView::BuildIdlePage() {
    FIdlePage = new QWidget;
    FIdlePage->setObjectName("tsIdle");
    auto* layout = new QVBoxLayout(FIdlePage);
    layout->setContentsMargins(0, 0, 0, 0);
    // While the room waits, a new player is pointed to the rules.
    FIdleHint = PlainLabel("lIdle", QString::fromStdString(IdleRoomHint()), FIdlePage);
    FIdleHint->setAlignment(Qt::AlignCenter);
    FIdleHint->setWordWrap(true);
    FIdleHint->setFont(ArialFont(13));
    layout->addWidget(FIdleHint);
    return FIdlePage;
}

QWidget* TRoomView::BuildPreparePage() {
    FPreparePage = new QWidget;
    FPreparePage->setObjectName("tsPrepare");
    auto* layout = new QVBoxLayout(FPreparePage);
    layout->setContentsMargins(0, 0, 0, 0);
    FPrepare = PlainLabel("lPrepare", QString(), FPreparePage);
    FPrepare->setAlignment(Qt::AlignCenter);
    FPrepare->setWordWrap(true);
    FPrepare->setFont(ArialFont(13, true));
    layout->addWidget(FPrepare);
    return FPreparePage;
}

QWidget* TRoomView::BuildEnterCaptionPage() {
    FEnterCaptionPage = new QWidget;
    FEnterCaptionPage->setObjectName("tsEnterCaption");
    auto* layout = new QVBoxLayout(FEnterCaptionPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FInstruction = PlainLabel("lInstruction", QString(), FEnterCaptionPage);
    FInstruction->setFixedHeight(73);
    FInstruction->setAlignment(Qt::AlignCenter);
    FInstruction->setWordWrap(true);
    FInstruction->setFont(ArialFont(19));
    FInstruction->hide();
    layout->addWidget(FInstruction);
    FCaptionPrompt = PlainLabel("lCaptionPrompt", "Enter your caption for this picture:",
                                FEnterCaptionPage);
    FCaptionPrompt->setFont(ArialFont(13, true));
    FCaptionPrompt->setFixedHeight(30);
    FCaptionPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(FCaptionPrompt);

    FCaptionPanel = new QFrame(FEnterCaptionPage);
    FCaptionPanel->setObjectName("pCaption");
    auto* panel = new QVBoxLayout(FCaptionPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    FCaptionEdit = new TCaptionEdit(FCaptionPanel);
    FCaptionEdit->setFont(ArialFont(21));
    FCaptionEdit->OnEnterKey = [this] {
        bool swallowed = false;
        Guard([&] { swallowed = CaptionEnterKey(); });
        return swallowed;
    };
    connect(FCaptionEdit, &QTextEdit::textChanged, this, [this] { Guard([this] { CaptionChanged(); }); });
    panel->addWidget(FCaptionEdit);
    layout->addWidget(FCaptionPanel, 1);

    FCaptionButtons = new QWidget(FEnterCaptionPage);
    FCaptionButtons->setObjectName("pCaptionButtons");
    FCaptionButtons->setFixedHeight(36);
    auto* buttons = new QHBoxLayout(FCaptionButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    FCaptionResult = PlainLabel("lCaptionResult", QString(), FCaptionButtons);
    FCaptionResult->setFont(ArialFont(13));
    FCaptionResult->setAlignment(Qt::AlignCenter);
    // A refusal naming characters takes two lines of the strip.
    FCaptionResult->setWordWrap(true);
    FCaptionResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(FCaptionResult, 1);
    auto* sendPanel = new QWidget(FCaptionButtons);
    sendPanel->setObjectName("pSendCaption");
    sendPanel->setFixedWidth(112);
    FSendButton = new QToolButton(sendPanel);
    FSendButton->setObjectName("btSendCaption");
    FSendButton->setGeometry(9, 6, 95, 25);
    FSendButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FSendButton->setAutoRaise(true);
    // Only Tab reaches it: a click leaves the focus where it was, so Space in the chat
    // input never lands here.
    FSendButton->setFocusPolicy(Qt::TabFocus);
    FSendButton->setCursor(Qt::PointingHandCursor);
    connect(FSendButton, &QToolButton::clicked, this, [this] {
        if (FSendButtonAction) FSendButtonAction->trigger();
    });
    SetSendAction(FSendCaptionAction);
    buttons->addWidget(sendPanel);
    layout->addWidget(FCaptionButtons);
    return FEnterCaptionPage;
}

namespace {
constexpr int kCaptionsTitleClearance = 8;
constexpr int kRoundLineHeight = 24;
} // namespace

QWidget* TRoomView::BuildRoundLine() {
    FRoundLinePanel = new QWidget(this);
    FRoundLinePanel->setObjectName("pRoundLine");
    FRoundLinePanel->setFixedHeight(kRoundLineHeight);
    auto* row = new QHBoxLayout(FRoundLinePanel);
    row->setContentsMargins(8, 2, 0, 2);
    row->setSpacing(8);
    FRoundLine = PlainLabel("lRoundLine", QString(), FRoundLinePanel);
    FRoundLine->setFont(ArialFont(12, true));
    FRoundLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long line is cut at the label's end rather than widening the page.
    FRoundLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FRoundLine->setMinimumWidth(1);
    row->addWidget(FRoundLine, 1);
    FHowToPlay = new QToolButton(FRoundLinePanel);
    FHowToPlay->setObjectName("btHowToPlay");
    FHowToPlay->setText("How to play");
    FHowToPlay->setToolTip("The rules of the game (Shift+F1)");
    FHowToPlay->setAccessibleName("How to play");
    FHowToPlay->setAutoRaise(true);
    FHowToPlay->setCursor(Qt::PointingHandCursor);
    FHowToPlay->setFocusPolicy(Qt::TabFocus);
    FHowToPlay->setFont(ArialFont(12));
    connect(FHowToPlay, &QToolButton::clicked, this, [this] { emit HowToPlayRequested(); });
    row->addWidget(FHowToPlay);
    return FRoundLinePanel;
}

QWidget* TRoomView::BuildCaptionsPage() {
    FCaptionsPage = new QWidget;
    FCaptionsPage->setObjectName("tsCaptions");
    auto* layout = new QVBoxLayout(FCaptionsPage);
    // The frame's captions title floats over the top of the work area; the grid starts
    // below it, so its first row is never covered.
    layout->setContentsMargins(0, kCaptionsTitleClearance, 0, 0);
    FGrid = new TCaptionsGrid(FCaptionsPage);
    connect(FGrid, &TCaptionsGrid::VoteCast, this, [this](int row) { Guard([this, row] { VoteCast(row); }); });
    connect(FGrid, &TCaptionsGrid::OwnCaptionPicked, this, [this] { Guard([this] { OwnCaptionPicked(); }); });
    layout->addWidget(FGrid);
    return FCaptionsPage;
}

void TRoomView::SetSendAction(QAction* action) {
    FSendButtonAction = action;
    FSendButton->setText(action->text());
    const QString hint = action->toolTip();
    FSendButton->setToolTip(hint);
    FSendButton->setAccessibleName(action->text());
    FSendButton->setAccessibleDescription(hint);
    // As wide as its text needs ("Retract caption" is the longer), at any scale.
    FSendButton->ensurePolished();
    const QSize wanted = FSendButton->sizeHint();
    const int width = std::max(95, wanted.width() + 4);
    FSendButton->resize(width, std::max(25, wanted.height()));
    FSendButton->parentWidget()->setFixedWidth(width + 17);
}

void TRoomView::ShowIdlePage() {
    FCaptions->setCurrentWidget(FIdlePage);
    UpdateRoundLine();
}

QWidget* TRoomView::TimeLeftDisplay() const { return FTimeLeft; }
QWidget* TRoomView::CaptionEntry() const { return FCaptionEdit; }
QWidget* TRoomView::CaptionsGrid() const { return FGrid; }
QWidget* TRoomView::CurrentCaptionPage() const { return FCaptions->currentWidget(); }
int TRoomView::CaptionsTag() const { return FCaptionsTag; }
void TRoomView::SetCaptionsTag(int tag) { FCaptionsTag = tag; }

void TRoomView::RefreshPictures() {
    if (FTimeLeft) FTimeLeft->SetTimerPicture(FContext.Look.Picture("timer.bmp"));
}

void TRoomView::ApplySkinColors(const TSkinColors& c) {
    FColors = c;
    StyleRoomParts(*this, c);
    FGrid->SetColors(c.Content, c.Text, c.Winner);
    FGrid->SetText2Color(c.Text2);
    FWinnerPage->SetColors(c.Panel, c.Text, c.Winner);
}

bool TRoomView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPictureInfo) {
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

} // namespace kep::ui
