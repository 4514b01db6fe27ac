/*
 * Exercises the command, its 40-byte header and the receive buffer it is parsed from. Received
 * bytes are appended to a buffer, and ReadFromStream takes one whole command out of it or leaves
 * it untouched until more arrive. In the other direction SetHeader comes first, since SetPayload
 * goes by the length announced there, and ToBytes then yields header and payload in one piece.
 * Further tests cover copying and taking over commands, and the time stamps, which must stay
 * distinct even when the clock stands still or several threads create commands at once.
 */
#include "protocol/uKepCommand.h"
#include "protocol/uKepRecords.h"

#include "WireBytes.h"
#include "platform/uClock.h"
#include "platform/uException.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <algorithm>
#include <vector>

namespace kep {
namespace {

using test::F64At;
using test::I32At;
using test::TBytes;

// Byte i is seed + 7 * i, cut to eight bits, so neighbouring bytes differ and a shifted or
// mixed-up payload does not pass. Pattern(3, 50) gives 50, 57, 64.
TBytes Pattern(std::size_t count, uint8_t seed = 1) {
    TBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// A whole command on the wire: header with the given code and payload length, then payload.
TBytes WireCommand(uint8_t code, const TBytes& payload, int32_t roomId = 3) {
    TKepCommandHeader header;
    header.Code = code;
    // The length field has 16 bits; a payload above 65535 bytes would wrap here, so callers keep
    // below that.
    header.PayloadLength = static_cast<uint16_t>(payload.size());
    header.RoomId = roomId;
    header.Stamp = 46000.125;
    // EncodeTo writes through a bare pointer, so the room for the whole header must exist before
    // the call.
    TBytes bytes(kHeaderSize);
    header.EncodeTo(bytes.data());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Copies the view into a vector, which can be compared with == and stays valid when the command
// changes.
TBytes PayloadOf(const TKepCommand& command) {
    const auto bytes = command.PayloadBytes();
    return TBytes(bytes.begin(), bytes.end());
}

// The offsets follow from the field sizes without any padding: two single bytes, two doubles from
// 2 and 10, a 16-bit length at 18 and five 32-bit fields from 20 to 39. Numbers go out lowest byte
// first, so length 0x0102 appears as 02 01.
TEST(CommandHeader, FieldsSitAtTheirWireOffsets) {
    TKepCommandHeader header;
    header.Code = 0x0d;
    header.Sub = 4;
    header.Stamp = 46000.5;
    header.ConfirmedStamp = 45999.25;
    header.PayloadLength = 0x0102;
    header.RoomId = -1;
    header.UserId = 0x11223344;
    header.Value = 45;
    header.Reserved1 = 0xaabbccdd;
    header.Reserved2 = 0x01020304;

    TBytes b(kHeaderSize);
    header.EncodeTo(b.data());
    EXPECT_EQ(b[0], 0x0d);
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(F64At(b, 2), 46000.5);
    EXPECT_EQ(F64At(b, 10), 45999.25);
    EXPECT_EQ(b[18], 0x02);
    EXPECT_EQ(b[19], 0x01);
    EXPECT_EQ(b[20], 0xff);
    EXPECT_EQ(I32At(b, 20), -1);
    EXPECT_EQ(b[24], 0x44);
    EXPECT_EQ(I32At(b, 24), 0x11223344);
    EXPECT_EQ(I32At(b, 28), 45);
    EXPECT_EQ(b[32], 0xdd);
    // I32At returns a signed number, and 0xaabbccdd has its top bit set, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<uint32_t>(I32At(b, 32)), 0xaabbccddu);
    EXPECT_EQ(I32At(b, 36), 0x01020304);

    const TKepCommandHeader back = TKepCommandHeader::DecodeFrom(b.data());
    EXPECT_EQ(back.Code, header.Code);
    EXPECT_EQ(back.Sub, header.Sub);
    EXPECT_EQ(back.Stamp, header.Stamp);
    EXPECT_EQ(back.ConfirmedStamp, header.ConfirmedStamp);
    EXPECT_EQ(back.PayloadLength, header.PayloadLength);
    EXPECT_EQ(back.RoomId, header.RoomId);
    EXPECT_EQ(back.UserId, header.UserId);
    EXPECT_EQ(back.Value, header.Value);
    EXPECT_EQ(back.Reserved1, header.Reserved1);
    EXPECT_EQ(back.Reserved2, header.Reserved2);
}

TEST(CommandParse, ThirtyNineBytesAreIncompleteAndFortyMakeACommand) {
    const TBytes wire = WireCommand(6, {});
    ASSERT_EQ(wire.size(), 40u);
    TReceiveBuffer buffer;
    buffer.Append(std::span(wire).first(39));

    TKepCommand command;
    // A failed read must consume nothing; the next attempt starts again at the first header byte.
    EXPECT_FALSE(command.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), 39u);
    EXPECT_EQ(buffer.ReadPosition(), 0u);

    buffer.Append(std::span(wire).subspan(39));
    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), 0u);
    EXPECT_EQ(buffer.ReadPosition(), 40u);
    EXPECT_EQ(command.Code(), 6);
    EXPECT_EQ(command.PayloadLength(), 0);
    // A command without payload reports a null pointer, not a pointer to zero bytes.
    EXPECT_EQ(command.Payload(), nullptr);
}

TEST(CommandParse, PartialPayloadWaitsForTheLastByte) {
    const TBytes payload = Pattern(100);
    const TBytes wire = WireCommand(17, payload);
    TReceiveBuffer buffer;
    // The header is complete here and announces 100 bytes, but only 99 have come. The header has
    // to stay in the buffer too, which the unchanged read position confirms.
    buffer.Append(std::span(wire).first(kHeaderSize + 99));

    TKepCommand command;
    EXPECT_FALSE(command.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), kHeaderSize + 99);
    EXPECT_EQ(buffer.ReadPosition(), 0u);

    buffer.Append(std::span(wire).last(1));
    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), 0u);
    EXPECT_EQ(command.Code(), 17);
    EXPECT_EQ(command.RoomId(), 3);
    EXPECT_EQ(PayloadOf(command), payload);
}

// Checks that a read takes exactly one command and stops at its end, so that the next header is
// found in the right place. Different codes, rooms, lengths and seeds make any mix-up between the
// three visible.
TEST(CommandParse, BackToBackCommandsThenIncomplete) {
    const TBytes first = WireCommand(5, Pattern(10, 1), 1);
    const TBytes second = WireCommand(18, Pattern(300, 9), 2);
    const TBytes third = WireCommand(19, Pattern(50, 3), 3);
    TReceiveBuffer buffer;
    buffer.Append(first);
    buffer.Append(second);
    buffer.Append(std::span(third).first(45));  // header and a few payload bytes

    TKepCommand command;
    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(command.Code(), 5);
    EXPECT_EQ(command.RoomId(), 1);
    EXPECT_EQ(PayloadOf(command), Pattern(10, 1));

    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(command.Code(), 18);
    EXPECT_EQ(command.RoomId(), 2);
    EXPECT_EQ(PayloadOf(command), Pattern(300, 9));

    EXPECT_FALSE(command.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), 45u);

    // The partial command keeps the buffer; once drained it empties.
    buffer.CompactIfDrained();
    // Compacting may only discard bytes already read. The 45 waiting bytes, a header and five of
    // payload, must survive for the rest to be joined to them.
    EXPECT_EQ(buffer.Available(), 45u);
    buffer.Append(std::span(third).subspan(45));
    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(PayloadOf(command), Pattern(50, 3));
    buffer.CompactIfDrained();
    EXPECT_EQ(buffer.Size(), 0u);
}

// Uses the largest value the 16-bit length can hold, where signed arithmetic or an off-by-one
// would show. The whole command is 40 + 65535 = 65575 bytes.
TEST(CommandParse, LargestPayloadRoundTrips) {
    TKepCommandHeader header;
    header.Code = 19;
    header.Sub = 2;
    header.PayloadLength = 65535;
    header.RoomId = -1;
    header.UserId = 77;
    header.Value = 45;
    TKepCommand command;
    // The header goes in before the payload because its length decides how many payload bytes are
    // taken.
    command.SetHeader(header, true);
    const TBytes payload = Pattern(kMaxPayload);
    command.SetPayload(payload);

    const auto wire = command.ToBytes();
    ASSERT_EQ(wire.size(), 65575u);
    EXPECT_EQ(wire[18], 0xff);
    EXPECT_EQ(wire[19], 0xff);

    TReceiveBuffer buffer;
    buffer.Append(wire);
    TKepCommand parsed;
    ASSERT_TRUE(parsed.ReadFromStream(buffer));
    EXPECT_EQ(buffer.Available(), 0u);
    EXPECT_EQ(parsed.Code(), 19);
    EXPECT_EQ(parsed.Sub(), 2);
    EXPECT_EQ(parsed.Stamp(), command.Stamp());
    EXPECT_EQ(parsed.PayloadLength(), 65535);
    EXPECT_EQ(parsed.RoomId(), -1);
    EXPECT_EQ(parsed.UserId(), 77);
    EXPECT_EQ(parsed.Value(), 45);
    EXPECT_EQ(PayloadOf(parsed), payload);
    // Encoding the parsed command again must give the same bytes, stamp included, so parsing loses
    // no header field.
    const auto again = parsed.ToBytes();
    EXPECT_TRUE(std::equal(again.begin(), again.end(), wire.begin(), wire.end()));
}

// Parsing keeps the top bit of the code. HasCode compares the whole byte, so it rejects 2 for a
// command carrying 0x82, while CodeValue gives 2; choose between them with care.
TEST(CommandParse, CodeByteIsPassedOnWhole) {
    TReceiveBuffer buffer;
    buffer.Append(WireCommand(0x82, {}));
    TKepCommand command;
    ASSERT_TRUE(command.ReadFromStream(buffer));
    EXPECT_EQ(command.Code(), 0x82);
    EXPECT_EQ(command.Code() & kCodeMask, 2);
    EXPECT_EQ(command.CodeValue(), 2);
    EXPECT_FALSE(command.HasCode(2));
    EXPECT_TRUE(command.HasCode(0x82));
}

TEST(CommandParse, TopBitAccessorsClearOnlyTheTopBit) {
    for (const uint8_t byte :
         {uint8_t{0}, uint8_t{0x7f}, uint8_t{0x80}, uint8_t{0x85}, uint8_t{0xff}}) {
        TKepCommandHeader h;
        h.Code = byte;
        // Sub gets the same low seven bits with the opposite top bit: for 0x85 it is 0x05. Both
        // accessors must then give 5, one by clearing the bit and the other by leaving the byte as
        // it is.
        h.Sub = static_cast<uint8_t>(byte ^ 0x80);
        TKepCommand command;
        command.SetHeader(h, false);
        EXPECT_EQ(command.CodeValue(), byte & 0x7f) << int(byte);
        EXPECT_EQ(command.SubValue(), byte & 0x7f) << int(byte);
        EXPECT_EQ(HasTopBit(command.Code()), byte >= 0x80) << int(byte);
        TRoomStateRecord state;
        state.GameState = byte;
        EXPECT_EQ(state.GameStateValue(), byte & 0x7f) << int(byte);
    }
}

TEST(Command, AssignMakesAnIndependentCopy) {
    auto source = std::make_unique<TKepCommand>();
    TKepCommandHeader header;
    header.Code = 13;
    header.PayloadLength = 20;
    source->SetHeader(header, false);
    source->SetPayload(Pattern(20));

    TKepCommand copy;
    copy.Assign(*source);
    EXPECT_NE(copy.Payload(), source->Payload());
    // Destroying the source before reading the copy proves that the copy owns its payload; a
    // shared buffer would be gone by now.
    source.reset();
    EXPECT_EQ(copy.Code(), 13);
    EXPECT_EQ(copy.PayloadLength(), 20);
    EXPECT_EQ(PayloadOf(copy), Pattern(20));
}

// The engine hands each parsed command on by taking it over: the payload must arrive
// whole and unmoved, and the parser must be ready for the next command.
TEST(Command, TakeOverMovesThePayloadAndLeavesTheSourceEmpty) {
    TReceiveBuffer buffer;
    buffer.Append(WireCommand(13, Pattern(300, 3)));
    buffer.Append(WireCommand(7, {}));
    TKepCommand parser;
    ASSERT_TRUE(parser.ReadFromStream(buffer));
    // The address is noted before the take-over, as it is the only way to tell a moved buffer from
    // a copy with equal content.
    const uint8_t* payload = parser.Payload();

    TKepCommand taken;
    taken.TakeOver(parser);
    EXPECT_EQ(taken.Payload(), payload) << "the bytes moved, they were not copied";
    EXPECT_EQ(taken.Code(), 13);
    EXPECT_EQ(PayloadOf(taken), Pattern(300, 3));
    EXPECT_EQ(parser.Code(), 0);
    EXPECT_EQ(parser.Payload(), nullptr);
    EXPECT_TRUE(parser.PayloadBytes().empty());

    // The emptied parser has to be usable without any further preparation, and its next read must
    // not write into the buffer it gave away.
    ASSERT_TRUE(parser.ReadFromStream(buffer));
    EXPECT_EQ(parser.Code(), 7);
    EXPECT_EQ(parser.Payload(), nullptr);
    EXPECT_EQ(PayloadOf(taken), Pattern(300, 3)) << "the next parse leaves the taken one alone";
}

// The payload is kept in wire form: sending writes the header in front of it.
TEST(Command, ToBytesIsHeaderThenPayload) {
    TKepCommandHeader header;
    header.Code = 5;
    header.RoomId = 3;
    header.PayloadLength = 4;
    header.Value = 7;
    TKepCommand command;
    command.SetHeader(header, false);
    command.SetPayload(Pattern(4, 9));
    const auto bytes = command.ToBytes();
    ASSERT_EQ(bytes.size(), kHeaderSize + 4);
    const TBytes b(bytes.begin(), bytes.end());
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[18], 4);
    EXPECT_EQ(I32At(b, 28), 7);
    const TKepCommandHeader sent = TKepCommandHeader::DecodeFrom(bytes.data());
    EXPECT_EQ(sent.Code, 5);
    EXPECT_EQ(sent.RoomId, 3);
    EXPECT_EQ(sent.PayloadLength, 4);
    EXPECT_EQ(sent.Value, 7);
    EXPECT_EQ(TBytes(bytes.begin() + kHeaderSize, bytes.end()), Pattern(4, 9));
    // The payload is stored 40 bytes into the same buffer that ToBytes returns, so sending needs
    // no second copy of it.
    EXPECT_EQ(command.Payload(), bytes.data() + kHeaderSize);
    EXPECT_EQ(PayloadOf(command), Pattern(4, 9));

    TKepCommand empty;
    empty.SetHeader(TKepCommandHeader{}, false);
    EXPECT_EQ(empty.ToBytes().size(), kHeaderSize);
    EXPECT_TRUE(empty.PayloadBytes().empty()) << "the header room is no payload";
}

// A payload longer than announced is cut, but a shorter one throws, because the header would then
// promise bytes that do not exist.
TEST(Command, SetPayloadReplacesWithExactlyTheAnnouncedLength) {
    TKepCommand command;
    TKepCommandHeader header;
    header.PayloadLength = 5;
    command.SetHeader(header, false);
    command.SetPayload(Pattern(8, 1));  // more than announced: only 5 are taken
    EXPECT_EQ(PayloadOf(command), Pattern(5, 1));

    // The second payload is shorter than the first, so a leftover from the earlier five bytes
    // would show.
    header.PayloadLength = 3;
    command.SetHeader(header, false);
    command.SetPayload(Pattern(3, 50));
    EXPECT_EQ(PayloadOf(command), Pattern(3, 50));

    header.PayloadLength = 10;
    command.SetHeader(header, false);
    EXPECT_THROW(command.SetPayload(Pattern(9)), Exception);
}

TEST(Command, ResetZeroesHeaderAndPayload) {
    TKepCommandHeader header;
    header.Code = 7;
    header.RoomId = 12;
    header.PayloadLength = 4;
    TKepCommand command;
    // Stamping here gives Reset a stamp other than zero to clear.
    command.SetHeader(header, true);
    command.SetPayload(Pattern(4));
    command.Reset();
    EXPECT_EQ(command.Code(), 0);
    EXPECT_EQ(command.RoomId(), 0);
    EXPECT_EQ(command.Stamp(), 0.0);
    EXPECT_EQ(command.PayloadLength(), 0);
    EXPECT_EQ(command.Payload(), nullptr);
    // Even a reset command still encodes to a full header of 40 bytes.
    EXPECT_EQ(command.ToBytes().size(), kHeaderSize);
}

TEST(Command, ResendsReuseTheSendBuffer) {
    auto command = NewCommand({.Code = 13, .RoomId = 1}, Pattern(64));
    const auto first = command->ToBytes();
    // The result of ToBytes is a view of the command's own buffer. Without this copy the last
    // check would compare the buffer with itself.
    const TBytes firstCopy(first.begin(), first.end());
    const auto second = command->ToBytes();
    EXPECT_EQ(first.data(), second.data());
    EXPECT_EQ(TBytes(second.begin(), second.end()), firstCopy);
}

// Different command objects given the same clock are kept apart, so the last stamp is remembered
// outside the command. A new stamp is the clock's time or, if that is not later, one step of a
// millisecond after the previous stamp.
TEST(CommandStamp, StampNowReadsTheClockAndStaysAMillisecondPastTheLastStamp) {
    TManualClock clock(46000.5);
    TKepCommandHeader header;
    header.Stamp = 1.0;  // replaced
    TKepCommand a, b, c, d;
    a.SetHeader(header, true, clock);
    b.SetHeader(header, true, clock);  // the same instant: one step on, without waiting
    c.SetHeader(header, true, clock);
    EXPECT_DOUBLE_EQ(a.Stamp(), 46000.5);
    EXPECT_DOUBLE_EQ(b.Stamp(), 46000.5 + MillisecondsSpan(1));
    EXPECT_DOUBLE_EQ(c.Stamp(), 46000.5 + MillisecondsSpan(2));
    EXPECT_DOUBLE_EQ(clock.Now(), 46000.5);  // nobody slept

    // Ten milliseconds after the start is later than the last stamp, which was two past it, so no
    // step is added.
    clock.Advance(10);  // the clock has passed the last stamp: its own time again
    d.SetHeader(header, true, clock);
    EXPECT_DOUBLE_EQ(d.Stamp(), 46000.5 + MillisecondsSpan(10));

    clock.Set(46000.4);  // set back: the stamps still go forward
    TKepCommand e;
    e.SetHeader(header, true, clock);
    EXPECT_GT(e.Stamp(), d.Stamp());

    // Without the stamp request the value in the header is kept, even though a clock is passed.
    TKepCommand unstamped;
    unstamped.SetHeader(header, false, clock);
    EXPECT_EQ(unstamped.Stamp(), 1.0);
}

TEST(CommandStamp, StampsFromManyThreadsAtOnceAreAllDistinct) {
    // Declared with its full size up front, the outer vector does not move while threads run, and
    // each thread appends only to its own inner vector. No lock is needed in the test, so only the
    // stamping itself is under strain.
    TManualClock clock(46000.5);  // time stands still: only the step separates them
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<TDateTime>> stamps(kThreads);
    {
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes t while earlier threads are
        // still running.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i)
                    stamps[t].push_back(NewCommand({.Code = 6}, {}, clock)->Stamp());
            });
        // Joining ends all writes before the lists are read below.
        for (auto& th : threads) th.join();
    }
    // A set drops duplicates, so one repeated stamp among the 4 * 200 leaves fewer than 800
    // entries.
    std::set<TDateTime> all;
    for (const auto& list : stamps) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(CommandStamp, SuccessiveCommandsOnTheSystemClockGetIncreasingStamps) {
    std::vector<TDateTime> stamps;
    for (int i = 0; i < 5; ++i) stamps.push_back(NewCommand({.Code = 6})->Stamp());
    for (std::size_t i = 1; i < stamps.size(); ++i) EXPECT_LT(stamps[i - 1], stamps[i]) << i;
    // Local time as a date-time: some day after 2020.
    EXPECT_GT(stamps.front(), 43831.0);
}

TEST(Command, NewCommandFillsTheHeaderAndRefusesOversizedPayloads) {
    TManualClock clock;
    auto command =
        NewCommand({.Code = 16, .Sub = 2, .RoomId = 4, .UserId = 9, .Value = 31}, {}, clock);
    EXPECT_EQ(command->Code(), 16);
    EXPECT_EQ(command->Sub(), 2);
    EXPECT_EQ(command->RoomId(), 4);
    EXPECT_EQ(command->UserId(), 9);
    EXPECT_EQ(command->Value(), 31);
    EXPECT_EQ(command->PayloadLength(), 0);
    EXPECT_GT(command->Stamp(), 0.0);

    // One byte more than the maximum is 65536, which a 16-bit length would store as 0. NewCommand
    // throws rather than send a header that contradicts its payload.
    const TBytes tooBig(kMaxPayload + 1);
    EXPECT_THROW(NewCommand({.Code = 13}, tooBig, clock), Exception);
}

}  // namespace
}  // namespace kep
