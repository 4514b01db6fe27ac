// A full lobby over real sockets: a thousand clients, room lines from many of them at once,
// and readers that stop reading.
#include "TServerFixture.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>

namespace kep::test {
namespace {

// Many plain clients on one thread: sends without waiting, reads whatever arrives.
class TCrowd {
public:
    using TOnCommand = std::function<void(std::size_t client, const TKepCommand&)>;

    // A client's number is its position in both FFds and FIn, so FIn gets its full size at once
    // and the sockets are added in order.
    TCrowd(uint16_t port, std::size_t count) : FIn(count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                throw std::runtime_error("connect failed");
            FFds.push_back(fd);
        }
    }
    ~TCrowd() {
        for (int fd : FFds) close(fd);
    }
    // Each descriptor has one owner. A copy would close the same numbers a second time in its
    // destructor.
    TCrowd(const TCrowd&) = delete;
    TCrowd& operator=(const TCrowd&) = delete;

    void Send(std::size_t client, uint8_t code, uint8_t sub, int32_t roomId,
              std::span<const uint8_t> payload) {
        TKepCommandHeader h;
        h.Code = code;
        h.Sub = sub;
        // One counter serves all clients and moves the stamp by a millisecond, counted in days,
        // for each command. No two commands share a stamp, so none is dropped as a resend.
        h.Stamp = 46000.5 + static_cast<double>(++FStamps) / 86400000.0;
        h.RoomId = roomId;
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        TKepCommand command;
        command.SetHeader(h, false);
        if (!payload.empty()) command.SetPayload(payload);
        const std::span<const uint8_t> bytes = command.ToBytes();
        std::size_t done = 0;
        // A write may take just part of the command, so the rest is offered again from where it
        // stopped. The sockets block, so a full buffer makes this wait.
        while (done < bytes.size()) {
            const ssize_t n = write(FFds[client], bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("write failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads from every client until `finished` says so or the time is up; false then.
    // Clients listed in `deaf` are not read.
    bool PumpUntil(const TOnCommand& onCommand, const std::function<bool()>& finished,
                   int timeoutMs, const std::vector<bool>& deaf = {}) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<pollfd> fds(FFds.size());
        for (std::size_t i = 0; i < FFds.size(); ++i)
            fds[i] = {i < deaf.size() && deaf[i] ? -1 : FFds[i], POLLIN, 0};
        TKepCommand command;
        uint8_t buffer[65536];
        while (!finished()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (poll(fds.data(), fds.size(), 100) < 0) return false;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = read(FFds[i], buffer, sizeof buffer);
                if (n <= 0) {
                    fds[i].fd = -1;  // closed by the server
                    continue;
                }
                FIn[i].Append({buffer, static_cast<std::size_t>(n)});
                while (command.ReadFromStream(FIn[i])) onCommand(i, command);
                FIn[i].CompactIfDrained();
            }
        }
        return true;
    }

private:
    std::vector<int> FFds;
    std::vector<TReceiveBuffer> FIn;
    int64_t FStamps = 0;
};

class CrowdTest : public TServerTest {
protected:
    // Logs every client of the crowd on as a guest c0, c1, ...
    void LogOnAll(TCrowd& crowd, std::size_t count) {
        // All requests go out before any reply is read, so the server has the whole crowd's logons
        // to handle together.
        for (std::size_t i = 0; i < count; ++i) {
            const TLogonRequest logon{kLogonGuest, "c" + std::to_string(i), ""};
            crowd.Send(i, csLogon, 0, -1, logon.Encode());
        }
        std::size_t replies = 0;
        ASSERT_TRUE(crowd.PumpUntil(
            [&](std::size_t, const TKepCommand& c) { replies += c.HasCode(scLogonReply) ? 1 : 0; },
            [&] { return replies == count; }, 20000))
            << replies << " of " << count << " logged on";
    }
};

TEST_F(CrowdTest, RoomLinesReachAThousandMembersOnceAndInOrder) {
    constexpr std::size_t kClients = 1000, kSenders = 25, kLinesEach = 12;
    FOptions.Net.MaxConnections = kClients + 10;
    FOptions.Net.MaxPerAddress = kClients + 10;  // every member comes from 127.0.0.1
    StartServer();
    TCrowd crowd(FServer->GamePort(), kClients);
    LogOnAll(crowd, kClients);

    for (std::size_t line = 0; line < kLinesEach; ++line)
        for (std::size_t s = 0; s < kSenders; ++s) {
            const TChatMessageRecord record{"", "",
                                            "s" + std::to_string(s) + " " + std::to_string(line)};
            crowd.Send(s * (kClients / kSenders), csChatMessage, 1, 0, record.Encode());
        }
    // next[client][sender]: the number of the line expected next from that sender.
    std::vector<std::map<std::string, std::size_t>> next(kClients);
    std::vector<std::size_t> got(kClients, 0);
    std::size_t complete = 0, faults = 0;
    const bool done = crowd.PumpUntil(
        [&](std::size_t i, const TKepCommand& c) {
            if (!c.HasCode(scChatMessage) || c.Sub() != 1) return;
            const std::string text = TChatMessageRecord::Decode(c.PayloadBytes()).Text;
            const std::string sender = text.substr(0, text.find(' '));
            const std::size_t number = std::stoul(text.substr(text.find(' ') + 1));
            if (number != next[i][sender]++ && faults++ < 5)
                ADD_FAILURE() << "client " << i << " got " << text << " out of turn";
            if (++got[i] == kSenders * kLinesEach) ++complete;
        },
        [&] { return complete == kClients; }, 30000);
    EXPECT_TRUE(done) << complete << " of " << kClients << " clients got every line";
    EXPECT_EQ(faults, 0u);
    for (std::size_t i = 0; i < kClients; ++i)
        ASSERT_EQ(got[i], kSenders * kLinesEach) << "client " << i;
}

TEST_F(CrowdTest, AMemberThatStopsReadingIsDroppedAndTheRoomGoesOn) {
    FOptions.Net.Connection.CommandsPerSecond = 1e6;
    FOptions.Net.Connection.Burst = 1e6;
    FOptions.Net.MaxQueuedBytes = 64 * 1024;
    FOptions.Net.SendBufferBytes = 4096;
    StartServer();
    constexpr std::size_t kClients = 3;  // a talker, a listener and one that never reads
    TCrowd crowd(FServer->GamePort(), kClients);
    LogOnAll(crowd, kClients);

    // Long lines, shared by the room, until far more than the limit waits for the deaf one.
    const TChatMessageRecord record{"", "", std::string(900, 'x')};
    const std::vector<uint8_t> payload = record.Encode();
    constexpr int kLines = 1600;
    int heard = 0;
    bool deafLeft = false;
    const std::vector<bool> deaf = {false, false, true};
    const auto onCommand = [&](std::size_t i, const TKepCommand& c) {
        if (i == 1 && c.HasCode(scChatMessage) && c.Sub() == 1) ++heard;
        if (i == 1 && c.HasCode(scUserLeft) && c.UserId() != 0) deafLeft = true;
    };
    // In small batches: the talker hears its own lines too, and must keep under the limit.
    constexpr int kBatch = 20;
    for (int sent = 0; sent < kLines; sent += kBatch) {
        for (int k = 0; k < kBatch; ++k) crowd.Send(0, csChatMessage, 1, 0, payload);
        ASSERT_TRUE(crowd.PumpUntil(
            onCommand, [&] { return heard >= sent + kBatch; }, 10000, deaf));
    }
    EXPECT_TRUE(crowd.PumpUntil(
        onCommand, [&] { return deafLeft && heard == kLines; }, 10000, deaf))
        << "heard " << heard << ", deaf one dropped: " << deafLeft;
}

}  // namespace
}  // namespace kep::test
