// Chat lines both ways: the senders of the chat, social and administrator commands, the
// handling of deliveries and replies, the rendering of a line and the typed-line history.
#include "engine/uKepClientEngine.h"
#include "protocol/uKepCommand.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "storage/uUserProfile.h"

#include "platform/uText.h"
#include "protocol/uKepRecords.h"

#include <algorithm>
#include <cstdio>

namespace kep {

// The common exit to the windows for received, informational and parser lines. The message is null
// when no room stored the line, so a handler must check it.
void TKepClient::RaiseChat(uint8_t kind, int32_t roomId, const std::string& from,
                           const std::string& text, TKepMessage* message) {
    if (OnChatMessage) OnChatMessage(this, kind, roomId, from, text, message);
}

// Does nothing when not logged on, and throws when the encoded record exceeds the payload limit.
// The line is not added to the current room here.
void TKepClient::SendChatMessage(uint8_t kind, const std::string& text, int32_t roomId,
                                 const std::string& recipient) {
    if (!FLoggedOn) return;
    TChatMessageRecord record;
    record.Sender = OwnUserName();
    record.Recipient = recipient;
    record.Text = text;
    // Encoded before the check because the limit applies to the whole record; the error text
    // subtracts the fixed part from both numbers, so the user sees only the variable bytes.
    const std::vector<uint8_t> payload = record.Encode();
    // The length field is 16 bits: a longer line is refused, never sent with a wrapped length.
    if (payload.size() > kMaxPayload)
        throw Exception("[E] The message is too long to send (" +
                        std::to_string(payload.size() - TChatMessageRecord::kFixedSize) +
                        " bytes, at most " +
                        std::to_string(kMaxPayload - TChatMessageRecord::kFixedSize) + ").");
    TCommandFields f;
    f.Code = csChatMessage;
    f.Sub = kind;
    f.RoomId = roomId;
    SendCommand(f, payload);
}

// Shared by the requests that carry just a user name; they differ only in the code. The room in
// the header is the current one, or -1 outside any room, and nothing is sent before logon.
void TKepClient::SendNameRequest(uint8_t code, const std::string& userName) {
    if (!FLoggedOn) return;
    TNameRequest request;
    request.Name = userName;
    TCommandFields f;
    f.Code = code;
    f.RoomId = CurrentRoomId();
    SendCommand(f, request.Encode());
}

void TKepClient::SendHeaderOnly(uint8_t code, uint8_t sub, int32_t roomId) {
    if (!FLoggedOn) return;
    TCommandFields f;
    f.Code = code;
    f.Sub = sub;
    f.RoomId = roomId;
    SendCommand(f);
}

namespace {
// Times count in days, so a minute is 1/1440, about 0.000694.
constexpr double kWhoisAnswerDays = 1.0 / (24 * 60);  // a minute

// Names compared as the profile's name slot of 20 characters holds them.
std::string AskedName(std::string_view name) {
    // Trims first, then cuts, so leading blanks do not use up the 20 places. A name asked for with
    // 25 letters still matches a reply that holds only its first 20.
    return std::string(TrimWhiteSpace(name).substr(0, 20));
}
}  // namespace

// Notes the name before asking, because HandleWhoisReply accepts only noted names. Asking twice
// notes it twice, and each reply uses up one note.
void TKepClient::RequestWhois(const std::string& userName) {
    // SendNameRequest sends nothing before logon, so a note made then would wait for a reply that
    // cannot come.
    if (FLoggedOn) {
        const TDateTime now = FClock.Now();
        // Dropping old notes here keeps the list to the last minute's requests even if no reply
        // arrives.
        std::erase_if(FWhoisAsked,
                      [&](const TWhoisAsked& a) { return now - a.At > kWhoisAnswerDays; });
        FWhoisAsked.push_back({AskedName(userName), now});
    }
    SendNameRequest(csWhois, userName);
}
void TKepClient::RequestWhereIs(const std::string& userName) {
    SendNameRequest(csWhereIs, userName);
}
void TKepClient::RequestUserIp(const std::string& userName) {
    SendNameRequest(csRequestUserIp, userName);
}
void TKepClient::KickUser(const std::string& userName) { SendNameRequest(csKick, userName); }
void TKepClient::BanUser(const std::string& userName) { SendNameRequest(csBan, userName); }
void TKepClient::RoomBanUser(const std::string& userName) { SendNameRequest(csRoomBan, userName); }
void TKepClient::RoomUnbanUser(const std::string& userName) {
    SendNameRequest(csRoomUnban, userName);
}

// Builds its own header because it needs both the kind, in the sub byte, and the delay, in the
// value field; the room is -1 whatever room the user is in.
void TKepClient::ControlServer(const std::string& message, int32_t delay, uint8_t kind) {
    if (!FLoggedOn) return;
    TServerControlRecord record;
    record.Message = message;
    TCommandFields f;
    f.Code = csServerControl;
    f.Sub = kind;
    f.RoomId = -1;
    f.Value = delay;
    SendCommand(f, record.Encode());
}

void TKepClient::RequestUptime() { SendHeaderOnly(csUptime, 0, CurrentRoomId()); }
void TKepClient::BootAll() { SendHeaderOnly(csBootAll, 0, CurrentRoomId()); }
// Away and back share one code; the sub byte tells them apart, 1 for away and 0 for back.
void TKepClient::SetAway() { SendHeaderOnly(csSetAway, 1, CurrentRoomId()); }
void TKepClient::SetBack() { SendHeaderOnly(csSetAway, 0, CurrentRoomId()); }

void TKepClient::ReportUser(const std::string& /*userName*/) {}

void TKepClient::ClearChat() {
    if (!FCurrentRoom) return;
    // Emptied before the event, so a handler that redraws from the room finds no old lines.
    FCurrentRoom->ClearMessages();
    if (OnClearChat) OnClearChat(this);
}

// Adds a line of the program's own to the current room, if there is one, and raises it either way.
// The chat log does not keep lines of this kind.
void TKepClient::ShowInfoLine(const std::string& text, const std::string& from) {
    TKepMessage* message = nullptr;
    if (FCurrentRoom)
        message = FCurrentRoom->AddMessage(from, "", FClock.Now(), OwnUserId(), mkInfo, text);
    RaiseChat(mkInfo, CurrentRoomId(), from, text, message);
}

void TKepClient::ParserLine(uint8_t kind, const std::string& text) {
    TKepMessage* message = nullptr;
    if (FCurrentRoom)
        message = FCurrentRoom->AddMessage("parser", "", FClock.Now(), OwnUserId(), kind, text);
    RaiseChat(kind, CurrentRoomId(), "parser", text, message);
}

// Stores a received line in the current room where it belongs there, then raises it for the
// windows. Only a private message from an ignored user ends without an event.
void TKepClient::HandleChatMessage(const TKepCommand& command) {
    const TChatMessageRecord record = TChatMessageRecord::Decode(command.PayloadBytes());
    // The switch goes by SubValue, but the event gets the whole byte as received, as do stored
    // room, action and private lines. Notices and broadcasts are both stored as mkNotice.
    const uint8_t whole = command.Sub();
    const uint8_t kind = command.SubValue();
    int32_t eventRoom = -1;
    TKepMessage* message = nullptr;

    switch (kind) {
        case mkNotice:
        case mkBroadcast:
            if (FCurrentRoom)
                message = FCurrentRoom->AddMessage(record.Sender, record.Recipient, command.Stamp(),
                                                   command.UserId(), mkNotice, record.Text);
            break;
        case mkRoom:
        case mkAction:
            // A line for a room the user is not in is not stored; its event goes out with room -1
            // and a null message.
            if (FCurrentRoom && command.RoomId() == FCurrentRoom->Id()) {
                message = FCurrentRoom->AddMessage(record.Sender, record.Recipient, command.Stamp(),
                                                   command.UserId(), whole, record.Text);
                eventRoom = FCurrentRoom->Id();
            }
            break;
        case mkPrivate:
        case mkIgnoreNotice:
            // The sender is told by an ignore notice, and such notices skip this check. Otherwise
            // two users who ignore each other would answer one another's notices without end.
            if (kind != mkIgnoreNotice && IsIgnored(record.Sender)) {
                SendChatMessage(mkIgnoreNotice, "User " + OwnUserName() + " choose to ignore you",
                                CurrentRoomId(), record.Sender);
                return;
            }
            if (FCurrentRoom) {
                message = FCurrentRoom->AddMessage(record.Sender, record.Recipient, command.Stamp(),
                                                   command.UserId(), whole, record.Text);
                // These names mark the user's own messages and the server's, so neither becomes
                // the last private partner.
                if (record.Sender != "self" && record.Sender != "server" &&
                    record.Sender != "KEP server")
                    FLastPrivatePartner = record.Sender;
            }
            break;
        default:
            break;
    }
    RaiseChat(whole, eventRoom, record.Sender, record.Text, message);
}

// Shows the answer as info lines first, then raises the event. The reply is a local, so a handler
// must copy what it wants to keep.
void TKepClient::HandleWhereIsReply(const TKepCommand& command) {
    const TWhereIsReply reply = TWhereIsReply::Decode(command.PayloadBytes());
    ShowInfoLine("WHEREIS:", "whereis");
    if (reply.Online != 0)
        ShowInfoLine("ONLINE: " + reply.Name + " is in room " + reply.RoomName + ".", "whereis");
    else
        ShowInfoLine(reply.Name + " is not online.", "whereis");
    if (OnWhereIsReply) OnWhereIsReply(this, reply);
}

void TKepClient::HandleUserIpReply(const TKepCommand& command) {
    const TUserIpReply reply = TUserIpReply::Decode(command.PayloadBytes());
    ShowInfoLine("REQUEST USER IP:", "ip");
    ShowInfoLine("user: " + reply.Name + " from ip: " + reply.Address + " now", "ip");
    if (OnUserIpReply) OnUserIpReply(this, reply);
}

void TKepClient::HandleWhoisReply(const TKepCommand& command) {
    // A profile nobody here asked for opens no window.
    // Decoded once here: what reaches the windows is a whole record, never short bytes.
    TProfileRecord profile;
    // An unreadable record is dropped before the notes are touched, so the request stays open for
    // a proper reply.
    try {
        profile = TProfileRecord::Decode(command.PayloadBytes());
    } catch (const std::exception&) {
        return;
    }
    const std::string& name = profile.UserName;
    const TDateTime now = FClock.Now();
    // Purged here as well, since no later request may have done it: a reply 65 seconds after the
    // question finds its note gone and is dropped.
    std::erase_if(FWhoisAsked, [&](const TWhoisAsked& a) { return now - a.At > kWhoisAnswerDays; });
    const auto asked =
        std::find_if(FWhoisAsked.begin(), FWhoisAsked.end(),
                     [&](const TWhoisAsked& a) { return SameText(a.Name, AskedName(name)); });
    if (asked == FWhoisAsked.end()) return;
    // Removed before the handler runs, so one request lets one reply through. A handler may also
    // call RequestWhois, which changes this list and would invalidate the iterator.
    FWhoisAsked.erase(asked);
    if (OnWhoisReply) OnWhoisReply(this, profile);
}

// Renders a stored line for display. Room, private and action lines carry the time only if the
// profile asks for it, notices carry it regardless, and other kinds are the bare text.
std::string TKepClient::FormatChatLine(const TKepMessage& message) const {
    char clock[16];
    // Gives for example "[09:05] ", eight characters with the closing blank.
    std::snprintf(clock, sizeof clock, "[%.2d:%.2d] ", HourOf(message.Time),
                  MinuteOf(message.Time));
    const std::string name = message.From == "server" ? "KEP server" : message.From;
    const bool withTime = FProfile && FProfile->IncludeTimeBeforeName;
    const std::string prefix = withTime ? clock : "";

    switch (message.Kind) {
        case mkRoom:
            return prefix + "<" + name + "> " + message.Text;
        case mkPrivate:
            // "self" marks a message this user sent, so the recipient is shown; the user's own
            // name as sender, tested next, is a message received from oneself.
            if (name == "self")
                return prefix + "*MSG* to <" + message.Recipient + "> " + message.Text;
            if (name == OwnUserName()) return prefix + "*MSG* from self " + message.Text;
            return prefix + "*MSG* from <" + name + "> " + message.Text;
        case mkAction:
            return prefix + "* " + name + " " + message.Text;
        case mkNotice:
        case mkIgnoreNotice:
        case mkBroadcast:
            return std::string(clock) + "*** " + message.Text;
        default:
            return message.Text;
    }
}

void TKepClient::AddHistoryLine(const std::string& line) {
    std::lock_guard<std::mutex> g(FHistoryLock);
    FTypedLines.push_back(line);
    // One past the newest line, so the next HistoryPrevious returns the line just added.
    FTypedLinesCursor = static_cast<int>(FTypedLines.size());
}

std::string TKepClient::HistoryPrevious() {
    std::lock_guard<std::mutex> g(FHistoryLock);
    // Stops at the oldest line. After "a" and "b" the cursor is 2; three calls give "b", "a" and
    // an empty string, and the cursor stays at 0.
    if (FTypedLinesCursor <= 0) return std::string();
    --FTypedLinesCursor;
    return FTypedLines[static_cast<std::size_t>(FTypedLinesCursor)];
}

std::string TKepClient::HistoryNext() {
    std::lock_guard<std::mutex> g(FHistoryLock);
    // The cast keeps the subtraction signed: with no lines the test is -1 >= -1 and returns empty,
    // where an unsigned size would wrap round. At the newest line the cursor stays put, so
    // HistoryPrevious then gives the line before it.
    if (FTypedLinesCursor >= static_cast<int>(FTypedLines.size()) - 1) return std::string();
    ++FTypedLinesCursor;
    return FTypedLines[static_cast<std::size_t>(FTypedLinesCursor)];
}

}  // namespace kep
