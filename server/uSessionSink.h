#pragma once
// Where a session's bytes go, and how the session asks to be closed. The TCP side, the
// fuzzer and tests each provide their own.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kep::server {

using TSessionId = uint64_t;

// One encoded command, immutable once made: a line for a whole room is encoded once and
// every recipient's queue holds a reference to the same bytes.
using TWireBytes = std::shared_ptr<const std::vector<uint8_t>>;

inline TWireBytes ShareBytes(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

class TSessionSink {
public:
    virtual ~TSessionSink() = default;
    // Copies the bytes.
    virtual void SendBytes(std::span<const uint8_t> bytes) = 0;
    // Keeps a reference to the bytes instead of a copy.
    virtual void SendShared(const TWireBytes& bytes) { SendBytes(*bytes); }
    // Asks for the connection to end after what was sent so far; never re-enters the caller.
    virtual void RequestClose(const std::string& reason) = 0;
};

}  // namespace kep::server
