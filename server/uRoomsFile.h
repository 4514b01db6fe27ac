#pragma once
// The rooms of the service, read from a small ini-style text file in the data folder:
//
//   [1]                       the room id, a positive number
//   name = Sunny Side
//   description = Bright pictures, friendly captions.
//   max_users = 12
//   members_only = no         yes: guests may not join
//   clean = yes               yes: rude words are masked
//
// Lines starting with '#' or ';' are comments. The lobby (id 0) is always there and is not
// listed in the file.
#include "platform/uException.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kep::server {

class ERoomsFile : public Exception {
public:
    using Exception::Exception;
};

struct TRoomConfig {
    int32_t Id = 0;
    std::string Name;
    std::string Description;
    int32_t MaxUsers = 12;
    bool MembersOnly = false;
    bool Clean = true;
    bool operator==(const TRoomConfig&) const = default;
};

std::vector<TRoomConfig> DefaultRooms();
// Throws ERoomsFile naming the line of the first mistake.
std::vector<TRoomConfig> ParseRooms(const std::string& text);
std::string FormatRooms(const std::vector<TRoomConfig>& rooms);
// Reads the file, writing the default set first when it does not exist.
std::vector<TRoomConfig> LoadOrCreateRoomsFile(const std::string& path);

}  // namespace kep::server
