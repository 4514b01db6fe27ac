// Actions and keys, Back / Next / Refresh, focus cycling, dragging the borderless window
// by its title, maximising and minimising, Always on top.
#include "ui/main/umain.h"

#include "engine/uKepClientEngine.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uFramePicture.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"
#include "ui/widgets/uImageButton.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QWheelEvent>
#include <QWindow>

namespace kep::ui {

namespace {
// Turns keys, button clicks and mouse events into calls on the views, the engine and the window.
// CreateActions ties shortcuts and title buttons to shared actions, which run through the guard,
// and it needs the buttons to exist. Leaving goes through close(), with FReturnToLogon set
// beforehand when the logon page should follow. The window is also the event filter of its own
// controls and of its native handle, which is how it gets title drags, wheel turns, focus changes
// and moves of the splitter's handle.
QAction* Action(QWidget* owner, const char* name, const QString& caption, QKeySequence key,
                std::function<void()> run) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    // The shortcut works wherever the focus is inside this window, but not while another window is
    // active.
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    QObject::connect(a, &QAction::triggered, owner, [run = std::move(run)] { Guard(run); });
    return a;
}
} // namespace

void TFormMain::CreateActions() {
    aExit = Action(this, "aExit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_X), [this] { aExitExecute(); });
    aBack = Action(this, "aBack", "Back", QKeySequence(Qt::ALT | Qt::Key_Left), [this] { aBackExecute(); });
    aNext = Action(this, "aNext", "Next", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { aNextExecute(); });
    aRefresh = Action(this, "aRefresh", "Refresh", QKeySequence(Qt::Key_F5), [this] { aRefreshExecute(); });
    aSettings = Action(this, "aSettings", "Settings", {}, [this] { aSettingsExecute(); });
    aMyInfo = Action(this, "aMyInfo", "My info", {}, [this] { aMyInfoExecute(); });
    aAbout = Action(this, "aAbout", "About", QKeySequence(Qt::Key_F1), [this] { aAboutExecute(); });
    // Keys only: the window owns these and nothing triggers them by hand.
    Action(this, "aTab", "Tabulate", QKeySequence(Qt::Key_Tab), [this] { aTabExecute(); });
    Action(this, "aPgUp", "aPgUp", QKeySequence(Qt::Key_PageUp),
           [this] { FChat->ScrollChat(TChatPane::TScroll::PageUp); });
    Action(this, "aPgDown", "aPgDown", QKeySequence(Qt::Key_PageDown),
           [this] { FChat->ScrollChat(TChatPane::TScroll::PageDown); });
    Action(this, "aCtrlHome", "aCtrlHome", QKeySequence(Qt::CTRL | Qt::Key_Home),
           [this] { FChat->ScrollChat(TChatPane::TScroll::Top); });
    Action(this, "aCtrlEnd", "aCtrlEnd", QKeySequence(Qt::CTRL | Qt::Key_End),
           [this] { FChat->ScrollChat(TChatPane::TScroll::Bottom); });

    // The buttons trigger the actions instead of calling the functions, so they share the guard,
    // and a disabled action stops its button too.
    connect(btBack, &QAbstractButton::clicked, aBack, &QAction::trigger);
    connect(btNext, &QAbstractButton::clicked, aNext, &QAction::trigger);
    connect(btRefresh, &QAbstractButton::clicked, aRefresh, &QAction::trigger);
    connect(btSettings, &QAbstractButton::clicked, aSettings, &QAction::trigger);
    connect(btAbout, &QAbstractButton::clicked, aAbout, &QAction::trigger);
    connect(btQuit, &QAbstractButton::clicked, aExit, &QAction::trigger);
    // Only the click moves the focus to the chat input afterwards; the action by itself leaves it
    // alone.
    connect(btMyInfo, &QAbstractButton::clicked, this, [this] {
        aMyInfo->trigger();
        FocusChatInput(false);
    });
    connect(btClose, &QAbstractButton::clicked, this, [this] { close(); });
    connect(btMinimize, &QAbstractButton::clicked, this, [this] { btMinimizeClick(); });
    connect(btMaximize, &QAbstractButton::clicked, this, [this] { btMaximizeClick(); });
}

void TFormMain::aExitExecute() { close(); }

// Back has three meanings. Without a room the window closes at once, in the lobby only the flag is
// set, and in another room the engine gets the same /leave line a user could type, so the view
// changes when OnRoomLeft arrives.
void TFormMain::aBackExecute() {
    TKepClient& engine = FContext.Engine;
    const TKepClientRoom* room = engine.CurrentRoom();
    if (!room) {
        // Has to be set before close(), which runs FormClose straight away and reads the flag
        // there.
        FReturnToLogon = true;
        close();
    } else if (room->IsLobby) {
        FReturnToLogon = true;  // the next tick closes the window
    } else {
        engine.ParseChatLine("/leave", engine.CurrentRoomId());
    }
}

void TFormMain::aNextExecute() {
    if (InLobby()) FLobby->RequestJoin();
}

void TFormMain::aRefreshExecute() {
    // A refresh asked for during the pause runs once the pause is over.
    if (FRefreshRunning) {
        // Several requests during one pause set the same flag, so three more presses of F5 lead to
        // one more refresh, not three.
        FRefreshAgain = true;
        return;
    }
    FRefreshRunning = true;
    do {
        FRefreshAgain = false;
        TKepClient& engine = FContext.Engine;
        // Guarded inside the loop, so that a failing refresh still reaches the reset of
        // FRefreshRunning; with that flag left set, later refreshes would only be noted and not
        // run.
        Guard([&] {
            UpdateTitle();
            ShowOwnUserInfo();
            FUsers->FillUsersList();
            if (InLobby()) {
                FLobby->FillRoomsList();
                FLobby->RequestRoomsList();
            } else {
                engine.RequestRoomUsers(engine.CurrentRoomId());
            }
        });
        // Shows the new contents before the pause, during which this thread paints nothing.
        QCoreApplication::processEvents();
        FContext.Clock.Sleep(500);
        // Delivers what was pressed during the pause, so that FRefreshAgain is up to date when the
        // loop tests it. The window can be closed in here as well, which is why FClosed is tested
        // too.
        QCoreApplication::processEvents();
    } while (FRefreshAgain && !FClosed);
    FRefreshRunning = false;
}

// Only sends the request; a whois reply arrives later through OnWhoisReply and is queued by
// QueueProfile.
void TFormMain::aMyInfoExecute() { FContext.Engine.RequestWhois(FContext.Engine.OwnUserName()); }

// The first control in the order rooms, caption, grid, input that can take the focus and does not
// have it gets it. In the lobby, for example, the focus goes from the rooms list to the input and
// back.
void TFormMain::aTabExecute() {
    QWidget* rooms = FLobby->RoomsList();
    QWidget* caption = FRoom->CaptionEntry();
    // While the captions are shown the grid takes the caption entry's turn, so a player at
    // the keyboard can reach it and vote with the digits.
    QWidget* grid = FRoom->CaptionsGrid();
    QWidget* input = FChat->Input();
    const bool inputFocused = input && input->hasFocus();
    // Visibility also rules out controls on the page that is not shown, so the lobby and the room
    // need no separate cases.
    auto takes = [](QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    };
    GuardQuiet([&] {
        if (takes(rooms) && !rooms->hasFocus()) rooms->setFocus(Qt::TabFocusReason);
        else if (takes(caption) && !caption->hasFocus()) caption->setFocus(Qt::TabFocusReason);
        else if (takes(grid) && !grid->hasFocus()) grid->setFocus(Qt::TabFocusReason);
        else if (takes(input) && !input->hasFocus()) FChat->FocusChatInput(true);
    });
    if (rooms && rooms->isVisible()) PaintFocusFrame(rooms);
    if (caption && caption->isVisible()) PaintFocusFrame(caption);
    // The input's frame is redrawn only when its focus has changed, by comparison with the state
    // noted before the move.
    if (input && input->hasFocus() != inputFocused) PaintFocusFrame(input);
}

// Full screen counts as maximised because btMaximizeClick uses it when the profile hides the
// taskbar; the next click must then restore.
bool TFormMain::IsMaximizedState() const { return isMaximized() || isFullScreen(); }

void TFormMain::btMaximizeClick() {
    if (IsMaximizedState()) {
        showNormal();
    } else if (FContext.Profile.HideTaskbar) {
        // The whole screen, over the taskbar.
        showFullScreen();
    } else {
        // The work area: the taskbar stays visible.
        showMaximized();
    }
}

void TFormMain::btMinimizeClick() { showMinimized(); }

void TFormMain::ApplyAlwaysOnTop() {
    if (!FContext.Profile.AlwaysOnTop || (windowFlags() & Qt::WindowStaysOnTopHint)) return;
    // Into the topmost band without moving, sizing or activating the window.
    const bool shown = isVisible();
    // Changing a window flag hides the window, so its visibility and geometry are noted first and
    // put back afterwards.
    const QRect geometry = this->geometry();
    // Keeps the show() below from taking the focus from another program; it is reset at the end so
    // that later shows activate as usual.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) {
        setGeometry(geometry);
        show();
    }
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

bool TFormMain::IsDragControl(QObject* watched, bool forDoubleClick) const {
    const QObject* drag[] = {pTop, imTopLeft, pTopMiddle, imTopMiddle, imTopRight, pInfo,
                             lLocationInfo, lUserInfo, pRankInfo, lRankInfo, pCaptionsTitle};
    for (const QObject* o : drag)
        if (o == watched) return true;
    // The photo and the connection label move the window but do not maximise it.
    return !forDoubleClick && (watched == imUserPicture || watched == lConnected);
}

// Hands the drag to the window system, which follows the mouse from there, so no mouse moves are
// handled here. Before the native window exists there is no handle and nothing happens.
void TFormMain::StartWindowMove() {
    GuardQuiet([this] {
        if (QWindow* w = windowHandle()) w->startSystemMove();
    });
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // A press that a child ignores goes on to its parent. The captions title's text and pictures
    // are therefore swallowed below; otherwise pCaptionsTitle, itself a drag control, would get
    // the press and start the move.
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && IsDragControl(watched, false)) {
            StartWindowMove();
            return true;
        }
        // The captions title's text and pictures take no part in dragging.
        if (watched == lCaptionsTitle || watched == imPanelCaptionsTitle_Left ||
            watched == imPanelCaptionsTitle_Middle || watched == imPanelCaptionsTitle_Right)
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            IsDragControl(watched, true)) {
            btMaximizeClick();
            return true;
        }
        break;
    case QEvent::Wheel:
        // showEvent puts the filter on the native window, so a turn is seen here once, whichever
        // widget lies under the pointer.
        if (watched == windowHandle()) {
            // A forward turn scrolls the chat one line up; the wheel's own handling goes on.
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // Only the sign counts: 120 and 360 both scroll one line, and a purely sideways turn
            // gives 0 and scrolls nothing.
            if (dy != 0)
                Guard([&] { FChat->ScrollChat(dy > 0 ? TChatPane::TScroll::LineUp : TChatPane::TScroll::LineDown); });
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (splMain && splMain->count() > 1 && watched == splMain->handle(1)) PlaceAutoheightButton();
        if (event->type() == QEvent::Resize && watched == pTopMiddle) {
            pInfo->update();
            pRankInfo->update();
            pCaptionsTitle->update();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        QWidget* input = FChat->Input();
        QWidget* rooms = FLobby->RoomsList();
        QWidget* caption = FRoom->CaptionEntry();
        const bool in = event->type() == QEvent::FocusIn;
        // The cast holds because watched has just been matched with one of two widgets.
        if (!in && (watched == input || watched == rooms)) PaintFocusFrame(static_cast<QWidget*>(watched));
        if (in && (watched == rooms || watched == caption)) PaintFocusFrame(input);
        if (in && watched == input && rooms && rooms->isVisible()) PaintFocusFrame(rooms);
        if (watched == caption) PaintFocusFrame(caption);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWindow* w = windowHandle()) {
        // Runs on each show because the native window may be a new one, for instance after a
        // change of window flags; removing first keeps the filter installed once.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    if (FRestoredPageHeight > 0) {
        // The layout must have given the splitter its real size before the saved height is
        // applied.
        if (QLayout* l = pBottomWorkArea->layout()) l->activate();
        FitPageAreaHeight(FRestoredPageHeight);
        // Zero marks the height as used, so showing the window again does not undo the user's own
        // split.
        FRestoredPageHeight = 0;
    }
}

void TFormMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Updated here and not in btMaximizeClick, since the window system can change the state
        // without the button.
        btMaximize->setToolTip(IsMaximizedState() ? "Restore" : "Maximize");
        btMaximize->setAccessibleName(btMaximize->toolTip());
    }
}

} // namespace kep::ui
