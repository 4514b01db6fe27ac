/*
 * Ranks a room's users by points, then by arrival: UsersOrderKey gives one user's key, UsersOrder
 * the whole sorted list. One breaks ties by arrival number and the other by place in the room,
 * which agree because both rise in arrival order.
 */
#include "engine/uKepUsersOrder.h"

#include <algorithm>

namespace kep {

std::optional<TUsersOrderKey> UsersOrderKey(const TKepRoomUsers& users, int32_t userId) {
    const TUserRecord* user = users.Find(userId);
    const auto arrival = users.ArrivalOf(userId);
    if (!user || !arrival) return std::nullopt;
    return TUsersOrderKey{user->Points, *arrival};
}

std::vector<TUserRecord> UsersOrder(const TKepClientRoom& room) {
    // Users() is in the room's order, so a user's place in it stands for the arrival.
    const std::vector<TUserRecord> inRoom = room.Users();
    std::vector<std::size_t> places(inRoom.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    // std::sort does not keep ties in order by itself, so the place is part of the key: points 5,
    // 9, 5 give places 1, 0, 2.
    std::sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        return UsersOrderBefore({inRoom[a].Points, a}, {inRoom[b].Points, b});
    });
    std::vector<TUserRecord> users;
    users.reserve(inRoom.size());
    for (std::size_t i : places) users.push_back(inRoom[i]);
    return users;
}

}  // namespace kep
