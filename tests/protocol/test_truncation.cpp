// Every decoder against payloads cut short and counts that lie. Each cut payload lives in
// a heap block of exactly its size, so a read past its end is caught by the sanitizers.
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepRecords.h"

#include "RecordSamples.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace kep {
namespace {

using namespace kep::test;

using TDecode = std::function<void(std::span<const uint8_t>)>;

// Pairs the encoded bytes of one sample with a decoder whose record type is erased, so one loop
// can run over unrelated records.
struct TDecoderCase {
    std::string Name;
    TBytes Full;
    TDecode Decode;
    std::set<std::size_t> ShorterButWhole;  // lengths below Full that are still a whole layout
};

// The decoded record is dropped: the tests look only at whether Decode throws, and with which
// type.
template <typename T>
TDecode DecoderOf() {
    return [](std::span<const uint8_t> payload) { (void)T::Decode(payload); };
}

// Full comes from the sample's own Encode, so the reference length follows the encoder and no size
// is written out by hand. With the default empty set, every length below Full must be refused.
template <typename T>
TDecoderCase Case(std::string name, const T& sample, std::set<std::size_t> shorterButWhole = {}) {
    return {std::move(name), sample.Encode(), DecoderOf<T>(), std::move(shorterButWhole)};
}

std::vector<TDecoderCase> AllDecoders() {
    // Encoded here only for its size: a chat message one byte short still counts as whole, as does
    // a logon reply cut to kFixedSize.
    const TBytes chat = SampleChat().Encode();
    return {
        Case("logon request", SampleLogonRequest()),
        Case("logon reply", SampleLogonReply(), {TLogonReplyRecord::kFixedSize}),
        Case("user record", SampleUser()),
        Case("room info record", SampleRoomInfo()),
        Case("room state record", SampleRoomState()),
        Case("rooms list", TRoomsList{{{SampleRoomInfo(1), SampleRoomState(1)},
                                       {SampleRoomInfo(2), SampleRoomState(2)}}}),
        Case("users list", TUsersList{{SampleUser(1), SampleUser(2), SampleUser(3)}}),
        Case("caption record", SampleCaption("Hello")),
        Case("captions list", TCaptionsList{{SampleCaption("abcde"), SampleCaption(""),
                                             SampleCaption("twelve chars")}}),
        Case("round result", SampleRoundResult()),
        Case("profile submission", SampleProfileSubmission()),
        Case("profile record", SampleProfile()),
        Case("server text", TServerTextRecord{"Room is full"}),
        Case("chat message", SampleChat(), {chat.size() - 1}),
        Case("name request", TNameRequest{"carol"}),
        Case("server control", TServerControlRecord{"Back in five minutes"}),
        Case("where-is reply", SampleWhereIs()),
        Case("user-IP reply", SampleUserIp()),
    };
}

// Decodes the first `length` bytes from a heap block of exactly that size.
void DecodePrefix(const TDecoderCase& c, std::size_t length) {
    // A length of 0 still yields a non-null pointer to a block with no readable byte, so the empty
    // payload is tested like the others. The length must not exceed c.Full.size(), or copy_n would
    // read past Full.
    auto block = std::make_unique<uint8_t[]>(length);
    std::copy_n(c.Full.begin(), length, block.get());
    c.Decode(std::span<const uint8_t>(block.get(), length));
}

// Backs up the refusal test below: a decoder that threw on every input would pass that one, but
// fails here.
TEST(Truncation, EveryDecoderAcceptsItsWholeLayout) {
    for (const TDecoderCase& c : AllDecoders()) {
        SCOPED_TRACE(c.Name);
        EXPECT_NO_THROW(DecodePrefix(c, c.Full.size()));
        for (std::size_t length : c.ShorterButWhole) EXPECT_NO_THROW(DecodePrefix(c, length));
    }
}

TEST(Truncation, EveryDecoderRefusesEveryShorterPayload) {
    for (const TDecoderCase& c : AllDecoders()) {
        SCOPED_TRACE(c.Name);
        // An empty layout would make the loop below run zero times and pass without checking
        // anything. ASSERT leaves the whole test, so the decoders after it would not run.
        ASSERT_FALSE(c.Full.empty());
        for (std::size_t length = 0; length < c.Full.size(); ++length) {
            if (c.ShorterButWhole.count(length) != 0) continue;
            EXPECT_THROW(DecodePrefix(c, length), EReadPastEnd) << "length " << length;
        }
    }
}

// A payload and where its count or length field sits, rewritten with a lie.
struct TLieCase {
    std::string Name;
    TBytes Payload;
    // Byte offset from the start of Payload; PutI32 overwrites the field there and leaves the
    // payload's size unchanged.
    std::size_t Field;
    int32_t Value;
    bool Negative;  // EBadRecord expected; otherwise EReadPastEnd
    TDecode Decode;
};

std::vector<TLieCase> Lies() {
    const TBytes rooms = TRoomsList{{{SampleRoomInfo(1), SampleRoomState(1)}}}.Encode();
    const TBytes users = TUsersList{{SampleUser(1), SampleUser(2)}}.Encode();
    // The first record starts at byte 8, its length field is at 8 + 41 = 49 and its text at 53.
    // "abc" and its zero byte make that record 49 bytes, so the second starts at 57 with its
    // length at 98. "de" is followed by one zero byte, so a claimed length of 3 takes that byte as
    // text and leaves none to end it.
    const TBytes captions = TCaptionsList{{SampleCaption("abc"), SampleCaption("de")}}.Encode();
    // The text starts at 45, so "Hello" and its zero byte end the payload at 51. A length of 6
    // still fits in those bytes but uses up the zero byte, which must be refused too.
    const TBytes caption = SampleCaption("Hello").Encode();
    // The length field at 61 takes four bytes, so size - 65 bytes follow it. Claiming one more
    // than that is the smallest lie that runs past the end.
    const TBytes result = SampleRoundResult().Encode();
    const auto roomsDecode = DecoderOf<TRoomsList>();
    const auto usersDecode = DecoderOf<TUsersList>();
    const auto captionsDecode = DecoderOf<TCaptionsList>();
    const auto captionDecode = DecoderOf<TCaptionRecord>();
    const auto resultDecode = DecoderOf<TRoundResultRecord>();
    return {
        {"rooms count -1", rooms, 4, -1, true, roomsDecode},
        {"rooms count INT32_MIN", rooms, 4, INT32_MIN, true, roomsDecode},
        {"rooms count one too many", rooms, 4, 2, false, roomsDecode},
        {"rooms count 2^31-1", rooms, 4, INT32_MAX, false, roomsDecode},
        {"users count -5", users, 4, -5, true, usersDecode},
        {"users count one too many", users, 4, 3, false, usersDecode},
        {"users count 2^31-1", users, 4, INT32_MAX, false, usersDecode},
        {"captions count -1", captions, 4, -1, true, captionsDecode},
        {"captions count one too many", captions, 4, 3, false, captionsDecode},
        {"captions count 2^31-1", captions, 4, INT32_MAX, false, captionsDecode},
        // The first record claims the rest of the payload as text, leaving no zero byte.
        {"caption text runs into the next record", captions, 8 + 41,
         static_cast<int32_t>(captions.size() - (8 + 45)), false, captionsDecode},
        {"caption length -1 in a list", captions, 8 + 41, -1, true, captionsDecode},
        {"second caption length past the end", captions, 8 + 49 + 41, 3, false, captionsDecode},
        {"caption length -1", caption, 41, -1, true, captionDecode},
        {"caption length 2^31-1", caption, 41, INT32_MAX, false, captionDecode},
        {"caption length without room for the zero byte", caption, 41, 6, false, captionDecode},
        {"round result length -1", result, 61, -1, true, resultDecode},
        {"round result length one past the end", result, 61,
         static_cast<int32_t>(result.size() - 65 + 1), false, resultDecode},
        {"round result length 2^31-1", result, 61, INT32_MAX, false, resultDecode},
    };
}

// The exception type is part of the check. A decoder that reserved room for 2^31-1 records first
// could fail with an allocation error instead, and EXPECT_THROW would not accept that in place of
// EReadPastEnd.
TEST(Truncation, CountsAndLengthsThatLieAreRefusedBeforeAllocating) {
    for (const TLieCase& c : Lies()) {
        SCOPED_TRACE(c.Name);
        TBytes payload = c.Payload;
        PutI32(payload, c.Field, c.Value);
        auto block = std::make_unique<uint8_t[]>(payload.size());
        std::copy(payload.begin(), payload.end(), block.get());
        const std::span<const uint8_t> exact(block.get(), payload.size());
        if (c.Negative)
            EXPECT_THROW(c.Decode(exact), EBadRecord);
        else
            EXPECT_THROW(c.Decode(exact), EReadPastEnd);
    }
}

// Catches through the base class Exception, as a caller that does not know the concrete error type
// would. An exception outside that hierarchy passes the handler by and fails the test.
TEST(Truncation, ErrorsAreProtocolExceptionsWithAText) {
    TBytes users = TUsersList{{SampleUser(1)}}.Encode();
    PutI32(users, 4, -1);
    try {
        (void)TUsersList::Decode(users);
        // Reached only if Decode returns normally despite the count of -1.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("users list"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kep
