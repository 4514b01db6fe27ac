// The frame's controls, one function per area, with the design's sizes.
#include "ui/main/umain.h"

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

// Builds the main window's controls and places many of them by arithmetic on fixed design sizes.
// The Create functions make the widgets; the Layout and Place functions set geometry from the
// current size, so they can run again after a resize but need the widgets to exist first.
// CreateTitleArea goes on to the buttons strip and CreateFrame to the work area. FLobby, FRoom,
// FChat and FUsers have to exist beforehand, because they are used or put into the pages and
// splitters here. Where widgets overlap, the order of creation and the raise calls decide which
// lies on top.
constexpr int kTopPictureHeight = 100;
constexpr int kTopLeftWidth = 186;
constexpr int kTopRightWidth = 466;
constexpr int kButtonsHeight = 15;
constexpr int kBevelTop = 22;
constexpr int kBevelBottom = 23;
constexpr int kBevelSide = 23;

QLabel* Label(QWidget* parent, const char* name, const QFont& font, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // Without this a label guesses the format, and text that looks like markup would be rendered
    // instead of shown as it is.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

QWidget* Panel(QWidget* parent, const char* name, const char* accessible) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

} // namespace

TImageButton* TFormMain::TitleButton(QWidget* parent, const char* name, const char* hint,
                                     QSize size, QPoint at) {
    auto* b = new TImageButton(name, hint, size, parent);
    b->move(at);
    return b;
}

// The side panels get their fixed sizes here; the middle panel, the information panels and the
// strip get theirs in LayoutTitleArea. pTopMiddle is created before pTopLeft and pTopRight because
// a later sibling lies above an earlier one.
void TFormMain::CreateTitleArea() {
    pTop = Panel(this, "pTop", "Title");
    pTop->setAttribute(Qt::WA_StyledBackground);

    // The middle lies under the left panel, which stays in front.
    pTopMiddle = Panel(pTop, "pTopMiddle", "Title");
    imTopMiddle = new TFramePicture("imTopMiddle", true, pTopMiddle);
    pTopLeft = Panel(pTop, "pTopLeft", "Title");
    pTopLeft->setFixedSize(kTopLeftWidth, kTopPictureHeight);
    imTopLeft = new TFramePicture("imTopLeft", false, pTopLeft);
    imTopLeft->setGeometry(0, 0, kTopLeftWidth, kTopPictureHeight);
    pTopRight = Panel(pTop, "pTopRight", "Title");
    pTopRight->setFixedSize(kTopRightWidth, kTopPictureHeight);
    imTopRight = new TFramePicture("imTopRight", false, pTopRight);
    imTopRight->setGeometry(0, 0, kTopRightWidth, kTopPictureHeight);

    imUserPicture = new TFramePicture("imUserPicture", true, pTopLeft);
    imUserPicture->setAccessibleName("Your photo");
    imUserPicture->setGeometry(118, 28, 51, 50);
    imUserPicture->hide();
    lConnected = Label(pTopLeft, "lConnected", PixelFont("MS Sans Serif", 11, false),
                       Qt::AlignCenter);
    lConnected->setAccessibleDescription("Connection time");
    lConnected->setGeometry(19, 40, 73, 28);
    bFormSize = Panel(pTopLeft, "bFormSize", "Window size");
    bFormSize->setGeometry(0, 0, 32, 32);
    bFormSize->hide();

    pInfo = Panel(pTop, "pInfo", "Location");
    lLocationInfo = Label(pInfo, "lLocationInfo", PixelFont("Arial", 15, true),
                          Qt::AlignLeft | Qt::AlignVCenter);
    lUserInfo = Label(pInfo, "lUserInfo", PixelFont("Arial", 13, true),
                      Qt::AlignLeft | Qt::AlignVCenter);
    pRankInfo = Panel(pTop, "pRankInfo", "Rank");
    lRankInfo = Label(pRankInfo, "lRankInfo", PixelFont("Arial", 13, true),
                      Qt::AlignLeft | Qt::AlignVCenter);

    // The three share the tray of the title picture (from x 100 to the right edge) with
    // two pixels between them, so that all of them show whole.
    btBack = TitleButton(pTopRight, "btBack", "Return back", {134, 24}, {99, 77});
    // btBack ends at 99 + 134 = 233, so this one starts at 235; it ends at 331, btNext starts at
    // 333 and ends at 461 of the panel's 466. A change of one width moves the buttons after it.
    btRefresh = TitleButton(pTopRight, "btRefresh", "Refresh current scope", {96, 24}, {235, 77});
    btNext = TitleButton(pTopRight, "btNext", "Forward", {128, 24}, {333, 77});
    // The three window buttons are 18 wide and start 22 apart, which leaves gaps of 4; the last
    // ends at 442 + 18 = 460.
    btMinimize = TitleButton(pTopRight, "btMinimize", "Minimize", {18, 15}, {398, 3});
    btMaximize = TitleButton(pTopRight, "btMaximize", "Maximize", {18, 15}, {420, 3});
    btClose = TitleButton(pTopRight, "btClose", "Close", {18, 15}, {442, 3});

    // The room view's time-left display sits in the title area, under the window's own
    // buttons and above the navigation buttons' tray; hidden until a game shows it.
    pTimeLeft = FRoom->TimeLeftDisplay();
    // The room view may have no such display, and the title area then goes without it.
    if (pTimeLeft) {
        // The new parent takes the display out of the room page, so it no longer depends on which
        // page is shown.
        pTimeLeft->setParent(pTopRight);
        // The window buttons end at 3 + 15 = 18 and the navigation buttons start at 77, so the
        // span from 27 to 63 is clear of both.
        pTimeLeft->setGeometry(404, 27, 50, 36);
        pTimeLeft->hide();
    }

    CreateButtonsStrip();
}

// The buttons start 114 apart but are 115 wide, so neighbours share one column of pixels. Their y
// of 0 is provisional: LayoutTitleArea moves them down to the strip and keeps the x given here.
void TFormMain::CreateButtonsStrip() {
    imButtons = new TFramePicture("imButtons", true, pTop);
    imButtons->setAccessibleName("Buttons");
    btSettings = TitleButton(pTop, "btSettings", "Customization settings", {115, 16}, {16, 0});
    btMyInfo = TitleButton(pTop, "btMyInfo", "View/Change user profile", {115, 16}, {130, 0});
    btAbout = TitleButton(pTop, "btAbout", "Show KEP about info", {115, 16}, {244, 0});
    btQuit = TitleButton(pTop, "btQuit", "Leave KEP", {115, 16}, {358, 0});
}

void TFormMain::LayoutTitleArea() {
    const int w = pTop->width();
    pTopLeft->move(0, 0);
    pTopRight->move(w - kTopRightWidth, 0);
    // In a window narrower than the right panel the difference is negative; the clamp makes the
    // width 0.
    pTopMiddle->setGeometry(0, 0, std::max(0, w - kTopRightWidth), kTopHeight - kButtonsHeight);
    imTopMiddle->setGeometry(pTopMiddle->rect());
    // pInfo and pRankInfo keep their design margins on both sides.
    pInfo->setGeometry(183, 18, std::max(0, w - 183 - (kDesignWidth - 585)), 49);
    lLocationInfo->setGeometry(6, 3, pInfo->width() - 12, 20);
    lUserInfo->setGeometry(6, 27, pInfo->width() - 12, 18);
    // At the design width this gives 489 - 183 = 306, and the rule for pInfo gives 585 - 183 =
    // 402; a window 100 wider adds 100 to both.
    pRankInfo->setGeometry(183, 64, std::max(0, w - 183 - (kDesignWidth - 489)), 25);
    lRankInfo->setGeometry(6, 4, pRankInfo->width() - 12, 18);
    imButtons->setGeometry(0, kTopHeight - kButtonsHeight, w, kButtonsHeight);
    // The buttons are 16 high and the strip 15, so starting one pixel above the strip makes them
    // end exactly at kTopHeight.
    const int by = kTopHeight - kButtonsHeight - 1;
    for (TImageButton* b : {btSettings, btMyInfo, btAbout, btQuit}) {
        b->move(b->x(), by);
        b->raise();
    }
    // The last one raised lies on top. pInfo ends at 18 + 49 = 67 while pRankInfo starts at 64, so
    // pRankInfo covers the three rows they share, and pTopRight stays above both with its buttons.
    pTopLeft->raise();
    pInfo->raise();
    pRankInfo->raise();
    pTopRight->raise();
}

void TFormMain::CreateCaptionsTitle() {
    pCaptionsTitle = Panel(this, "pCaptionsTitle", "Captions");
    imPanelCaptionsTitle_Left = new TFramePicture("imPanelCaptionsTitle_Left", false, pCaptionsTitle);
    imPanelCaptionsTitle_Middle = new TFramePicture("imPanelCaptionsTitle_Middle", true, pCaptionsTitle);
    imPanelCaptionsTitle_Right = new TFramePicture("imPanelCaptionsTitle_Right", false, pCaptionsTitle);
    lCaptionsTitle = Label(pCaptionsTitle, "lCaptionsTitle", PixelFont("MS Sans Serif", 13, true),
                           Qt::AlignCenter);
    pCaptionsTitle->hide();
}

void TFormMain::PlaceCaptionsTitle() {
    // 408,116 and 361 wide at design size, keeping the right margin as the window grows.
    const int w = std::max(0, width() - 408 - (kDesignWidth - 769));
    // At the design width w is 769 - 408 = 361; a window 100 wider gives 461 with the same right
    // margin.
    pCaptionsTitle->setGeometry(408, 116, w, 26);
    const int side = 12;
    // The picture's size is taken in logical pixels: 24 by 52 at a pixel ratio of 2 counts as 12
    // by 26. A null picture falls back to a width of 12, so the end piece keeps its place.
    const QSize ls = imPanelCaptionsTitle_Left->Picture().isNull()
                         ? QSize(side, 26)
                         : imPanelCaptionsTitle_Left->Picture().deviceIndependentSize().toSize();
    const QSize rs = imPanelCaptionsTitle_Right->Picture().isNull()
                         ? QSize(side, 26)
                         : imPanelCaptionsTitle_Right->Picture().deviceIndependentSize().toSize();
    imPanelCaptionsTitle_Left->setGeometry(0, 0, ls.width(), 26);
    imPanelCaptionsTitle_Right->setGeometry(w - rs.width(), 0, rs.width(), 26);
    // The middle takes what the ends leave: with two ends of 12 in a bar of 361 it is 337 wide.
    imPanelCaptionsTitle_Middle->setGeometry(ls.width(), 0, std::max(0, w - ls.width() - rs.width()), 26);
    // The text spans the whole bar, so it is centred on the bar even when the two ends differ in
    // width.
    lCaptionsTitle->setGeometry(pCaptionsTitle->rect());
    // The bar is a child of the window beside pTop and pBottom, so it has to be brought above them
    // to be seen where they overlap.
    pCaptionsTitle->raise();
}

void TFormMain::CreateFrame() {
    pBottom = Panel(this, "pBottom", "Frame");
    pBottom->setAttribute(Qt::WA_StyledBackground);
    pBevelTop = Panel(pBottom, "pBevelTop", "Frame");
    imBevelLT = new TFramePicture("imBevelLT", false, pBevelTop);
    imBevelTop = new TFramePicture("imBevelTop", true, pBevelTop);
    imBevelRT = new TFramePicture("imBevelRT", false, pBevelTop);
    pBevelBottom = Panel(pBottom, "pBevelBottom", "Frame");
    imBevelLB = new TFramePicture("imBevelLB", false, pBevelBottom);
    imBevelBottom = new TFramePicture("imBevelBottom", true, pBevelBottom);
    imBevelRB = new TFramePicture("imBevelRB", false, pBevelBottom);
    imBevelLeft = new TFramePicture("imBevelLeft", true, pBottom);
    imBevelRight = new TFramePicture("imBevelRight", true, pBottom);
    // The search goes through all levels of children, so it must run before CreateWorkArea: later
    // it would rename the work area, the splitters and the views to Frame as well.
    for (QWidget* w : pBottom->findChildren<QWidget*>()) w->setAccessibleName("Frame");
    CreateWorkArea();
}

// The corners are squares as large as their bar is high, and the stretched pieces fill the space
// between them. With w = 800 the top row is 22 + 756 + 22 and the bottom row 23 + 754 + 23.
void TFormMain::LayoutFrame() {
    const int w = pBottom->width(), h = pBottom->height();
    pBevelTop->setGeometry(0, 0, w, kBevelTop);
    imBevelLT->setGeometry(0, 0, kBevelTop, kBevelTop);
    imBevelTop->setGeometry(kBevelTop, 0, std::max(0, w - 2 * kBevelTop), kBevelTop);
    imBevelRT->setGeometry(w - kBevelTop, 0, kBevelTop, kBevelTop);
    pBevelBottom->setGeometry(0, h - kBevelBottom, w, kBevelBottom);
    imBevelLB->setGeometry(0, 0, kBevelBottom, kBevelBottom);
    imBevelBottom->setGeometry(kBevelBottom, 0, std::max(0, w - 2 * kBevelBottom), kBevelBottom);
    imBevelRB->setGeometry(w - kBevelBottom, 0, kBevelBottom, kBevelBottom);
    // Height between the two bars: h = 500 leaves 500 - 22 - 23 = 455 for both sides and the work
    // area.
    const int inner = std::max(0, h - kBevelTop - kBevelBottom);
    imBevelLeft->setGeometry(0, kBevelTop, kBevelSide, inner);
    imBevelRight->setGeometry(w - kBevelSide, kBevelTop, kBevelSide, inner);
    pBottomWorkArea->setGeometry(kBevelSide, kBevelTop, std::max(0, w - 2 * kBevelSide), inner);
}

void TFormMain::CreateWorkArea() {
    pBottomWorkArea = Panel(pBottom, "pBottomWorkArea", "Work area");
    auto* layout = new QVBoxLayout(pBottomWorkArea);
    layout->setContentsMargins(0, 0, 0, 0);
    splMain = new QSplitter(Qt::Vertical, pBottomWorkArea);
    splMain->setObjectName("splMain");
    splMain->setAccessibleName("Splitter");
    splMain->setHandleWidth(10);
    splMain->setOpaqueResize(true);
    // A pane dragged past its minimum size stops there instead of snapping shut.
    splMain->setChildrenCollapsible(false);
    layout->addWidget(splMain);

    pcDesignTabs = new QStackedWidget(splMain);
    pcDesignTabs->setObjectName("pcDesignTabs");
    pcDesignTabs->setAccessibleName("Pages");
    pcDesignTabs->setMinimumHeight(180);
    // The stack shows the first page added, so the lobby is current until something switches the
    // page.
    pcDesignTabs->addWidget(FLobby);
    pcDesignTabs->addWidget(FRoom);
    pcDesignTabs->setAttribute(Qt::WA_StyledBackground);

    pChat = Panel(splMain, "pChat", "Chat");
    pChat->setMinimumWidth(64);
    // Its minimum height is 0: the splitter would otherwise keep the input row's height when
    // a tall picture asks for the whole work area.
    pChat->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* chatLayout = new QHBoxLayout(pChat);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    splUsers = new QSplitter(Qt::Horizontal, pChat);
    splUsers->setObjectName("splUsers");
    splUsers->setAccessibleName("Users splitter");
    splUsers->setHandleWidth(8);
    splUsers->setChildrenCollapsible(false);
    splUsers->addWidget(FChat);
    splUsers->addWidget(FUsers);
    FUsers->setMinimumWidth(64);
    // Extra width goes to the chat; the users list keeps the width the user gave it.
    splUsers->setStretchFactor(0, 1);
    splUsers->setStretchFactor(1, 0);
    // Starting proportions, not fixed widths: the splitter scales them to the room it has.
    splUsers->setSizes({500, 260});
    chatLayout->addWidget(splUsers);

    // Both panes already have the splitter as parent; adding them in turn fixes the order, pages
    // at 0 and chat at 1. The stretch factors, the sizes and handle(1) below depend on it.
    splMain->addWidget(pcDesignTabs);
    splMain->addWidget(pChat);
    // The page area keeps its height as the window grows; the chat panel takes the rest.
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({402, 62});

    // Left out of the layout on purpose, so that it can float over the splitter's handle where
    // PlaceAutoheightButton puts it.
    btAutoheight = new QToolButton(pBottomWorkArea);
    btAutoheight->setObjectName("btAutoheight");
    const char* hint = "Pressed paperclip allows to avoid auto-height of the top area by the picture size";
    btAutoheight->setToolTip(hint);
    btAutoheight->setAccessibleName(hint);
    btAutoheight->setCheckable(true);
    btAutoheight->setAutoRaise(true);
    btAutoheight->setFixedSize(15, 12);
    // A mouse click does not take the focus, so typing can go on where it was.
    btAutoheight->setFocusPolicy(Qt::TabFocus);
    // This covers a handle dragged by the user; the filter installed below covers moves made by
    // the layout, which eventFilter sees as Move and Resize.
    connect(splMain, &QSplitter::splitterMoved, this, [this] { PlaceAutoheightButton(); });
    // The paperclip follows the handle wherever the splitter's layout puts it.
    splMain->handle(1)->installEventFilter(this);
}

void TFormMain::PlaceAutoheightButton() {
    // Returns while the frame is still being built: handle(1) lies between two panes and needs
    // both of them.
    if (!btAutoheight || !splMain || splMain->count() < 2) return;
    const QWidget* handle = splMain->handle(1);
    // The button is a child of the work area, so the handle's corner is converted to that widget's
    // coordinates.
    const QPoint at = handle->mapTo(pBottomWorkArea, QPoint(0, 0));
    // Six pixels from the right edge: a work area 700 wide gives 700 - 15 - 6 = 679. Vertically it
    // is centred on the handle; with 10 against 12 the offset is -1, so the button reaches one
    // pixel beyond the handle on both sides.
    btAutoheight->move(pBottomWorkArea->width() - btAutoheight->width() - 6,
                       at.y() + (handle->height() - btAutoheight->height()) / 2);
    btAutoheight->raise();
}

// One grip for each side and each corner. No pointer is kept here, so the grips depend on the
// window passed as their parent for their lifetime.
void TFormMain::CreateEdgeGrips() {
    for (Qt::Edges e : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                        Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge,
                        Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge | Qt::LeftEdge,
                        Qt::BottomEdge | Qt::RightEdge})
        new TEdgeGrip(e, this);
}

} // namespace kep::ui
