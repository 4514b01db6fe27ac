// The frame's controls, one function per area, with the design's sizes.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uEdgeGrip.h"
#include "ui/main/uFramePicture.h"
#include "ui/room/uRoomView.h"
#include "ui/widgets/uFonts.h"
#include "ui/widgets/uImageButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace kep::ui {

namespace {

// These sizes are shared between the Create functions, which fix the picture panels, and the
// Layout functions, which subtract them from the current width. Change one and both follow.
constexpr int kTopPictureHeight = 100;
constexpr int kTopLeftWidth = 186;
constexpr int kTopRightWidth = 466;
// The strip is 15 high while its buttons are made 16 high, so LayoutTitleArea starts them one
// pixel above the strip.
constexpr int kButtonsHeight = 15;
// The corners are squares of kBevelTop and kBevelBottom. The work area loses 2 * 23 = 46 pixels of
// width and 22 + 23 = 45 of height to the frame.
constexpr int kBevelTop = 22;
constexpr int kBevelBottom = 23;
constexpr int kBevelSide = 23;

// Plain text keeps Qt from reading markup in what is shown, so a name with angle brackets appears
// as typed. The parent owns the label.
QLabel* Label(QWidget* parent, const char* name, const QFont& font, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

// The object name and the name given to screen readers are separate: several panels share one
// spoken name, but their object names differ.
QWidget* Panel(QWidget* parent, const char* name, const char* accessible) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

}  // namespace

// The position is in the parent's coordinates, and no layout manages the button, so it stays there
// until someone moves it.
TImageButton* TFormMain::TitleButton(QWidget* parent, const char* name, const char* hint,
                                     QSize size, QPoint at) {
    auto* b = new TImageButton(name, hint, size, parent);
    b->move(at);
    return b;
}

// FRoom must exist before this runs, since its time display is taken over below. Parts that depend
// on the window's width get no geometry here; LayoutTitleArea gives it to them.
void TFormMain::CreateTitleArea() {
    FUi->pTop = Panel(this, "pTop", "Title");
    FUi->pTop->setAttribute(Qt::WA_StyledBackground);

    // The middle lies under the left panel, which stays in front.
    FUi->pTopMiddle = Panel(FUi->pTop, "pTopMiddle", "Title");
    FUi->imTopMiddle = new TFramePicture("imTopMiddle", true, FUi->pTopMiddle);
    FUi->pTopLeft = Panel(FUi->pTop, "pTopLeft", "Title");
    FUi->pTopLeft->setFixedSize(kTopLeftWidth, kTopPictureHeight);
    FUi->imTopLeft = new TFramePicture("imTopLeft", false, FUi->pTopLeft);
    FUi->imTopLeft->setGeometry(0, 0, kTopLeftWidth, kTopPictureHeight);
    FUi->pTopRight = Panel(FUi->pTop, "pTopRight", "Title");
    FUi->pTopRight->setFixedSize(kTopRightWidth, kTopPictureHeight);
    FUi->imTopRight = new TFramePicture("imTopRight", false, FUi->pTopRight);
    FUi->imTopRight->setGeometry(0, 0, kTopRightWidth, kTopPictureHeight);

    FUi->imUserPicture = new TFramePicture("imUserPicture", true, FUi->pTopLeft);
    FUi->imUserPicture->setAccessibleName("Your photo");
    FUi->imUserPicture->setGeometry(118, 28, 51, 50);
    FUi->imUserPicture->hide();
    FUi->lConnected =
        Label(FUi->pTopLeft, "lConnected", PixelFont("MS Sans Serif", 11, false), Qt::AlignCenter);
    FUi->lConnected->setAccessibleDescription("Connection time");
    FUi->lConnected->setGeometry(19, 40, 73, 28);
    FUi->bFormSize = Panel(FUi->pTopLeft, "bFormSize", "Window size");
    FUi->bFormSize->setGeometry(0, 0, 32, 32);
    FUi->bFormSize->hide();

    // Both info panels and their labels are left without a size, because their width follows the
    // window.
    FUi->pInfo = Panel(FUi->pTop, "pInfo", "Location");
    FUi->lLocationInfo = Label(FUi->pInfo, "lLocationInfo", PixelFont("Arial", 15, true),
                               Qt::AlignLeft | Qt::AlignVCenter);
    FUi->lUserInfo = Label(FUi->pInfo, "lUserInfo", PixelFont("Arial", 13, true),
                           Qt::AlignLeft | Qt::AlignVCenter);
    FUi->pRankInfo = Panel(FUi->pTop, "pRankInfo", "Rank");
    FUi->lRankInfo = Label(FUi->pRankInfo, "lRankInfo", PixelFont("Arial", 13, true),
                           Qt::AlignLeft | Qt::AlignVCenter);

    // The three share the tray of the title picture (from x 100 to the right edge) with
    // two pixels between them, so that all of them show whole.
    FUi->btBack = TitleButton(FUi->pTopRight, "btBack", "Return back", {134, 24}, {99, 77});
    // Back ends at 99 + 134 = 233, so Refresh starts at 235. Refresh ends at 331, so Next starts
    // at 333 and ends at 461, inside the 466 of the panel.
    FUi->btRefresh =
        TitleButton(FUi->pTopRight, "btRefresh", "Refresh current scope", {96, 24}, {235, 77});
    FUi->btNext = TitleButton(FUi->pTopRight, "btNext", "Forward", {128, 24}, {333, 77});
    FUi->btMinimize = TitleButton(FUi->pTopRight, "btMinimize", "Minimize", {18, 15}, {398, 3});
    FUi->btMaximize = TitleButton(FUi->pTopRight, "btMaximize", "Maximize", {18, 15}, {420, 3});
    FUi->btClose = TitleButton(FUi->pTopRight, "btClose", "Close", {18, 15}, {442, 3});

    // The room view's time-left display sits in the title area, under the window's own
    // buttons and above the navigation buttons' tray; hidden until a game shows it.
    FUi->pTimeLeft = FRoom->TimeLeftDisplay();
    // The room view may have no such display, and then the title goes without it.
    if (FUi->pTimeLeft) {
        // The new parent takes over ownership and the coordinates. The display spans y 27 to 63,
        // between the window buttons, which end at 18, and the tray buttons at 77.
        FUi->pTimeLeft->setParent(FUi->pTopRight);
        FUi->pTimeLeft->setGeometry(404, 27, 50, 36);
        FUi->pTimeLeft->hide();
    }

    CreateButtonsStrip();
}

// The y of 0 is provisional, as LayoutTitleArea sets the real one. The buttons stand 114 apart but
// are 115 wide, so each later one overlaps its neighbour by one pixel column: the first ends at
// 131, the second starts at 130.
void TFormMain::CreateButtonsStrip() {
    FUi->imButtons = new TFramePicture("imButtons", true, FUi->pTop);
    FUi->imButtons->setAccessibleName("Buttons");
    FUi->btSettings =
        TitleButton(FUi->pTop, "btSettings", "Customization settings", {115, 16}, {16, 0});
    FUi->btMyInfo =
        TitleButton(FUi->pTop, "btMyInfo", "View/Change user profile", {115, 16}, {130, 0});
    FUi->btAbout = TitleButton(FUi->pTop, "btAbout", "Show KEP about info", {115, 16}, {244, 0});
    FUi->btQuit = TitleButton(FUi->pTop, "btQuit", "Leave KEP", {115, 16}, {358, 0});
}

// Works from the current width of pTop, which must be set first, and has to run again when that
// width changes, because no Qt layout manages these widgets.
void TFormMain::LayoutTitleArea() {
    const int w = FUi->pTop->width();
    FUi->pTopLeft->move(0, 0);
    FUi->pTopRight->move(w - kTopRightWidth, 0);
    // The middle runs from the left edge to the right panel. The clamp keeps the width from going
    // negative in a window narrower than 466.
    FUi->pTopMiddle->setGeometry(0, 0, std::max(0, w - kTopRightWidth),
                                 kTopHeight - kButtonsHeight);
    FUi->imTopMiddle->setGeometry(FUi->pTopMiddle->rect());
    // FUi->pInfo and FUi->pRankInfo keep their design margins on both sides.
    FUi->pInfo->setGeometry(183, 18, std::max(0, w - 183 - (kDesignWidth - 585)), 49);
    // At design width pInfo is 585 - 183 = 402 wide, so its labels get 390, with 6 pixels free on
    // both sides.
    FUi->lLocationInfo->setGeometry(6, 3, FUi->pInfo->width() - 12, 20);
    FUi->lUserInfo->setGeometry(6, 27, FUi->pInfo->width() - 12, 18);
    // At design width this panel ends at 489 and is 306 wide. It starts at y 64 while pInfo ends
    // at 67, so the two overlap by three pixels.
    FUi->pRankInfo->setGeometry(183, 64, std::max(0, w - 183 - (kDesignWidth - 489)), 25);
    FUi->lRankInfo->setGeometry(6, 4, FUi->pRankInfo->width() - 12, 18);
    FUi->imButtons->setGeometry(0, kTopHeight - kButtonsHeight, w, kButtonsHeight);
    // With a height of 16 the buttons end exactly at kTopHeight.
    const int by = kTopHeight - kButtonsHeight - 1;
    // The x from creation is kept. Raising from left to right puts the later button on top in the
    // shared pixel column.
    for (TImageButton* b : {FUi->btSettings, FUi->btMyInfo, FUi->btAbout, FUi->btQuit}) {
        b->move(b->x(), by);
        b->raise();
    }
    // The order counts: pInfo and pRankInfo start at x 183, inside the 186 wide left panel, so
    // they must come after it. The right panel is raised last and stays in front where a narrow
    // window pushes things together.
    FUi->pTopLeft->raise();
    FUi->pInfo->raise();
    FUi->pRankInfo->raise();
    FUi->pTopRight->raise();
}

// The title is a child of the window, not of pTop. The label is made after the three pictures and
// so lies over them.
void TFormMain::CreateCaptionsTitle() {
    FUi->pCaptionsTitle = Panel(this, "pCaptionsTitle", "Captions");
    FUi->imPanelCaptionsTitle_Left =
        new TFramePicture("imPanelCaptionsTitle_Left", false, FUi->pCaptionsTitle);
    FUi->imPanelCaptionsTitle_Middle =
        new TFramePicture("imPanelCaptionsTitle_Middle", true, FUi->pCaptionsTitle);
    FUi->imPanelCaptionsTitle_Right =
        new TFramePicture("imPanelCaptionsTitle_Right", false, FUi->pCaptionsTitle);
    FUi->lCaptionsTitle = Label(FUi->pCaptionsTitle, "lCaptionsTitle",
                                PixelFont("MS Sans Serif", 13, true), Qt::AlignCenter);
    FUi->pCaptionsTitle->hide();
}

// Works in window coordinates and reads the end pictures anew at each call, so it must run again
// after a picture or the window's width changes.
void TFormMain::PlaceCaptionsTitle() {
    // 408,116 and 361 wide at design size, keeping the right margin as the window grows.
    const int w = std::max(0, width() - 408 - (kDesignWidth - 769));
    FUi->pCaptionsTitle->setGeometry(408, 116, w, 26);
    const int side = 12;
    // A missing picture still reserves 12 pixels. The device independent size counts layout
    // pixels, so a picture 24 pixels wide at ratio 2 takes 12. Only the width is used; the height
    // stays 26.
    const QSize ls =
        FUi->imPanelCaptionsTitle_Left->Picture().isNull()
            ? QSize(side, 26)
            : FUi->imPanelCaptionsTitle_Left->Picture().deviceIndependentSize().toSize();
    const QSize rs =
        FUi->imPanelCaptionsTitle_Right->Picture().isNull()
            ? QSize(side, 26)
            : FUi->imPanelCaptionsTitle_Right->Picture().deviceIndependentSize().toSize();
    FUi->imPanelCaptionsTitle_Left->setGeometry(0, 0, ls.width(), 26);
    FUi->imPanelCaptionsTitle_Right->setGeometry(w - rs.width(), 0, rs.width(), 26);
    // The middle fills what the ends leave: with two ends of 12 and a width of 361 it starts at 12
    // and is 337 wide.
    FUi->imPanelCaptionsTitle_Middle->setGeometry(ls.width(), 0,
                                                  std::max(0, w - ls.width() - rs.width()), 26);
    // The label spans the ends too, so the text is centred on the whole title even when the end
    // pictures differ in width.
    FUi->lCaptionsTitle->setGeometry(FUi->pCaptionsTitle->rect());
    // The title area and the frame are its siblings in the window, so it has to be brought in
    // front of them. Raising does not show a hidden title.
    FUi->pCaptionsTitle->raise();
}

// Builds the frame's pictures first and the work area last; sizes come later from LayoutFrame.
void TFormMain::CreateFrame() {
    FUi->pBottom = Panel(this, "pBottom", "Frame");
    FUi->pBottom->setAttribute(Qt::WA_StyledBackground);
    FUi->pBevelTop = Panel(FUi->pBottom, "pBevelTop", "Frame");
    FUi->imBevelLT = new TFramePicture("imBevelLT", false, FUi->pBevelTop);
    FUi->imBevelTop = new TFramePicture("imBevelTop", true, FUi->pBevelTop);
    FUi->imBevelRT = new TFramePicture("imBevelRT", false, FUi->pBevelTop);
    FUi->pBevelBottom = Panel(FUi->pBottom, "pBevelBottom", "Frame");
    FUi->imBevelLB = new TFramePicture("imBevelLB", false, FUi->pBevelBottom);
    FUi->imBevelBottom = new TFramePicture("imBevelBottom", true, FUi->pBevelBottom);
    FUi->imBevelRB = new TFramePicture("imBevelRB", false, FUi->pBevelBottom);
    FUi->imBevelLeft = new TFramePicture("imBevelLeft", true, FUi->pBottom);
    FUi->imBevelRight = new TFramePicture("imBevelRight", true, FUi->pBottom);
    // The search goes through all levels below pBottom, so it must run before CreateWorkArea, or
    // the pages, chat and splitters would lose their own accessible names.
    for (QWidget* w : FUi->pBottom->findChildren<QWidget*>()) w->setAccessibleName("Frame");
    CreateWorkArea();
}

// Corners keep their size and the edges between them stretch. For a frame of 800 by 500 the top
// edge is 756 wide, the sides are 455 high and the work area is 754 by 455.
void TFormMain::LayoutFrame() {
    const int w = FUi->pBottom->width(), h = FUi->pBottom->height();
    FUi->pBevelTop->setGeometry(0, 0, w, kBevelTop);
    FUi->imBevelLT->setGeometry(0, 0, kBevelTop, kBevelTop);
    FUi->imBevelTop->setGeometry(kBevelTop, 0, std::max(0, w - 2 * kBevelTop), kBevelTop);
    FUi->imBevelRT->setGeometry(w - kBevelTop, 0, kBevelTop, kBevelTop);
    FUi->pBevelBottom->setGeometry(0, h - kBevelBottom, w, kBevelBottom);
    FUi->imBevelLB->setGeometry(0, 0, kBevelBottom, kBevelBottom);
    FUi->imBevelBottom->setGeometry(kBevelBottom, 0, std::max(0, w - 2 * kBevelBottom),
                                    kBevelBottom);
    FUi->imBevelRB->setGeometry(w - kBevelBottom, 0, kBevelBottom, kBevelBottom);
    const int inner = std::max(0, h - kBevelTop - kBevelBottom);
    FUi->imBevelLeft->setGeometry(0, kBevelTop, kBevelSide, inner);
    FUi->imBevelRight->setGeometry(w - kBevelSide, kBevelTop, kBevelSide, inner);
    // Giving the work area its size also makes its box layout resize the main splitter.
    FUi->pBottomWorkArea->setGeometry(kBevelSide, kBevelTop, std::max(0, w - 2 * kBevelSide),
                                      inner);
}

// FLobby, FRoom, FChat and FUsers must exist before this call, since they are put into the pages
// and splitters here and get new parents.
void TFormMain::CreateWorkArea() {
    FUi->pBottomWorkArea = Panel(FUi->pBottom, "pBottomWorkArea", "Work area");
    auto* layout = new QVBoxLayout(FUi->pBottomWorkArea);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi->splMain = new QSplitter(Qt::Vertical, FUi->pBottomWorkArea);
    FUi->splMain->setObjectName("splMain");
    FUi->splMain->setAccessibleName("Splitter");
    FUi->splMain->setHandleWidth(10);
    FUi->splMain->setOpaqueResize(true);
    // A drag stops at a pane's minimum instead of folding it away; for the pages that is the 180
    // set below.
    FUi->splMain->setChildrenCollapsible(false);
    layout->addWidget(FUi->splMain);

    FUi->pcDesignTabs = new QStackedWidget(FUi->splMain);
    FUi->pcDesignTabs->setObjectName("pcDesignTabs");
    FUi->pcDesignTabs->setAccessibleName("Pages");
    FUi->pcDesignTabs->setMinimumHeight(180);
    // The lobby becomes page 0 and, as the first one added, the current page. The room is page 1.
    FUi->pcDesignTabs->addWidget(FLobby);
    FUi->pcDesignTabs->addWidget(FRoom);
    FUi->pcDesignTabs->setAttribute(Qt::WA_StyledBackground);

    FUi->pChat = Panel(FUi->splMain, "pChat", "Chat");
    FUi->pChat->setMinimumWidth(64);
    // Its minimum height is 0: the splitter would otherwise keep the input row's height when
    // a tall picture asks for the whole work area.
    FUi->pChat->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* chatLayout = new QHBoxLayout(FUi->pChat);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    FUi->splUsers = new QSplitter(Qt::Horizontal, FUi->pChat);
    FUi->splUsers->setObjectName("splUsers");
    FUi->splUsers->setAccessibleName("Users splitter");
    FUi->splUsers->setHandleWidth(8);
    FUi->splUsers->setChildrenCollapsible(false);
    FUi->splUsers->addWidget(FChat);
    FUi->splUsers->addWidget(FUsers);
    FUsers->setMinimumWidth(64);
    // When the window widens, the chat takes the new width and the users list keeps its own. The
    // sizes below are shared out in proportion if the real width differs from their sum.
    FUi->splUsers->setStretchFactor(0, 1);
    FUi->splUsers->setStretchFactor(1, 0);
    FUi->splUsers->setSizes({500, 260});
    chatLayout->addWidget(FUi->splUsers);

    // Both were already entered when created with the splitter as parent. Adding again moves a
    // widget to the end, so the two calls together leave the pages at index 0 and the chat at 1,
    // as the stretch factors and sizes below expect.
    FUi->splMain->addWidget(FUi->pcDesignTabs);
    FUi->splMain->addWidget(FUi->pChat);
    // The page area keeps its height as the window grows; the chat panel takes the rest.
    FUi->splMain->setStretchFactor(0, 0);
    FUi->splMain->setStretchFactor(1, 1);
    FUi->splMain->setSizes({402, 62});

    // It belongs to the work area but not to its layout, so it can float over the splitter handle.
    FUi->btAutoheight = new QToolButton(FUi->pBottomWorkArea);
    FUi->btAutoheight->setObjectName("btAutoheight");
    const char* hint =
        "Pressed paperclip allows to avoid auto-height of the top area by the picture size";
    FUi->btAutoheight->setToolTip(hint);
    FUi->btAutoheight->setAccessibleName(hint);
    FUi->btAutoheight->setCheckable(true);
    FUi->btAutoheight->setAutoRaise(true);
    FUi->btAutoheight->setFixedSize(15, 12);
    // A mouse click on the paperclip leaves the keyboard focus where it was, for instance in the
    // chat input.
    FUi->btAutoheight->setFocusPolicy(Qt::TabFocus);
    // This signal comes from dragging the handle; moves made by setSizes or a resize do not send
    // it, hence the event filter as well.
    connect(FUi->splMain, &QSplitter::splitterMoved, this, [this] { PlaceAutoheightButton(); });
    // The paperclip follows the handle wherever the splitter's layout puts it.
    FUi->splMain->handle(1)->installEventFilter(this);
}

// Returns quietly while the button or the two panes are not there yet, as calls can come from
// layout events. Handle 1 is the one between pane 0 and pane 1.
void TFormMain::PlaceAutoheightButton() {
    if (!FUi->btAutoheight || !FUi->splMain || FUi->splMain->count() < 2) return;
    const QWidget* handle = FUi->splMain->handle(1);
    const QPoint at = handle->mapTo(FUi->pBottomWorkArea, QPoint(0, 0));
    // The button's right edge stays 6 pixels inside the work area. It is 12 high on a handle of
    // 10, so it starts one pixel above the handle.
    FUi->btAutoheight->move(FUi->pBottomWorkArea->width() - FUi->btAutoheight->width() - 6,
                            at.y() + (handle->height() - FUi->btAutoheight->height()) / 2);
    FUi->btAutoheight->raise();
}

// Makes one grip per side and per corner, owned by the window. Single edges are wrapped in
// Qt::Edges so that the list has one element type.
void TFormMain::CreateEdgeGrips() {
    for (Qt::Edges e :
         {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
          Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
          Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        new TEdgeGrip(e, this);
}

}  // namespace kep::ui
