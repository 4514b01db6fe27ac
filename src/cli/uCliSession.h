#pragma once
// One run of the terminal client: discovery and logon, then every engine event as a line
// of text, and the typed lines as the client's own commands or chat.
#include "cli/uCliConsole.h"
#include "cli/uCliOptions.h"
#include "engine/uKepClientEngine.h"
#include "engine/uKepReconnect.h"
#include "storage/uUserProfile.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace kep::cli {

class TCliSound;

enum TExitCode {
    ecOk = 0,
    ecUsage = 1,
    ecDiscovery = 2,
    ecLogon = 3,
    ecConnectionLost = 4,
    ecSettingsNotSaved = 5,
};

class TCliSession : public QObject {
public:
    TCliSession(TKepClient& engine, TUserProfile& profile, const TCliOptions& options,
                TCliConsole& console);
    ~TCliSession() override;

    // Finds the server and logs on; false (with the reason printed and ExitCode set) when
    // that fails.
    bool Start(const std::string& password);
    // A typed line: ":" for the client's own commands, anything else for the chat.
    void HandleLine(const std::string& line);

    int ExitCode() const { return FExitCode; }
    // Ends the session as a signal asks: logged out when logged on, then finished (0).
    void Quit();
    // Nothing more is printed: the program is ending.
    void Unsubscribe();
    // Called once when the session is over.
    std::function<void(int exitCode)> OnFinished;

private:
    void Subscribe();
    // A lost connection tried again on the schedule every front end keeps.
    void BeginReconnect();
    void StepReconnect();
    void TryReconnect();
    // One message: the kind and the text with --plain, else the human text (the text when
    // empty), made visible and wrapped to the terminal.
    void Say(const char* kind, const std::string& text, const std::string& human = std::string());
    void Finish(int code);
    void UpdatePrompt();
    void RunOwnCommand(const std::string& word, const std::string& rest);
    void PrintHelp();
    void PrintRooms();
    void PrintUsers();
    void PrintStandings(const char* kind, const std::string& title);
    void PrintCaptions(bool withVotes);
    void PrintWhois(const TProfileRecord& p);
    void PrintRoundResult();
    void ShowState();
    void ShowPicture();
    void TickTimeLeft();
    void CheckOwnStatus();
    bool CanStillAct() const;
    std::string TimeLeftText() const;
    std::string ChatLine(uint8_t kind, const std::string& from, const std::string& text,
                         const TKepMessage* message) const;

    TKepClient& FEngine;
    TUserProfile& FProfile;
    TCliOptions FOptions;
    TCliConsole& FConsole;
    std::unique_ptr<TCliSound> FSound;
    int FExitCode = ecOk;
    bool FFinished = false;
    bool FLoggingOn = false;  // a refusal is told once, by the logon's failure
    bool FAskingToQuit = false;  // the next line answers "Log out and quit?"
    std::string FFinalRound;  // the instruction last shown
    std::string FRoomName;  // of the room last entered
    TDateTime FCaptionStart = 0;
    uint8_t FLastState = 0xff;
    int32_t FLastGame = -1;
    uint8_t FLastRound = 0xff;
    bool FStandingsDue = false;  // the next users list follows a round result
    int FOwnStatus = -1;  // away (1) or not (0) as last seen; -1 unknown
    int32_t FOwnVote = -1;  // the caption voted for in this round
    bool FCaptionSent = false;  // this round's caption was accepted
    std::string FStandingsTitle;
    int FWarned = 0;  // the last countdown warning given, in seconds
    // The picture of the round, fetched once per address.
    std::string FPictureShown;
    TKepHttpDownload FPictureDownload = nullptr;
    QTimer FTimeLeftTimer;
    // The logon of this run, kept for a reconnect (the password in memory only).
    std::string FUserName;
    std::string FPassword;
    uint8_t FAccountKind = 0;
    TKepReconnect FReconnect{FEngine.Clock()};
    QTimer FReconnectTimer;
    bool FReconnecting = false;  // inside a try
    bool FRefused = false;  // the try was answered with an error
    int32_t FLostRoomId = -1;
    int32_t FRejoinRoomId = -1;
    TKepSubscriptions FEvents;  // the events the session prints
    TKepSubscription FWorkHold;  // lets the terminal run while discovery and logon wait
    TDateTime FLastTick = 0;
};

}  // namespace kep::cli
