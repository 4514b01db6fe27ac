// Many clients chatting at once with zumvo-server on 127.0.0.1, and the same load on a
// minimal epoll server in the same run as the yardstick. Every client logs on as a guest
// (and in the rooms layout joins its room of 20), then sends four private messages to one
// room line, either each as soon as the previous one is confirmed (flat out) or one a second.
//
// Arguments: clients (100, 300, 500, 1000), rooms (0: all in the lobby, 1: rooms of 20),
// paced (0: flat out, 1: one command per client per second), attack (1: meanwhile 200
// connections from another host that never log on, reopened when dropped, and 50 from there that
// guess a member's password flat out; the service only). Reported for the service, for
// the minimal server (base_) and as the ratio of the two (_x): the confirmation latency (p50,
// p99), the server's CPU time per thousand commands and per recipient of a chat line (the
// process's CPU time less the load driver's threads), and the CPU time of the logons.
#include "PlayedHosts.h"
#include "bench_mini_server.h"

#include "protocol/uKepCommand.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uAccounts.h"
#include "server/uZumvoServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace kep;
using TSteady = std::chrono::steady_clock;

constexpr int kFlatOutCommands = 20;  // per client
constexpr int kPacedCommands = 3;  // per client, one a second
constexpr int kClientThreads = 4;
constexpr int kRoomSize = 20;
constexpr auto kDeadline = std::chrono::seconds(30);  // a stuck server fails the run

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double NextStamp() {
    static std::atomic<int64_t> counter{0};
    return 46000.5 + static_cast<double>(++counter) / 86400000.0;
}

struct TBenchClient {
    int Fd = -1;
    int Index = 0;
    int32_t Id = 0;
    int32_t Room = 0;
    std::string Name;
    std::string Partner;
    TReceiveBuffer In;
    uint64_t Pending = 0;  // stamp bits of the command awaiting its confirmation
    bool Awaiting = false;
    TSteady::time_point SentAt;
    TSteady::time_point NextAt;  // paced: when the next command is due
    int Sent = 0;
};

// The attack comes from another host, played from 127.0.0.1 (the service names it so).
constexpr const char* kAttacker = "attacker";

int ConnectTo(uint16_t port, const char* from = test::TPlayedHosts::kThisHost) {
    const int fd = test::TPlayedHosts::Connect(port, from);
    if (fd < 0) throw std::runtime_error("connect failed");
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error("write failed");
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

void SendCommand(TBenchClient& c, uint8_t code, uint8_t sub, int32_t room,
                 std::span<const uint8_t> payload) {
    TKepCommandHeader h;
    h.Code = code;
    h.Sub = sub;
    h.Stamp = NextStamp();
    h.RoomId = room;
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    TKepCommand command;
    command.SetHeader(h, false);
    if (!payload.empty()) command.SetPayload(payload);
    c.Pending = Bits(h.Stamp);
    c.Awaiting = true;
    c.SentAt = TSteady::now();
    WriteAll(c.Fd, command.ToBytes());
}

bool IsRoomLine(int sent) { return sent % 5 == 4; }

void SendChat(TBenchClient& c) {
    const bool room = IsRoomLine(c.Sent);
    const TChatMessageRecord line{c.Name, room ? "" : c.Partner,
                                  "message number " + std::to_string(c.Sent)};
    SendCommand(c, csChatMessage, room ? 1 : 2, c.Room, line.Encode());
    ++c.Sent;
}

// What a client waits for next; true when it arrived in this command.
using TWaitFor = std::function<bool(TBenchClient&, const TKepCommand&)>;

bool Drain(TBenchClient& c, const TWaitFor& done) {
    uint8_t buffer[65536];
    const ssize_t n = read(c.Fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("the server closed a connection");
    c.In.Append({buffer, static_cast<std::size_t>(n)});
    bool arrived = false;
    TKepCommand command;
    while (command.ReadFromStream(c.In))
        if (done(c, command)) arrived = true;
    c.In.CompactIfDrained();
    return arrived;
}

bool Confirmed(TBenchClient& c, const TKepCommand& command) {
    return command.HasCode(scConfirm) && Bits(command.ConfirmedStamp()) == c.Pending;
}

// Runs one phase for a thread's clients: each one waits for `done`, then `next` sends its
// next command or returns false when the client has finished. Clients that have finished
// keep reading until every thread's clients have, so that nobody's output backs up into the
// server's queues.
void RunPhase(std::vector<TBenchClient>& clients, std::atomic<int>& remaining, const TWaitFor& done,
              const std::function<bool(TBenchClient&)>& next, bool paced,
              std::vector<double>* latencies) {
    std::size_t open = clients.size();
    std::vector<pollfd> fds(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) fds[i] = {clients[i].Fd, POLLIN, 0};
    const auto deadline = TSteady::now() + kDeadline;
    while (remaining.load() > 0) {
        const auto now = TSteady::now();
        if (now > deadline) throw std::runtime_error("the server stopped answering");
        int timeout = open > 0 ? 1000 : 5;
        if (paced) {
            for (auto& c : clients) {
                if (c.Awaiting || c.Sent >= kPacedCommands) continue;
                if (c.NextAt <= now) {
                    SendChat(c);
                    c.NextAt += std::chrono::seconds(1);
                } else {
                    const auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(c.NextAt - now);
                    timeout = std::min(timeout, static_cast<int>(wait.count()) + 1);
                }
            }
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) throw std::runtime_error("poll failed");
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            TBenchClient& c = clients[i];
            const bool wasAwaiting = c.Awaiting;
            if (!Drain(c, done) || !wasAwaiting) continue;
            c.Awaiting = false;
            if (latencies)
                latencies->push_back(
                    std::chrono::duration<double, std::milli>(TSteady::now() - c.SentAt).count());
            if (!next(c)) {
                --open;
                --remaining;
            }
        }
    }
}

// Idle connections and password guessers from another address, on a thread of their own
// for as long as the object lives.
class TAttack {
public:
    TAttack(uint16_t port, int idle, int guessers) : FPort(port) {
        for (int i = 0; i < idle + guessers; ++i) {
            TBenchClient c;
            c.Fd = ConnectTo(port, kAttacker);
            c.Index = i < idle ? -1 : i;
            FClients.push_back(std::move(c));
        }
        for (auto& c : FClients)
            if (c.Index >= 0) Guess(c);
        FThread = std::thread([this] { Run(); });
    }
    ~TAttack() {
        FStop = true;
        FThread.join();
        for (auto& c : FClients) test::TPlayedHosts::Close(c.Fd);
    }
    int Checked() const { return FChecked; }
    int Slowed() const { return FSlowed; }
    int Busy() const { return FBusy; }
    int Reopened() const { return FReopened; }

private:
    void Guess(TBenchClient& c) {
        const TLogonRequest logon{kLogonMember, "victim", "guess" + std::to_string(++c.Sent)};
        SendCommand(c, csLogon, 0, -1, logon.Encode());
    }
    void Reopen(TBenchClient& c) {
        test::TPlayedHosts::Close(c.Fd);
        c.Fd = ConnectTo(FPort, kAttacker);
        c.In = TReceiveBuffer();
        ++FReopened;
        if (c.Index >= 0) Guess(c);
    }
    void Run() {
        std::vector<pollfd> fds(FClients.size());
        while (!FStop) {
            for (std::size_t i = 0; i < FClients.size(); ++i) fds[i] = {FClients[i].Fd, POLLIN, 0};
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < FClients.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                TBenchClient& c = FClients[i];
                uint8_t buffer[16384];
                const ssize_t n = read(c.Fd, buffer, sizeof buffer);
                if (n <= 0) {
                    Reopen(c);  // dropped for never logging on: come straight back
                    continue;
                }
                c.In.Append({buffer, static_cast<std::size_t>(n)});
                TKepCommand command;
                bool answered = false;
                while (command.ReadFromStream(c.In)) {
                    if (!command.HasCode(scError)) continue;
                    const std::string text = TServerTextRecord::Decode(command.PayloadBytes()).Text;
                    if (text.starts_with("Wrong password"))
                        ++FChecked;
                    else if (text.starts_with("Too many wrong"))
                        ++FSlowed;
                    else if (text.starts_with("The server is busy"))
                        ++FBusy;
                    answered = true;
                }
                c.In.CompactIfDrained();
                if (answered && c.Index >= 0) Guess(c);
            }
        }
    }

    uint16_t FPort;
    std::vector<TBenchClient> FClients;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    int FChecked = 0, FSlowed = 0, FBusy = 0, FReopened = 0;
};

struct TFigures {
    double P50 = 0, P99 = 0;
    double CpuPer1000 = 0;  // ms
    double NsPerRecipient = 0;
    double LogonCpu = 0;  // ms for all logons (and joins)
};

// Drives one server at the given port through logon, joins and chat.
TFigures Drive(uint16_t port, int clientCount, bool rooms, bool paced) {
    std::vector<std::vector<TBenchClient>> groups(kClientThreads);
    for (int i = 0; i < clientCount; ++i) {
        TBenchClient c;
        c.Fd = ConnectTo(port);
        c.Index = i;
        c.Name = "bench" + std::to_string(i);
        c.Partner = "bench" + std::to_string((i + 1) % clientCount);
        c.Room = rooms ? 1 + i / kRoomSize : 0;
        groups[static_cast<std::size_t>(i % kClientThreads)].push_back(std::move(c));
    }
    std::vector<std::vector<double>> threadLatencies(kClientThreads);
    std::vector<double> logonCpu(kClientThreads, 0), chatCpu(kClientThreads, 0);
    double marks[3] = {0, 0, 0};
    std::atomic<int> loggingOn{clientCount}, chatting{clientCount};
    std::barrier sync(kClientThreads, [] {});
    std::vector<std::thread> threads;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int t = 0; t < kClientThreads; ++t)
        threads.emplace_back([&, t] {
            auto& mine = groups[static_cast<std::size_t>(t)];
            const auto index = static_cast<std::size_t>(t);
            try {
                if (t == 0) marks[0] = CpuSeconds(RUSAGE_SELF);
                sync.arrive_and_wait();
                double before = CpuSeconds(RUSAGE_THREAD);
                for (auto& c : mine) {
                    const TLogonRequest logon{kLogonGuest, c.Name, ""};
                    SendCommand(c, csLogon, 0, -1, logon.Encode());
                }
                // In the rooms layout the join goes out as soon as the logon reply is in.
                RunPhase(
                    mine, loggingOn,
                    [](TBenchClient& c, const TKepCommand& command) {
                        if (command.HasCode(scLogonReply)) {
                            c.Id = TLogonReplyRecord::Decode(command.PayloadBytes()).UserId;
                            if (c.Room == 0) return true;
                            SendCommand(c, csJoinRoom, 0, c.Room, {});
                            return false;
                        }
                        return command.HasCode(scUserEntered) && c.Id != 0 &&
                               command.UserId() == c.Id && command.RoomId() == c.Room;
                    },
                    [](TBenchClient&) { return false; }, false, nullptr);
                logonCpu[index] = CpuSeconds(RUSAGE_THREAD) - before;
                sync.arrive_and_wait();
                if (t == 0) marks[1] = CpuSeconds(RUSAGE_SELF);
                sync.arrive_and_wait();
                before = CpuSeconds(RUSAGE_THREAD);
                const auto start = TSteady::now();
                for (auto& c : mine) {
                    c.NextAt = start + std::chrono::microseconds(1000000LL * c.Index / clientCount);
                    if (!paced) SendChat(c);
                }
                RunPhase(
                    mine, chatting, Confirmed,
                    [paced](TBenchClient& c) {
                        if (paced) return c.Sent < kPacedCommands;
                        if (c.Sent >= kFlatOutCommands) return false;
                        SendChat(c);
                        return true;
                    },
                    paced, &threadLatencies[index]);
                chatCpu[index] = CpuSeconds(RUSAGE_THREAD) - before;
                sync.arrive_and_wait();
                if (t == 0) marks[2] = CpuSeconds(RUSAGE_SELF);
            } catch (...) {
                std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
                sync.arrive_and_drop();
            }
        });
    for (auto& thread : threads) thread.join();
    for (auto& g : groups)
        for (auto& c : g) close(c.Fd);
    if (failure) std::rethrow_exception(failure);

    TFigures f;
    std::vector<double> latencies;
    for (auto& l : threadLatencies) latencies.insert(latencies.end(), l.begin(), l.end());
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[static_cast<std::size_t>(
                                       p * static_cast<double>(latencies.size() - 1))];
    };
    f.P50 = percentile(0.50);
    f.P99 = percentile(0.99);
    double clientLogon = 0, clientChat = 0;
    for (int t = 0; t < kClientThreads; ++t) {
        clientLogon += logonCpu[static_cast<std::size_t>(t)];
        clientChat += chatCpu[static_cast<std::size_t>(t)];
    }
    f.LogonCpu = std::max(0.0, marks[1] - marks[0] - clientLogon) * 1000.0;
    const double serverCpu = std::max(0.0, marks[2] - marks[1] - clientChat);
    const int perClient = paced ? kPacedCommands : kFlatOutCommands;
    const double commands = static_cast<double>(clientCount) * perClient;
    int lines = 0;
    for (int i = 0; i < perClient; ++i) lines += IsRoomLine(i) ? 1 : 0;
    const double roomSize = rooms ? kRoomSize : clientCount;
    // A private message reaches its recipient and comes back to its sender.
    const double recipients =
        static_cast<double>(clientCount) * ((perClient - lines) * 2.0 + lines * roomSize);
    f.CpuPer1000 = serverCpu * 1000.0 / (commands / 1000.0);
    f.NsPerRecipient = serverCpu * 1e9 / recipients;
    return f;
}

std::string WriteRooms(const std::string& data, int clientCount) {
    std::filesystem::create_directories(data);
    std::ofstream out(data + "/rooms.ini");
    for (int r = 1; r <= (clientCount + kRoomSize - 1) / kRoomSize; ++r)
        out << "[" << r << "]\nname = Room " << r
            << "\ndescription = bench\nmax_users = " << kRoomSize
            << "\nmembers_only = no\nclean = no\n";
    return data;
}

void BM_ChatLoad(benchmark::State& state) {
    const int clientCount = static_cast<int>(state.range(0));
    const bool rooms = state.range(1) != 0;
    const bool paced = state.range(2) != 0;
    const bool attack = state.range(3) != 0;
    const std::string data =
        (std::filesystem::temp_directory_path() / ("zumvo-bench-" + std::to_string(getpid())))
            .string();
    server::TServerOptions options;
    options.GamePort = 0;
    options.WebPort = 0;
    options.DataDir = WriteRooms(data, clientCount);
    options.LogLevel = server::TLogLevel::Warning;
    options.Net.MaxConnections = clientCount + 300;
    // The chatters all come from 127.0.0.1, and every attacker from its host gets in too.
    options.Net.MaxPerAddress = clientCount + 300;
    options.Net.PeerNamer = test::TPlayedHosts::Namer();
    options.Web.PeerNamer = test::TPlayedHosts::Namer();
    options.Net.MaxQueuedBytes = 8 * 1024 * 1024;
    options.Core.Seed = 1;

    server::TAccounts(data + "/accounts.db").AddMember("victim", "right-one", false, 46000.0);

    TFigures service, base;
    int checked = 0, slowed = 0, busy = 0, reopened = 0;
    for (auto _ : state) {
        {
            bench::TMiniServer mini;
            base = Drive(mini.Port(), clientCount, rooms, paced);
        }
        server::TZumvoServer zumvo(options);
        zumvo.Start();
        {
            std::unique_ptr<TAttack> attacker;
            if (attack) attacker = std::make_unique<TAttack>(zumvo.GamePort(), 200, 50);
            service = Drive(zumvo.GamePort(), clientCount, rooms, paced);
            if (attacker) {
                checked = attacker->Checked();
                slowed = attacker->Slowed();
                busy = attacker->Busy();
                reopened = attacker->Reopened();
            }
        }
        zumvo.Stop();
    }
    std::filesystem::remove_all(data);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    state.counters["p50_ms"] = service.P50;
    state.counters["p99_ms"] = service.P99;
    state.counters["base_p99_ms"] = base.P99;
    state.counters["p99_x"] = ratio(service.P99, base.P99);
    state.counters["cpu_ms_per_1k"] = service.CpuPer1000;
    state.counters["base_cpu_ms_per_1k"] = base.CpuPer1000;
    state.counters["cpu_x"] = ratio(service.CpuPer1000, base.CpuPer1000);
    state.counters["ns_per_rcpt"] = service.NsPerRecipient;
    state.counters["base_ns_per_rcpt"] = base.NsPerRecipient;
    state.counters["rcpt_x"] = ratio(service.NsPerRecipient, base.NsPerRecipient);
    state.counters["logon_cpu_ms"] = service.LogonCpu;
    state.counters["base_logon_cpu_ms"] = base.LogonCpu;
    if (attack) {
        state.counters["guesses_checked"] = checked;
        state.counters["guesses_slowed"] = slowed;
        state.counters["guesses_busy"] = busy;
        state.counters["idle_reopened"] = reopened;
    }
}

BENCHMARK(BM_ChatLoad)
    ->ArgNames({"clients", "rooms", "paced", "attack"})
    ->ArgsProduct({{100, 300, 500, 1000}, {0, 1}, {0, 1}, {0}})
    ->ArgsProduct({{500}, {0, 1}, {0, 1}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
