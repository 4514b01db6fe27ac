// Every record decoder on arbitrary payloads. The first byte picks the decoder, the rest is
// the payload. Decoding may refuse the payload with a protocol exception; anything else
// (a crash, a sanitizer report, another exception, a huge allocation) is a fault. What does
// decode must encode to bytes that decode and encode to the same bytes again.
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

template <typename T>
void Check(std::span<const uint8_t> payload) {
    T record;
    try {
        record = T::Decode(payload);
    } catch (const kep::Exception&) {
        return;
    }
    const std::vector<uint8_t> first = record.Encode();
    const std::vector<uint8_t> second = T::Decode(first).Encode();
    if (first != second) std::abort();
}

using TCheck = void (*)(std::span<const uint8_t>);

constexpr TCheck kChecks[] = {
    Check<kep::TLogonRequest>,        Check<kep::TLogonReplyRecord>,  Check<kep::TUserRecord>,
    Check<kep::TRoomInfoRecord>,      Check<kep::TRoomStateRecord>,   Check<kep::TRoomsList>,
    Check<kep::TUsersList>,           Check<kep::TCaptionRecord>,     Check<kep::TCaptionsList>,
    Check<kep::TRoundResultRecord>,   Check<kep::TProfileSubmission>, Check<kep::TProfileRecord>,
    Check<kep::TServerTextRecord>,    Check<kep::TChatMessageRecord>, Check<kep::TNameRequest>,
    Check<kep::TServerControlRecord>, Check<kep::TWhereIsReply>,      Check<kep::TUserIpReply>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::size_t count = sizeof kChecks / sizeof kChecks[0];
    // data + 1 .. data + size is the input's own block: reading past it is caught.
    kChecks[data[0] % count](std::span<const uint8_t>(data + 1, size - 1));
    return 0;
}
