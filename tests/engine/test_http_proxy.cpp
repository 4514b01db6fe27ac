// Proxy settings: their keys in kep.ini with the protected password, how they apply to a
// client, and downloads through a real proxy (tinyproxy on 127.0.0.1) with and without
// basic authentication.
#include "engine/uKepClientEngine.h"
#include "engine/uKepHttpDownloads.h"
#include "engine/uKepProxySettings.h"
#include "platform/uDataProtection.h"
#include "platform/uFiles.h"
#include "storage/uUserProfile.h"
#include "HttpFixtures.h"
#include "TestProxy.h"
#include "TestWebServer.h"
#include "WriteCounter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kep {
namespace {

using namespace kep::test;

// A file that gives no value reads as empty text, so a check that some text is absent proves
// little on its own. The tests here pair such checks with a text that must be present or with a
// reload.
std::string ReadAll(const std::filesystem::path& path) { return ReadWholeFile(path).value_or(""); }

// Binary mode keeps each \r\n as given. Opening the stream truncates the old content, and the
// temporary is closed at the end of the statement, so the next read sees the whole new file.
void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Members are initialised from top to bottom: Key and IniPath both need Folder, and Ini needs
// IniPath. The tests write the file after Ini is built and Load sees the new text, so Ini can be
// reused across rewrites.
class ProxySettingsFile : public ::testing::Test {
protected:
    TTempFolder Folder{"proxy"};
    TTestKeyFile Key{Folder};
    std::filesystem::path IniPath = Folder.Path() / "kep.ini";
    TIniFile Ini{IniPath.string()};
};

TEST_F(ProxySettingsFile, MissingKeysTakeTheirDefaults) {
    WriteAll(IniPath, "[TCP_PARAMS]\r\nread_timeout=5\r\n");
    TKepProxySettings s;
    // Each field starts away from its default. If Load skipped a missing key instead of assigning
    // its default, "old" or port 1 would survive and show.
    s.UseProxy = true;
    s.ProxyServer = "old";
    s.ProxyPort = 1;
    s.ProxyUsername = "old";
    s.ProxyPassword = "old";
    s.Load(Ini);
    EXPECT_FALSE(s.UseProxy);
    EXPECT_EQ(s.ProxyServer, "");
    EXPECT_EQ(s.ProxyPort, 3128);
    EXPECT_EQ(s.ProxyUsername, "");
    EXPECT_EQ(s.ProxyPassword, "");
}

TEST_F(ProxySettingsFile, PortsThatAreNotNumbersReadAs3128) {
    for (const char* value : {"abc", "", "12x", "3.5"}) {
        WriteAll(IniPath, std::string("[PROXY_PARAMS]\r\nproxy_port=") + value + "\r\n");
        TKepProxySettings s;
        // Port 1 makes sure that the 3128 checked below was set by Load and is not just what a new
        // object starts with.
        s.ProxyPort = 1;
        s.Load(Ini);
        EXPECT_EQ(s.ProxyPort, 3128) << value;
    }
    // The counterpart that must parse: spaces around the number are allowed, so " 8080 " gives
    // 8080, and the section is found under its lower-case name too.
    WriteAll(IniPath, "[proxy_params]\r\nproxy_port= 8080 \r\nuse_proxy=1\r\n");
    TKepProxySettings s;
    s.Load(Ini);
    EXPECT_EQ(s.ProxyPort, 8080);
    EXPECT_TRUE(s.UseProxy);
}

TEST_F(ProxySettingsFile, SaveWritesTheFiveKeysWithTheProtectedPassword) {
    // The file already holds an unrelated section, so that a Save which rewrote the whole file
    // instead of merging its keys would lose username=kept.
    WriteAll(IniPath, "[LOGIN]\r\nusername=kept\r\n");
    TKepProxySettings s;
    s.UseProxy = true;
    s.ProxyServer = "proxy.example";
    s.ProxyPort = 8080;
    s.ProxyUsername = "walter";
    s.ProxyPassword = "s3cret pass";
    s.Save(Ini);

    const std::string text = ReadAll(IniPath);
    EXPECT_NE(text.find("[proxy_params]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("use_proxy=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("proxy_server=proxy.example\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("proxy_port=8080\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("proxy_username=walter\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << "the password must not be in the file";
    EXPECT_NE(text.find("username=kept"), std::string::npos) << "other keys stay";
    // Save wrote the section in lower case and this reads it in upper case, so the lookup must
    // ignore case. The raw stored value is wanted here, not the one Load turns back.
    const std::string stored = Ini.ReadString("PROXY_PARAMS", "proxy_password", "");
    EXPECT_TRUE(LooksProtected(stored)) << stored;

    // A second object holds none of the values set above, so what it shows went through the file,
    // including the password's way into its protected form and back.
    TKepProxySettings back;
    back.Load(Ini);
    EXPECT_TRUE(back.UseProxy);
    EXPECT_EQ(back.ProxyServer, "proxy.example");
    EXPECT_EQ(back.ProxyPort, 8080);
    EXPECT_EQ(back.ProxyUsername, "walter");
    EXPECT_EQ(back.ProxyPassword, "s3cret pass");
}

TEST_F(ProxySettingsFile, AnExistingSectionIsReusedWhateverItsCase) {
    WriteAll(IniPath, "[PROXY_PARAMS]\r\nuse_proxy=0\r\n");
    TKepProxySettings s;
    s.UseProxy = true;
    s.Save(Ini);
    const std::string text = ReadAll(IniPath);
    EXPECT_EQ(text.find("[proxy_params]"), std::string::npos) << text;
    EXPECT_NE(text.find("use_proxy=1"), std::string::npos) << text;
    // A count of one rules out a second section beside the old one, which would leave two
    // use_proxy values in the file.
    EXPECT_EQ(Ini.ReadSections().size(), 1u);
}

// Load accepts a value that is not in protected form as the password itself. The Save that follows
// replaces it with the protected form, and a new Load still gives the same text.
TEST_F(ProxySettingsFile, APlainPasswordIsReadAsItIsAndProtectedAtTheNextSave) {
    WriteAll(IniPath, "[PROXY_PARAMS]\r\nproxy_password=plain old\r\n");
    TKepProxySettings s;
    s.Load(Ini);
    EXPECT_EQ(s.ProxyPassword, "plain old");
    s.Save(Ini);
    EXPECT_EQ(ReadAll(IniPath).find("plain old"), std::string::npos);
    TKepProxySettings back;
    back.Load(Ini);
    EXPECT_EQ(back.ProxyPassword, "plain old");
}

// Load cannot recover the password under a different key, but a Save after it must not destroy the
// stored value, since the right key may come back. The test swaps user.key under the same kep.ini,
// saves each time and finally restores the key.
TEST_F(ProxySettingsFile, APasswordOfAnotherOrBrokenKeyStaysInTheFileUntouched) {
    TKepProxySettings s;
    s.UseProxy = true;
    s.ProxyServer = "proxy.example";
    s.ProxyPassword = "proxy secret";
    s.Save(Ini);
    // The stored text is kept as it stands in the file, because the checks below compare that text
    // and not the password it protects.
    const std::string stored = Ini.ReadString("PROXY_PARAMS", "proxy_password", "");
    const std::filesystem::path key = Folder.Path() / "user.key";
    const std::string goodKey = ReadAll(key);

    for (const std::string& other : {std::string(32, 'o'), std::string("short")}) {
        WriteAll(key, other);  // another key, then a broken one
        // A new object each round, so neither a password nor a server name is carried over from an
        // earlier load.
        TKepProxySettings later;
        // The two keys fail differently: with 32 bytes Load returns normally and leaves the
        // password empty, with the five bytes of "short" it throws.
        if (other.size() == 32)
            later.Load(Ini);
        else
            EXPECT_THROW(later.Load(Ini), Exception);
        EXPECT_EQ(later.ProxyPassword, "");
        // This holds after the throw as well, so a failing Load must still have filled in the
        // other settings.
        EXPECT_EQ(later.ProxyServer, "proxy.example");
        later.ProxyPort = 8080;
        later.Save(Ini);  // as the engine does at exit
        // The password in memory is empty at this point. Writing it as an ordinary empty value
        // would erase the stored secret, while the changed port next to it must still be saved.
        EXPECT_EQ(Ini.ReadString("PROXY_PARAMS", "proxy_password", ""), stored);
        EXPECT_EQ(Ini.ReadInteger("PROXY_PARAMS", "proxy_port", 0), 8080);
    }
    WriteAll(key, goodKey);
    TKepProxySettings back;
    back.Load(Ini);
    EXPECT_EQ(back.ProxyPassword, "proxy secret");

    // The key changes again and Load leaves no usable password. Setting one now ends the
    // protection of the old stored value: Save replaces it, and fresh reads the new one under the
    // same key.
    WriteAll(key, std::string(32, 'o'));
    back.Load(Ini);
    back.ProxyPassword = "a new one";  // the user sets a new one: it replaces the old
    back.Save(Ini);
    TKepProxySettings fresh;
    fresh.Load(Ini);
    EXPECT_EQ(fresh.ProxyPassword, "a new one");
}

TEST_F(ProxySettingsFile, AnEmptyPasswordIsAnEmptyValue) {
    TKepProxySettings s;
    s.Save(Ini);
    EXPECT_TRUE(Ini.ValueExists("PROXY_PARAMS", "proxy_password"));
    // The fallback "x" tells a key with an empty value from a missing key, which would return "x".
    EXPECT_EQ(Ini.ReadString("PROXY_PARAMS", "proxy_password", "x"), "");
}

TEST_F(ProxySettingsFile, TheEngineTakesTimeoutsAndProxyFromOneReadOfTheStoresFile) {
    WriteAll(IniPath,
             "[TCP_PARAMS]\r\nread_timeout=1500\r\nconnect_timeout=2500\r\n"
             "[PROXY_PARAMS]\r\nuse_proxy=1\r\nproxy_server=127.0.0.1\r\nproxy_port=8080\r\n");
    TUserProfile profile(Folder.Path().string() + "/");
    TKepClient engine(&profile);
    TReadCounter reads(Folder.Path(), "kep.ini");
    engine.LoadSettings();
    EXPECT_EQ(reads.Count(), 1);
    EXPECT_EQ(engine.ReadTimeout(), 1500);
    EXPECT_EQ(engine.ConnectTimeout(), 2500);
    EXPECT_TRUE(engine.ProxySettings().UseProxy);
    EXPECT_EQ(engine.ProxySettings().ProxyServer, "127.0.0.1");
    EXPECT_EQ(engine.ProxySettings().ProxyPort, 8080);
}

TEST(ProxySettings, ApplyTurnsBasicAuthenticationOnOnlyWithNameAndPassword) {
    const struct {
        const char* User;
        const char* Password;
        bool Basic;
    } cases[] = {
        {"walter", "pw", true}, {"walter", "", false},   {"", "pw", false},
        {" ", "pw", false},     {"walter", "  ", false}, {" w ", " p ", true},
    };
    for (const auto& c : cases) {
        TKepProxySettings s;
        s.UseProxy = true;
        s.ProxyServer = "127.0.0.1";
        s.ProxyPort = 3129;
        s.ProxyUsername = c.User;
        s.ProxyPassword = c.Password;
        THttpClient http;
        s.Apply(http);
        EXPECT_EQ(http.Proxy.Host, "127.0.0.1");
        EXPECT_EQ(http.Proxy.Port, 3129);
        EXPECT_EQ(http.Proxy.BasicAuthentication, c.Basic)
            << "'" << c.User << "' '" << c.Password << "'";
        EXPECT_EQ(http.Proxy.Username, c.User);
        EXPECT_EQ(http.Proxy.Password, c.Password);
    }
    TKepProxySettings off;
    off.ProxyServer = "127.0.0.1";
    off.ProxyUsername = "walter";
    off.ProxyPassword = "pw";
    const THttpProxy p = off.HttpProxy();
    EXPECT_EQ(p.Host, "");
    EXPECT_EQ(p.Port, 0);
    EXPECT_FALSE(p.BasicAuthentication);
    EXPECT_EQ(p.Username, "");
    EXPECT_EQ(p.Password, "");
}

// Downloads through tinyproxy.
class ThroughProxy : public ::testing::Test {
protected:
    TTestWebServer Server;
    TKepProxySettings Proxy;
    // List is built on Proxy and notices later changes to it, so Proxy is declared first and is
    // destroyed after List.
    TKepHttpDownloads List{Proxy};

    void SetUp() override { Server.Serve("/hostsa.txt", "127.0.0.1:7080\r\n"); }

    // The download's error text, or "" with the body checked.
    std::string Download() {
        // The settings in Proxy at this moment decide the route. The error and the body are both
        // read before the release below, which runs on success and on failure.
        TKepHttpDownload d = List.StartHttpDownload(Server.Url("/hostsa.txt"), false, 1);
        EXPECT_TRUE(WaitDone(List, d));
        std::string error = List.HttpDownloadError(d);
        if (error.empty()) {
            const auto* stream = List.HttpDownloadStream(d);
            // EXPECT and not ASSERT, because ASSERT returns without a value and this function
            // returns a string. The test on the pointer below then avoids reading through null.
            EXPECT_NE(stream, nullptr);
            if (stream) {
                EXPECT_EQ(std::string(stream->begin(), stream->end()), "127.0.0.1:7080\r\n");
            }
        }
        List.ReleaseHttpDownload(d);
        return error;
    }

    // Only changes the shared settings; they take effect at the next call of Download.
    void Use(const TTestProxy& proxy, const std::string& user, const std::string& password) {
        Proxy.UseProxy = true;
        Proxy.ProxyServer = "127.0.0.1";
        Proxy.ProxyPort = proxy.Port();
        Proxy.ProxyUsername = user;
        Proxy.ProxyPassword = password;
    }
};

TEST_F(ThroughProxy, ADownloadGoesThroughTheProxy) {
    TTestProxy proxy;
    if (!proxy.Started()) GTEST_SKIP() << proxy.Why();
    Use(proxy, "", "");
    EXPECT_EQ(Download(), "");
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The web server sees the proxy's name in the Via header, which shows that the request did not
    // reach it directly.
    EXPECT_NE(requests[0].Via.find("tinyproxy"), std::string::npos) << requests[0].Via;

    // Settings are taken when a download starts: without the proxy it goes direct.
    Proxy.UseProxy = false;
    EXPECT_EQ(Download(), "");
    EXPECT_EQ(Server.Requests().back().Via, "");
}

TEST_F(ThroughProxy, BasicAuthenticationWithTheRightCredentials) {
    TTestProxy proxy("walter", "pw42");
    if (!proxy.Started()) GTEST_SKIP() << proxy.Why();
    Use(proxy, "walter", "pw42");
    EXPECT_EQ(Download(), "");
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_NE(Server.Requests()[0].Via.find("tinyproxy"), std::string::npos);
}

TEST_F(ThroughProxy, WithoutTheRightCredentialsTheProxyRefuses) {
    TTestProxy proxy("walter", "pw42");
    if (!proxy.Started()) GTEST_SKIP() << proxy.Why();
    const struct {
        const char* User;
        const char* Password;
    } cases[] = {{"", ""}, {"walter", ""}, {"walter", "wrong"}};
    for (const auto& c : cases) {
        // The same proxy serves all three cases: no credentials, a name without password, and a
        // wrong password.
        Use(proxy, c.User, c.Password);
        const std::string error = Download();
        // 407 asks for credentials; tinyproxy answers wrong ones with 401.
        EXPECT_TRUE(error == "HTTP/1.0 407 Proxy Authentication Required" ||
                    error == "HTTP/1.0 401 Unauthorized")
            << c.User << "/" << c.Password << ": " << error;
    }
    // Checked once after the loop: not one of the three requests got past the proxy to the web
    // server.
    EXPECT_TRUE(Server.Requests().empty());
}

}  // namespace
}  // namespace kep
