#pragma once
// One run of the terminal client: discovery and logon, then every engine event as a line
// of text, and the typed lines as the client's own commands or chat.
#include "cli/uCliOptions.h"
#include "engine/uKepClientEngine.h"
#include "storage/uUserProfile.h"

#include <QObject>

#include <functional>
#include <ostream>
#include <string>

namespace kep::cli {

enum TExitCode {
    ecOk = 0,
    ecUsage = 1,
    ecDiscovery = 2,
    ecLogon = 3,
    ecConnectionLost = 4,
};

class TCliSession : public QObject {
public:
    TCliSession(TKepClient& engine, TUserProfile& profile, const TCliOptions& options,
                std::ostream& out);

    // Finds the server and logs on; false (with the reason printed and ExitCode set) when
    // that fails.
    bool Start(const std::string& password);
    // A typed line: ":" for the client's own commands, anything else for the chat.
    void HandleLine(const std::string& line);

    int ExitCode() const { return FExitCode; }
    // Nothing more is printed: the program is ending.
    void Unsubscribe();
    // Called once when the session is over.
    std::function<void(int exitCode)> OnFinished;

private:
    void Subscribe();
    // One line: the kind and the text with --plain, else the human text (the text when empty).
    void Say(const char* kind, const std::string& text, const std::string& human = std::string());
    void Finish(int code);
    void RunOwnCommand(const std::string& word, const std::string& rest);
    void PrintRooms();
    void PrintUsers();
    void PrintCaptions(bool withVotes);
    void ShowState();
    std::string ChatLine(uint8_t kind, const std::string& from, const std::string& text,
                         const TKepMessage* message) const;

    TKepClient& FEngine;
    TUserProfile& FProfile;
    TCliOptions FOptions;
    std::ostream& FOut;
    int FExitCode = ecOk;
    bool FFinished = false;
    std::string FFinalRound;    // the instruction last shown
    std::string FRoomName;      // of the room last entered
    TDateTime FCaptionStart = 0;
    uint8_t FLastState = 0xff;
};

} // namespace kep::cli
