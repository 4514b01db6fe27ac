#pragma once
// One chat line as kept in a room's message list.
#include "platform/uDateTime.h"
#include "protocol/uKepTopBit.h"

#include <cstdint>
#include <string>

namespace kep {

class TKepClient;

enum TKepMessageKind : uint8_t {
    mkNotice = 0,
    mkRoom = 1,
    mkPrivate = 2,
    mkIgnoreNotice = 3,
    mkAction = 4,
    mkError = 5,
    mkInfo = 6,
    mkBroadcast = 7,
};

// What a kind byte means: the value with the protocol's top bit cleared.
constexpr TKepMessageKind MessageKind(uint8_t kind) {
    return static_cast<TKepMessageKind>(WithoutTopBit(kind));
}

struct TKepMessage {
    TKepClient* Owner = nullptr;  // not owned
    TDateTime Time = 0;  // the user's local time
    std::string From;
    std::string Recipient;
    std::string Text;
    int32_t SenderId = 0;
    uint8_t Kind = 0;  // as stored, top bit included
};

}  // namespace kep
