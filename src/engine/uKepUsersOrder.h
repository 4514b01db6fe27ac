#pragma once
// The order in which a room's users are listed: most points first, ties in the room's order
// (the order they arrived in). Every front end's standings use it.
#include "engine/uKepClientRoom.h"

#include <cstdint>
#include <vector>

namespace kep {

// Where a user stands: compare two with UsersOrderBefore.
struct TUsersOrderKey {
    int32_t Points = 0;
    uint64_t Arrival = 0;
    bool operator==(const TUsersOrderKey&) const = default;
};

constexpr bool UsersOrderBefore(const TUsersOrderKey& a, const TUsersOrderKey& b) {
    return a.Points != b.Points ? a.Points > b.Points : a.Arrival < b.Arrival;
}

// The key of a user of the room; nullopt when the user is not there.
std::optional<TUsersOrderKey> UsersOrderKey(const TKepRoomUsers& users, int32_t userId);

std::vector<TUserRecord> UsersOrder(const TKepClientRoom& room);

}  // namespace kep
