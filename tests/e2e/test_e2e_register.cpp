// A player registers on the service's web site and logs on with that name as a member
// through the client engine at once.
#include "engine/uKepClientEngine.h"
#include "protocol/uKepRecords.h"
#include "server/uZumvoServer.h"
#include "storage/uUserProfile.h"

#include <httplib.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kep::test {
namespace {

TEST(WebSiteRegistration, ANameRegisteredOnTheSiteLogsOnAsAMember) {
    // The process id in the name keeps runs side by side out of each other's files, and the
    // removal clears what an earlier process with the same id may have left.
    const auto folder =
        std::filesystem::temp_directory_path() / ("zumvo-register-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "store");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

    server::TServerOptions options;
    // Port 0 lets the system pick free ports, so the real numbers are read from WebPort() and
    // GamePort() once Start() has returned.
    options.GamePort = 0;
    options.WebPort = 0;
    options.DataDir = (folder / "server").string();
    options.HashCost = server::THashCost::Minimal;
    options.LogLevel = server::TLogLevel::Warning;
    server::TZumvoServer service(options);
    service.Start();

    httplib::Client web("127.0.0.1", service.WebPort());
    const auto form = web.Get("/register");
    ASSERT_TRUE(form);
    // Found without <regex>: GCC 12 with the sanitizers sees a false maybe-uninitialized
    // inside it at -O2.
    const std::string mark = "name=\"token\" value=\"";
    const std::size_t at = form->body.find(mark);
    ASSERT_NE(at, std::string::npos) << form->body;
    // The value runs from just after the 20-character mark to the next quote: a mark at 100 gives
    // a start of 120, and a quote at 152 then gives a token of 32 characters.
    const std::size_t start = at + mark.size();
    const std::string token = form->body.substr(start, form->body.find('"', start) - start);
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    const std::string cookie = form->get_header_value("Set-Cookie");
    // A Cookie header carries only the name and value, so the attributes after the first semicolon
    // are cut off; without a semicolon, find() gives npos and the whole text is kept.
    const auto done = web.Post("/register", {{"Cookie", cookie.substr(0, cookie.find(';'))}},
                               httplib::Params{{"name", "Newcomer"},
                                               {"password", "fresh42"},
                                               {"password2", "fresh42"},
                                               {"token", token}});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->status, 200) << done->body;

    {
        // The inner scope destroys the engine, then the profile it points to, before the service
        // stops and the folder goes.
        TUserProfile profile((folder / "store").string() + "/");
        TKepClient engine(&profile);
        engine.SetServerHost("127.0.0.1");
        engine.SetServerPort(service.GamePort());
        // The blanks around the name must not reach the account name. The logon is checked
        // straight after this call, so it has to be settled on return; the callback keeps Qt
        // events running meanwhile.
        engine.ConnectAndLogon(
            " Newcomer ", "fresh42", kLogonMember,
            [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); });
        EXPECT_TRUE(engine.LoggedOn());
        EXPECT_EQ(engine.OwnUserName(), "Newcomer");
        EXPECT_EQ(engine.OwnAccountType(), kAccountMember);
        engine.Disconnect();
    }
    service.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kep::test
