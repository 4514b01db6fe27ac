#pragma once
// A user of the service as the game thread keeps it: members, guests and bots alike.
#include "platform/uDateTime.h"
#include "protocol/uKepRecords.h"
#include "server/uRoomGame.h"
#include "server/uRoomsFile.h"
#include "server/uSessionSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kep::server {

constexpr int32_t kLobbyId = 0;
constexpr int32_t kNoRoom = -1;

struct TServerUser {
    int32_t Id = 0;
    std::string Name;
    uint8_t AccountType = kAccountGuest;
    int32_t MemberId = 0;  // 0 unless the user is a member or administrator
    bool IsBot = false;

    int32_t Tokens = 0;
    int32_t TotalPoints = 0;
    int32_t CaptionsSent = 0;
    int32_t CaptionsWon = 0;
    std::string FullName;
    std::string Contact;
    std::string About;
    std::string PhotoFile;
    TDateTime Registered = 0;
    TDateTime LastLogon = 0;
    int32_t TimeBias = 0;

    uint8_t Status = 0;  // non-zero while away
    int32_t RoomId = kNoRoom;
    TSessionId Session = 0;  // 0 for bots
    TSessionSink* Sink = nullptr;  // where the session's bytes go; none for bots
    std::string Address;

    bool IsAdmin() const { return AccountType == kAccountAdministrator; }
    bool IsGuest() const { return AccountType == kAccountGuest; }
};

struct TServerRoom {
    TRoomConfig Config;
    std::vector<int32_t> Users;  // in arrival order
    std::vector<TServerUser*> Members;  // the same users, without look-ups
    std::vector<TSessionSink*> Sinks;  // where a line for the room goes: the humans' sessions
    std::unique_ptr<TRoomGame> Game;  // none in the lobby
    std::map<std::string, int32_t> Bans;  // lower-case name -> the user who banned it
    std::string LastPicture;

    void Add(TServerUser& user) {
        Users.push_back(user.Id);
        Members.push_back(&user);
        if (user.Sink) Sinks.push_back(user.Sink);
    }
    void Remove(int32_t userId) {
        for (std::size_t i = 0; i < Users.size(); ++i)
            if (Users[i] == userId) {
                if (Members[i]->Sink) std::erase(Sinks, Members[i]->Sink);
                Users.erase(Users.begin() + static_cast<std::ptrdiff_t>(i));
                Members.erase(Members.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
};

}  // namespace kep::server
