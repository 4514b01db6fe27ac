#include "cli/uCliSession.h"

#include "engine/uKepGameTexts.h"
#include "engine/uKepLobbyOrder.h"
#include "engine/uTextWords.h"
#include "protocol/uKepRecords.h"
#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"

#include <QCoreApplication>
#include <QThread>

#include <charconv>

namespace kep::cli {

namespace {

const char* AccountName(uint8_t type) {
    switch (type) {
    case kAccountGuest: return "guest";
    case kAccountAdministrator: return "administrator";
    default: return "member";
    }
}

bool ReadNumber(const std::string& text, int& value) {
    const std::string t = TrimBlanks(text);
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

} // namespace

TCliSession::TCliSession(TKepClient& engine, TUserProfile& profile, const TCliOptions& options,
                         std::ostream& out)
    : FEngine(engine), FProfile(profile), FOptions(options), FOut(out) {}

void TCliSession::Say(const char* kind, const std::string& text, const std::string& human) {
    if (FOptions.Plain)
        FOut << kind << ' ' << text << '\n';
    else
        FOut << (human.empty() ? text : human) << '\n';
    FOut.flush();
}

void TCliSession::Finish(int code) {
    if (FFinished) return;
    FFinished = true;
    FExitCode = code;
    if (OnFinished) OnFinished(code);
}

bool TCliSession::Start(const std::string& password) {
    const auto work = [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); };
    try {
        Say("INFO", "Looking for the game server...");
        FEngine.OnWork = work;
        if (!FEngine.DiscoverServer()) throw Exception("The server list is empty.");
    } catch (const std::exception& e) {
        Say("ERROR", std::string("Could not find the game server: ") + e.what());
        FExitCode = ecDiscovery;
        return false;
    }

    const std::string user = TrimBlanks(FOptions.UserName.empty() ? FProfile.UserName : FOptions.UserName);
    try {
        Say("INFO", "Connecting to " + FEngine.ServerHost + ":" + std::to_string(FEngine.ServerPort) + "...");
        Subscribe();
        FEngine.ConnectAndLogon(user, password, FOptions.Guest ? kLogonGuest : kLogonMember, work);
    } catch (const std::exception& e) {
        Say("ERROR", std::string("Could not connect to server: ") + e.what());
        try {
            FEngine.Disconnect();
        } catch (...) {
        }
        FExitCode = ecLogon;
        return false;
    }
    if (!FOptions.Guest) FProfile.SetUserName(user);
    FEngine.RequestRooms();
    return true;
}

void TCliSession::Unsubscribe() {
    TKepClient& e = FEngine;
    e.OnLogon = e.OnDisconnected = e.OnRoomsList = e.OnBye = e.OnClearChat = nullptr;
    e.OnRoomEntered = e.OnRoomLeft = e.OnRoomUsersList = e.OnRoomStateChanged = nullptr;
    e.OnVotingCaptions = e.OnResultCaptions = e.OnRoundResult = nullptr;
    e.OnCaptionAccepted = e.OnCaptionRetracted = nullptr;
    e.OnVoteResult = nullptr;
    e.OnChatMessage = nullptr;
    e.OnServerText = nullptr;
}

void TCliSession::Subscribe() {
    TKepClient& e = FEngine;
    e.OnLogon = [this](TKepClient* engine) {
        const TKEPUserInfo& me = engine->UserInfo();
        Say("LOGON", "Logged on as " + me.UserName + " (" + AccountName(me.AccountType) + ")");
        if (!engine->StaffMessage().empty()) Say("STAFF", engine->StaffMessage());
    };
    e.OnDisconnected = [this](TKepClient*) {
        Say("DISCONNECTED", "The connection to the game server was lost.");
        Finish(ecConnectionLost);
    };
    e.OnRoomsList = [this](TKepClient*) { PrintRooms(); };
    e.OnRoomEntered = [this](TKepClient* engine, int32_t id, TDateTime) {
        const TKepClientRoom* room = engine->CurrentRoom();
        FRoomName = room ? room->Name() : std::to_string(id);
        Say("ENTERED", FRoomName, "You are in " + FRoomName + ".");
        FFinalRound.clear();
        FLastState = 0xff;
        engine->RequestRoomUsers(id);
    };
    e.OnRoomLeft = [this](TKepClient*, int32_t, TDateTime) { Say("LEFT", FRoomName, "You left " + FRoomName + "."); };
    e.OnRoomUsersList = [this](TKepClient*, int32_t, TDateTime) { PrintUsers(); };
    e.OnRoomStateChanged = [this](TKepClient* engine, int32_t id, TDateTime) {
        if (engine->IsCurrentRoom(id)) ShowState();
    };
    e.OnVotingCaptions = [this](TKepClient*, int32_t, TDateTime) { PrintCaptions(false); };
    e.OnResultCaptions = [this](TKepClient*, int32_t, TDateTime) { PrintCaptions(true); };
    e.OnRoundResult = [this](TKepClient* engine, int32_t, TDateTime) {
        const TKepClientRoom* room = engine->CurrentRoom();
        if (!room) return;
        const TRoundResultTexts t = RoundResultTexts(*room);
        Say(room->GameOver ? "GAME" : "ROUND", t.WonUser);
        if (!t.WinningCaption.empty()) Say("WINNING", t.WinningCaption);
        if (!t.GameWinInfo.empty()) Say("NOPOINT", t.GameWinInfo);
    };
    e.OnCaptionAccepted = [this](TKepClient*, int32_t, int32_t) { Say("CAPTION", "Your caption was accepted"); };
    e.OnCaptionRetracted = [this](TKepClient*, int32_t, int32_t) {
        Say("CAPTION", "Your caption was retracted");
        FCaptionStart = FEngine.Clock().Now();
    };
    e.OnVoteResult = [this](TKepClient*, int32_t, int32_t, int32_t index, bool accepted) {
        Say("VOTE", accepted ? "Your vote for caption " + std::to_string(index + 1) + " was accepted"
                             : "Your vote was not accepted");
    };
    e.OnChatMessage = [this](TKepClient*, uint8_t kind, int32_t, const std::string& from,
                             const std::string& text, TKepMessage* message) {
        const uint8_t k = WithoutTopBit(kind);
        Say(k == mkError ? "ERROR" : k == mkInfo ? "INFO" : "CHAT", ChatLine(kind, from, text, message));
    };
    e.OnServerText = [this](TKepClient*, const std::string& text) { Say("SERVER", text); };
    e.OnBye = [this](TKepClient*) { Finish(ecOk); };
    e.OnClearChat = [this](TKepClient*) { Say("INFO", "Chat cleared."); };
}

std::string TCliSession::ChatLine(uint8_t kind, const std::string& from, const std::string& text,
                                  const TKepMessage* message) const {
    if (message) return FEngine.FormatChatLine(*message);
    // Lines that arrive while in no room are not stored; they read as the chat pane shows them.
    switch (WithoutTopBit(kind)) {
    case mkPrivate: return "*MSG* <" + from + "> " + text;
    case mkError: return "[" + from + "] " + text;
    case mkInfo: return text;
    case mkNotice:
    case mkIgnoreNotice:
    case mkBroadcast: return "*** " + text;
    default: return "<" + from + "> " + text;
    }
}

void TCliSession::PrintRooms() {
    const auto rooms = LobbyOrder(FEngine);
    Say("ROOMS", std::to_string(rooms.size()) + " rooms");
    int n = 0;
    for (const TKepClientRoom* r : rooms) {
        const std::string game(GameStateName(r->GameState()));
        std::string line = std::to_string(++n) + ". " + r->Name() + " | " +
                           std::string(PublicityName(r->Publicity())) + " | " +
                           std::string(CleannessName(r->Cleanness())) + " | " +
                           (game.empty() ? "-" : game) + " | " + UsersText(*r) + " | " + r->Description();
        Say("ROOM", line);
    }
}

void TCliSession::PrintUsers() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) {
        Say("USERS", "You are in no room.");
        return;
    }
    std::string names;
    for (const TUserRecord& u : room->Users()) {
        if (!names.empty()) names += ", ";
        names += u.UserName;
        if (!u.RankAbbreviation.empty()) names += " [" + u.RankAbbreviation + "]";
        if (u.Status) names += " (away)";
    }
    Say("USERS", std::to_string(room->UserCount()) + " in " + room->Name() + ": " + names);
}

void TCliSession::PrintCaptions(bool withVotes) {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const std::string title = CaptionsTitle(withVotes ? gsCaptions : gsVoting);
    Say(withVotes ? "RESULTS" : "VOTING", title);
    for (std::size_t i = 0; i < room->CaptionCount(); ++i) {
        const TKepCaption* c = room->CaptionAt(i);
        std::string line = std::to_string(i + 1) + ". " + c->Text;
        if (withVotes)
            line += " -- " + c->Author + ", " + std::to_string(c->Votes) +
                    (c->Votes == 1 ? " vote" : " votes");
        Say(withVotes ? "RESULT" : "CAPTION", line);
    }
}

void TCliSession::ShowState() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const uint8_t state = room->GameStateValue();
    const std::string seconds = std::to_string(room->TimeLeft() / 1000) + " s left";

    if (room->FinalRoundText() != FFinalRound) {
        FFinalRound = room->FinalRoundText();
        if (!FFinalRound.empty()) Say("FINAL", "Final round: " + FFinalRound);
    }
    switch (state) {
    case gsIdle:
        Say("STATE", "idle");
        break;
    case gsPrepare:
        Say("STATE", "prepare: " + PrepareText(*room) + ", " + seconds);
        break;
    case gsPicture:
        Say("STATE", "picture: " + seconds);
        if (!room->PictureUrl().empty()) Say("PICTURE", room->PictureUrl());
        if (room->State.HasVote && room->State.CaptionSent) {
            Say("INFO", "The caption has been already sent...");
        } else if (FLastState != gsPicture) {
            FCaptionStart = FEngine.Clock().Now();
            Say("INFO", "Write your caption with :caption TEXT");
        }
        break;
    case gsVoting:
        Say("STATE", "voting: " + seconds);
        break;
    case gsCaptions:
        Say("STATE", "captions: " + seconds);
        break;
    case gsEnding:
        Say("STATE", "ending: " + seconds);
        break;
    default:
        Say("STATE", "state " + std::to_string(state));
        break;
    }
    FLastState = state;
}

void TCliSession::HandleLine(const std::string& line) {
    if (FFinished) return;
    if (!line.empty() && line[0] == ':') {
        std::string rest = line.substr(1);
        const std::string word = LowerAscii(ExtractWord(rest, " "));
        RunOwnCommand(word, rest);
        return;
    }
    FEngine.AddHistoryLine(line);
    FEngine.ParseChatLine(line, FEngine.CurrentRoomId());
}

void TCliSession::RunOwnCommand(const std::string& word, const std::string& rest) {
    TKepClientRoom* room = FEngine.CurrentRoom();
    int n = 0;
    if (word == "rooms") {
        FEngine.RequestRooms();
    } else if (word == "join") {
        const auto rooms = LobbyOrder(FEngine);
        if (!ReadNumber(rest, n) || n < 1 || static_cast<std::size_t>(n) > rooms.size()) {
            Say("ERROR", "No room " + TrimBlanks(rest) + " in the list; :rooms shows it.");
            return;
        }
        FEngine.JoinRoom(rooms[static_cast<std::size_t>(n - 1)]->Id());
    } else if (word == "users") {
        PrintUsers();
    } else if (word == "caption") {
        const std::string text = TrimBlanks(rest);
        if (!room || room->GameStateValue() != gsPicture) {
            Say("ERROR", "Captions are written while the picture is shown.");
        } else if (text.empty()) {
            Say("ERROR", "The caption is empty.");
        } else {
            Say("CAPTION", "Sending caption to server...");
            FEngine.SendCaption(text, SpanToMilliseconds(FEngine.Clock().Now() - FCaptionStart));
        }
    } else if (word == "retract") {
        Say("CAPTION", "Retracting caption...");
        FEngine.RetractCaption();
    } else if (word == "vote") {
        if (!room || !ReadNumber(rest, n) || n < 1 || static_cast<std::size_t>(n) > room->CaptionCount()) {
            Say("ERROR", "No caption " + TrimBlanks(rest) + " to vote for.");
            return;
        }
        FEngine.Vote(n - 1);
    } else if (word == "back") {
        if (room && !room->IsLobby) {
            FEngine.LeaveRoom(room->Id());
            return;
        }
        try {
            FEngine.Logout();
        } catch (const std::exception& e) {
            Say("ERROR", e.what());
        }
        Say("INFO", "Logged out.");
        Finish(ecOk);
    } else if (word == "help") {
        for (const char* l : {":rooms          list the rooms", ":join N         join room N of the list",
                              ":users         who is in the room", ":caption TEXT   send your caption",
                              ":retract        take your caption back", ":vote N         vote for caption N",
                              ":back           leave the room, or log out from the lobby",
                              ":quit           leave the program", "/?              the chat commands"})
            Say("INFO", l);
    } else if (word == "quit") {
        Finish(ecOk);
    } else {
        Say("ERROR", "Unknown command :" + word + "; :help lists them.");
    }
}

} // namespace kep::cli
