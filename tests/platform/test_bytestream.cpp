/*
 * Pins down the byte layout and the bounds checks of the stream classes. The reader tests take
 * bytes built by hand or through TByteWriter and step through them with a TByteReader, whose
 * position moves on by the size of each successful read. A read that would pass the end throws
 * EReadPastEnd and leaves the position where it was, so the failure tests check Position after
 * catching. Short strings are a length byte followed by code page characters, converted from and
 * to UTF-8 on the way.
 */
#include "platform/uByteStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kep {
namespace {

using TBytes = std::vector<uint8_t>;

TEST(ByteWriter, WritesLittleEndian) {
    TByteWriter w;
    w.WriteUInt8(0xAB);
    w.WriteUInt16(0x0201);
    // The digits make the output count up: 0x0201 gives 01 02 and this gives 03 04 05 06, so a
    // swapped byte order shows at once.
    w.WriteUInt32(0x06050403);
    w.WriteInt32(-2);
    // 1.0f has the bits 0x3F800000, hence 00 00 80 3F; the double 1.0 is six zero bytes, then F0
    // 3F.
    w.WriteFloat32(1.0f);
    w.WriteFloat64(1.0);
    w.WriteZeros(2);
    const TBytes expected = {0xAB, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFE, 0xFF,
                             0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0,    0,    0,
                             0,    0,    0,    0xF0, 0x3F, 0,    0};
    EXPECT_EQ(w.Data(), expected);
}

TEST(ByteReader, ReadsWhatTheWriterWrote) {
    TByteWriter w;
    w.WriteUInt8(255);
    w.WriteUInt16(65535);
    w.WriteUInt32(0xDEADBEEF);
    w.WriteInt32(std::numeric_limits<int32_t>::min());
    w.WriteFloat32(-3.25f);
    w.WriteFloat64(45351.123456789);
    const uint8_t raw[] = {9, 8, 7};
    w.WriteBytes(raw);
    const TBytes data = w.Take();

    TByteReader r(data);
    EXPECT_EQ(r.Size(), data.size());
    EXPECT_EQ(r.ReadUInt8(), 255);
    EXPECT_EQ(r.ReadUInt16(), 65535);
    EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(r.ReadInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadFloat32(), -3.25f);
    EXPECT_EQ(r.ReadFloat64(), 45351.123456789);
    const auto bytes = r.ReadBytes(3);
    EXPECT_EQ(TBytes(bytes.begin(), bytes.end()), TBytes({9, 8, 7}));
    EXPECT_EQ(r.Remaining(), 0u);
    // Asking for nothing at the very end needs 0 bytes with 0 left, so it must not throw.
    EXPECT_EQ(r.ReadBytes(0).size(), 0u);
}

TEST(ByteReader, FloatBitsSurviveUntouched) {
    // Stamps are compared bit for bit, so no value may be normalised on the way.
    const double values[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             46000.50000001};
    for (double v : values) {
        TByteWriter w;
        w.WriteFloat64(v);
        const TBytes data = w.Take();
        TByteReader r(data);
        const double back = r.ReadFloat64();
        // Comparing with == would fail for NaN and would let -0.0 pass as 0.0.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    }
}

TEST(ByteReader, PastTheEndNamesRecordFieldAndOffsets) {
    const TBytes data(48, 0);
    TByteReader r(data, "room info");
    r.Seek(45);
    try {
        r.ReadInt32();
        FAIL() << "no exception";
    } catch (const EReadPastEnd& e) {
        EXPECT_STREQ(e.what(), "room info: need 4 bytes at offset 45 for int32, 3 left");
    }
    EXPECT_EQ(r.Position(), 45u);
    // Without a name the reader calls itself "record" in the message.
    TByteReader plain(data);
    plain.Seek(45);
    EXPECT_THROW(
        {
            try {
                plain.ReadFloat64();
            } catch (const EReadPastEnd& e) {
                EXPECT_STREQ(e.what(), "record: need 8 bytes at offset 45 for float64, 3 left");
                // Rethrown so that the surrounding EXPECT_THROW still sees the exception after its
                // text was checked.
                throw;
            }
        },
        EReadPastEnd);
}

TEST(ByteReader, EveryFieldFailsPastTheEndAndMovesNothing) {
    struct TCase {
        const char* field;
        std::size_t available;  // bytes left, one short of what the read needs
        std::function<void(TByteReader&)> read;
    };
    // A fixed slot of 20 takes 21 bytes with its length byte, so 20 are one too few; the open form
    // fails here on the length byte itself.
    const TCase cases[] = {
        {"uint8", 0, [](TByteReader& r) { r.ReadUInt8(); }},
        {"uint16", 1, [](TByteReader& r) { r.ReadUInt16(); }},
        {"uint32", 3, [](TByteReader& r) { r.ReadUInt32(); }},
        {"int32", 3, [](TByteReader& r) { r.ReadInt32(); }},
        {"float32", 3, [](TByteReader& r) { r.ReadFloat32(); }},
        {"float64", 7, [](TByteReader& r) { r.ReadFloat64(); }},
        {"bytes", 9, [](TByteReader& r) { r.ReadBytes(10); }},
        {"skip", 9, [](TByteReader& r) { r.Skip(10); }},
        {"text", 4, [](TByteReader& r) { r.ReadText(5); }},
        {"short string[20]", 20, [](TByteReader& r) { r.ReadShortString(20); }},
        {"short string", 0, [](TByteReader& r) { r.ReadShortStringOpen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Five bytes in front, so the offset in the message is not simply 0.
        TBytes data(5 + c.available, 2);
        TByteReader r(data);
        r.Skip(5);
        try {
            c.read(r);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const EReadPastEnd& e) {
            const std::string text = e.what();
            // The comma ends the field name, so "short string" cannot match a message about "short
            // string[20]".
            EXPECT_NE(text.find(std::string("for ") + c.field + ","), std::string::npos) << text;
            EXPECT_NE(text.find("at offset 5"), std::string::npos) << text;
            EXPECT_NE(text.find(std::to_string(c.available) + " left"), std::string::npos) << text;
        }
        EXPECT_EQ(r.Position(), 5u);
    }
}

TEST(ByteReader, SeekStaysWithinTheData) {
    const TBytes data(10, 0);
    TByteReader r(data);
    // The end itself is a valid position; only 11, one beyond the size, is refused.
    r.Seek(10);
    EXPECT_EQ(r.Remaining(), 0u);
    r.Seek(3);
    EXPECT_THROW(r.Seek(11), EReadPastEnd);
    EXPECT_EQ(r.Position(), 3u);
    // Position 3 plus the largest size_t wraps round to 2, which a check that adds before
    // comparing would accept.
    EXPECT_THROW(r.Skip(std::numeric_limits<std::size_t>::max()), EReadPastEnd);
    EXPECT_EQ(r.Position(), 3u);
}

TEST(ShortString, TakesTheLengthAndLeavesAfterTheWholeSlot) {
    // Slot of 5: length 3, "abc", two bytes of garbage that belong to the slot, then 0x7F.
    const TBytes data = {3, 'a', 'b', 'c', 'x', 'y', 0x7F};
    TByteReader r(data);
    EXPECT_EQ(r.ReadShortString(5), "abc");
    EXPECT_EQ(r.Position(), 6u);
    EXPECT_EQ(r.ReadUInt8(), 0x7F);
}

TEST(ShortString, LengthByteBeyondTheSlotIsCut) {
    const TBytes data = {200, 'h', 'e', 'l', 'l', 'o', 'Z'};
    TByteReader r(data);
    // The length 200 is cut to the slot size 5, and the position still moves by 1 + 5, leaving 'Z'
    // next.
    EXPECT_EQ(r.ReadShortString(5), "hello");
    EXPECT_EQ(r.Position(), 6u);
    EXPECT_EQ(r.ReadUInt8(), 'Z');
}

TEST(ShortString, TheWholeSlotMustBePresent) {
    // Length 2 would fit, but the slot of 20 does not.
    TBytes data = {2, 'o', 'k'};
    data.resize(15, 0);
    TByteReader r(data);
    EXPECT_THROW(r.ReadShortString(20), EReadPastEnd);
    EXPECT_EQ(r.Position(), 0u);
    // Takes 14 of the 15 bytes, which leaves one zero byte for the next read.
    EXPECT_EQ(r.ReadShortString(13), "ok");
    EXPECT_EQ(r.ReadShortString(0), "");  // a zero slot is the length byte alone
}

TEST(ShortString, CharactersComeOutAsUtf8) {
    const TBytes data = {4, 0x80, 'u', 0xE9, 0x85, 0, 0};
    TByteReader r(data);
    // The length 4 counts code page bytes; as UTF-8 they grow to 3 + 1 + 2 + 3 = 9.
    EXPECT_EQ(r.ReadShortString(6), "\u20ACu\u00E9\u2026");
}

TEST(ShortString, WriterCutsToTheSlotAndZeroesTheRest) {
    TByteWriter w;
    w.WriteShortString("abcdefghijklmnopqrstuvwxy", 20);  // 25 characters
    const TBytes data = w.Take();
    ASSERT_EQ(data.size(), 21u);
    EXPECT_EQ(data[0], 20);
    EXPECT_EQ(std::string(data.begin() + 1, data.end()), "abcdefghijklmnopqrst");
    TByteReader r(data);
    EXPECT_EQ(r.ReadShortString(20), "abcdefghijklmnopqrst");

    TByteWriter v;
    v.WriteShortString("\u20ACuro", 10);
    // The euro sign is three bytes in UTF-8 but one here, so the length is 4 and six zeros fill
    // the slot of 10.
    EXPECT_EQ(v.Data(), TBytes({4, 0x80, 'u', 'r', 'o', 0, 0, 0, 0, 0, 0}));

    // N counts characters of the code page, not UTF-8 bytes.
    TByteWriter u;
    u.WriteShortString("\u00E9\u00E9\u00E9\u00E9", 3);
    EXPECT_EQ(u.Data(), TBytes({3, 0xE9, 0xE9, 0xE9}));

    TByteWriter e;
    e.WriteShortString("", 4);
    EXPECT_EQ(e.Data(), TBytes(5, 0));
}

TEST(ShortString, OpenSlotIsLengthThenExactlyThatMany) {
    const TBytes data = {3, 'a', 'b', 'c', 9};
    TByteReader r(data);
    EXPECT_EQ(r.ReadShortStringOpen(), "abc");
    EXPECT_EQ(r.Position(), 4u);

    const TBytes shortData = {5, 'a', 'b'};
    TByteReader s(shortData);
    // Length 5 is promised but two bytes follow; the length byte already looked at is not consumed
    // either.
    EXPECT_THROW(s.ReadShortStringOpen(), EReadPastEnd);
    EXPECT_EQ(s.Position(), 0u);
}

TEST(Text, WritesCodePageBytesAndReadsThemBack) {
    TByteWriter w;
    // The result counts bytes written, not the 14 bytes of UTF-8 passed in; the last character has
    // no code page equivalent and becomes '?'.
    EXPECT_EQ(w.WriteText("na\u00EFve \u2026 \u65E5"), 9u);
    EXPECT_EQ(w.Data(), TBytes({'n', 'a', 0xEF, 'v', 'e', ' ', 0x85, ' ', '?'}));
    const TBytes data = w.Take();
    TByteReader r(data);
    EXPECT_EQ(r.ReadText(7), "na\u00EFve \u2026");
    EXPECT_EQ(r.Remaining(), 2u);
}

}  // namespace
}  // namespace kep
