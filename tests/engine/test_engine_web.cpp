// Finding the game server, the room picture and the photo upload, through the engine.
#include "EngineFixture.h"
#include "PictureSamples.h"
#include "TestWebServer.h"
#include "platform/uIniFile.h"

#include <QCoreApplication>

#include <thread>

namespace kep {
namespace {

// Runs discovery against a local web server, without logging on. The profile supplies the list
// address and the engine does the fetching and parsing.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshFolder("discovery");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        profile = std::make_unique<TUserProfile>(folder.string() + "/");
        // The engine keeps working with this profile by pointer, so the profile is made first and
        // has to outlive it.
        engine = std::make_unique<TKepClient>(profile.get());
    }
    void TearDown() override {
        // The engine goes before its folder is removed, so nothing is still using the files there.
        engine.reset();
        std::filesystem::remove_all(folder);
    }
    // Serves the body as the server list and runs one discovery. A failure passes through as an
    // exception; false means that the list was read but named no server.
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

TEST_F(Discovery, ServerListLines) {
    struct TCase {
        const char* body;
        bool found;
        const char* host;
        int port;
        double clientVersion;
        double serverVersion;
    };
    // The first line is host:port, and later lines are key=value in any letter case, with spaces
    // around them ignored and unknown keys skipped. A repeated key takes its last value, so 1.1
    // gives way to 1.7. Further decimals are dropped: 1.50004 counts as 1.5 and 2.2505 as 2.25. A
    // version not given is 0, and an empty list is no failure.
    const TCase cases[] = {
        {"games.example:7080\r\nclient_ver=1.6\r\n", true, "games.example", 7080, 1.6, 0},
        {"127.0.0.1:7080\nCLIENT_VER= 1.50004\n", true, "127.0.0.1", 7080, 1.5, 0},
        {"  myhost : 7081  \nserver_ver=2.2505\nclient_ver=1.1\nother=3\n  Client_Ver=1.7", true,
         "myhost", 7081, 1.7, 2.25},
        {"lone:9", true, "lone", 9, 0, 0},
        {"", false, "", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        // A fresh engine for each row keeps a host or version from the row before from passing as
        // this row's result.
        engine = std::make_unique<TKepClient>(profile.get());
        EXPECT_EQ(Discover(c.body), c.found) << c.body;
        EXPECT_EQ(engine->ServerHost(), c.host) << c.body;
        if (c.found) {
            EXPECT_EQ(engine->ServerPort(), c.port) << c.body;
        }
        EXPECT_DOUBLE_EQ(engine->ClientVersion(), c.clientVersion) << c.body;
        EXPECT_DOUBLE_EQ(engine->ServerVersion(), c.serverVersion) << c.body;
    }
}

TEST_F(Discovery, FailuresNameBothAddresses) {
    // Nothing is served at this address, so the server answers 404. The space makes the address as
    // written differ from the encoded one, and the message must show both.
    profile->ServerListUrl = web.Url("/my list.txt");
    try {
        engine->DiscoverServer();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        const std::string text = e.what();
        // The parts of the message are separated by a bare \r, not \n.
        const std::string expectedStart = "Error during reception server hostname\rurl: \"" +
                                          web.Url("/my list.txt") + "\"\reurl: \"" +
                                          web.Url("/my%20list.txt") + "\"\rerror msg: ";
        EXPECT_TRUE(text.starts_with(expectedStart)) << text;
        EXPECT_TRUE(text.ends_with("\rmaybe used incorrect proxy settings?")) << text;
        EXPECT_NE(text.find("404"), std::string::npos) << text;
    }
    ASSERT_FALSE(web.Requests().empty());
    // The request that arrived carries the encoded address, and the failure leaves the host empty.
    EXPECT_EQ(web.Requests().back().Target, "/my%20list.txt");
    EXPECT_EQ(engine->ServerHost(), "");

    try {
        // The list arrives properly here; it is the port that can't be read. That failure comes
        // with the same "error msg:" label as a failed download.
        Discover("somehost:abc\n");
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("error msg: 'abc' is not a valid integer value"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(Discovery, PortsOutsideTheRangeAreFailures) {
    // Two of these would look valid if cut to fewer bits: 72616 - 65536 is 7080, and 4294967297 is
    // 2^32 + 1, which wraps to 1. The others lie just outside the range 1 to 65535 or are
    // negative.
    for (const char* port : {"0", "65536", "72616", "-1", "4294967297"}) {
        engine = std::make_unique<TKepClient>(profile.get());
        try {
            Discover(std::string("games.example:") + port + "\n");
            // ADD_FAILURE lets the loop go on to the remaining ports, where FAIL would leave the
            // test.
            ADD_FAILURE() << port << " taken as port " << engine->ServerPort();
        } catch (const Exception& e) {
            EXPECT_NE(
                std::string(e.what()).find(std::string("error msg: '") + port + "' is not a valid"),
                std::string::npos)
                << e.what();
        }
    }
    // The highest valid port is accepted, by the same engine that has just refused one.
    EXPECT_TRUE(Discover("games.example:65535\n"));
    EXPECT_EQ(engine->ServerPort(), 65535);
}

// One address sends nothing and the other keeps sending a little. Bytes that still trickle in must
// not extend the wait, so the deadline has to cover the whole transfer.
TEST_F(Discovery, SilentOrDrippingServerListFailsWithinTheDeadline) {
    web.Stall("/silent.txt");
    web.Trickle("/drip.txt", 1000, 200);
    THttpTimeouts quick;
    quick.DeadlineMs = 800;
    engine->SetHttpTimeouts(quick);
    for (const char* path : {"/silent.txt", "/drip.txt"}) {
        profile->ServerListUrl = web.Url(path);
        int works = 0;
        // The handler holds a reference to this round's counter, so it is set anew before each
        // discovery.
        engine->OnWork = [&](TKepClient*, int, int64_t) { ++works; };
        const auto start = std::chrono::steady_clock::now();
        try {
            engine->DiscoverServer();
            ADD_FAILURE() << path << " gave a server";
        } catch (const Exception& e) {
            const std::string text = e.what();
            EXPECT_TRUE(text.starts_with("Error during reception server hostname")) << text;
            EXPECT_NE(text.find("error msg: Operation timed out"), std::string::npos) << text;
        }
        // The deadline is 800 ms; the 5 seconds leave room for a slow machine and still catch a
        // wait that doesn't end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
        // OnWork must be called while waiting, even when no data arrives, as with the silent
        // address.
        EXPECT_GT(works, 10) << "the window kept working meanwhile";
    }
}

TEST_F(Discovery, CancelEndsAWaitingDiscoveryAtOnce) {
    web.Stall("/silent.txt");
    profile->ServerListUrl = web.Url("/silent.txt");
    // Discovery has to clear this flag when it starts. Otherwise it would stop before the handler
    // had counted to five.
    engine->SetStopRequested(true);  // left over from an earlier logon: not this discovery's
    int works = 0;
    engine->OnWork = [&](TKepClient* e, int, int64_t) {
        if (++works == 5) e->SetStopRequested(true);
    };
    try {
        engine->DiscoverServer();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        // A cancel is told by this text alone, without the address lines that a failed download
        // gets.
        EXPECT_STREQ(e.what(), "User cancel");
    }
    // No sixth call follows the one that asked to stop, so the request takes effect at once.
    EXPECT_EQ(works, 5);
}

TEST_F(Discovery, SettingsFileSetsTheHttpTimeouts) {
    const std::string ini = (folder / "timeouts.ini").string();
    // Each write goes through its own short-lived TIniFile, so every value must reach the file,
    // and keep the earlier ones, before LoadSettings reads it.
    TIniFile(ini).WriteInteger("TCP_PARAMS", "http_connect_timeout", 1500);
    TIniFile(ini).WriteInteger("TCP_PARAMS", "http_timeout", 4000);
    TIniFile(ini).WriteInteger("TCP_PARAMS", "http_low_speed_time", 3);
    engine->LoadSettings(ini);
    EXPECT_EQ(engine->HttpTimeouts().ConnectMs, 1500);
    EXPECT_EQ(engine->HttpTimeouts().DeadlineMs, 4000);
    EXPECT_EQ(engine->HttpTimeouts().LowSpeedSeconds, 3);
    // This key is not in the file, so the built-in default has to remain.
    EXPECT_EQ(engine->HttpTimeouts().LowSpeedBytes, THttpTimeouts().LowSpeedBytes);
}

// The engine's own picture and upload operations, as the room view and the profile dialog
// use them.
class EngineWeb : public test::EngineFixture {};

TEST_F(EngineWeb, RoomPictureIsABitmapDownloadOfTheStatesAddress) {
    test::TTestWebServer web;
    web.Serve("/pictures/cat.png", test::PngFile(test::Gradient(8, 6)), "image/png");
    LogOn();
    // Without a room there is no picture address, and the result is null instead of a download
    // that fails.
    EXPECT_EQ(engine->LoadRoomPicture(1), nullptr);  // in no room
    Lobby();
    Enter(7);
    TRoomStateRecord state;
    state.GameState = 2;
    state.PictureAddress = web.Url("/pictures/cat.png");
    Deliver(scRoomState, state.Encode(), 7);

    // The call returns a handle while the download is still running. The loop below polls it for
    // at most 5 seconds, so a stuck download fails the test and doesn't hang it.
    TKepHttpDownload picture = engine->LoadRoomPicture(2);
    ASSERT_NE(picture, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!engine->HttpDownloadDone(picture) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(engine->HttpDownloadDone(picture));
    EXPECT_EQ(engine->HttpDownloadError(picture), "");
    const std::vector<uint8_t>* bmp = engine->HttpDownloadStream(picture);
    ASSERT_NE(bmp, nullptr);
    // A PNG was served, yet the stream must hold a bitmap: "BM" followed by the rest of the
    // 14-byte file header and a 40-byte info header, 54 bytes in all, and then pixels.
    ASSERT_GT(bmp->size(), 54u);
    EXPECT_EQ((*bmp)[0], 'B');
    EXPECT_EQ((*bmp)[1], 'M');
    engine->ReleaseHttpDownload(picture);
    // A released handle no longer gives a stream; the pointer obtained above must not be used
    // after this.
    EXPECT_EQ(engine->HttpDownloadStream(picture), nullptr);
}

TEST_F(EngineWeb, UploadGoesToTheWebHostWithTheOwnNameAndReportsProgress) {
    test::TTestWebServer web;
    web.AcceptUploads("/kep/uploadphoto.php", "OK");
    // The upload address is built from the profile's web host, so this has to be set before
    // UploadPhoto.
    profile->WebHost = web.BaseUrl();
    LogOn("walter");
    std::vector<std::string> events;
    engine->OnHttpWorkBegin = [&](TKepClient*, int, int64_t) { events.push_back("begin"); };
    engine->OnHttpWorkEnd = [&](TKepClient*, int) { events.push_back("end"); };
    // The server's answer is handed back as the result. The user name is not passed in: it comes
    // from the logon.
    EXPECT_EQ(engine->UploadPhoto(test::Gradient(400, 300), "pw"), "OK");
    ASSERT_EQ(web.Uploads().size(), 1u);
    // A copy is kept here so that the reference to its first upload stays valid for the checks
    // below.
    const auto uploads = web.Uploads();
    const auto& parts = uploads[0];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, "username");
    EXPECT_EQ(parts[0].Content, "walter");
    EXPECT_EQ(parts[1].Content, "pw");
    EXPECT_EQ(parts[2].FileName, "newphoto.jpg");
    // The JPEG that was sent is also left in the store folder.
    EXPECT_TRUE(std::filesystem::exists(profile->StoreFolder + "newphoto.jpg"));
    // Only the first and last events are fixed, so further begin and end pairs in between would
    // pass. The check for an empty list comes first because front and back need an element.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "begin");
    EXPECT_EQ(events.back(), "end");
}

}  // namespace
}  // namespace kep
