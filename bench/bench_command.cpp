// Serialising and parsing commands against plain memory copying of the same bytes. All
// report bytes per second over header plus payload, so the ratio to memcpy reads directly.
#include "protocol/uKepCommand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<kep::TKepCommand> MakeCommand(std::size_t payloadLength) {
    kep::TKepCommandHeader header;
    header.Code = 13;
    header.Sub = 1;
    header.Stamp = 46000.5;
    header.PayloadLength = static_cast<uint16_t>(payloadLength);
    header.RoomId = 3;
    header.UserId = 17;
    std::vector<uint8_t> payload(payloadLength);
    for (std::size_t i = 0; i < payloadLength; ++i) payload[i] = static_cast<uint8_t>(i * 31);
    auto command = std::make_unique<kep::TKepCommand>();
    command->SetHeader(header, false);
    command->SetPayload(payload);
    return command;
}

std::size_t WireSize(const benchmark::State& state) {
    return kep::kHeaderSize + static_cast<std::size_t>(state.range(0));
}

void SetThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(WireSize(state)));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> source(WireSize(state), 0x5a);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

void BM_ToBytes(benchmark::State& state) {
    auto command = MakeCommand(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto bytes = command->ToBytes();
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// Parsing only: the buffer is filled with many copies outside the timing, so the refill
// cost is paid rarely and not measured.
void BM_ReadFromStream(benchmark::State& state) {
    auto source = MakeCommand(static_cast<std::size_t>(state.range(0)));
    const auto wire = source->ToBytes();
    const std::size_t copies = std::max<std::size_t>(64, (4u << 20) / wire.size());
    kep::TReceiveBuffer buffer;
    kep::TKepCommand parsed;
    for (auto _ : state) {
        if (buffer.Available() == 0) {
            state.PauseTiming();
            buffer.CompactIfDrained();
            for (std::size_t i = 0; i < copies; ++i) buffer.Append(wire);
            state.ResumeTiming();
        }
        if (!parsed.ReadFromStream(buffer)) state.SkipWithError("incomplete");
        benchmark::DoNotOptimize(parsed.Payload());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// The whole way of one command over a loopback: serialise, receive into the buffer, parse.
void BM_ToBytesThenReadFromStream(benchmark::State& state) {
    auto command = MakeCommand(static_cast<std::size_t>(state.range(0)));
    kep::TReceiveBuffer buffer;
    kep::TKepCommand parsed;
    for (auto _ : state) {
        buffer.Append(command->ToBytes());
        if (!parsed.ReadFromStream(buffer)) state.SkipWithError("incomplete");
        buffer.CompactIfDrained();
        benchmark::DoNotOptimize(parsed.Payload());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// What a socket needs between two programs: one copy into the kernel on send, one out of
// it on receive. The reference for the whole way below.
void BM_MemcpySocket(benchmark::State& state) {
    const std::vector<uint8_t> source(WireSize(state), 0x5a);
    std::vector<uint8_t> kernel(source.size());
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(kernel.data(), source.data(), source.size());
        benchmark::ClobberMemory();
        std::memcpy(target.data(), kernel.data(), kernel.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// The engine's way of one command with those same two socket copies: serialise, write to
// the "kernel", read from it into the receive buffer as the socket reader does, parse and
// hand the command on as the engine's read does.
void BM_EngineRead(benchmark::State& state) {
    auto command = MakeCommand(static_cast<std::size_t>(state.range(0)));
    std::vector<uint8_t> kernel(WireSize(state));
    kep::TReceiveBuffer buffer;
    kep::TKepCommand parser;
    for (auto _ : state) {
        const auto bytes = command->ToBytes();
        std::memcpy(kernel.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        buffer.Append(kernel);
        if (!parser.ReadFromStream(buffer)) state.SkipWithError("incomplete");
        auto received = std::make_unique<kep::TKepCommand>();
        received->TakeOver(parser);
        buffer.CompactIfDrained();
        benchmark::DoNotOptimize(received->Payload());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

void PayloadSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("payload")->Arg(0)->Arg(1024)->Arg(static_cast<int64_t>(kep::kMaxPayload));
}

BENCHMARK(BM_Memcpy)->Apply(PayloadSizes);
BENCHMARK(BM_ToBytes)->Apply(PayloadSizes);
BENCHMARK(BM_ReadFromStream)->Apply(PayloadSizes);
BENCHMARK(BM_ToBytesThenReadFromStream)->Apply(PayloadSizes);
BENCHMARK(BM_MemcpySocket)->Apply(PayloadSizes);
BENCHMARK(BM_EngineRead)->Apply(PayloadSizes);

}  // namespace

BENCHMARK_MAIN();
