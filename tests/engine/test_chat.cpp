// The chat line, the slash-command language, deliveries and their rendering.
#include "EngineFixture.h"

#include "protocol/uKepChatRecords.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace kep {
namespace {

using test::EngineFixture;

// Tests start logged on as bob and in the lobby, then look at both sides of the engine: the events
// collected in chat and the commands that Sent() takes out, so each call of Sent() sees only what
// was sent since the last one.
class Chat : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LogOn();
        Lobby();
    }
    // The one command a line sends.
    std::unique_ptr<TKepCommand> SendsOne(const std::string& line, int32_t roomId = 7) {
        // A wrong count is only recorded as a failure and the helper goes on, so with nothing sent
        // it returns null. Callers therefore assert the pointer before they use it.
        engine->ParseChatLine(line, roomId);
        auto sent = Sent();
        EXPECT_EQ(sent.size(), 1u) << line;
        return sent.empty() ? nullptr : std::move(sent[0]);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& e : chat) out.push_back(e.Text);
        return out;
    }
    // Delivers a message addressed to bob from user id 40 with room -1, since a private message
    // belongs to no room.
    void Private(const std::string& from, uint8_t kind = mkPrivate,
                 const std::string& text = "psst") {
        TChatMessageRecord r;
        r.Sender = from;
        r.Recipient = "bob";
        r.Text = text;
        Deliver(scChatMessage, r.Encode(), -1, 40, kind);
    }
};

TEST_F(Chat, LinesBecomeChatCommands) {
    struct TCase {
        const char* line;
        uint8_t kind;
        int32_t room;
        const char* recipient;
        const char* text;
    };
    // Only the command word and the recipient are taken off a line; the blanks inside or around
    // the text stay. A recipient of 25 letters is cut to 20, a to t. A reply with no partner yet
    // is still sent, with an empty recipient, and a broadcast goes to room -1 although the line
    // was typed in room 7.
    const TCase cases[] = {
        {"hello", mkRoom, 7, "", "hello"},
        {"  hello  ", mkRoom, 7, "", "  hello  "},
        {"/ME waves", mkAction, 7, "", "waves"},
        {"/msg bob", mkPrivate, 7, "bob", ""},
        {"/msg bob see  you", mkPrivate, 7, "bob", "see  you"},
        {"/msg abcdefghijklmnopqrstuvwxy hi", mkPrivate, 7, "abcdefghijklmnopqrst", "hi"},
        {"/r hi", mkPrivate, 7, "", "hi"},  // nobody wrote yet
        {"/broadcast maintenance soon", mkBroadcast, -1, "", "maintenance soon"},
    };
    for (const TCase& c : cases) {
        auto command = SendsOne(c.line);
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->Code(), csChatMessage) << c.line;
        EXPECT_EQ(command->Sub(), c.kind) << c.line;
        EXPECT_EQ(command->RoomId(), c.room) << c.line;
        EXPECT_EQ(command->UserId(), 0) << c.line;
        const TChatMessageRecord r = TChatMessageRecord::Decode(command->PayloadBytes());
        EXPECT_EQ(r.Sender, "bob") << c.line;
        EXPECT_EQ(r.Recipient, c.recipient) << c.line;
        EXPECT_EQ(r.Text, c.text) << c.line;
        // Everything but the text takes 47 bytes, however long the names are: "hello" makes 52,
        // and "/msg bob" with no text makes 47.
        EXPECT_EQ(command->PayloadLength(), 47 + std::string(c.text).size()) << c.line;
    }
    // Sending shows nothing locally; none of these lines put an event in the chat.
    EXPECT_TRUE(chat.empty());
}

TEST_F(Chat, ServerCommandsOfTheLanguage) {
    struct TCase {
        const char* line;
        uint8_t code;
        uint8_t sub;
        int32_t value;
        const char* text;  // name or message in the payload
    };
    // A null text stands for a command without payload, an empty one for a payload whose text is
    // empty. Names keep their case, and only the first word counts, so "extra words" is dropped.
    // Shutdown, restart and reboot share one code and differ in sub 1, 0 and 2; the value is 45
    // when no number is given, and -1 is accepted as a number.
    const TCase cases[] = {
        {"/whois Ann", csWhois, 0, 0, "Ann"},
        {"/where ann extra words", csWhereIs, 0, 0, "ann"},
        {"/whereis ann", csWhereIs, 0, 0, "ann"},
        {"/ip ann", csRequestUserIp, 0, 0, "ann"},
        {"/kick ann", csKick, 0, 0, "ann"},
        {"/ban ann", csBan, 0, 0, "ann"},
        {"/kban ann", csRoomBan, 0, 0, "ann"},
        {"/unban ann", csRoomUnban, 0, 0, "ann"},
        {"/shutdown", csServerControl, 1, 45, ""},
        {"/shutdown 10 bye all", csServerControl, 1, 10, "bye all"},
        {"/restart 5", csServerControl, 0, 5, ""},
        {"/reboot -1 now", csServerControl, 2, -1, "now"},
        {"/uptime", csUptime, 0, 0, nullptr},
        {"/bootall", csBootAll, 0, 0, nullptr},
        {"/away", csSetAway, 1, 0, nullptr},
        {"/back", csSetAway, 0, 0, nullptr},
    };
    Enter(12);
    for (const TCase& c : cases) {
        auto command = SendsOne(c.line, 12);
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->Code(), c.code) << c.line;
        EXPECT_EQ(command->Sub(), c.sub) << c.line;
        EXPECT_EQ(command->Value(), c.value) << c.line;
        // Server control concerns no single room and carries -1, while the other commands carry
        // the room the line was typed in.
        EXPECT_EQ(command->RoomId(), c.code == csServerControl ? -1 : 12) << c.line;
        if (!c.text) {
            EXPECT_EQ(command->PayloadLength(), 0) << c.line;
        } else {
            // The payload is a record of fixed size: "Ann", "bye all" and the empty text all give
            // 129 bytes.
            ASSERT_EQ(command->PayloadLength(), 129) << c.line;
            EXPECT_EQ(TNameRequest::Decode(command->PayloadBytes()).Name, c.text) << c.line;
        }
    }
    // This command must send nothing, which is why it stands outside the table, where each line
    // has to send exactly one command.
    engine->ParseChatLine("/report ann", 12);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Chat, ParserErrorsAreOneLineAndSendNothing) {
    // An unknown command is quoted in lower case and without its arguments, whereas a room name
    // keeps its case. A time must be a number as a whole: "1x" is refused, not read as 1.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "[E] \"/\" is not a known command. Type \"/?\" for a list of commands."},
        {"/DANCE now",
         "[E] \"/dance\" is not a known command. Type \"/?\" for a list of commands."},
        {"/shutdown soon", "[E] incorrect shutdown time specified: soon"},
        {"/restart 1x", "[E] incorrect restart time specified: 1x"},
        {"/reboot later", "[E] incorrect reboot time specified: later"},
        {"/join Nowhere Land", "[E] Can't join to non-existent room \"Nowhere Land\""},
        {"/leave", "[E] Can't leave room, because you are not in room"},
        {"/part", "[E] Can't leave room, because you are not in room"},
    };
    for (const auto& [line, error] : cases) {
        chat.clear();
        // Room -1 with no room entered makes "/leave" and "/part" fail in the parser itself,
        // before anything is sent.
        engine->ParseChatLine(line, -1);
        ASSERT_EQ(chat.size(), 1u) << line;
        EXPECT_EQ(chat[0].Kind, mkError) << line;
        EXPECT_EQ(chat[0].Text, error) << line;
        EXPECT_EQ(chat[0].From, "parser") << line;
        EXPECT_EQ(chat[0].RoomId, -1) << line;
        EXPECT_TRUE(Sent().empty()) << line;
    }
}

TEST_F(Chat, JoinFindsTheFirstRoomOfThatNameInAnyCase) {
    TRoomsList list;
    // Rooms 4 and 5 differ only in case, and 5 is spelled exactly as typed below. The answer 4
    // shows that list order decides, not the closer spelling.
    for (auto [id, name] :
         {std::pair{3, "Other"}, std::pair{4, "big   room"}, std::pair{5, "Big   Room"}}) {
        TRoomsList::TEntry e;
        e.Info.RoomId = id;
        e.Info.Name = name;
        list.Rooms.push_back(e);
    }
    Deliver(scRoomsList, list.Encode());
    // The extra blank after the command and the one at the end are not part of the name; the three
    // blanks inside it are, as in the list.
    auto command = SendsOne("/join  Big   Room ");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Code(), csJoinRoom);
    EXPECT_EQ(command->RoomId(), 4);
}

TEST_F(Chat, HelpDependsOnTheAccount) {
    engine->ParseChatLine("/?", -1);
    // The counts are tied together: 36 lines for this account, and 45 for the administrator, who
    // also gets the 9 that "/admin" lists. A help line added to or taken from the engine has to
    // change these numbers too.
    ASSERT_EQ(chat.size(), 36u);
    EXPECT_EQ(chat.back().Text, "Exit from KEP.");
    for (const auto& e : chat) EXPECT_EQ(e.Kind, mkInfo);
    chat.clear();
    engine->ParseChatLine("/admin", -1);
    // For an account without the rights, "/admin" is silent: no list and no error line.
    EXPECT_TRUE(chat.empty());

    LogOn("root", 1, kAccountAdministrator);
    // Drops what the second logon may have written, so that only help lines are counted.
    chat.clear();
    engine->ParseChatLine("/?", -1);
    EXPECT_EQ(chat.size(), 45u);
    chat.clear();
    engine->ParseChatLine("/ADMIN", -1);
    ASSERT_EQ(chat.size(), 9u);
    EXPECT_EQ(chat.back().Text, "/bootall");
}

TEST_F(Chat, IgnoredSendersAreAnsweredNotShown) {
    Enter(7);
    engine->ParseChatLine("/ignore Joe", 7);
    // Removes the line that confirms "/ignore", so that an empty chat below means the message
    // itself was not shown.
    chat.clear();
    // The ignored name was typed as "Joe", so this sender matches only if case and the blank at
    // the end are disregarded. The answer still goes to the name exactly as it came.
    Private("JOE ");
    EXPECT_TRUE(chat.empty());
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Sub(), mkIgnoreNotice);
    const TChatMessageRecord answer = TChatMessageRecord::Decode(sent[0]->PayloadBytes());
    EXPECT_EQ(answer.Text, "User bob choose to ignore you");
    EXPECT_EQ(answer.Recipient, "JOE ");
    EXPECT_EQ(sent[0]->RoomId(), 7);

    // A notice from an ignored user is shown and not answered. If it were answered, two clients
    // ignoring each other would send notices back and forth without end.
    Private("joe", mkIgnoreNotice, "User joe choose to ignore you");  // never answered
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Kind, mkIgnoreNotice);
    // The notice counts as a private message here, so its sender becomes the one that "/reply"
    // writes to.
    EXPECT_EQ(engine->LastPrivatePartner(), "joe");
}

TEST_F(Chat, PrivatePartnerIsTheLastRealSender) {
    // The event still arrives, but with no room to keep the line in, its message pointer is null
    // and the partner stays empty.
    Private("ann");  // in no room: nothing kept
    EXPECT_EQ(engine->LastPrivatePartner(), "");
    EXPECT_EQ(chat.back().Message, nullptr);
    Enter(7);
    Private("ann");
    // These three names mark the program's and the service's own lines. They come after ann on
    // purpose: if any of them counted, the reply below would go to it.
    for (const char* from : {"self", "server", "KEP server"}) Private(from);
    EXPECT_EQ(engine->LastPrivatePartner(), "ann");
    auto command = SendsOne("/reply thanks");
    ASSERT_TRUE(command);
    EXPECT_EQ(TChatMessageRecord::Decode(command->PayloadBytes()).Recipient, "ann");
}

TEST_F(Chat, DeliveriesAreStoredByKind) {
    Enter(7);
    struct TCase {
        uint8_t sub;
        int32_t room;
        bool stored;
        uint8_t storedKind;
        int32_t eventRoom;
    };
    // Every delivery raises an event with its own kind, stored or not. A broadcast is kept as a
    // notice, though its event still says broadcast. A notice naming room 12 is kept in the
    // current room 7 with event room -1, while an ordinary line for room 12 is not kept. The
    // unknown kind 8 is reported and not stored, and the 0x80 bit survives storing.
    const TCase cases[] = {
        {mkRoom, 7, true, mkRoom, 7},
        {0x80 | mkRoom, 7, true, 0x80 | mkRoom, 7},
        {mkAction, 7, true, mkAction, 7},
        {mkRoom, 12, false, 0, -1},  // another room's line
        {mkNotice, 12, true, mkNotice, -1},
        {mkBroadcast, -1, true, mkNotice, -1},
        {8, 7, false, 0, -1},
    };
    for (const TCase& c : cases) {
        chat.clear();
        // Counted anew for each case, since the room keeps the lines of the cases before.
        const std::size_t before = engine->CurrentRoom()->MessageCount();
        TChatMessageRecord r;
        r.Sender = "ann";
        r.Text = "hi all";
        Deliver(scChatMessage, r.Encode(), c.room, 20, c.sub);
        ASSERT_EQ(chat.size(), 1u) << int(c.sub);
        EXPECT_EQ(chat[0].Kind, c.sub) << int(c.sub);
        EXPECT_EQ(chat[0].RoomId, c.eventRoom) << int(c.sub);
        EXPECT_EQ(chat[0].Message != nullptr, c.stored) << int(c.sub);
        EXPECT_EQ(engine->CurrentRoom()->MessageCount(), before + (c.stored ? 1 : 0)) << int(c.sub);
        if (c.stored) {
            EXPECT_EQ(chat[0].Message->Kind, c.storedKind) << int(c.sub);
            EXPECT_EQ(chat[0].Message->SenderId, 20) << int(c.sub);
        }
    }
}

TEST_F(Chat, RoomKeepsItsNewestLinesWithinACountAndASize) {
    Enter(7);
    TKepClientRoom* room = engine->CurrentRoom();
    const auto deliver = [&](int i, std::size_t length) {
        TChatMessageRecord r;
        r.Sender = "ann";
        std::string text = std::to_string(i) + " ";
        // Pads with x, or cuts, to the exact length, so the number at the front identifies the
        // line and the length sets its size.
        text.resize(length, 'x');
        r.Text = text;
        Deliver(scChatMessage, r.Encode(), 7, 20, mkRoom);
    };
    // Short lines: the count decides.
    const int many = static_cast<int>(TKepClientRoom::kMaxMessages) + 250;
    for (int i = 0; i < many; ++i) deliver(i, 20);
    ASSERT_EQ(room->MessageCount(), TKepClientRoom::kMaxMessages);
    EXPECT_EQ(room->MessageAt(0)->Text.substr(0, 4), "250 ");
    const std::string last = std::to_string(many - 1) + " ";
    EXPECT_EQ(room->MessageAt(room->MessageCount() - 1)->Text.substr(0, last.size()), last);
    ASSERT_FALSE(chat.empty());
    // Compares pointers, not text: the event must hand out the very object the room keeps, even
    // after older lines were dropped.
    EXPECT_EQ(chat.back().Message, room->MessageAt(room->MessageCount() - 1))
        << "the event carries the kept line";

    // Long lines: the size decides, and the newest line is always there whole.
    engine->ClearChat();
    // Clearing has to reset the byte count along with the lines; a leftover count would make the
    // room drop long lines too early.
    ASSERT_EQ(room->MessageBytes(), 0u);
    const std::size_t length = 30000;
    // The division gives how many such texts fit at most, and 20 more make sure that the size
    // limit is passed well before the count limit matters.
    const int longOnes = static_cast<int>(TKepClientRoom::kMaxMessageBytes / length) + 20;
    for (int i = 0; i < longOnes; ++i) deliver(i, length);
    EXPECT_LE(room->MessageBytes(), TKepClientRoom::kMaxMessageBytes);
    EXPECT_LT(room->MessageCount(), static_cast<std::size_t>(longOnes));
    // Dropping the oldest lines one by one, just until the rest fits, leaves less than about one
    // line unused. Two lengths of slack allow for anything counted besides the text; a room that
    // emptied itself in larger steps would fall below this.
    EXPECT_GT(room->MessageBytes(), TKepClientRoom::kMaxMessageBytes - 2 * length)
        << "only what is over is dropped";
    EXPECT_EQ(room->MessageAt(room->MessageCount() - 1)->Text.size(), length);
    const std::string newest = std::to_string(longOnes - 1) + " ";
    EXPECT_EQ(room->MessageAt(room->MessageCount() - 1)->Text.substr(0, newest.size()), newest);
}

TEST_F(Chat, LinesRenderByKind) {
    profile->IncludeTimeBeforeName = false;
    // The 30 seconds are there to be left out: the expected stamp is [09:05].
    const TDateTime at0905 = EncodeDateTime(2026, 12, 20, 9, 5, 30, 0);
    struct TCase {
        uint8_t kind;
        const char* from;
        const char* recipient;
        bool withTime;
        const char* expected;
    };
    // The time option governs room, private and action lines. Notices and ignore notices show the
    // time even with it off; errors, information and kind 0x81 show bare text even with it on. A
    // private line from "self" names its recipient, one from bob, the user's own name, reads "from
    // self", and room lines from "server" appear as "KEP server".
    const TCase cases[] = {
        {mkNotice, "server", "", false, "[09:05] *** Joins: ann"},
        {mkRoom, "server", "", true, "[09:05] <KEP server> Joins: ann"},
        {mkRoom, "ann", "", false, "<ann> Joins: ann"},
        {mkPrivate, "self", "joe", false, "*MSG* to <joe> Joins: ann"},
        {mkPrivate, "bob", "", true, "[09:05] *MSG* from self Joins: ann"},
        {mkPrivate, "ann", "bob", false, "*MSG* from <ann> Joins: ann"},
        {mkAction, "ann", "", false, "* ann Joins: ann"},
        {mkIgnoreNotice, "ann", "", false, "[09:05] *** Joins: ann"},
        {mkBroadcast, "ann", "", true, "[09:05] *** Joins: ann"},
        {mkError, "parser", "", true, "Joins: ann"},
        {mkInfo, "parser", "", true, "Joins: ann"},
        {0x81, "ann", "", true, "Joins: ann"},
    };
    for (const TCase& c : cases) {
        profile->IncludeTimeBeforeName = c.withTime;
        TKepMessage m;
        m.Time = at0905;
        m.From = c.from;
        m.Recipient = c.recipient;
        m.Text = "Joins: ann";
        m.Kind = c.kind;
        EXPECT_EQ(engine->FormatChatLine(m), c.expected) << int(c.kind) << " " << c.from;
    }
}

// An empty result stands for an empty history and for a step past either end. Stepping back beyond
// A does not move the position, so the next step forward gives B and not A again; stepping beyond
// B gives the empty line after the newest.
TEST_F(Chat, HistoryWalksBackAndForth) {
    EXPECT_EQ(engine->HistoryPrevious(), "");
    EXPECT_EQ(engine->HistoryNext(), "");
    engine->AddHistoryLine("A");
    engine->AddHistoryLine("B");
    EXPECT_EQ(engine->HistoryPrevious(), "B");
    EXPECT_EQ(engine->HistoryPrevious(), "A");
    EXPECT_EQ(engine->HistoryPrevious(), "");  // the edit keeps A
    EXPECT_EQ(engine->HistoryNext(), "B");
    EXPECT_EQ(engine->HistoryNext(), "");  // the edit is emptied
}

TEST_F(Chat, RepliesBecomeInformationLines) {
    Enter(7);
    std::vector<std::string> whereIs, ip, whois;
    engine->OnWhereIsReply = [&](TKepClient*, const TWhereIsReply& r) {
        whereIs.push_back(r.Name + "/" + std::to_string(r.Online) + "/" + r.RoomName);
    };
    engine->OnUserIpReply = [&](TKepClient*, const TUserIpReply& r) {
        ip.push_back(r.Name + "/" + r.Address);
    };
    engine->OnWhoisReply = [&](TKepClient*, const TProfileRecord& r) {
        whois.push_back(r.UserName + "/" + r.RankName);
    };
    // Each of these three replies writes two lines, a heading and a sentence, which makes six in
    // all and puts the address sentence at index 5. The callbacks get the record as well, with the
    // online flag as 1 or 0.
    Deliver(scWhereIsReply, TWhereIsReply{"ann", 1, "Big Room"}.Encode());
    Deliver(scWhereIsReply, TWhereIsReply{"joe", 0, ""}.Encode());
    Deliver(scUserIpReply, TUserIpReply{"ann", "127.0.0.1"}.Encode());
    TProfileRecord ann;
    ann.UserName = "ann";
    ann.RankName = "Chief";
    // The request has to come first, because a whois reply nobody asked for is not passed on. This
    // reply goes to the callback alone and adds no line to the chat.
    engine->RequestWhois("ann");
    Deliver(scWhoisReply, ann.Encode());
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"WHEREIS:", "ONLINE: ann is in room Big Room.",
                                        "WHEREIS:", "joe is not online.",
                                        "REQUEST USER IP:", "user: ann from ip: 127.0.0.1 now"}));
    EXPECT_EQ(chat[0].From, "whereis");
    EXPECT_EQ(chat[5].From, "ip");
    EXPECT_EQ(chat[5].Kind, mkInfo);
    EXPECT_EQ(whereIs, (std::vector<std::string>{"ann/1/Big Room", "joe/0/"}));
    EXPECT_EQ(ip, (std::vector<std::string>{"ann/127.0.0.1"}));
    EXPECT_EQ(whois, (std::vector<std::string>{"ann/Chief"}));
}

TEST_F(Chat, AWhoisReplyIsPassedOnOnlyWhenAskedForWithinAMinute) {
    std::vector<std::string> shown;
    engine->OnWhoisReply = [&](TKepClient*, const TProfileRecord& r) {
        shown.push_back(r.UserName);
    };
    const auto reply = [&](const std::string& name) {
        TProfileRecord r;
        r.UserName = name;
        Deliver(scWhoisReply, r.Encode());
    };
    reply("ann");  // nobody asked
    // The request outlives joe's reply, which does not match, and is used up by the first reply
    // from ann. The second one from her is then as unwanted as the one before the request.
    engine->RequestWhois("Ann");
    reply("joe");  // not the one asked for
    reply("ann");  // in its own spelling
    reply("ann");  // asked once, answered once
    // The typed command counts as a request just like RequestWhois(). The test clock makes the
    // limit exact without waiting: 59000 ms is still in time, 61000 ms for zed is not.
    engine->ParseChatLine("/whois joe", 7);
    clock.Advance(59000);
    reply("joe");
    engine->RequestWhois("zed");
    clock.Advance(61000);
    reply("zed");  // too late
    reply("");  // no name at all
    Deliver(scWhoisReply, {1, 2, 3});  // not a profile
    // Amy is asked for just before, so neither a missing request nor its age can hold the reply
    // back; only the missing last byte can.
    engine->RequestWhois("amy");
    TProfileRecord amy;
    amy.UserName = "amy";
    std::vector<uint8_t> cut = amy.Encode();
    cut.pop_back();
    Deliver(scWhoisReply, cut);  // one byte short: not a whole record, not shown
    EXPECT_EQ(shown, (std::vector<std::string>{"ann", "joe"}));
}

TEST_F(Chat, ClearByeAndOversizedLines) {
    int cleared = 0, byes = 0;
    engine->OnClearChat = [&](TKepClient*) { ++cleared; };
    engine->OnBye = [&](TKepClient*) { ++byes; };
    engine->ParseChatLine("/clear", -1);  // in no room: nothing
    EXPECT_EQ(cleared, 0);
    Enter(7);
    engine->ParseChatLine("/?", 7);
    engine->ParseChatLine("/clear", 7);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(engine->CurrentRoom()->MessageCount(), 0u);
    engine->ParseChatLine("/bye", 7);
    EXPECT_EQ(byes, 1);

    chat.clear();
    // With the 47 bytes around the text this makes 65535, the largest 16-bit length. One character
    // more would need 65536, so that line is refused whole, not cut, and the user is told.
    engine->ParseChatLine(std::string(65488, 'x'), 7);  // the most that fits
    EXPECT_EQ(Sent().size(), 1u);
    engine->ParseChatLine(std::string(65489, 'x'), 7);
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Kind, mkError);
    EXPECT_TRUE(chat[0].Text.starts_with("[E] The message is too long")) << chat[0].Text;
}

TEST_F(Chat, NothingIsSentWhileLoggedOffButLocalCommandsWork) {
    engine->Disconnect();
    // The disconnect may write lines of its own; with those gone, the empty chat below shows that
    // the commands are dropped without even an error line.
    chat.clear();
    for (const char* line : {"hello", "/msg ann hi", "/whois ann", "/away", "/shutdown 5"})
        engine->ParseChatLine(line, -1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(chat.empty());
    // Ignoring is handled by the client itself, so it works and answers without a connection.
    engine->ParseChatLine("/ignore ann", -1);
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Text, "User ann is ignored.");
}

// The whole road: a typed line leaves through the network thread and is confirmed; a
// delivery reaches the pane through the main timer.
TEST(LiveChat, LinesTravelBothWays) {
    const auto folder = test::FreshFolder("livechat");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    TUserProfile profile(folder.string() + "/");
    test::TTestPeer peer;
    // The peer confirms commands by itself; without that, the wait for the confirmed stamp below
    // would run to its deadline.
    peer.SetAutoConfirm(true);
    TKepClient engine(&profile);
    engine.SetServerPort(peer.Port());
    engine.Connect("127.0.0.1");
    ASSERT_TRUE(peer.WaitForClient());
    engine.StartNetwork();
    // The logon reply is handed straight to the engine instead of going through the peer. It is
    // needed because a client that is not logged on sends no chat lines.
    auto reply = EngineFixture::ServerCommand(
        scLogonReply, EngineFixture::Reply("bob", 7, kAccountMember).Encode());
    engine.Dispatch(*reply);

    engine.ParseChatLine("hello there", -1);
    ASSERT_TRUE(peer.WaitForCommands(1));
    const test::TReceived sent = peer.Commands()[0];
    EXPECT_EQ(sent.Header.Code, csChatMessage);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The confirmation arrives on the network thread, so sleeping between looks is enough. The
    // loop may also end by its 3 second deadline, which is why the stamp is checked again after
    // it.
    while (engine.Transport().LastConfirmedStamp.Get() != sent.Header.Stamp &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(engine.Transport().LastConfirmedStamp.Get(), sent.Header.Stamp);

    std::vector<std::string> lines;
    engine.OnChatMessage = [&](TKepClient*, uint8_t, int32_t, const std::string&,
                               const std::string& text, TKepMessage*) { lines.push_back(text); };
    TKepCommandHeader h;
    h.Code = scChatMessage;
    h.Sub = mkNotice;
    TChatMessageRecord notice;
    notice.Sender = "server";
    notice.Text = "Joins: ann";
    peer.SendCommand(h, notice.Encode());
    // Sleeping would not do here: the delivery comes through a timer on this thread, which runs
    // only while Qt events are processed. The limit builds on the earlier deadline, so it falls 6
    // seconds after the first wait began.
    while (lines.empty() && std::chrono::steady_clock::now() < end + std::chrono::seconds(3))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(lines, std::vector<std::string>{"Joins: ann"});
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kep
