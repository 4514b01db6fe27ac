/*
 * Gives each test a fresh engine connected over loopback to its own peer. Incoming traffic
 * bypasses the socket: Deliver builds a command and passes it straight to Dispatch, so its effects
 * can be checked as soon as the call returns. Outgoing commands are pulled from the transport's
 * queue by Sent, and chat callbacks collect in chat. The helpers build on each other: LogOn comes
 * first, then Lobby and Enter.
 */
#pragma once
// An engine connected to a test peer on 127.0.0.1, with a settings store in a temporary
// folder and a manual clock; commands are handed to Dispatch directly and what the engine
// queues is taken from its outgoing queue.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "storage/uUserProfile.h"
#include "TestPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kep::test {

// The process id separates test programs running at once and the counter separates calls within
// one, so the first two calls for "engine" end in -1 and -2. Anything left under the same name by
// an earlier process is removed first.
inline std::filesystem::path FreshFolder(const std::string& tag) {
    static int counter = 0;
    auto dir =
        std::filesystem::temp_directory_path() /
        ("zumvo-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct TChatEvent {
    uint8_t Kind;
    int32_t RoomId;
    std::string From;
    std::string Text;
    // The pointer the callback received, not a copy; the fixture does not own the message.
    const TKepMessage* Message;
};

class EngineFixture : public ::testing::Test {
public:
    static std::unique_ptr<TKepCommand> ServerCommand(uint8_t code,
                                                      std::vector<uint8_t> payload = {},
                                                      int32_t roomId = 0, int32_t userId = 0,
                                                      uint8_t sub = 0, int32_t value = 0,
                                                      TDateTime stamp = 46000.5) {
        TKepCommandHeader h;
        h.Code = code;
        h.Sub = sub;
        h.RoomId = roomId;
        h.UserId = userId;
        h.Value = value;
        h.Stamp = stamp;
        // The length field has 16 bits, so a payload must stay within 65535 bytes for the header
        // to match it.
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        auto c = std::make_unique<TKepCommand>();
        c->SetHeader(h, false);
        if (!payload.empty()) c->SetPayload(payload);
        return c;
    }
    static TLogonReplyRecord Reply(const std::string& name, int32_t id, uint8_t type) {
        TLogonReplyRecord r;
        r.UserId = id;
        r.AccountType = type;
        r.UserName = name;
        r.FullName = name + " Fullname";
        r.Tokens = 12;
        // A string moved in: GCC 12 at -O3 misreads the assignment of a one-letter
        // literal as an overlapping copy (-Wrestrict).
        r.RankAbbreviation = std::string("N");
        r.RankName = "Newbie";
        r.ServerTimeBias = -60;
        r.StaffMessage = "Welcome";
        return r;
    }

protected:
    void SetUp() override {
        // The folder and the environment variable come before the profile and the engine, so a
        // lookup made while those are constructed already lands in the temporary folder.
        folder = FreshFolder("engine");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        profile = std::make_unique<TUserProfile>((folder / "store").string() + "/");
        std::filesystem::create_directories(folder / "store");
        engine = std::make_unique<TKepClient>(profile.get(), clock);
        engine->SetServerPort(peer.Port());
        engine->Connect("127.0.0.1");
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(peer.WaitForClient());
        engine->OnChatMessage = [this](TKepClient*, uint8_t kind, int32_t room,
                                       const std::string& from, const std::string& text,
                                       TKepMessage* message) {
            chat.push_back({kind, room, from, text, message});
        };
    }
    void TearDown() override {
        // The engine goes before the folder is deleted, so it no longer runs on top of a store
        // that is disappearing.
        engine.reset();
        std::filesystem::remove_all(folder);
    }

    void Deliver(uint8_t code, std::vector<uint8_t> payload = {}, int32_t roomId = 0,
                 int32_t userId = 0, uint8_t sub = 0, int32_t value = 0,
                 TDateTime stamp = 46000.5) {
        auto c = ServerCommand(code, std::move(payload), roomId, userId, sub, value, stamp);
        engine->Dispatch(*c);
    }

    // The assertion leaves only this helper when it fails; the calling test goes on unless it
    // checks for a fatal failure itself.
    void LogOn(const std::string& name = "bob", int32_t id = 7, uint8_t type = kAccountMember) {
        Deliver(scLogonReply, Reply(name, id, type).Encode());
        ASSERT_TRUE(engine->LoggedOn());
    }

    // A lobby of rooms 7 "Big Room" and 12 "Quiet", then the user in the given room.
    void Lobby() {
        TRoomsList list;
        for (auto [id, name] : {std::pair{7, "Big Room"}, std::pair{12, "Quiet"}}) {
            TRoomsList::TEntry e;
            e.Info.RoomId = id;
            e.Info.Name = name;
            e.Info.MaxUsers = 10;
            e.State.UserCount = id;
            // Game numbers differ per room so that a mix-up shows: room 7 gets 47 and room 12 gets
            // 52.
            e.State.GameNumber = 40 + id;
            list.Rooms.push_back(e);
        }
        Deliver(scRoomsList, list.Encode());
    }
    void Enter(int32_t roomId) {
        TUserRecord me;
        // The entry carries the engine's own id, so a logon must have been delivered before.
        me.UserId = engine->OwnUserId();
        me.UserName = "bob";
        Deliver(scUserEntered, me.Encode(), roomId, engine->OwnUserId());
        ASSERT_EQ(engine->CurrentRoomId(), roomId);
    }

    // Empties the queue: a second call returns just what was queued since the first. Calling it
    // once and dropping the result clears logon traffic before the step under test.
    std::vector<std::unique_ptr<TKepCommand>> Sent() {
        std::vector<std::unique_ptr<TKepCommand>> out;
        while (auto c = engine->Transport().PullOutgoing()) out.push_back(std::move(c));
        return out;
    }

    // Members are destroyed in reverse order, so the engine goes before the profile, peer and
    // clock it was set up with.
    std::filesystem::path folder;
    TManualClock clock;
    TTestPeer peer;
    std::unique_ptr<TUserProfile> profile;
    std::unique_ptr<TKepClient> engine;
    std::vector<TChatEvent> chat;
};

}  // namespace kep::test
