// Finding the game server through the server list.
#include "EngineFixture.h"
#include "TestWebServer.h"

namespace kep {
namespace {

// Runs each test with its own web server, profile folder and engine. The engine is given a plain
// pointer to the profile, so the profile is declared first and outlives it.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshFolder("discovery");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        profile = std::make_unique<TUserProfile>(folder.string() + "/");
        engine = std::make_unique<TKepClient>(profile.get());
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(folder);
    }
    // Puts the body at a fixed address, replacing the one before, and lets exceptions through to
    // the test.
    bool Discover(const std::string& body) {
        web.Serve("/hostsa.txt", body, "text/plain");
        profile->ServerListUrl = web.Url("/hostsa.txt");
        return engine->DiscoverServer();
    }

    std::filesystem::path folder;
    test::TTestWebServer web;
    std::unique_ptr<TUserProfile> profile;
    std::unique_ptr<TKepClient> engine;
};

// Keys match in any case, spaces around host and port are dropped, and unknown keys are skipped.
// The last of repeated keys wins: 1.1 followed by 1.7 gives 1.7. An empty list is no error, just
// false with an empty host.
TEST_F(Discovery, ServerListLines) {
    struct TCase {
        const char* body;
        bool found;
        const char* host;
        int port;
        double clientVersion;
        double serverVersion;
    };
    const TCase cases[] = {
        {"games.example:7080\r\nclient_ver=1.6\r\n", true, "games.example", 7080, 1.6, 0},
        {"127.0.0.1:7080\nCLIENT_VER= 1.50004\n", true, "127.0.0.1", 7080, 1.5, 0},
        {"  myhost : 7081  \nserver_ver=2.2505\nclient_ver=1.1\nother=3\n  Client_Ver=1.7", true, "myhost", 7081, 1.7, 2.25},
        {"lone:9", true, "lone", 9, 0, 0},
        {"", false, "", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        // A new engine, so no host or version is left from the previous case.
        engine = std::make_unique<TKepClient>(profile.get());
        EXPECT_EQ(Discover(c.body), c.found) << c.body;
        EXPECT_EQ(engine->ServerHost, c.host) << c.body;
        if (c.found) {
            EXPECT_EQ(engine->ServerPort, c.port) << c.body;
        }
        EXPECT_DOUBLE_EQ(engine->ClientVersion(), c.clientVersion) << c.body;
        EXPECT_DOUBLE_EQ(engine->ServerVersion(), c.serverVersion) << c.body;
    }
}

// The error gives the address as configured and as requested, where the space has become %20.
TEST_F(Discovery, FailuresNameBothAddresses) {
    profile->ServerListUrl = web.Url("/my list.txt");
    try {
        engine->DiscoverServer();
        // FAIL leaves the test by returning, not by throwing, so the handler below cannot catch
        // it.
        FAIL() << "no failure";
    } catch (const Exception& e) {
        const std::string text = e.what();
        const std::string expectedStart = "Error during reception server hostname\rurl: \"" + web.Url("/my list.txt") +
                                          "\"\reurl: \"" + web.Url("/my%20list.txt") + "\"\rerror msg: ";
        EXPECT_TRUE(text.starts_with(expectedStart)) << text;
        EXPECT_TRUE(text.ends_with("\rmaybe used incorrect proxy settings?")) << text;
        EXPECT_NE(text.find("404"), std::string::npos) << text;
    }
    ASSERT_FALSE(web.Requests().empty());
    EXPECT_EQ(web.Requests().back().Target, "/my%20list.txt");
    EXPECT_EQ(engine->ServerHost, "");

    // An unreadable port is reported in the same way as a failed transfer.
    try {
        Discover("somehost:abc\n");
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("error msg: 'abc' is not a valid integer value"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace kep
