/*
 * Sorts borrowed room pointers for display and formats each room's user count.
 */
#include "engine/uKepLobbyOrder.h"

#include "engine/uKepClientEngine.h"

#include <algorithm>

namespace kep {

std::vector<const TKepClientRoom*> LobbyOrder(const TKepClient& engine) {
    std::vector<const TKepClientRoom*> rooms;
    for (std::size_t i = 0; i < engine.RoomCount(); ++i) rooms.push_back(engine.RoomAt(i));
    // Stability keeps ties in engine order: counts 3, 5, 3 give 5, the first 3, the second 3.
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const TKepClientRoom* a, const TKepClientRoom* b) {
                         return a->UserCount() > b->UserCount();
                     });
    return rooms;
}

std::string UsersText(const TKepClientRoom& room) {
    // A count below zero is nonsense from the server: nobody is there.
    if (room.UserCount() < 0) return "0";
    // With a maximum of 10, 9 shows "9" and 10 shows "MAXED".
    return room.UserCount() < room.MaxUsers() ? std::to_string(room.UserCount()) : "MAXED";
}

}  // namespace kep
