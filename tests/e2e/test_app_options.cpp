// The desktop program's one-run addresses: what the command line accepts, and that the
// addresses it names reach the settings in use but never kep.ini.
#include "ScriptedPrompts.h"
#include "app/uAppOptions.h"
#include "app/uProgram.h"

#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kep::test {
namespace {

// Each row of the table goes through ParseAppOptions on its own. An accepted row is checked by the
// three addresses it yields, a refused one by the first line of its message and by the usage text
// that comes with it.
TEST(AppOptions, CommandLines) {
    // Args leaves out the program name. The three addresses are compared only when Ok is true,
    // Message only when it is false.
    struct TCase {
        std::vector<std::string> Args;
        bool Ok;
        std::string ServerList, WebHost, WebSite, Message;
    };
    // The rows cover both spellings, "--web-host X" and "--web-site=X", and a scheme in capitals,
    // which comes back as typed. "-platform offscreen" passes without a complaint, while
    // "--web-hostess" is refused although it begins with a known option.
    const TCase cases[] = {
        {{}, true, "", "", "", ""},
        {{"--server-list", "http://127.0.0.1:1/hostsa.txt"},
         true,
         "http://127.0.0.1:1/hostsa.txt",
         "",
         "",
         ""},
        {{"--web-host", "http://127.0.0.1:2", "--web-site=https://127.0.0.1:3/"},
         true,
         "",
         "http://127.0.0.1:2",
         "https://127.0.0.1:3/",
         ""},
        {{"-platform", "offscreen", "--web-site", "HTTP://127.0.0.1:4/"},
         true,
         "",
         "",
         "HTTP://127.0.0.1:4/",
         ""},
        {{"--web-host"}, false, "", "", "", "zumvo: --web-host needs an address"},
        {{"--web-site="}, false, "", "", "", "zumvo: --web-site needs an address"},
        {{"--web-host", "ftp://127.0.0.1/"},
         false,
         "",
         "",
         "",
         "zumvo: --web-host needs an http:// or https:// address, not ftp://127.0.0.1/"},
        {{"--web-site", "http://"},
         false,
         "",
         "",
         "",
         "zumvo: --web-site needs an http:// or https:// address, not http://"},
        {{"--server-list", "http://a b/"},
         false,
         "",
         "",
         "",
         "zumvo: --server-list needs an http:// or https:// address, not http://a b/"},
        {{"--web-hostess", "x"}, false, "", "", "", "zumvo: unknown option --web-hostess"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = {"zumvo"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        std::string message;
        const auto options = app::ParseAppOptions(args, message);
        // The first row has no arguments, so args[1] exists only when the size is above 1.
        SCOPED_TRACE(args.size() > 1 ? args[1] : "(none)");
        ASSERT_EQ(options.has_value(), c.Ok) << message;
        if (options) {
            EXPECT_EQ(options->ServerListUrl, c.ServerList);
            EXPECT_EQ(options->WebHost, c.WebHost);
            EXPECT_EQ(options->WebSite, c.WebSite);
        } else {
            // Without a line break find gives npos, and substr then takes the whole message.
            EXPECT_EQ(message.substr(0, message.find('\n')), c.Message);
            EXPECT_NE(message.find("Usage: zumvo"), std::string::npos);
        }
    }
}

TEST(AppOptions, OneRunAddressesAreUsedAndNeverStored) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("zumvo-options-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    app::TAppOptions options;
    // All three addresses contain "once-", so the single search at the end finds any of them that
    // was saved.
    options.ServerListUrl = "http://127.0.0.1:1/once-list.txt";
    options.WebHost = "http://127.0.0.1:1/once-host";
    options.WebSite = "http://127.0.0.1:1/once-site/";
    {
        // The XDG folders must be set before this, as they decide where kep.ini goes. Start() is
        // not called: building and destroying the program is enough to write the file.
        app::TProgram program(options, std::make_unique<TScriptedPrompts>(),
                              QStringLiteral("zumvo-options-%1").arg(::getpid()));
        EXPECT_EQ(program.Profile().ServerListUrl, options.ServerListUrl);
        EXPECT_EQ(program.Profile().WebHost, options.WebHost);
        EXPECT_EQ(program.Profile().WebSite, options.WebSite);
    }  // the program saves kep.ini at its end
    const auto settings = folder / "data/Kep/kep.ini";
    // Without this check a missing file would read as empty text, and the search below would pass
    // for nothing.
    ASSERT_TRUE(std::filesystem::exists(settings));
    std::stringstream text;
    text << std::ifstream(settings).rdbuf();
    EXPECT_EQ(text.str().find("once-"), std::string::npos) << text.str();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kep::test
