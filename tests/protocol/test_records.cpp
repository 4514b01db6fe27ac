/*
 * Pins down the wire format of the protocol records from three sides: encoded sizes, the place of
 * fields at hand-written offsets, and decoding back to an equal record. A round trip alone would
 * miss an offset that is wrong in both directions, which is why the layout tests read the raw
 * bytes without the decoder. Later tests cover lists, bytes the decoder must ignore, and the
 * conversion and cutting of text. A change to any record's layout has to be matched by the numbers
 * here.
 */
#include "protocol/uKepRecords.h"

#include "RecordSamples.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kep {
namespace {

using namespace kep::test;

// Works for a type with Encode, a static Decode and ==. It shows that the two directions agree
// with each other, not that the offsets are right.
template <typename T>
void ExpectRoundTrip(const T& record) {
    const TBytes bytes = record.Encode();
    EXPECT_EQ(T::Decode(bytes), record);
}

TEST(Records, FixedSizes) {
    // One byte for the account kind, 21 for the name slot and 17 for the password slot make 39.
    EXPECT_EQ(SampleLogonRequest().Encode().size(), 39u);
    // The parts are 4 + 21 + 3 * 4 + 9 + 3 = 49: id, name slot, three numbers, rank slot and three
    // single bytes.
    EXPECT_EQ(SampleUser().Encode().size(), 49u);
    EXPECT_EQ(SampleRoomInfo().Encode().size(), 344u);
    EXPECT_EQ(SampleRoomState().Encode().size(), 300u);
    EXPECT_EQ(SampleProfileSubmission().Encode().size(), 466u);
    EXPECT_EQ(SampleProfile().Encode().size(), 602u);
    // Empty records are no shorter: every slot is written whole.
    EXPECT_EQ(TLogonRequest{}.Encode().size(), 39u);
    EXPECT_EQ(TUserRecord{}.Encode().size(), 49u);
    EXPECT_EQ(TRoomInfoRecord{}.Encode().size(), 344u);
    EXPECT_EQ(TRoomStateRecord{}.Encode().size(), 300u);
    EXPECT_EQ(TProfileSubmission{}.Encode().size(), 466u);
    EXPECT_EQ(TProfileRecord{}.Encode().size(), 602u);
    EXPECT_EQ(TLogonReplyRecord{}.Encode().size(), 428u);  // fixed part and an empty message
}

TEST(Records, EveryRecordRoundTrips) {
    ExpectRoundTrip(SampleLogonRequest());
    ExpectRoundTrip(SampleLogonReply());
    ExpectRoundTrip(SampleUser());
    ExpectRoundTrip(SampleRoomInfo());
    ExpectRoundTrip(SampleRoomState());
    ExpectRoundTrip(SampleCaption());
    ExpectRoundTrip(SampleCaption(""));
    ExpectRoundTrip(SampleRoundResult());
    ExpectRoundTrip(SampleProfileSubmission());
    ExpectRoundTrip(SampleProfile());
    ExpectRoundTrip(TServerTextRecord{"Room is full"});
    // Info and state are encoded apart from each other, so the differing game numbers 10 and 20
    // reveal a state that comes back attached to the wrong room.
    ExpectRoundTrip(TRoomsList{{{SampleRoomInfo(1, "A"), SampleRoomState(10)},
                                {SampleRoomInfo(2, "B"), SampleRoomState(20)}}});
    ExpectRoundTrip(TUsersList{{SampleUser(1, "ann"), SampleUser(2, "ben")}});
    ExpectRoundTrip(
        TCaptionsList{{SampleCaption("one"), SampleCaption(""), SampleCaption("three")}});
    // Extreme values survive as well.
    TUserRecord extreme = SampleUser(INT32_MIN, "");
    extreme.Tokens = INT32_MAX;
    // Status and account type must come back as whole bytes; decoding does not mask them or limit
    // them to known values.
    extreme.Status = 0xff;
    extreme.AccountType = 0xff;
    ExpectRoundTrip(extreme);
}

// The name slot covers offsets 1 to 21: the length, five letters and 15 zeros. The password slot
// starts at 22, and after six letters its last ten bytes are zeros. Clearing the tails keeps the
// encoding of equal records identical.
TEST(RecordLayout, LogonRequest) {
    const TBytes b = SampleLogonRequest().Encode();
    EXPECT_EQ(b[0], kLogonMember);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(SlotAt(b, 1), "alice");
    EXPECT_TRUE(ZerosAt(b, 7, 15));  // rest of the name slot
    EXPECT_EQ(SlotAt(b, 22), "secret");
    EXPECT_TRUE(ZerosAt(b, 29, 10));
}

// Offsets grow by the full size of each slot, whatever the text in it. Only the staff message at
// 427 takes as many bytes as it needs, here 1 + 13, for a total of 441.
TEST(RecordLayout, LogonReply) {
    const TBytes b = SampleLogonReply().Encode();
    ASSERT_EQ(b.size(), 427u + 1 + 13);
    EXPECT_EQ(I32At(b, 0), 0x01020304);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[4], kAccountAdministrator);
    EXPECT_EQ(SlotAt(b, 5), "alice");
    EXPECT_EQ(SlotAt(b, 26), "Alice Liddell");
    EXPECT_EQ(SlotAt(b, 91), "http://127.0.0.1/photos/alice.jpg");
    EXPECT_EQ(I32At(b, 220), 1234);
    EXPECT_EQ(SlotAt(b, 224), "HA");
    EXPECT_EQ(SlotAt(b, 233), "High Avatar");
    EXPECT_EQ(I32At(b, 254), -77);
    EXPECT_EQ(I32At(b, 258), 510);
    EXPECT_EQ(I32At(b, 262), 42);
    EXPECT_EQ(F64At(b, 266), 38000.25);
    EXPECT_EQ(F64At(b, 274), 46000.75);
    EXPECT_EQ(I32At(b, 282), -120);
    // Unused fields still take up their place and keep their values, so the text slot at 298 does
    // not slide forward.
    EXPECT_EQ(I32At(b, 286), 7);
    EXPECT_EQ(I32At(b, 290), -8);
    EXPECT_EQ(I32At(b, 294), 9);
    EXPECT_EQ(SlotAt(b, 298), "unused text");
    EXPECT_EQ(b[427], 13);
    EXPECT_EQ(SlotAt(b, 427), "Welcome back!");
}

// The staff message may be missing altogether, be present but empty, or hold up to 255 characters.
// The first two decode to the same record.
TEST(RecordLayout, LogonReplyStaffMessageIsOptionalAndOpen) {
    TBytes b = SampleLogonReply().Encode();
    b.resize(TLogonReplyRecord::kFixedSize);  // ends where the staff message would start
    TLogonReplyRecord expected = SampleLogonReply();
    expected.StaffMessage.clear();
    EXPECT_EQ(TLogonReplyRecord::Decode(b), expected);

    b.push_back(0);  // an explicit empty message
    EXPECT_EQ(TLogonReplyRecord::Decode(b), expected);

    // The message is not a fixed slot: it may be longer than any slot of the record.
    expected.StaffMessage = std::string(200, 'm');
    const TBytes longer = expected.Encode();
    EXPECT_EQ(longer.size(), 427u + 1 + 200);
    EXPECT_EQ(TLogonReplyRecord::Decode(longer), expected);

    // It cannot exceed what its length byte counts.
    expected.StaffMessage = std::string(300, 'm');
    // The length byte stops at 255, so the last 45 characters are dropped and the record takes 427
    // + 1 + 255 = 683 bytes.
    const TBytes cut = expected.Encode();
    EXPECT_EQ(cut.size(), 427u + 1 + 255);
    EXPECT_EQ(TLogonReplyRecord::Decode(cut).StaffMessage, std::string(255, 'm'));
}

TEST(RecordLayout, UserRecord) {
    const TBytes b = SampleUser().Encode();
    EXPECT_EQ(I32At(b, 0), 17);
    EXPECT_EQ(SlotAt(b, 4), "bob");
    EXPECT_EQ(I32At(b, 25), 21);
    EXPECT_EQ(I32At(b, 29), 3);
    EXPECT_EQ(I32At(b, 33), 1);
    EXPECT_EQ(SlotAt(b, 37), "M");
    EXPECT_EQ(b[46], kAccountMember);
    // Offset 47 belongs to no field of the record. It is written as zero, and leaving it out would
    // move the status to the wrong place.
    EXPECT_EQ(b[47], 0);
    EXPECT_EQ(b[48], 1);  // away
}

// The slots hold 64 characters for the name (offsets 4 to 68) and 240 for the description (69 to
// 309). The zeros at 314 to 337 and 340 to 343 stand for bytes without a field, which must still
// be written for the record to reach 344.
TEST(RecordLayout, RoomInfoRecord) {
    const TBytes b = SampleRoomInfo().Encode();
    EXPECT_EQ(I32At(b, 0), 5);
    EXPECT_EQ(SlotAt(b, 4), "The Lounge");
    EXPECT_EQ(SlotAt(b, 69), "Captions for everyone");
    EXPECT_EQ(I32At(b, 310), 30);
    EXPECT_TRUE(ZerosAt(b, 314, 24));
    EXPECT_EQ(b[338], 1);
    EXPECT_EQ(b[339], 1);
    EXPECT_TRUE(ZerosAt(b, 340, 4));
}

// Numbers follow single bytes directly, without alignment: the user count starts at 1 and the game
// number at 271. A copy of an ordinary struct would not match this layout.
TEST(RecordLayout, RoomStateRecord) {
    const TBytes b = SampleRoomState().Encode();
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(I32At(b, 1), 12);
    EXPECT_TRUE(ZerosAt(b, 5, 4));
    EXPECT_EQ(SlotAt(b, 9), "http://127.0.0.1/pictures/round.jpg");
    EXPECT_EQ(SlotAt(b, 138), "Final round: make it rhyme");
    // The lowest byte of 0x0a0b0c0d comes first, checked once without the helper.
    EXPECT_EQ(b[271], 0x0d);
    EXPECT_EQ(I32At(b, 271), 0x0a0b0c0d);
    EXPECT_EQ(b[275], 4);
    EXPECT_EQ(b[276], 1);
    EXPECT_EQ(I32At(b, 277), 45000);
    EXPECT_EQ(b[281], 1);
    EXPECT_EQ(b[282], 1);
    EXPECT_EQ(SlotAt(b, 283), "carol");
}

// The two password slots have the same size and lie side by side at 428 and 445, so their
// differing texts are what shows an exchange of old and new.
TEST(RecordLayout, ProfileSubmission) {
    const TBytes b = SampleProfileSubmission().Encode();
    EXPECT_EQ(I32At(b, 0), 4242);
    EXPECT_EQ(SlotAt(b, 4), "alice");
    EXPECT_EQ(SlotAt(b, 25), "Alice Liddell");
    EXPECT_EQ(SlotAt(b, 90), "alice@example.invalid");
    EXPECT_EQ(SlotAt(b, 187), "Falls down rabbit holes.");
    EXPECT_EQ(SlotAt(b, 428), "old-pass");
    EXPECT_EQ(SlotAt(b, 445), "new-pass");
    EXPECT_EQ(I32At(b, 462), -60);
}

TEST(RecordLayout, ProfileRecord) {
    const TBytes b = SampleProfile().Encode();
    EXPECT_EQ(I32At(b, 0), 4242);
    EXPECT_EQ(b[4], kAccountMember);
    EXPECT_EQ(SlotAt(b, 5), "alice");
    EXPECT_EQ(SlotAt(b, 26), "Alice Liddell");
    EXPECT_EQ(SlotAt(b, 91), "alice@example.invalid");
    EXPECT_EQ(SlotAt(b, 188), "Falls down rabbit holes.");
    // The photo slot has 97 bytes here (429 to 525) but 129 in the logon reply (91 to 219). The
    // same address may thus take up to 96 characters in one record and 128 in the other.
    EXPECT_EQ(SlotAt(b, 429), "http://127.0.0.1/photos/alice.jpg");
    EXPECT_EQ(I32At(b, 526), 600);
    EXPECT_EQ(I32At(b, 530), 14);
    EXPECT_EQ(I32At(b, 534), 3);
    EXPECT_EQ(SlotAt(b, 538), "A");
    EXPECT_EQ(SlotAt(b, 547), "Avatar");
    EXPECT_EQ(b[568], 1);
    EXPECT_EQ(I32At(b, 569), -77);
    EXPECT_EQ(I32At(b, 573), 510);
    EXPECT_EQ(I32At(b, 577), 42);
    EXPECT_EQ(F64At(b, 581), 38000.25);
    EXPECT_EQ(F64At(b, 589), 46000.75);
    EXPECT_EQ(b[597], 9);
    EXPECT_EQ(b[598], 0x2c);  // 300 = 0x012c
    EXPECT_EQ(b[599], 0x01);
    EXPECT_EQ(I32At(b, 598), 300);
}

// A caption has 45 bytes in front of its text and one after it, so five letters give 51. Its first
// four bytes hold no field.
TEST(RecordLayout, CaptionRecord) {
    const TBytes b = SampleCaption("Hello").Encode();
    ASSERT_EQ(b.size(), 46u + 5);
    EXPECT_TRUE(ZerosAt(b, 0, 4));
    EXPECT_EQ(I32At(b, 4), 99);
    EXPECT_EQ(I32At(b, 8), 31);
    EXPECT_EQ(SlotAt(b, 12), "carol");
    EXPECT_EQ(I32At(b, 33), 2);
    EXPECT_EQ(F32At(b, 37), 123.5f);
    EXPECT_EQ(I32At(b, 41), 5);
    EXPECT_EQ(std::string(b.begin() + 45, b.begin() + 50), "Hello");
    EXPECT_EQ(b[50], 0);
}

// Encoding writes a typing time of zero whenever the text is empty, whatever the field holds, so
// an infinity never reaches the wire.
TEST(RecordLayout, EmptyCaptionIsFortySixBytesWithNoTypingTime) {
    TCaptionRecord caption = SampleCaption("");
    caption.TypingTime =
        std::numeric_limits<float>::infinity();  // what dividing by an empty text would give
    const TBytes b = caption.Encode();
    ASSERT_EQ(b.size(), 46u);
    // EncodedSize is worked out separately from the bytes, so the two have to be kept in step.
    EXPECT_EQ(caption.EncodedSize(), 46u);
    EXPECT_EQ(F32At(b, 37), 0.0f);
    EXPECT_EQ(I32At(b, 41), 0);
    EXPECT_EQ(b[45], 0);
    const TCaptionRecord back = TCaptionRecord::Decode(b);
    EXPECT_EQ(back.Text, "");
    EXPECT_EQ(back.TypingTime, 0.0f);
}

// Captions vary in length and the list stores no offsets, so each start follows from the lengths
// before it: 8, then 8 + 51 = 59, then 59 + 46 = 105. One wrong length would shift whatever comes
// after it. The empty caption in the middle checks that the shortest form is stepped over
// correctly.
TEST(RecordLayout, CaptionsArePackedOneAfterAnother) {
    const TCaptionsList list{{SampleCaption("abcde", "first"), SampleCaption("", "second"),
                              SampleCaption("twelve chars", "third")}};
    const TBytes b = list.Encode();
    ASSERT_EQ(b.size(), 8u + 51 + 46 + 58);
    EXPECT_TRUE(ZerosAt(b, 0, 4));
    EXPECT_EQ(I32At(b, 4), 3);
    EXPECT_EQ(SlotAt(b, 8 + 12), "first");
    EXPECT_EQ(I32At(b, 8 + 41), 5);
    EXPECT_EQ(SlotAt(b, 59 + 12), "second");
    EXPECT_EQ(I32At(b, 59 + 41), 0);
    EXPECT_EQ(SlotAt(b, 105 + 12), "third");
    EXPECT_EQ(I32At(b, 105 + 41), 12);
    EXPECT_EQ(std::string(b.begin() + 105 + 45, b.begin() + 105 + 57), "twelve chars");
    EXPECT_EQ(TCaptionsList::Decode(b), list);
}

// The caption text runs to the very end of the record; unlike a caption record, this one has no
// byte after it, hence 65 + 14 = 79.
TEST(RecordLayout, RoundResult) {
    const TBytes b = SampleRoundResult().Encode();
    ASSERT_EQ(b.size(), 65u + 14);
    EXPECT_EQ(SlotAt(b, 0), "carol");
    EXPECT_EQ(b[33], 1);
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(b[35], 0);
    EXPECT_EQ(SlotAt(b, 36), "dave");
    EXPECT_EQ(I32At(b, 61), 14);
    EXPECT_EQ(std::string(b.begin() + 65, b.end()), "A cat in a hat");
}

// With no fixed part in front, the record is one length byte and the text. A single zero byte is
// therefore a complete record with empty text.
TEST(RecordLayout, ServerTextIsAnOpenSlotFromOffsetZero) {
    const TBytes b = TServerTextRecord{"Room is full"}.Encode();
    ASSERT_EQ(b.size(), 13u);
    EXPECT_EQ(SlotAt(b, 0), "Room is full");
    EXPECT_EQ(TServerTextRecord::Decode(TBytes{0}).Text, "");
}

// A list starts with eight bytes, of which the second four hold the count, so an empty list is
// still eight bytes long.
TEST(RecordLists, RoomsListWithNoRooms) {
    const TBytes b = TRoomsList{}.Encode();
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(I32At(b, 4), 0);
    EXPECT_TRUE(TRoomsList::Decode(b).Rooms.empty());
}

// All infos come first and all states after them, so an info and its state are matched only by
// their position. For two rooms the infos start at 8 and 352 and the states at 696 and 996; the
// game number lies 271 bytes into a state.
TEST(RecordLists, RoomsListPutsBothInfosBeforeBothStates) {
    const TRoomsList list{{{SampleRoomInfo(1, "First"), SampleRoomState(111)},
                           {SampleRoomInfo(2, "Second"), SampleRoomState(222)}}};
    const TBytes b = list.Encode();
    ASSERT_EQ(b.size(), 8u + 2 * 344 + 2 * 300);
    EXPECT_EQ(I32At(b, 4), 2);
    EXPECT_EQ(I32At(b, 8), 1);  // info 1
    EXPECT_EQ(SlotAt(b, 8 + 4), "First");
    EXPECT_EQ(I32At(b, 8 + 344), 2);  // info 2
    EXPECT_EQ(SlotAt(b, 8 + 344 + 4), "Second");
    EXPECT_EQ(I32At(b, 8 + 688 + 271), 111);  // state 1
    EXPECT_EQ(I32At(b, 8 + 688 + 300 + 271), 222);  // state 2

    const TRoomsList back = TRoomsList::Decode(b);
    ASSERT_EQ(back.Rooms.size(), 2u);
    EXPECT_EQ(back.Rooms[0].Info.Name, "First");
    EXPECT_EQ(back.Rooms[0].State.GameNumber, 111);
    EXPECT_EQ(back.Rooms[1].Info.Name, "Second");
    EXPECT_EQ(back.Rooms[1].State.GameNumber, 222);
}

TEST(RecordLists, UsersList) {
    const TUsersList list{{SampleUser(1, "ann"), SampleUser(2, "ben")}};
    const TBytes b = list.Encode();
    ASSERT_EQ(b.size(), 8u + 2 * 49);
    EXPECT_EQ(I32At(b, 4), 2);
    EXPECT_EQ(I32At(b, 8), 1);
    EXPECT_EQ(SlotAt(b, 12), "ann");
    // The second user starts at 8 + 49 = 57, its name slot four bytes later at 61.
    EXPECT_EQ(I32At(b, 57), 2);
    EXPECT_EQ(SlotAt(b, 61), "ben");
    EXPECT_EQ(b[57 + 48], 1);
}

TEST(RecordDecode, UnreadBytesAndSlotTailsAreIgnored) {
    // A server may leave anything in the bytes the client does not read.
    TBytes b = SampleRoomInfo().Encode();
    for (std::size_t i = 314; i < 338; ++i) b[i] = 0xee;
    for (std::size_t i = 340; i < 344; ++i) b[i] = 0xee;
    // The name's length byte is at 4 and its ten letters end at 14, so the junk fills 15 to 68.
    // Decoding must stop at the length byte's count rather than look for a zero.
    for (std::size_t i = 4 + 1 + 10; i < 69; ++i) b[i] = 'x';  // after "The Lounge"
    EXPECT_EQ(TRoomInfoRecord::Decode(b), SampleRoomInfo());

    TBytes s = SampleRoomState().Encode();
    for (std::size_t i = 5; i < 9; ++i) s[i] = 0xee;
    EXPECT_EQ(TRoomStateRecord::Decode(s), SampleRoomState());

    TBytes u = SampleUser().Encode();
    u[47] = 0xee;
    EXPECT_EQ(TUserRecord::Decode(u), SampleUser());

    TBytes c = SampleCaption().Encode();
    for (std::size_t i = 0; i < 4; ++i) c[i] = 0xee;
    // The last byte follows the caption's text and is skipped whatever its value.
    c.back() = 0xee;
    EXPECT_EQ(TCaptionRecord::Decode(c), SampleCaption());
}

TEST(RecordDecode, BytesAfterTheLayoutAreIgnored) {
    TBytes b = SampleProfile().Encode();
    b.insert(b.end(), 10, 0xee);
    EXPECT_EQ(TProfileRecord::Decode(b), SampleProfile());

    // A list whose count is lower than the records present reads only the counted ones.
    TBytes users = TUsersList{{SampleUser(1, "ann"), SampleUser(2, "ben")}}.Encode();
    // The count at offset 4 drops from 2 to 1 while both records remain. The count decides, and
    // the second record is treated like any other surplus bytes.
    PutI32(users, 4, 1);
    const TUsersList one = TUsersList::Decode(users);
    ASSERT_EQ(one.Users.size(), 1u);
    EXPECT_EQ(one.Users[0].UserName, "ann");
}

// Lengths on the wire count converted characters, not UTF-8 bytes. The name takes four bytes in
// memory but three when sent, its last letter as the single byte 0xeb.
TEST(RecordStrings, TextIsWindows1252OnTheWireAndUtf8InTheRecord) {
    const TUserRecord user = SampleUser(1, "Zo\xc3\xab");  // "Zoë"
    const TBytes b = user.Encode();
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b[7], 0xeb);
    EXPECT_EQ(TUserRecord::Decode(b).UserName, "Zo\xc3\xab");

    // Characters the code page lacks become '?', one byte each.
    const TCaptionRecord caption = SampleCaption("\xe6\x97\xa5 ok");  // CJK character
    const TBytes c = caption.Encode();
    // One replaced character and the three of " ok" make four, although the UTF-8 text has six
    // bytes.
    EXPECT_EQ(I32At(c, 41), 4);
    EXPECT_EQ(TCaptionRecord::Decode(c).Text, "? ok");
    // The size must be computed from the converted text: 46 + 4 = 50. Counting UTF-8 bytes would
    // give 52.
    EXPECT_EQ(caption.EncodedSize(), c.size());
}

// Every short string [20] slot cuts a longer name to its first 20 characters and leaves the
// fields after it untouched.
TEST(RecordStrings, NamesLongerThanTwentyAreCutInEverySlot) {
    const std::string longName = "abcdefghijklmnopqrstuvwxy";  // 25
    const std::string cut = longName.substr(0, 20);
    // Encode is a plain function pointer, so the lambdas in the table must not capture anything.
    // Offset is where the slot's length byte lies.
    struct TSlotCase {
        const char* Name;
        std::size_t Offset;
        TBytes (*Encode)(const std::string&);
    };
    const TSlotCase cases[] = {
        {"logon request user name", 1,
         [](const std::string& n) {
             auto r = SampleLogonRequest();
             r.UserName = n;
             return r.Encode();
         }},
        {"logon reply user name", 5,
         [](const std::string& n) {
             auto r = SampleLogonReply();
             r.UserName = n;
             return r.Encode();
         }},
        {"logon reply rank name", 233,
         [](const std::string& n) {
             auto r = SampleLogonReply();
             r.RankName = n;
             return r.Encode();
         }},
        {"user record name", 4, [](const std::string& n) { return SampleUser(1, n).Encode(); }},
        {"caption author", 12, [](const std::string& n) { return SampleCaption("x", n).Encode(); }},
        {"profile submission name", 4,
         [](const std::string& n) {
             auto r = SampleProfileSubmission();
             r.UserName = n;
             return r.Encode();
         }},
        {"profile record name", 5,
         [](const std::string& n) {
             auto r = SampleProfile();
             r.UserName = n;
             return r.Encode();
         }},
        {"profile record rank name", 547,
         [](const std::string& n) {
             auto r = SampleProfile();
             r.RankName = n;
             return r.Encode();
         }},
        {"chat sender", 0,
         [](const std::string& n) {
             auto r = SampleChat();
             r.Sender = n;
             return r.Encode();
         }},
        {"chat recipient", 21,
         [](const std::string& n) {
             auto r = SampleChat();
             r.Recipient = n;
             return r.Encode();
         }},
        {"where-is name", 5,
         [](const std::string& n) {
             auto r = SampleWhereIs();
             r.Name = n;
             return r.Encode();
         }},
        {"user-IP name", 5,
         [](const std::string& n) {
             auto r = SampleUserIp();
             r.Name = n;
             return r.Encode();
         }},
    };
    for (const TSlotCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes withLong = c.Encode(longName);
        // The stored length must be cut along with the text; 25 in front of 20 characters would
        // make a reader run into the next field.
        EXPECT_EQ(withLong[c.Offset], 20);
        EXPECT_EQ(SlotAt(withLong, c.Offset), cut);
        // Comparing with the encoding of the already shortened name covers the whole record, so a
        // surplus letter spilling into a neighbouring field is caught in each case.
        EXPECT_EQ(withLong, c.Encode(cut));  // same bytes everywhere else too
    }
    auto user = SampleUser(1, longName);
    EXPECT_EQ(TUserRecord::Decode(user.Encode()).UserName, cut);
}

}  // namespace
}  // namespace kep
