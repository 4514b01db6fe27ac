// Arbitrary bytes into one connection of the game service, with no socket in between. The
// service runs whole: accounts in memory, the default rooms, two bots, and time that the
// input moves on. The first byte may put a logon (guest or administrator) and a room join
// in front, so the fuzzer reaches the handlers behind the logon sooner. Any crash, sanitizer
// report or escaping exception is a fault.
#include "platform/uClock.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uAccounts.h"
#include "server/uBots.h"
#include "server/uConnection.h"
#include "server/uLog.h"
#include "server/uRoomsFile.h"
#include "server/uServerCore.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace kep;
using namespace kep::server;

struct TMemorySink final : TSessionSink {
    std::size_t Bytes = 0;
    bool CloseAsked = false;
    void SendBytes(std::span<const uint8_t> bytes) override { Bytes += bytes.size(); }
    void RequestClose(const std::string&) override { CloseAsked = true; }
};

std::vector<uint8_t> Command(uint8_t code, int32_t roomId, std::span<const uint8_t> payload,
                             double stamp) {
    TKepCommandHeader header;
    header.Code = code;
    header.Stamp = stamp;
    header.RoomId = roomId;
    header.PayloadLength = static_cast<uint16_t>(payload.size());
    TKepCommand command;
    command.SetHeader(header, false);
    if (!payload.empty()) command.SetPayload(payload);
    const auto bytes = command.ToBytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (SetLogLevel(TLogLevel::Silent), true);
    (void)quiet;
    if (size == 0) return 0;

    TAccounts accounts(":memory:", THashCost::Minimal);
    accounts.AddMember("admin", "secret1", true, 46000);
    accounts.AddMember("member", "secret1", false, 46000);
    TManualClock clock;
    int64_t now = 0;
    TInlineWorkRunner work;
    TCoreConfig config;
    config.Timings = {50, 200, 200, 50, 50, 2};
    config.Seed = 1;
    config.LogonTimeoutMs = 5000;
    TServerCore core(
        config, accounts, DefaultRooms(), {"a.jpg", "b.png"}, clock, [&now] { return now; }, work);
    TBots bots(core, accounts, 2, true, 1);
    core.AddTickHook([&bots](int64_t t) { bots.Tick(t); });

    TMemorySink sink;
    const TSessionId session = core.OpenSession(sink, "127.0.0.1");
    TConnectionLimits limits;
    limits.CommandsPerSecond = 1000;
    limits.Burst = 1000;
    TConnection connection(session, core, sink, limits, clock, [&now] { return now; });

    const uint8_t flags = data[0];
    if (flags & 3) {
        const TLogonRequest logon{static_cast<uint8_t>(flags & 1 ? kLogonGuest : kLogonMember),
                                  flags & 1 ? "fuzzer" : "admin", "secret1"};
        connection.Feed(Command(csLogon, -1, logon.Encode(), 1.0));
        if (flags & 4) connection.Feed(Command(csJoinRoom, 1, {}, 2.0));
    }
    // Then chunks: a byte telling how long the chunk is and how far time moves, the chunk.
    std::size_t at = 1;
    bool open = true;
    while (at < size && open && !sink.CloseAsked) {
        const uint8_t control = data[at++];
        now += (control >> 6) * 120;
        core.Tick();
        const std::size_t length = std::min<std::size_t>((control & 0x3f) + 1, size - at);
        open = connection.Feed({data + at, length});
        at += length;
    }
    for (int i = 0; i < 4; ++i) {
        now += 150;
        core.Tick();
    }
    core.CloseSession(session);
    return 0;
}
