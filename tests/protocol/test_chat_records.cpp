/*
 * Encodes chat-related records, checks the raw bytes at fixed offsets, then decodes them and
 * compares the result with the original. Short strings sit in slots made of a length byte followed
 * by room for the characters, while a chat text has a four-byte length in front of it. Further
 * cases damage the encoded bytes by hand to fix which deviations the decoder accepts and which
 * exception it throws for the rest.
 */
#include "protocol/uKepChatRecords.h"

#include "RecordSamples.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kep {
namespace {

using namespace kep::test;

TEST(ChatRecords, ChatMessageLayout) {
    const TBytes b = SampleChat().Encode();
    const std::string text = "see you in the lounge";
    // The fixed 47 bytes are two name slots of 21, the four-byte text length and one spare byte
    // after the text. With 21 characters of text the record takes 68.
    ASSERT_EQ(b.size(), text.size() + 47);
    EXPECT_EQ(SlotAt(b, 0), "alice");
    EXPECT_EQ(SlotAt(b, 21), "bob");
    EXPECT_EQ(I32At(b, 42), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(b.begin() + 46, b.end() - 1), text);
    EXPECT_EQ(b.back(), 0);
    EXPECT_EQ(TChatMessageRecord::Decode(b), SampleChat());
}

TEST(ChatRecords, ChatMessageWithEmptyTextAndNoRecipient) {
    const TChatMessageRecord line{.Sender = "alice", .Recipient = "", .Text = ""};
    const TBytes b = line.Encode();
    ASSERT_EQ(b.size(), 47u);
    EXPECT_EQ(b[21], 0);
    EXPECT_EQ(I32At(b, 42), 0);
    EXPECT_EQ(TChatMessageRecord::Decode(b), line);
}

// The spare byte carries nothing, so its absence is tolerated; a text one byte short of its
// announced length is not.
TEST(ChatRecords, ChatMessageWithoutTheSpareByteIsAccepted) {
    TBytes b = SampleChat().Encode();
    b.pop_back();
    EXPECT_EQ(TChatMessageRecord::Decode(b), SampleChat());
    b.pop_back();  // now the text itself is cut
    EXPECT_THROW(TChatMessageRecord::Decode(b), EReadPastEnd);
}

// A negative length is reported as a bad record, whereas one that is merely too large counts as
// reading past the end.
TEST(ChatRecords, TextLengthThatLies) {
    TBytes b = SampleChat().Encode();
    PutI32(b, 42, -1);
    EXPECT_THROW(TChatMessageRecord::Decode(b), EBadRecord);
    PutI32(b, 42, INT32_MAX);
    EXPECT_THROW(TChatMessageRecord::Decode(b), EReadPastEnd);
    // The record has 68 bytes, so 22 follow offset 46: the text and the spare byte. The length
    // written here is 23, the smallest that runs past the end.
    PutI32(b, 42, static_cast<int32_t>(b.size() - 46 + 1));
    EXPECT_THROW(TChatMessageRecord::Decode(b), EReadPastEnd);
}

TEST(ChatRecords, NameRequestAndServerControlAreOneSlotOf128) {
    const TBytes name = TNameRequest{"carol"}.Encode();
    ASSERT_EQ(name.size(), 129u);
    EXPECT_EQ(SlotAt(name, 0), "carol");
    // The length byte and five letters fill offsets 0 to 5, leaving 123 of the 129 bytes to be
    // zeroed.
    EXPECT_TRUE(ZerosAt(name, 6, 123));
    EXPECT_EQ(TNameRequest::Decode(name).Name, "carol");

    const std::string message(140, 'r');
    const TBytes control = TServerControlRecord{message}.Encode();
    ASSERT_EQ(control.size(), 129u);
    EXPECT_EQ(control[0], 128);
    EXPECT_EQ(TServerControlRecord::Decode(control).Message, message.substr(0, 128));
}

TEST(ChatRecords, WhereIsReplyLayout) {
    const TBytes b = SampleWhereIs().Encode();
    // The reply has 28 fixed bytes, then an open slot that is only as long as its text: one length
    // byte and ten characters.
    ASSERT_EQ(b.size(), 28u + 1 + 10);
    EXPECT_TRUE(ZerosAt(b, 0, 5));
    EXPECT_EQ(SlotAt(b, 5), "bob");
    EXPECT_EQ(b[26], 1);
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(SlotAt(b, 28), "The Lounge");
    EXPECT_EQ(TWhereIsReply::Decode(b), SampleWhereIs());

    // What the client does not read may hold anything.
    TBytes other = b;
    for (std::size_t i = 0; i < 5; ++i) other[i] = 0xee;
    other[27] = 0xee;
    EXPECT_EQ(TWhereIsReply::Decode(other), SampleWhereIs());
}

TEST(ChatRecords, UserIpReplyLayout) {
    const TBytes b = SampleUserIp().Encode();
    ASSERT_EQ(b.size(), 28u + 1 + 9);
    EXPECT_TRUE(ZerosAt(b, 0, 5));
    EXPECT_EQ(SlotAt(b, 5), "bob");
    EXPECT_TRUE(ZerosAt(b, 26, 2));
    EXPECT_EQ(SlotAt(b, 28), "127.0.0.1");
    EXPECT_EQ(TUserIpReply::Decode(b), SampleUserIp());
}

// An open slot has no padding, but its single length byte cannot count beyond 255, so the last 45
// of 300 characters are dropped.
TEST(ChatRecords, OpenSlotsOfRepliesTakeUpTo255Characters) {
    const std::string room(300, 'q');
    const TBytes b = TWhereIsReply{.Name = "bob", .Online = 0, .RoomName = room}.Encode();
    ASSERT_EQ(b.size(), 28u + 1 + 255);
    EXPECT_EQ(b[28], 255);
    EXPECT_EQ(TWhereIsReply::Decode(b).RoomName, room.substr(0, 255));
}

}  // namespace
}  // namespace kep
