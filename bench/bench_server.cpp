// Many clients chatting at once with an in-process zumvo-server on 127.0.0.1: every client
// logs on as a guest, then sends private messages and room lines one after another, each as
// soon as the previous one is confirmed. Reports the confirmation latency (p50, p99) and the
// server's CPU time per thousand commands (the process's CPU time less the client threads').
#include "protocol/uKEPCommand.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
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
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace kep;
using TSteady = std::chrono::steady_clock;

constexpr int kCommandsPerClient = 20;
constexpr int kClientThreads = 4;

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TBenchClient {
    int Fd = -1;
    std::string Name;
    std::string Partner;
    TReceiveBuffer In;
    uint64_t Pending = 0;  // stamp bits awaited
    TSteady::time_point SentAt;
    int Sent = 0;
    bool LoggedOn = false;
};

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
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

double NextStamp() {
    static std::atomic<int64_t> counter{0};
    return 46000.5 + static_cast<double>(++counter) / 86400000.0;
}

void SendCommand(TBenchClient& c, uint8_t code, uint8_t sub, std::span<const uint8_t> payload) {
    TKepCommandHeader h;
    h.Code = code;
    h.Sub = sub;
    h.Stamp = NextStamp();
    h.RoomId = 0;
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    TKepCommand command;
    command.SetHeader(h, false);
    if (!payload.empty()) command.SetPayload(payload);
    c.Pending = Bits(h.Stamp);
    c.SentAt = TSteady::now();
    WriteAll(c.Fd, command.ToBytes());
}

void SendChat(TBenchClient& c) {
    // Mostly private messages, every fifth a line for the whole lobby.
    const bool room = c.Sent % 5 == 4;
    const TChatMessageRecord line{c.Name, room ? "" : c.Partner, "message number " + std::to_string(c.Sent)};
    SendCommand(c, csChatMessage, room ? 1 : 2, line.Encode());
    ++c.Sent;
}

// Reads what is there; returns true when the awaited confirmation (or logon reply) came.
bool Drain(TBenchClient& c, bool waitLogon) {
    uint8_t buffer[65536];
    const ssize_t n = read(c.Fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("server closed a connection");
    c.In.Append({buffer, static_cast<std::size_t>(n)});
    bool done = false;
    TKepCommand command;
    while (command.ReadFromStream(c.In)) {
        if (waitLogon && command.HasCode(scLogonReply)) done = true;
        if (!waitLogon && command.HasCode(scConfirm) && Bits(command.ConfirmedStamp()) == c.Pending)
            done = true;
    }
    c.In.CompactIfDrained();
    return done;
}

// Runs the given clients until each has had all its commands confirmed; latencies in µs.
void RunClients(std::vector<TBenchClient>& clients, bool logon, std::vector<double>& latencies) {
    std::size_t open = clients.size();
    std::vector<pollfd> fds(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) fds[i] = {clients[i].Fd, POLLIN, 0};
    const auto deadline = TSteady::now() + std::chrono::seconds(60);
    while (open > 0) {
        if (TSteady::now() > deadline) throw std::runtime_error("the server stopped answering");
        if (poll(fds.data(), fds.size(), 1000) < 0) throw std::runtime_error("poll failed");
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            TBenchClient& c = clients[i];
            if (!Drain(c, logon) || fds[i].fd < 0) continue;
            if (logon) {
                c.LoggedOn = true;
                fds[i].fd = -1;
                --open;
                continue;
            }
            latencies.push_back(std::chrono::duration<double, std::micro>(TSteady::now() - c.SentAt).count());
            if (c.Sent < kCommandsPerClient) {
                SendChat(c);
            } else {
                fds[i].fd = -1;  // done; its incoming lines are left unread from here on
                --open;
            }
        }
    }
}

void BM_ChatLoad(benchmark::State& state) {
    const int clientCount = static_cast<int>(state.range(0));
    const std::string data = (std::filesystem::temp_directory_path() / ("zumvo-bench-" + std::to_string(getpid()))).string();
    server::TServerOptions options;
    options.GamePort = 0;
    options.WebPort = 0;
    options.DataDir = data;
    options.LogLevel = server::TLogLevel::Warning;
    options.Net.MaxConnections = clientCount + 10;
    options.Net.MaxQueuedBytes = 8 * 1024 * 1024;
    options.Core.Seed = 1;

    std::vector<double> latencies;
    double serverCpu = 0;
    std::size_t commands = 0;
    for (auto _ : state) {
        server::TZumvoServer service(options);
        service.Start();
        std::vector<std::vector<TBenchClient>> groups(kClientThreads);
        for (int i = 0; i < clientCount; ++i) {
            TBenchClient c;
            c.Fd = ConnectTo(service.GamePort());
            c.Name = "bench" + std::to_string(i);
            c.Partner = "bench" + std::to_string((i + 1) % clientCount);
            groups[static_cast<std::size_t>(i % kClientThreads)].push_back(std::move(c));
        }
        std::vector<std::vector<double>> threadLatencies(kClientThreads);
        std::vector<double> clientCpu(kClientThreads, 0);
        double chatStartCpu = 0, chatEndCpu = 0;
        std::barrier sync(kClientThreads, [] {});
        std::vector<std::thread> threads;
        for (int t = 0; t < kClientThreads; ++t)
            threads.emplace_back([&, t] {
                auto& mine = groups[static_cast<std::size_t>(t)];
                std::vector<double> ignored;
                for (auto& c : mine) {
                    const TLogonRequest logon{kLogonGuest, c.Name, ""};
                    SendCommand(c, csLogon, 0, logon.Encode());
                }
                RunClients(mine, true, ignored);
                sync.arrive_and_wait();
                if (t == 0) chatStartCpu = CpuSeconds(RUSAGE_SELF);
                sync.arrive_and_wait();
                const double before = CpuSeconds(RUSAGE_THREAD);
                for (auto& c : mine) SendChat(c);
                RunClients(mine, false, threadLatencies[static_cast<std::size_t>(t)]);
                clientCpu[static_cast<std::size_t>(t)] = CpuSeconds(RUSAGE_THREAD) - before;
                sync.arrive_and_wait();
                if (t == 0) chatEndCpu = CpuSeconds(RUSAGE_SELF);
            });
        for (auto& thread : threads) thread.join();
        double clientsTotal = 0;
        for (double c : clientCpu) clientsTotal += c;
        serverCpu += chatEndCpu - chatStartCpu - clientsTotal;
        for (auto& l : threadLatencies) latencies.insert(latencies.end(), l.begin(), l.end());
        commands += static_cast<std::size_t>(clientCount) * kCommandsPerClient;
        for (auto& g : groups)
            for (auto& c : g) close(c.Fd);
        service.Stop();
    }
    std::filesystem::remove_all(data);
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
    };
    state.counters["clients"] = clientCount;
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["server_cpu_ms_per_1000"] = commands ? serverCpu * 1000.0 / (commands / 1000.0) : 0;
}

BENCHMARK(BM_ChatLoad)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
