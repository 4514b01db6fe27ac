#pragma once
// The order in which a room's users are listed: most points first, ties in the room's order.
#include "engine/uKepClientRoom.h"

#include <vector>

namespace kep {

std::vector<TUserRecord> UsersOrder(const TKepClientRoom& room);

} // namespace kep
