/*
 * Runs one logon to the game service and prints the engine's events as lines of text. Start finds
 * the server, subscribes and logs on; after that the handlers set up in Subscribe drive the
 * output. FLoggingOn and FReconnecting mark the time inside a logon, when Start or TryReconnect
 * reports the failure and the handlers for errors and lost connections keep quiet. A lost
 * connection leads to Finish, or to BeginReconnect and tries from a timer. The engine's waiting
 * calls run the Qt event loop, so other methods can be entered while Start or TryReconnect is
 * still at work.
 */
#include "cli/uCliSession.h"

#include "cli/uCliSound.h"
#include "cli/uCliText.h"
#include "engine/uTextWords.h"
#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"
#include "sound/uSounds.h"

#include <QCoreApplication>

namespace kep::cli {

namespace {

constexpr int kTimeLeftTickMs = 250;

}  // namespace

TCliSession::TCliSession(TKepClient& engine, TUserProfile& profile, const TCliOptions& options,
                         TCliConsole& console)
    : FEngine(engine), FProfile(profile), FOptions(options), FConsole(console) {
    if (FOptions.Sound) {
        // Set before the sound object is made, so that a failure in its constructor is printed as
        // well. It captures this, so the destructor takes it out again.
        SetSoundErrorBox([this](const std::string& text) { Say("ERROR", "Sound: " + text); });
        FSound = std::make_unique<TCliSound>(FProfile);
    }
    connect(&FTimeLeftTimer, &QTimer::timeout, this, [this] { TickTimeLeft(); });
    connect(&FReconnectTimer, &QTimer::timeout, this, [this] { StepReconnect(); });
}

TCliSession::~TCliSession() {
    // Subscriptions go first, so that no handler runs on a half-destroyed session. The error box
    // goes last, as the sound object may need it while it closes.
    FEvents.Clear();
    FWorkHold.Reset();
    if (FPictureDownload) FEngine.ReleaseHttpDownload(FPictureDownload);
    FSound.reset();
    if (FOptions.Sound) SetSoundErrorBox(nullptr);
}

void TCliSession::Say(const char* kind, const std::string& text, const std::string& human) {
    // Made visible before wrapping, so the lines are broken by what is really printed. Without
    // --plain the kind is not shown at all.
    const std::string visible = VisibleText(FOptions.Plain || human.empty() ? text : human);
    if (FOptions.Plain) {
        // One event a line: a text of several lines repeats its kind.
        for (const std::string& line : WrapText(visible, 0))
            FConsole.PrintLine(std::string(kind) + ' ' + line);
        return;
    }
    for (const std::string& line : WrapText(visible, FConsole.Width())) FConsole.PrintLine(line);
}

void TCliSession::Finish(int code) {
    // The first call decides the exit code. When Logout in Quit raises OnBye, that handler
    // finishes the session and Quit's own call then does nothing.
    if (FFinished) return;
    FFinished = true;
    FExitCode = code;
    FTimeLeftTimer.stop();
    FReconnectTimer.stop();
    FReconnect.End();
    // A try that waits ends at once.
    if (FReconnecting) FEngine.SetStopRequested(true);
    if (OnFinished) OnFinished(code);
}

void TCliSession::Quit() {
    if (FFinished) return;
    try {
        // There is nothing to log out of while a reconnect waits; Finish then just stops the
        // timers.
        if (FEngine.IsConnected() && FEngine.LoggedOn()) FEngine.Logout();
    } catch (const std::exception& e) {
        // A failed logout is told but does not keep the session open, and the exit code is still
        // ecOk.
        Say("ERROR", std::string("Could not log out: ") + e.what());
    }
    Finish(ecOk);
}

void TCliSession::UpdatePrompt() {
    if (FAskingToQuit) {
        FConsole.SetPrompt("Log out and quit? (y/n) ");
        return;
    }
    const TKepClientRoom* room = FEngine.CurrentRoom();
    const std::string where = room && !room->IsLobby ? room->Name() : "Lobby";
    // A name from the service is shown, never obeyed.
    std::string prompt = VisibleText(where);
    // The prompt must stay on one line: the line editor works out how many rows to erase from its
    // width alone.
    for (char& c : prompt)
        if (c == '\n') c = ' ';
    FConsole.SetPrompt(prompt + "> ");
}

bool TCliSession::Start(const std::string& password) {
    // Called while the engine waits, so that keys, timers and signals are still served.
    const auto work = [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); };
    try {
        Say("INFO", "Looking for the game server...");
        // The hold stays after Start returns; the check keeps a second Start from subscribing
        // twice.
        if (!FWorkHold.Active()) FWorkHold = FEngine.OnWork.Subscribe(work);
        // An empty list is thrown as an exception, so that it takes the same path as a failed
        // lookup and ends in ecDiscovery.
        if (!FEngine.DiscoverServer()) throw Exception("The server list is empty.");
    } catch (const std::exception& e) {
        Say("ERROR", std::string("Could not find the game server: ") + e.what());
        FExitCode = ecDiscovery;
        return false;
    }

    const std::string user =
        TrimBlanks(FOptions.UserName.empty() ? FProfile.UserName : FOptions.UserName);
    try {
        Say("INFO", "Connecting to " + FEngine.ServerHost() + ":" +
                        std::to_string(FEngine.ServerPort()) + "...");
        // Before the connection is made, because OnLogon and the first messages arrive while
        // ConnectAndLogon is still running.
        Subscribe();
        FLoggingOn = true;
        // Kept because TryReconnect logs on again with the same three values.
        FUserName = user;
        FPassword = password;
        FAccountKind = FOptions.Guest ? kLogonGuest : kLogonMember;
        FEngine.ConnectAndLogon(user, password, FAccountKind, work);
        FLoggingOn = false;
    } catch (const std::exception& e) {
        // The refusal or failure is told once, here; the connection it drops is not news.
        FEvents.Clear();
        Say("ERROR", std::string("Could not log on: ") + e.what());
        try {
            FEngine.Disconnect();
        } catch (...) {}
        FExitCode = ecLogon;
        return false;
    }
    // A guest's name is not saved, so the profile keeps the member name for the next run.
    if (!FOptions.Guest) FProfile.SetUserName(user);
    UpdatePrompt();
    FTimeLeftTimer.start(kTimeLeftTickMs);
    FLastTick = FEngine.Clock().Now();
    // The answer comes through OnRoomsList, which prints the rooms.
    FEngine.RequestRooms();
    return true;
}

void TCliSession::Unsubscribe() {
    FEvents.Clear();
    FTimeLeftTimer.stop();
}

void TCliSession::Subscribe() {
    // Dropping the old handlers first keeps events from being printed twice if this runs again.
    FEvents.Clear();
    TKepClient& e = FEngine;
    FEvents += e.OnLogon.Subscribe([this](TKepClient* engine) {
        const TKEPUserInfo& me = engine->UserInfo();
        Say("LOGON", "Logged on as " + me.UserName + " (" + AccountWord(me.AccountType) + ")");
        if (!engine->StaffMessage().empty()) Say("STAFF", engine->StaffMessage());
        if (FSound) FSound->Play("intro_voice.mp3");
    });
    FEvents += e.OnDisconnected.Subscribe([this](TKepClient*) {
        // Losses during a logon or between tries are left to Start and TryReconnect; reporting
        // them here too would tell them twice or start a second schedule.
        if (FLoggingOn || FReconnecting || FReconnect.Active()) return;
        if (FProfile.AutoReconnect && !FFinished) {
            BeginReconnect();
            return;
        }
        Say("DISCONNECTED", "The connection to the game server was lost.");
        Finish(ecConnectionLost);
    });
    FEvents += e.OnRoomsList.Subscribe([this](TKepClient* engine) {
        PrintRooms();
        // Reconnected: back into the room the connection was lost in.
        if (FRejoinRoomId >= 0) engine->JoinRoom(std::exchange(FRejoinRoomId, -1));
    });
    FEvents += e.OnRoomEntered.Subscribe([this](TKepClient* engine, int32_t id, TDateTime) {
        const TKepClientRoom* room = engine->CurrentRoom();
        FRoomName = room ? room->Name() : std::to_string(id);
        Say("ENTERED", FRoomName,
            "You are in " + FRoomName +
                ". Type to chat, :scores for the standings, :help for more.");
        // Forgets the previous room. With FOwnStatus at -1 CheckOwnStatus notes the first status
        // without printing it, and with FOwnVote at -1 the first vote reads as accepted, not
        // changed.
        FFinalRound.clear();
        FLastState = 0xff;
        FLastGame = -1;
        FLastRound = 0xff;
        FOwnStatus = -1;
        FOwnVote = -1;
        FStandingsDue = false;
        FPictureShown.clear();
        UpdatePrompt();
        engine->RequestRoomUsers(id);
        // Whatever the room is doing now (a round's picture, a vote) is shown at once.
        if (room && room->GameStateValue() != gsIdle) ShowState();
    });
    FEvents += e.OnRoomLeft.Subscribe([this](TKepClient* engine, int32_t id, TDateTime) {
        // Left because the connection went: the room is joined again after a reconnect.
        if (!engine->IsConnected() && !FLoggingOn && !FReconnecting) {
            // The lobby is stored as -1, so after a reconnect no join is asked for it.
            FLostRoomId = id == engine->LobbyRoom().Id() ? -1 : id;
            if (FSound) FSound->Clock(false);
            return;
        }
        Say("LEFT", FRoomName, "You left " + FRoomName + ". :rooms lists the rooms.");
        if (FSound) FSound->Clock(false);
        UpdatePrompt();
    });
    FEvents += e.OnRoomUsersList.Subscribe([this](TKepClient* engine, int32_t id, TDateTime) {
        if (!engine->IsCurrentRoom(id)) return;
        CheckOwnStatus();
        // The flag is spent by one list: that list is printed as standings, the next one as users
        // again.
        if (std::exchange(FStandingsDue, false))
            PrintStandings("STANDINGS", FStandingsTitle);
        else
            PrintUsers();
    });
    FEvents += e.OnRoomUsersChanged.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { CheckOwnStatus(); });
    FEvents += e.OnRoomStateChanged.Subscribe([this](TKepClient* engine, int32_t id, TDateTime) {
        if (engine->IsCurrentRoom(id)) ShowState();
    });
    FEvents += e.OnVotingCaptions.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { PrintCaptions(false); });
    FEvents += e.OnResultCaptions.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { PrintCaptions(true); });
    FEvents +=
        e.OnRoundResult.Subscribe([this](TKepClient*, int32_t, TDateTime) { PrintRoundResult(); });
    FEvents += e.OnCaptionAccepted.Subscribe(
        [this](TKepClient*, int32_t, int32_t) { Say("CAPTION", "Your caption was accepted"); });
    FEvents += e.OnCaptionRetracted.Subscribe([this](TKepClient*, int32_t, int32_t) {
        Say("CAPTION", "Your caption was retracted");
        FCaptionStart = FEngine.Clock().Now();
    });
    FEvents += e.OnVoteResult.Subscribe(
        [this](TKepClient*, int32_t, int32_t, int32_t index, bool accepted) {
            if (!accepted) {
                Say("VOTE", "Your vote was not accepted");
                return;
            }
            // The index counts from 0 and the shown number from 1: index 2 is caption 3.
            const std::string number = std::to_string(index + 1);
            // Only a different caption counts as a change; the same one accepted again gets the
            // ordinary message.
            if (FOwnVote >= 0 && FOwnVote != index)
                Say("VOTE", "Your vote was changed to caption " + number);
            else
                Say("VOTE", "Your vote for caption " + number + " was accepted");
            FOwnVote = index;
        });
    FEvents += e.OnChatMessage.Subscribe([this](TKepClient*, uint8_t kind, int32_t,
                                                const std::string& from, const std::string& text,
                                                TKepMessage* message) {
        // The top bit is taken off first, or the comparisons with the mk values would miss kinds
        // that carry it.
        const uint8_t k = WithoutTopBit(kind);
        // A refused logon says why through the logon's own failure.
        if ((FLoggingOn || FReconnecting) && k == mkError) {
            // TryReconnect reads this flag and gives up instead of waiting for another try.
            FRefused = true;
            return;
        }
        Say(k == mkError  ? "ERROR"
            : k == mkInfo ? "INFO"
                          : "CHAT",
            ChatLine(kind, from, text, message));
    });
    FEvents += e.OnServerText.Subscribe(
        [this](TKepClient*, const std::string& text) { Say("SERVER", text); });
    FEvents += e.OnWhoisReply.Subscribe(
        [this](TKepClient*, const TProfileRecord& profile) { PrintWhois(profile); });
    FEvents += e.OnBye.Subscribe([this](TKepClient*) { Finish(ecOk); });
    FEvents += e.OnClearChat.Subscribe([this](TKepClient*) { Say("INFO", "Chat cleared."); });
}

void TCliSession::BeginReconnect() {
    FReconnect.Begin();
    FTimeLeftTimer.stop();
    Say("DISCONNECTED", "Connection lost; reconnecting in " + std::to_string(FReconnect.Delay()) +
                            " s (:quit to stop)");
    // The timer only asks every 100 ms whether a try is due; the wait itself is kept by
    // FReconnect.
    FReconnectTimer.start(100);
}

void TCliSession::StepReconnect() {
    // The timer still fires while a try runs the event loop, and FReconnecting stops it from
    // starting a second try inside the first.
    if (FReconnecting || !FReconnect.Due()) return;
    TryReconnect();
}

void TCliSession::TryReconnect() {
    FReconnecting = true;
    FRefused = false;
    Say("INFO", "Reconnecting to " + FEngine.ServerHost() + ":" +
                    std::to_string(FEngine.ServerPort()) + "...");
    std::string failure;
    try {
        FEngine.ConnectAndLogon(FUserName, FPassword, FAccountKind, [](TKepClient*, int, int64_t) {
            QCoreApplication::processEvents();
        });
        // A return without an exception is not enough: not being logged on counts as a failure
        // too.
        if (!FEngine.LoggedOn()) failure = "not logged on";
    } catch (const std::exception& e) {
        // An empty failure means success below, so an exception without a text has to be given
        // one.
        failure = *e.what() ? e.what() : "the logon failed";
    }
    FReconnecting = false;
    // Finish has already stopped the timers and reported the end, so only the connection is
    // dropped here, whether or not the try succeeded.
    if (FFinished) {
        // :quit while the try waited.
        try {
            FEngine.Disconnect();
        } catch (...) {}
        return;
    }
    if (failure.empty()) {
        FReconnect.End();
        FReconnectTimer.stop();
        Say("INFO", "Reconnected");
        // Handed over for the OnRoomsList handler. If room 7 was lost, FRejoinRoomId becomes 7 and
        // FLostRoomId -1, and the list requested below brings the JoinRoom(7).
        FRejoinRoomId = std::exchange(FLostRoomId, -1);
        UpdatePrompt();
        FTimeLeftTimer.start(kTimeLeftTickMs);
        FLastTick = FEngine.Clock().Now();
        FEngine.RequestRooms();
        return;
    }
    try {
        FEngine.Disconnect();
    } catch (...) {}
    // After a refusal the same name and password would only be sent again, so the schedule is not
    // asked. Otherwise ScheduleNext sets the next wait, or returns false when the tries are used
    // up.
    if (FRefused || !FReconnect.ScheduleNext()) {
        Say("DISCONNECTED", "Could not log on again: " + failure);
        Finish(ecConnectionLost);
        return;
    }
    Say("DISCONNECTED", "Connection lost; reconnecting in " + std::to_string(FReconnect.Delay()) +
                            " s (" + failure + ")");
}

void TCliSession::CheckOwnStatus() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const auto me = room->FindUser(FEngine.OwnUserId());
    if (!me) return;
    const int status = me->Status ? 1 : 0;
    const int before = std::exchange(FOwnStatus, status);
    // Prints changes only: from -1 to 0 is the first look and stays silent, 0 to 1 prints "You are
    // away.", and 1 to 1 prints nothing.
    if (before < 0 || before == status) return;
    Say("AWAY", status ? "You are away." : "You are back.");
}

std::string TCliSession::ChatLine(uint8_t kind, const std::string& from, const std::string& text,
                                  const TKepMessage* message) const {
    // A stored message is formatted by the engine; the cases below are only for lines that come
    // without one.
    if (message) return FEngine.FormatChatLine(*message);
    // Lines that arrive while in no room are not stored; they read as the chat pane shows them.
    switch (WithoutTopBit(kind)) {
        // From "ann" with the text "hi" this gives "*MSG* <ann> hi", where a kind not listed here
        // gives "<ann> hi".
        case mkPrivate:
            return "*MSG* <" + from + "> " + text;
        case mkError:
            return "[" + from + "] " + text;
        case mkInfo:
            return text;
        case mkNotice:
        case mkIgnoreNotice:
        case mkBroadcast:
            return "*** " + text;
        default:
            return "<" + from + "> " + text;
    }
}

}  // namespace kep::cli
