#pragma once
// Where a session's bytes go, and how the session asks to be closed. The TCP side, the
// fuzzer and tests each provide their own.
#include <cstdint>
#include <span>
#include <string>

namespace kep::server {

using TSessionId = uint64_t;

class TSessionSink {
public:
    virtual ~TSessionSink() = default;
    virtual void SendBytes(std::span<const uint8_t> bytes) = 0;
    // Asks for the connection to end after what was sent so far; never re-enters the caller.
    virtual void RequestClose(const std::string& reason) = 0;
};


} // namespace kep::server
