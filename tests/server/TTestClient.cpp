#include "TTestClient.h"

#include "PlayedHosts.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace kep::test {

namespace {

// Stamps are compared by bit pattern, so a confirmation counts only if the server returned exactly
// the value that was sent, with no rounding tolerance.
uint64_t Bits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Distinct across every client of the test binary.
double NextStamp() {
    // Atomic, so clients used from several threads still get different numbers.
    static std::atomic<int64_t> counter{0};
    // The stamp counts days, and each call moves it on by one millisecond, 1/86400000 of a day.
    // That step, about 1.16e-11, is larger than the gap of about 7.3e-12 between neighbouring
    // doubles of this size, so two stamps do not round to the same value.
    return 46000.5 + static_cast<double>(++counter) / 86400000.0;
}

using TClockType = std::chrono::steady_clock;

int LeftMs(TClockType::time_point until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - TClockType::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

TTestClient::TTestClient(uint16_t port, const std::string& from) {
    FTcp.Host = "127.0.0.1";
    FTcp.Port = port;
    FTcp.ConnectTimeout = 3000;
    // The hook has to be in place before Connect. It records the local port under the played name,
    // which lets the service look up the host by the port it sees.
    if (from != kThisHost)
        FTcp.OnBound = [this, from](uint16_t local) {
            FPlayedPort = local;
            TPlayedHosts::Add(local, from);
        };
    FTcp.Connect();
}

TTestClient::~TTestClient() {
    // Takes the entry out again so that a later connection that gets the same local port is not
    // mistaken for the played host. Zero means nothing was registered.
    if (FPlayedPort) TPlayedHosts::Remove(FPlayedPort);
}

void TTestClient::SendWithStamp(double stamp, uint8_t code, uint8_t sub, int32_t roomId,
                                int32_t value, std::span<const uint8_t> payload) {
    TKepCommandHeader header;
    header.Code = code;
    header.Sub = sub;
    header.Stamp = stamp;
    // The length field has 16 bits, so a payload can be at most 65535 bytes.
    header.PayloadLength = static_cast<uint16_t>(payload.size());
    header.RoomId = roomId;
    header.UserId = FId;
    header.Value = value;
    TKepCommand command;
    command.SetHeader(header, false);
    if (!payload.empty()) command.SetPayload(payload);
    FTcp.Write(command.ToBytes());
}

double TTestClient::Send(uint8_t code, uint8_t sub, int32_t roomId, int32_t value,
                         std::span<const uint8_t> payload, int32_t userId) {
    const double stamp = NextStamp();
    const int32_t saved = FId;
    // A nonzero userId puts another user's id in this one command; 0 keeps the client's own. FId
    // is put back after the send.
    if (userId) FId = userId;
    SendWithStamp(stamp, code, sub, roomId, value, payload);
    FId = saved;
    return stamp;
}

void TTestClient::SendRaw(std::span<const uint8_t> bytes) { FTcp.Write(bytes); }

bool TTestClient::ReadSome(int timeoutMs) {
    if (FClosed) return false;
    if (!FTcp.Readable(timeoutMs)) return false;
    try {
        std::vector<uint8_t> bytes;
        FTcp.ReadAvailable(bytes, 65536);
        FBuffer.Append(bytes);
    } catch (const std::exception&) {
        FClosed = true;
        return false;
    }
    TKepCommand command;
    while (command.ReadFromStream(FBuffer)) {
        if (command.HasCode(scConfirm)) {
            FConfirmed.push_back(Bits(command.ConfirmedStamp()));
            continue;
        }
        FPending.push_back(
            {command.Header(), {command.PayloadBytes().begin(), command.PayloadBytes().end()}});
    }
    FBuffer.CompactIfDrained();
    return true;
}

std::optional<TGot> TTestClient::WaitFor(const std::function<bool(const TGot&)>& match,
                                         int timeoutMs) {
    const auto until = TClockType::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t checked = 0;
    for (;;) {
        for (; checked < FPending.size(); ++checked)
            if (match(FPending[checked])) {
                TGot got = FPending[checked];
                FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(checked));
                return got;
            }
        const int left = LeftMs(until);
        if (left <= 0 || FClosed) return std::nullopt;
        ReadSome(std::min(left, 50));
    }
}

std::optional<TGot> TTestClient::WaitForCode(uint8_t code, int timeoutMs) {
    return WaitFor([code](const TGot& g) { return g.Code() == code; }, timeoutMs);
}

std::optional<TGot> TTestClient::WaitForChat(const std::string& part, int timeoutMs) {
    return WaitFor(
        [&part](const TGot& g) {
            if (g.Code() != scChatMessage) return false;
            try {
                return TChatMessageRecord::Decode(g.Payload).Text.find(part) != std::string::npos;
            } catch (const std::exception&) {
                // A chat payload that does not decode counts as no match and stays pending, so the
                // wait goes on.
                return false;
            }
        },
        timeoutMs);
}

std::string TTestClient::WaitForError(int timeoutMs) {
    const auto got = WaitForCode(scError, timeoutMs);
    // A marker text in place of an exception, so a failed comparison in a test shows that no error
    // arrived.
    if (!got) return "<no error>";
    return TServerTextRecord::Decode(got->Payload).Text;
}

bool TTestClient::WaitConfirmed(double stamp, int timeoutMs) {
    const auto until = TClockType::now() + std::chrono::milliseconds(timeoutMs);
    // Stamps are not used up by a wait: one confirmed earlier returns true at once, and can be
    // asked for again.
    while (ConfirmationsFor(stamp) == 0) {
        const int left = LeftMs(until);
        if (left <= 0 || FClosed) return false;
        ReadSome(std::min(left, 50));
    }
    return true;
}

void TTestClient::Pump(int ms) {
    const auto until = TClockType::now() + std::chrono::milliseconds(ms);
    while (LeftMs(until) > 0 && !FClosed) ReadSome(std::min(LeftMs(until), 20));
}

std::size_t TTestClient::CountPending(uint8_t code) const {
    std::size_t n = 0;
    for (const TGot& g : FPending) n += g.Code() == code;
    return n;
}

// Gives a number, not a yes or no, so a test can notice a stamp confirmed twice.
std::size_t TTestClient::ConfirmationsFor(double stamp) const {
    std::size_t n = 0;
    for (uint64_t bits : FConfirmed) n += bits == Bits(stamp);
    return n;
}

bool TTestClient::WaitClosed(int timeoutMs) {
    const auto until = TClockType::now() + std::chrono::milliseconds(timeoutMs);
    while (!FClosed && LeftMs(until) > 0) ReadSome(std::min(LeftMs(until), 50));
    return FClosed;
}

TLogonReplyRecord TTestClient::Logon(const std::string& name, const std::string& password,
                                     uint8_t kind) {
    const TLogonRequest request{kind, name, password};
    Send(csLogon, 0, -1, 0, request.Encode());
    const auto got =
        WaitFor([](const TGot& g) { return g.Code() == scLogonReply || g.Code() == scError; });
    if (!got) throw std::runtime_error("no logon reply");
    if (got->Code() == scError)
        throw std::runtime_error(TServerTextRecord::Decode(got->Payload).Text);
    const TLogonReplyRecord reply = TLogonReplyRecord::Decode(got->Payload);
    FId = reply.UserId;
    FName = reply.UserName;
    return reply;
}

bool TTestClient::Join(int32_t roomId) {
    Send(csJoinRoom, 0, roomId);
    return WaitFor([this, roomId](const TGot& g) {
               return g.Code() == scUserEntered && g.Header.UserId == FId &&
                      g.Header.RoomId == roomId;
           })
        .has_value();
}

double TTestClient::Chat(uint8_t kind, const std::string& text, int32_t roomId,
                         const std::string& recipient) {
    const TChatMessageRecord record{FName, recipient, text};
    return Send(csChatMessage, kind, roomId, 0, record.Encode());
}

double TTestClient::NameRequest(uint8_t code, const std::string& name, int32_t roomId) {
    const TNameRequest request{name};
    return Send(code, 0, roomId, 0, request.Encode());
}

}  // namespace kep::test
