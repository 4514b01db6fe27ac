#include "server/uWordFilter.h"

#include "server/uNames.h"
#include "platform/uText.h"

#include <array>

namespace kep::server {

namespace {

constexpr std::array<std::string_view, 8> kRudeWords = {"damn",    "crap", "hell", "bloody",
                                                        "bastard", "arse", "piss", "bugger"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string MaskRudeWords(std::string_view text) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        if (!IsLetter(out[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < out.size() && IsLetter(out[end])) ++end;
        // The whole run has to match: "Hell, shell" becomes "****, shell", while "damn2" becomes
        // "****2" because the digit ends the run.
        const std::string word = LowerAscii(std::string_view(out).substr(i, end - i));
        for (std::string_view rude : kRudeWords)
            if (word == rude) {
                for (std::size_t k = i; k < end; ++k) out[k] = '*';
                break;
            }
        i = end;
    }
    return out;
}

}  // namespace kep::server
