// Arbitrary commands from the server, handed to the dispatcher of a logged-on engine, both
// inside a room and outside one.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<kep::TKepCommand> Command(uint8_t code, const std::vector<uint8_t>& payload,
                                          int32_t roomId = 0, int32_t userId = 0) {
    kep::TKepCommandHeader h;
    h.Code = code;
    h.RoomId = roomId;
    h.UserId = userId;
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    auto c = std::make_unique<kep::TKepCommand>();
    c->SetHeader(h, false);
    if (!payload.empty()) c->SetPayload(payload);
    return c;
}

kep::TManualClock& Clock() {
    static kep::TManualClock clock;  // senders pause; a manual clock makes that free
    return clock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    kep::TKepClient engine(nullptr, Clock());

    kep::TLogonReplyRecord reply;
    reply.UserId = 7;
    reply.UserName = "bob";
    engine.Dispatch(*Command(kep::scLogonReply, reply.Encode()));
    std::string answer;
    engine.AddIgnore("joe", answer);  // so a private line may be answered

    // The first byte chooses: inside a room or not.
    if (data[0] & 1) {
        kep::TRoomsList rooms;
        kep::TRoomsList::TEntry e;
        e.Info.RoomId = 5;
        rooms.Rooms.push_back(e);
        engine.Dispatch(*Command(kep::scRoomsList, rooms.Encode()));
        engine.Dispatch(*Command(kep::scUserEntered, kep::TUserRecord{}.Encode(), 5, 7));
    }

    kep::TReceiveBuffer buffer;
    buffer.Append({data + 1, size - 1});
    kep::TKepCommand command;
    while (command.ReadFromStream(buffer)) {
        try {
            engine.Dispatch(command);
        } catch (const kep::Exception&) {
            // A damaged payload ends its own handling only.
        }
        engine.Transport().ClearOutgoing();
    }
    engine.Transport().ErrorText.Set(std::string());
    return 0;
}
