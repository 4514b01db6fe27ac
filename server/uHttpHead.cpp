/*
 * Finds the end of a request's head in bytes that arrive in pieces, and judges a finished head by
 * its header lines. Feed keeps its state between calls, so each new piece is passed once, in
 * order, until the state leaves InHead; CheckHead works on the whole head as one text.
 */
#include "server/uHttpHead.h"

#include "platform/uText.h"

#include <string_view>

namespace kep::server {

std::size_t THeadScanner::Feed(std::string_view bytes) {
    std::size_t i = 0;
    // The empty line ends the head; cpp-httplib, too, ends it only at CR LF CR LF.
    while (i < bytes.size() && FState == TState::InHead) {
        // The last four bytes survive between calls, so a CR LF ending one piece and a CR LF
        // opening the next still match.
        FTail = (FTail << 8) | static_cast<unsigned char>(bytes[i++]);
        // The cap comes first: byte 65537 makes the head TooLong even if it would complete the
        // empty line.
        if (++FSize > kMaxHead)
            FState = TState::TooLong;
        else if (FTail == 0x0d0a0d0au)
            FState = TState::Done;
    }
    return i;
}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

THeadRefusal CheckHead(std::string_view head) {
    const std::size_t first = head.find('\n');
    if (first == std::string_view::npos) return {};
    head.remove_prefix(first + 1);
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = Trim(line.substr(0, colon));
            const std::string_view value = Trim(line.substr(colon + 1));
            if (SameText(name, "transfer-encoding"))
                return {"411 Length Required", "Send the request's body with a Content-Length\n"};
            if (SameText(name, "content-encoding") && !SameText(value, "identity"))
                return {"415 Unsupported Media Type", "Compressed requests are not taken\n"};
        }
        // Without this, npos + 1 would wrap to 0, remove nothing and loop forever on a last line
        // without LF.
        if (end == std::string_view::npos) break;
        head.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace kep::server
