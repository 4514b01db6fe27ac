#pragma once
// The order in which the lobby shows its rooms: most users first, ties in list order.
#include "engine/uKepClientRoom.h"

#include <string>
#include <vector>

namespace kep {

class TKepClient;

std::vector<const TKepClientRoom*> LobbyOrder(const TKepClient& engine);

// The "Users" column: the count, or "MAXED" once it reaches the room's maximum; a count
// below zero shows 0.
std::string UsersText(const TKepClientRoom& room);

}  // namespace kep
