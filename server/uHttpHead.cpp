#include "server/uHttpHead.h"

namespace kep::server {

std::size_t THeadScanner::Feed(std::string_view bytes) {
    std::size_t i = 0;
    // The empty line ends the head; cpp-httplib, too, ends it only at CR LF CR LF.
    while (i < bytes.size() && FState == TState::InHead) {
        FTail = (FTail << 8) | static_cast<unsigned char>(bytes[i++]);
        if (++FSize > kMaxHead) FState = TState::TooLong;
        else if (FTail == 0x0d0a0d0au) FState = TState::Done;
    }
    return i;
}

} // namespace kep::server
