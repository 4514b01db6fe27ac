// Arbitrary bytes arriving in arbitrary chunks: the parser must take out whole commands
// only, consume nothing while a command is incomplete, and hand back exactly the bytes it
// consumed when the command is serialised again.
//
// Input: a sequence of (chunk size byte, chunk bytes); the size byte plus one is the length
// of the chunk that follows (the last chunk may be shorter).
#include "protocol/uKepCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckCommand(kep::TKepCommand& command, const uint8_t* consumedBytes, std::size_t consumed) {
    Require(consumed == kep::kHeaderSize + command.PayloadLength());
    Require(command.PayloadBytes().size() == command.PayloadLength());
    Require((command.Payload() == nullptr) == (command.PayloadLength() == 0));

    const auto wire = command.ToBytes();
    Require(wire.size() == consumed);
    Require(std::memcmp(wire.data(), consumedBytes, consumed) == 0);

    // A private copy serialises to the same bytes and parses back whole from them.
    kep::TKepCommand copy;
    copy.Assign(command);
    kep::TReceiveBuffer again;
    again.Append(copy.ToBytes());
    kep::TKepCommand reparsed;
    Require(reparsed.ReadFromStream(again));
    Require(again.Available() == 0);
    const auto rewire = reparsed.ToBytes();
    Require(rewire.size() == consumed && std::memcmp(rewire.data(), consumedBytes, consumed) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kep::TReceiveBuffer buffer;
    kep::TKepCommand command;  // reused for every attempt, as the network thread does
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t wanted = static_cast<std::size_t>(data[pos++]) + 1;
        const std::size_t chunk = wanted < size - pos ? wanted : size - pos;
        buffer.Append(std::span<const uint8_t>(data + pos, chunk));
        pos += chunk;

        for (;;) {
            const std::size_t before = buffer.Available();
            const std::size_t readPos = buffer.ReadPosition();
            const uint8_t* start = buffer.ReadPointer();
            if (!command.ReadFromStream(buffer)) {
                Require(buffer.Available() == before && buffer.ReadPosition() == readPos);
                break;
            }
            CheckCommand(command, start, before - buffer.Available());
        }
        buffer.CompactIfDrained();
    }
    return 0;
}
