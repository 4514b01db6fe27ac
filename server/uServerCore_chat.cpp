// Chat lines, private messages, broadcasts, where-is and user addresses.
#include "server/uServerCore.h"

#include "platform/uCodePage.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "server/uNames.h"

namespace kep::server {

namespace {

// Message kinds of the chat record.
constexpr uint8_t kNotice = 0;
constexpr uint8_t kRoomLine = 1;
constexpr uint8_t kPrivate = 2;
// Delivered like a private message, but the sender gets no copy and the chat hooks are not told.
constexpr uint8_t kIgnoreNotice = 3;
// Takes the same path as a room line; the kind sent along is what tells the two apart.
constexpr uint8_t kAction = 4;
constexpr uint8_t kBroadcast = 7;

}  // namespace

// The kind and the ids travel in the command's own fields, the names and text in its payload. A
// sender id of 0 marks lines that come from the server itself, as in ServerControl.
std::vector<uint8_t> TServerCore::ChatCommand(uint8_t kind, int32_t roomId, int32_t senderId,
                                              const std::string& from, const std::string& to,
                                              const std::string& text) {
    const TChatMessageRecord record{from, to, text};
    return Encode({scChatMessage, kind, roomId, senderId, 0}, record.Encode());
}

void TServerCore::HandleChat(TServerUser& user, const TKepCommand& command) {
    const TChatMessageRecord record = TChatMessageRecord::Decode(command.PayloadBytes());
    // The sender slot is not trusted: lines always carry the logged-on name.
    ReplyIfRefused(user,
                   Chat(user, command.SubValue(), command.RoomId(), record.Recipient, record.Text));
}

// Cleaning and the length limit apply to every kind before the switch. The result is a refusal
// text, empty on success, so that callers other than HandleChat can use the same checks.
std::string TServerCore::Chat(TServerUser& user, uint8_t kind, int32_t roomId,
                              const std::string& recipient, const std::string& text) {
    const std::string line = CleanLine(text);
    // Counted in the one-byte code page, so an accented letter such as "é" counts once and not as
    // its two UTF-8 bytes.
    if (Utf8ToCp1252(line).size() > FConfig.MaxChatText)
        return "Messages may be at most " + std::to_string(FConfig.MaxChatText) +
               " characters long";
    switch (kind) {
        case kRoomLine:
        case kAction: {
            // The room comes from the user's own state and the given id must agree with it, so a
            // line meant for a room the user has just left is refused and does not land in the new
            // one.
            TServerRoom* room = FindRoom(user.RoomId);
            if (!room || room->Config.Id != roomId) return "You are not in that room";
            // Masking depends on the room, and the hooks receive the masked text as well. Private
            // messages and broadcasts go out without it.
            const std::string shown = Masked(*room, line);
            SendToRoom(*room, ChatCommand(kind, room->Config.Id, user.Id, user.Name, "", shown));
            for (const TChatHook& hook : FChatHooks)
                hook(user, kind, room->Config.Id, nullptr, shown);
            return {};
        }
        case kPrivate:
        case kIgnoreNotice: {
            if (recipient.empty()) return "Whom to? Give a user name";
            TServerUser* target = FindUserByName(recipient);
            if (!target) return recipient + " is not online";
            // The target's stored name is used, so both copies show its real spelling whatever the
            // sender typed.
            SendTo(*target, ChatCommand(kind, kNoRoom, user.Id, user.Name, target->Name, line));
            // The sender's own copy comes back from "self", which the client shows as "to".
            if (kind == kPrivate) {
                SendTo(user, ChatCommand(kind, kNoRoom, user.Id, "self", target->Name, line));
                for (const TChatHook& hook : FChatHooks) hook(user, kind, kNoRoom, target, line);
            }
            return {};
        }
        case kBroadcast: {
            if (!user.IsAdmin()) return "Only administrators may broadcast";
            SendToEveryone(ChatCommand(kBroadcast, kNoRoom, user.Id, user.Name, "", line));
            return {};
        }
        case kNotice:
            return "Notices come from the server only";
        default:
            return "Messages of kind " + std::to_string(kind) + " cannot be sent";
    }
}

// An unknown name is no error here: the reply then carries the name as typed and no room. A member
// who is offline is answered with the stored spelling, also without a room.
void TServerCore::HandleWhereIs(TServerUser& user, const std::string& name) {
    TWhereIsReply reply;
    reply.Name = name;
    if (const TServerUser* target = FindUserByName(name)) {
        reply.Name = target->Name;
        reply.Online = 1;
        const TServerRoom* room = FindRoom(target->RoomId);
        reply.RoomName = room ? room->Config.Name : "no room";
    } else if (const auto member = FAccounts.FindMember(name)) {
        reply.Name = member->Name;
    }
    SendTo(user, {scWhereIsReply, 0, user.RoomId, user.Id, 0}, reply.Encode());
}

void TServerCore::HandleUserIp(TServerUser& user, const std::string& name) {
    if (!RequireAdmin(user, "ask for addresses")) return;
    const TServerUser* target = FindUserByName(name);
    if (!target) {
        SendError(user, name + " is not online");
        return;
    }
    TUserIpReply reply;
    reply.Name = target->Name;
    // A bot has no connection and so no address to show.
    reply.Address = target->IsBot ? "(a bot of this server)" : target->Address;
    SendTo(user, {scUserIpReply, 0, user.RoomId, user.Id, 0}, reply.Encode());
}

}  // namespace kep::server
