// Actions and keys, Back / Next / Refresh, focus cycling, dragging the borderless window
// by its title, maximising and minimising, Always on top.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/dialogs/uHowToPlay.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uAttention.h"
#include "ui/main/uFramePicture.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"
#include "ui/widgets/uImageButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace kep::ui {

namespace {
// The action belongs to the owner, and its work runs through Guard however it is triggered. An
// empty key gives an action without a shortcut.
QAction* Action(QWidget* owner, const char* name, const QString& caption, QKeySequence key,
                std::function<void()> run) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    // The key works wherever the focus is in this window, but not while another window, such as a
    // dialog, is active.
    a->setShortcutContext(Qt::WindowShortcut);
    // Without being added to a widget the action's shortcut would not fire, as no menu holds it
    // here.
    owner->addAction(a);
    QObject::connect(a, &QAction::triggered, owner, [run = std::move(run)] { Guard(run); });
    return a;
}
}  // namespace

// The title buttons, FRoom and FChat must exist before this call. It has to run once: a second run
// would connect the signals twice and make the shortcuts ambiguous.
void TFormMain::CreateActions() {
    FUi->aExit = Action(this, "aExit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_X),
                        [this] { aExitExecute(); });
    FUi->aBack = Action(this, "aBack", "Back", QKeySequence(Qt::ALT | Qt::Key_Left),
                        [this] { aBackExecute(); });
    FUi->aNext = Action(this, "aNext", "Next", QKeySequence(Qt::ALT | Qt::Key_Right),
                        [this] { aNextExecute(); });
    FUi->aRefresh = Action(this, "aRefresh", "Refresh", QKeySequence(Qt::Key_F5),
                           [this] { aRefreshExecute(); });
    FUi->aSettings = Action(this, "aSettings", "Settings", QKeySequence(Qt::CTRL | Qt::Key_Comma),
                            [this] { aSettingsExecute(); });
    FUi->aMyInfo = Action(this, "aMyInfo", "My info", QKeySequence(Qt::CTRL | Qt::Key_I),
                          [this] { aMyInfoExecute(); });
    FUi->aAbout =
        Action(this, "aAbout", "About", QKeySequence(Qt::Key_F1), [this] { aAboutExecute(); });
    Action(this, "aHowToPlay", "How to play", QKeySequence(Qt::SHIFT | Qt::Key_F1),
           [this] { aHowToPlayExecute(); });
    // Keys only: the window owns these and nothing triggers them by hand.
    Action(this, "aTab", "Tabulate", QKeySequence(Qt::Key_Tab), [this] { aTabExecute(); });
    // Shift+Tab arrives as Backtab with Shift, which the shortcut map also tries as Shift+Tab.
    Action(this, "aTabBack", "Tabulate back", QKeySequence(Qt::SHIFT | Qt::Key_Tab),
           [this] { aTabBackExecute(); });
    // As window shortcuts these scroll the chat while the focus is elsewhere, for example in a
    // list.
    Action(this, "aPgUp", "aPgUp", QKeySequence(Qt::Key_PageUp),
           [this] { FChat->ScrollChat(TChatPane::TScroll::PageUp); });
    Action(this, "aPgDown", "aPgDown", QKeySequence(Qt::Key_PageDown),
           [this] { FChat->ScrollChat(TChatPane::TScroll::PageDown); });
    Action(this, "aCtrlHome", "aCtrlHome", QKeySequence(Qt::CTRL | Qt::Key_Home),
           [this] { FChat->ScrollChat(TChatPane::TScroll::Top); });
    Action(this, "aCtrlEnd", "aCtrlEnd", QKeySequence(Qt::CTRL | Qt::Key_End),
           [this] { FChat->ScrollChat(TChatPane::TScroll::Bottom); });

    // The buttons go through the actions, so click and key share one path, and a disabled action
    // ignores the click as well.
    connect(FUi->btBack, &QAbstractButton::clicked, FUi->aBack, &QAction::trigger);
    connect(FUi->btNext, &QAbstractButton::clicked, FUi->aNext, &QAction::trigger);
    connect(FUi->btRefresh, &QAbstractButton::clicked, FUi->aRefresh, &QAction::trigger);
    connect(FUi->btSettings, &QAbstractButton::clicked, FUi->aSettings, &QAction::trigger);
    connect(FUi->btAbout, &QAbstractButton::clicked, FUi->aAbout, &QAction::trigger);
    connect(FUi->btQuit, &QAbstractButton::clicked, FUi->aExit, &QAction::trigger);
    // Unlike Ctrl+I, the click also calls FocusChatInput afterwards, because the mouse has taken
    // the user away from typing.
    connect(FUi->btMyInfo, &QAbstractButton::clicked, this, [this] {
        FUi->aMyInfo->trigger();
        FocusChatInput(false);
    });
    connect(FUi->btClose, &QAbstractButton::clicked, this, [this] { close(); });
    connect(FUi->btMinimize, &QAbstractButton::clicked, this, [this] { btMinimizeClick(); });
    connect(FUi->btMaximize, &QAbstractButton::clicked, this, [this] { btMaximizeClick(); });

    // The keys show in the hints of their buttons.
    const std::pair<TImageButton*, QAction*> keyed[] = {
        {FUi->btSettings, FUi->aSettings}, {FUi->btMyInfo, FUi->aMyInfo},
        {FUi->btAbout, FUi->aAbout},       {FUi->btQuit, FUi->aExit},
        {FUi->btBack, FUi->aBack},         {FUi->btRefresh, FUi->aRefresh},
        {FUi->btNext, FUi->aNext}};
    // The key is appended to the present hint, as in "Forward (Alt+Right)", so a second pass would
    // append it twice. A shortcut changed later is not picked up.
    for (auto [button, action] : keyed)
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            button->toolTip(), action->shortcut().toString(QKeySequence::NativeText)));
    // The filter lets TopButtonKey see Enter and the arrows before the button does.
    for (TImageButton* b : TopButtons()) b->installEventFilter(this);
    connect(FRoom, &TRoomView::HowToPlayRequested, this,
            [this] { Guard([this] { aHowToPlayExecute(); }); });
    CreateAttention();
}

// FAttention is also the context of both connections, so they end when it is destroyed. It must be
// assigned before the room sends either signal.
void TFormMain::CreateAttention() {
    FAttention = new TAttention(FContext, *this, this);
    connect(FRoom, &TRoomView::NewRoundPicture, FAttention,
            [this] { Guard([this] { FAttention->NewRoundPicture(); }); });
    connect(FRoom, &TRoomView::VotingStarted, FAttention,
            [this] { Guard([this] { FAttention->VotingStarted(); }); });
}

// The dialog runs its own event loop until closed, so timers and signals of the window keep
// arriving meanwhile.
void TFormMain::aHowToPlayExecute() {
    TFormHowToPlay dialog(FContext, this);
    dialog.exec();
}

// Answers false while there is no chat pane yet.
bool TFormMain::ChatInputBusy() const { return FChat && FChat->IsTyping(); }

// Closes without setting FReturnToLogon, which is what tells this from going back.
void TFormMain::aExitExecute() { close(); }

// Going back depends on the place: without a room or from the lobby it leads to the logon, from a
// game room it leaves the room and the window stays.
void TFormMain::aBackExecute() {
    TKepClient& engine = FContext.Engine;
    const TKepClientRoom* room = engine.CurrentRoom();
    if (!room) {
        // The flag must be set before close(), which runs the close handling before it returns.
        FReturnToLogon = true;
        close();
    } else if (room->IsLobby) {
        FReturnToLogon = true;  // the next tick closes the window
    } else {
        // Leaves by the chat command, as if the player had typed it in the current room.
        engine.ParseChatLine("/leave", engine.CurrentRoomId());
    }
}

// Outside the lobby this does nothing, though the key stays active.
void TFormMain::aNextExecute() {
    if (InLobby()) FLobby->RequestJoin();
}

void TFormMain::aRefreshExecute() {
    // Disabled for the refresh and its pause: F5 pressed meanwhile waits in the event queue
    // and runs once the action is enabled again.
    FUi->aRefresh->setEnabled(false);
    FUi->btRefresh->setEnabled(false);
    TKepClient& engine = FContext.Engine;
    Guard([&] {
        UpdateTitle();
        ShowOwnUserInfo();
        FUsers->FillUsersList();
        // The lobby refreshes its rooms, while in a room the engine is asked for that room's
        // users.
        if (InLobby()) {
            FLobby->FillRoomsList();
            FLobby->RequestRoomsList();
        } else {
            engine.RequestRoomUsers(engine.CurrentRoomId());
        }
    });
    // Lets the refilled lists and the greyed button paint before the pause. Other waiting events
    // run here too, so the current room may change.
    QCoreApplication::processEvents();
    FContext.Clock.Sleep(500);
    // F5 comes back everywhere but the button only in the lobby, which is asked anew because the
    // place may have changed during the refresh.
    FUi->aRefresh->setEnabled(true);
    FUi->btRefresh->setEnabled(InLobby());
}

void TFormMain::aMyInfoExecute() { FContext.Engine.RequestWhois(FContext.Engine.OwnUserName()); }

// This order is the one the arrow keys follow and the one in which a first button is sought for
// Tab.
std::vector<TImageButton*> TFormMain::TopButtons() const {
    return {FUi->btSettings, FUi->btMyInfo,  FUi->btAbout, FUi->btQuit,
            FUi->btBack,     FUi->btRefresh, FUi->btNext};
}

namespace {
// Accepts null. A widget counts as visible only if its parents are too, so everything on the page
// not shown drops out; this is how lobby and room stops can share one list.
bool TakesFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}
}  // namespace

// Entries may be null, and their positions matter: MoveFocus relies on the top buttons being stop
// 0 and on the rooms list being stop 1.
std::vector<QWidget*> TFormMain::FocusStops() const {
    // The top buttons are one stop: the one last reached, else the first that takes it.
    QWidget* top = nullptr;
    // The button last reached may have been greyed or hidden since, and then the search below
    // picks another.
    if (FLastTopButton && TakesFocus(FLastTopButton)) top = FLastTopButton;
    for (TImageButton* b : TopButtons())
        if (!top && TakesFocus(b)) top = b;
    // Found by its object name; if that name changes, the result is null and the stop is skipped.
    QWidget* send = FRoom->findChild<QWidget*>("btSendCaption");
    return {top, FLobby->RoomsList(), FRoom->CaptionEntry(), send,
            // While the captions are shown the grid has its turn, so a player at the
            // keyboard can reach it and vote with the digits.
            FRoom->CaptionsGrid(), FChat->Input(), FUsers->UsersView()};
}

// Finds the stop that has the focus, then walks round the ring to the next one that can take it.
// Afterwards it repaints the focus frames that may have changed.
void TFormMain::MoveFocus(bool forward) {
    const std::vector<QWidget*> stops = FocusStops();
    QWidget* focused = QApplication::focusWidget();
    const std::vector<TImageButton*> top = TopButtons();
    // Any focused top button counts as stop 0, even if the list names a different one for the
    // group.
    const bool inTop = std::find(top.begin(), top.end(), focused) != top.end();
    const int n = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (stops[i] && (stops[i] == focused || (i == 0 && inTop))) at = i;
    // From outside every stop the list or the caption entry comes first, as it always did.
    if (at < 0) at = forward ? 0 : 1;
    QWidget* input = FChat->Input();
    // Remembered before the move, so that the input is repaint only when it gained or lost the
    // focus.
    const bool inputFocused = input && input->hasFocus();
    GuardQuiet([&] {
        // The double modulo keeps the index in range backwards too: with 7 stops, one step back
        // from 0 gives -1, then 6. With no stop focused, forward tries stop 1 first and backward
        // stop 0. If nothing takes the focus, it stays.
        for (int step = 1; step <= n; ++step) {
            QWidget* w =
                stops[static_cast<std::size_t>(((at + (forward ? step : -step)) % n + n) % n)];
            if (!TakesFocus(w) || w == focused) continue;
            if (w == input)
                FChat->FocusChatInput(true);
            else
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Remembers the button, so that Tab returns to it on the next round.
            if (w == stops[0]) FLastTopButton = w;
            break;
        }
    });
    QWidget* rooms = FLobby->RoomsList();
    QWidget* caption = FRoom->CaptionEntry();
    if (rooms && rooms->isVisible()) PaintFocusFrame(rooms);
    if (caption && caption->isVisible()) PaintFocusFrame(caption);
    if (input && input->hasFocus() != inputFocused) PaintFocusFrame(input);
}

void TFormMain::aTabExecute() { MoveFocus(true); }
void TFormMain::aTabBackExecute() { MoveFocus(false); }

// Handles a key on one of the top buttons; true means the key is used up. Other objects, events
// and keys give false and go on their normal way.
bool TFormMain::TopButtonKey(QObject* watched, QEvent* event) {
    const std::vector<TImageButton*> top = TopButtons();
    const auto it = std::find(top.begin(), top.end(), watched);
    if (it == top.end()) return false;
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        (*it)->click();
        return true;
    }
    int step = 0;
    if (key == Qt::Key_Right || key == Qt::Key_Down) step = 1;
    if (key == Qt::Key_Left || key == Qt::Key_Up) step = -1;
    if (step == 0) return false;
    // The arrows move inside the group, round its ends, past what is greyed.
    const int n = static_cast<int>(top.size());
    const int from = static_cast<int>(it - top.begin());
    // From the last of 7 buttons, Right gives 7 % 7 = 0, the first; Left from the first gives 6.
    // The loop ends before it would reach the starting button again.
    for (int i = 1; i < n; ++i) {
        TImageButton* b = top[static_cast<std::size_t>(((from + step * i) % n + n) % n)];
        if (TakesFocus(b)) {
            b->setFocus(Qt::OtherFocusReason);
            FLastTopButton = b;
            break;
        }
    }
    // The arrow is used up even if no other button could take the focus, so Qt's own arrow
    // handling does not move it out of the group.
    return true;
}

// Full screen counts as maximised, since btMaximizeClick may choose either; one click then
// restores from both.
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

// Does nothing when the option is off or the hint is already set, so repeated calls do not make
// the window flicker.
void TFormMain::ApplyAlwaysOnTop() {
    if (!FContext.Profile.AlwaysOnTop || (windowFlags() & Qt::WindowStaysOnTopHint)) return;
    // Into the topmost band without moving, sizing or activating the window.
    const bool shown = isVisible();
    // Changing a window flag hides a visible window, so its visibility and geometry are taken
    // before the change and restored after it.
    const QRect geometry = this->geometry();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) {
        setGeometry(geometry);
        show();
    }
    // Cleared again so that later shows activate the window as usual.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

// Compares by identity, so a child of a listed widget does not count unless it is listed itself.
bool TFormMain::IsDragControl(QObject* watched, bool forDoubleClick) const {
    const QObject* drag[] = {FUi->pTop,       FUi->imTopLeft, FUi->pTopMiddle,    FUi->imTopMiddle,
                             FUi->imTopRight, FUi->pInfo,     FUi->lLocationInfo, FUi->lUserInfo,
                             FUi->pRankInfo,  FUi->lRankInfo, FUi->pCaptionsTitle};
    for (const QObject* o : drag)
        if (o == watched) return true;
    // The photo and the connection label move the window but do not maximise it.
    return !forDoubleClick && (watched == FUi->imUserPicture || watched == FUi->lConnected);
}

// Hands the drag to the window system, which follows the mouse from here on; it has to start while
// the button is down. Before the native window exists there is nothing to move.
void TFormMain::StartWindowMove() {
    GuardQuiet([this] {
        if (QWindow* w = windowHandle()) w->startSystemMove();
    });
}

// One filter serves the top buttons, the title's drag areas, the splitter handle, the native
// window and the focus widgets. Returning true stops the event; the rest goes to the base class.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && TopButtonKey(watched, event)) return true;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && IsDragControl(watched, false)) {
                StartWindowMove();
                return true;
            }
            // The captions title's text and pictures take no part in dragging.
            if (watched == FUi->lCaptionsTitle || watched == FUi->imPanelCaptionsTitle_Left ||
                watched == FUi->imPanelCaptionsTitle_Middle ||
                watched == FUi->imPanelCaptionsTitle_Right)
                return true;
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The photo and connection label are left out by the second argument, so a double
            // click there falls through.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                IsDragControl(watched, true)) {
                btMaximizeClick();
                return true;
            }
            break;
        case QEvent::Wheel:
            // Watching the native window sees the wheel before it is passed to a widget, so the
            // chat scrolls wherever the pointer is.
            if (watched == windowHandle()) {
                // A forward turn scrolls the chat one line up; the wheel's own handling goes on.
                const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
                // Only the sign counts: 120 and 240 both give one line up. A purely sideways turn
                // has 0 and is ignored.
                if (dy != 0)
                    Guard([&] {
                        FChat->ScrollChat(dy > 0 ? TChatPane::TScroll::LineUp
                                                 : TChatPane::TScroll::LineDown);
                    });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (FUi->splMain && FUi->splMain->count() > 1 && watched == FUi->splMain->handle(1))
                PlaceAutoheightButton();
            // These panels lie over or beside the middle picture, so they are repainted when it
            // changes its width.
            if (event->type() == QEvent::Resize && watched == FUi->pTopMiddle) {
                FUi->pInfo->update();
                FUi->pRankInfo->update();
                FUi->pCaptionsTitle->update();
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A focus change can alter the frame of the widget left behind as well as the one
            // entered. Going from the rooms list to the input, for example, repaints the list on
            // leaving and again on entering the input. The caption entry is repainted both ways.
            QWidget* input = FChat->Input();
            QWidget* rooms = FLobby->RoomsList();
            QWidget* caption = FRoom->CaptionEntry();
            const bool in = event->type() == QEvent::FocusIn;
            if (!in && (watched == input || watched == rooms))
                PaintFocusFrame(static_cast<QWidget*>(watched));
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
    // The native window may be a new one after a flag change, so the filter is put on at each
    // show. Removing it first keeps it from being entered twice.
    if (QWindow* w = windowHandle()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    // A restored height can be applied only once the splitter has its real size, so the layout is
    // run now instead of later. Setting it to 0 makes this happen once, and later shows keep the
    // split the user has chosen.
    if (FRestoredPageHeight > 0) {
        if (QLayout* l = FUi->pBottomWorkArea->layout()) l->activate();
        FitPageAreaHeight(FRestoredPageHeight);
        FRestoredPageHeight = 0;
    }
}

void TFormMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The state can also change without the button, by a key of the desktop for instance, so the
    // hint follows the event and not the click.
    if (event->type() == QEvent::WindowStateChange) {
        FUi->btMaximize->setToolTip(IsMaximizedState() ? "Restore" : "Maximize");
        FUi->btMaximize->setAccessibleName(FUi->btMaximize->toolTip());
    }
}

}  // namespace kep::ui
