/*
 * Sorts a copy of the room's user records by points, leaving the room's own order as it was.
 */
#include "engine/uKepUsersOrder.h"

#include <algorithm>

namespace kep {

std::vector<TUserRecord> UsersOrder(const TKepClientRoom& room) {
    std::vector<TUserRecord> users = room.Users();
    std::stable_sort(users.begin(), users.end(),
                     [](const TUserRecord& a, const TUserRecord& b) { return a.Points > b.Points; });
    return users;
}

} // namespace kep
