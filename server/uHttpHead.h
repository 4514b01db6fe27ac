#pragma once
// Follows a web request's head (request line and headers) byte by byte to its empty line,
// with a cap on its size: cpp-httplib keeps every header line it reads, however many.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kep::server {

class THeadScanner {
public:
    static constexpr std::size_t kMaxHead = 64 * 1024;
    enum class TState { InHead, Done, TooLong };

    void Restart() { *this = THeadScanner(); }
    // Sees the bytes that follow; returns how many of them belong to the head (all of them
    // while it goes on).
    std::size_t Feed(std::string_view bytes);
    TState State() const { return FState; }
    std::size_t Size() const { return FSize; }

private:
    TState FState = TState::InHead;
    std::size_t FSize = 0;
    uint32_t FTail = 0;
};

// A complete head that is refused before cpp-httplib reads the body: it keeps a chunked
// body or a compressed one (unpacked) in memory however large it grows, so only bodies with
// a Content-Length (held to the upload limit) and not compressed are taken.
struct THeadRefusal {
    const char* Status = nullptr;  // "411 Length Required"; null: taken
    const char* Text = nullptr;
};
THeadRefusal CheckHead(std::string_view head);

}  // namespace kep::server
