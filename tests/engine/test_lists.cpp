// The ignore and buddy lists and where they are kept.
#include "EngineFixture.h"

#include "platform/uIniFile.h"

namespace kep {
namespace {

using test::EngineFixture;

class Lists : public EngineFixture {
protected:
    std::string Stored(const char* file, const std::string& key) {
        return TIniFile(profile->StoreFolder + file).ReadString("MAIN", key, "<missing>");
    }
    std::string Say(const std::string& line) {
        chat.clear();
        engine->ParseChatLine(line, -1);
        // Built by appending: GCC 12 at -O3 misreads "<" + std::to_string(n) (-Wrestrict).
        return chat.size() == 1 ? chat[0].Text
                                : std::string("<").append(std::to_string(chat.size())) + " lines>";
    }
};

TEST_F(Lists, AnswersOfTheListCommands) {
    LogOn("Bob");
    // The order matters, as each command works on what the ones before left: BOB is refused
    // because bob was just added, and "/ignoreoff bob" empties the list again for the listing
    // below.
    const std::pair<const char*, const char*> cases[] = {
        {"/ignore Bob", "User bob is ignored."},
        {"/ignore BOB", "User bob already ignored."},
        {"/ignoreoff carl", "User carl not found in ignored list."},
        {"/ignoreoff bob", "User bob is ignored off."},
        {"/buddy Ann", "User ann successfully added to your buddys list."},
        {"/buddy ann", "User ann is already in buddys list."},
        {"/buddyoff joe", "User joe not found in your buddys list."},
    };
    for (const auto& [line, answer] : cases) EXPECT_EQ(Say(line), answer) << line;

    Say("/ignore zed");
    Say("/ignore amy");
    chat.clear();
    engine->ParseChatLine("/ignoreoff", -1);  // no name: the same listing as /ignore
    // A heading and two names, zed before amy: the list keeps the order of adding and is not
    // sorted.
    ASSERT_EQ(chat.size(), 3u);
    EXPECT_EQ(chat[0].Text, "Current ignore list:");
    EXPECT_EQ(chat[1].Text, "zed");
    EXPECT_EQ(chat[2].Text, "amy");
    chat.clear();
    engine->ParseChatLine("/buddy", -1);
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[0].Text, "Your current buddys list:");
    // The lookups trim and ignore case, so " ANN" finds the stored ann.
    EXPECT_TRUE(engine->IsBuddy(" ANN"));
    EXPECT_TRUE(engine->IsIgnored("Zed"));
}

TEST_F(Lists, BuddiesAreWrittenAtOnceIgnoresAtTheNextSavePoint) {
    LogOn("Bob");
    Say("/buddy Ann");
    EXPECT_EQ(Stored("buddies.ini", "buddies_Bob"), "ann");
    Say("/ignore joe");
    Say("/ignore kim");
    // Both names are so far only in memory; Disconnect is the save point that writes them.
    EXPECT_EQ(Stored("kep.ini", "ignoredusers_Bob"), "<missing>");
    engine->Disconnect();
    EXPECT_EQ(Stored("kep.ini", "ignoredusers_Bob"), "joe,kim");
    Say("/buddyoff ann");
    // Removing the last buddy writes an empty value and keeps the key, otherwise "<missing>" would
    // come back. It also works after Disconnect, still under Bob's key.
    EXPECT_EQ(Stored("buddies.ini", "buddies_Bob"), "");
}

TEST_F(Lists, AListThatCannotBeWrittenIsReportedAndStopsNothing) {
    LogOn("Bob");
    Say("/ignore joe");
    // kep.ini taken by a folder: every write of the list fails, for root as well.
    std::filesystem::remove(profile->StoreFolder + "kep.ini");
    std::filesystem::create_directory(profile->StoreFolder + "kep.ini");
    chat.clear();
    EXPECT_NO_THROW(engine->Disconnect());
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Kind, mkError);
    EXPECT_EQ(chat[0].Text.rfind("[E] The ignore list could not be saved: ", 0), 0u)
        << chat[0].Text;
    const auto log = engine->ErrorLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("The ignore list could not be saved: "), std::string::npos)
        << log.back();
    EXPECT_TRUE(engine->IsIgnored("joe"));  // kept in memory for the next save
}

TEST_F(Lists, StoredListsLoadTrimmedAndLowered) {
    TIniFile(profile->StoreFolder + "kep.ini")
        .WriteString("main", "IGNOREDUSERS_bob", " Joe ,,ANN,  ,x");
    TIniFile(profile->StoreFolder + "buddies.ini").WriteString("Main", "buddies_bob", "Kim");
    LogOn("bob");
    engine->LoadIgnoreList();
    engine->LoadBuddyList();
    EXPECT_EQ(engine->IgnoreList(), (std::vector<std::string>{"joe", "ann", "x"}));
    EXPECT_EQ(engine->BuddyList(), std::vector<std::string>{"kim"});
    engine->LoadBuddyList("nobody");
    EXPECT_TRUE(engine->BuddyList().empty());
}

TEST_F(Lists, GuestsKeepNoLists) {
    LogOn("Guest42", 42, kAccountGuest);
    EXPECT_EQ(
        Say("/buddy ann"),
        "I'm sorry, but you're freeloading. The buddy application is only available to members");
    EXPECT_EQ(
        Say("/buddyoff"),
        "I'm sorry, but you're freeloading. The buddy application is only available to members");
    EXPECT_TRUE(engine->BuddyList().empty());
    EXPECT_EQ(Say("/ignore joe"), "User joe is ignored.");
    engine->Disconnect();
    EXPECT_EQ(Stored("kep.ini", "ignoredusers_Guest42"), "<missing>");
    EXPECT_EQ(Stored("buddies.ini", "buddies_Guest42"), "<missing>");
}

TEST_F(Lists, NothingIsReadOrWrittenBeforeTheFirstLogon) {
    Say("/ignore joe");
    engine->SaveIgnoreList();
    engine->SaveBuddyList();
    EXPECT_FALSE(std::filesystem::exists(profile->StoreFolder + "buddies.ini"));
    // Before a logon the user name is "none", so a save that did not check for this would create
    // this key.
    EXPECT_EQ(Stored("kep.ini", "ignoredusers_none"), "<missing>");
    engine->LoadIgnoreList();
    // The load must do nothing as well. If it ran, the missing key would empty the list and joe
    // would be gone.
    EXPECT_EQ(engine->IgnoreList(), std::vector<std::string>{"joe"});
}

TEST_F(Lists, TheEngineWritesBothListsWhenItEnds) {
    LogOn("Bob");
    Say("/ignore joe");
    // No Disconnect or save comes first, so the write must happen while the engine is destroyed.
    engine.reset();
    EXPECT_EQ(Stored("kep.ini", "ignoredusers_Bob"), "joe");
}

}  // namespace
}  // namespace kep
