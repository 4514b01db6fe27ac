/*
 * Turns rooms written as plain values into an encoded TRoomsList, putting what describes a room
 * into an entry's Info and its user count and game state into the entry's State.
 */
#pragma once
// A room of the lobby as the window tests write it, and the rooms list payload made of them.
#include "protocol/uKepRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kep::test {

struct TRoomSpec {
    // Id, name and users must be given: (7, "Big Room", 3) makes a room for at most 10 users with
    // publicity, cleanness and game at 0. Users is not compared with max, so an overfull room can
    // be written too.
    TRoomSpec(int32_t id, std::string name, int32_t users, int32_t max = 10, uint8_t publicity = 0,
              uint8_t cleanness = 0, uint8_t game = 0, std::string description = std::string())
        : Id(id),
          Name(std::move(name)),
          Users(users),
          Max(max),
          Publicity(publicity),
          Cleanness(cleanness),
          Game(game),
          Description(std::move(description)) {}
    int32_t Id;
    std::string Name;
    int32_t Users;
    int32_t Max;
    uint8_t Publicity;
    uint8_t Cleanness;
    uint8_t Game;
    std::string Description;
};

// Entries keep the order of rooms, and an empty vector gives the encoding of an empty list.
inline std::vector<uint8_t> RoomsListPayload(const std::vector<TRoomSpec>& rooms) {
    TRoomsList list;
    for (const TRoomSpec& r : rooms) {
        TRoomsList::TEntry e;
        e.Info.RoomId = r.Id;
        e.Info.Name = r.Name;
        e.Info.MaxUsers = r.Max;
        e.Info.Publicity = r.Publicity;
        e.Info.Cleanness = r.Cleanness;
        e.Info.Description = r.Description;
        e.State.UserCount = r.Users;
        e.State.GameState = r.Game;
        list.Rooms.push_back(e);
    }
    return list.Encode();
}

}  // namespace kep::test
