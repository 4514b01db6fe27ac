// The web site: the home page with the rooms and who plays there, registration with its
// form token and limits, and the players' pages.
#include "TServerFixture.h"
#include "server/uFormGuard.h"
#include "server/uPhrases.h"
#include "server/uWebSite.h"
#include "WaitUntil.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kep::test {
namespace {

using namespace std::chrono_literals;

// Gives each test a running server with three bots, the member alice and an HTTP client aimed at
// the web port. Tests that register fetch the form with GetForm and hand its cookie and token to
// Register, which posts them back as a browser would. They then check the status and text of the
// answer, and some go on to a player's page or a game login to see the effect. The derived
// fixtures change only FOptions and leave the rest to this SetUp.
class WebSiteTest : public TServerTest {
protected:
    void SetUp() override {
        FOptions.Bots = 3;
        AddMember("alice", "secret1");
        StartServer();
        // Comes after StartServer because it asks the server for the port it listens on.
        Http = std::make_unique<httplib::Client>("127.0.0.1", FServer->WebPort());
    }

    // The registration form as a browser gets it: its cookie and its token.
    struct TForm {
        std::string Cookie, Token;
    };
    // Checks with EXPECT and not ASSERT, because the ASSERT macros return nothing and so cannot be
    // used in a method with a result. With no answer at all the form comes back empty.
    TForm GetForm() {
        const auto res = Http->Get("/register");
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200);
        TForm form;
        const std::string set = res->get_header_value("Set-Cookie");
        EXPECT_NE(set.find("SameSite=Strict"), std::string::npos) << set;
        // Keeps only the name=value pair, since attributes such as SameSite are not part of what a
        // client sends back. Without a semicolon find gives npos and substr keeps the whole
        // header.
        form.Cookie = set.substr(0, set.find(';'));
        // Found without <regex>: GCC 12 with the sanitizers sees a false maybe-uninitialized
        // inside it at -O2.
        const std::string mark = "name=\"token\" value=\"";
        const std::size_t at = res->body.find(mark);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            const std::size_t start = at + mark.size();
            // The token runs up to the next quote. If it starts at 100 and the closing quote is at
            // 164, the length is 64.
            form.Token = res->body.substr(start, res->body.find('"', start) - start);
            EXPECT_EQ(form.Token.find_first_not_of("0123456789abcdef"), std::string::npos)
                << form.Token;
            EXPECT_FALSE(form.Token.empty());
        }
        return form;
    }
    // An empty cookie or token is left out of the request, not sent as an empty value. The rows of
    // RefusalsSayWhatWasWrong that lack one of them depend on this.
    httplib::Result Register(const TForm& form, const std::string& name,
                             const std::string& password, const std::string& again) {
        httplib::Headers headers;
        if (!form.Cookie.empty()) headers.emplace("Cookie", form.Cookie);
        httplib::Params params{{"name", name}, {"password", password}, {"password2", again}};
        if (!form.Token.empty()) params.emplace("token", form.Token);
        return Http->Post("/register", headers, params);
    }

    std::unique_ptr<httplib::Client> Http;
};

TEST_F(WebSiteTest, TheHomePageShowsTheRoomsWithTheirPlayers) {
    std::string body, type;
    int status = 0;
    // The rooms' picture is refreshed once a second on the game thread.
    WaitUntil(
        [&] {
            const auto res = Http->Get("/");
            status = res ? res->status : 0;
            if (status != 200) return true;  // told below
            type = res->get_header_value("Content-Type");
            // Kept outside the lambda so that the checks below look at the very page that ended
            // the wait, or at the last one fetched if the time ran out.
            body = res->body;
            return body.find("online now") != std::string::npos &&
                   body.find("0 players online") == std::string::npos;
        },
        30s, 100ms);
    ASSERT_EQ(status, 200);
    EXPECT_NE(type.find("text/html"), std::string::npos);
    EXPECT_NE(body.find("Sunny Side"), std::string::npos);
    EXPECT_NE(body.find("3 players online now"), std::string::npos) << body;
    EXPECT_NE(body.find("href=\"/register\""), std::string::npos);
    // The bots sit in a room and are named in its row.
    int named = 0;
    for (const std::string_view bot : server::BotNames())
        if (body.find(std::string(bot)) != std::string::npos) ++named;
    // At least three, because the search is a plain substring match over the whole page and a
    // bot's name may also turn up in other text.
    EXPECT_GE(named, 3) << body;
}

TEST_F(WebSiteTest, ARegisteredNameIsAMemberAtOnce) {
    const TForm form = GetForm();
    const auto res = Register(form, "Zed.ok", "secret9", "secret9");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_NE(res->body.find("Welcome, Zed.ok!"), std::string::npos);

    // Logs in as zed.ok after registering Zed.ok, so this also needs names to match whatever their
    // letter case.
    auto client = Member("zed.ok", "secret9");
    ASSERT_TRUE(client);
    const auto page = Http->Get("/players/Zed.ok");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Captions sent"), std::string::npos);
}

TEST_F(WebSiteTest, RefusalsSayWhatWasWrong) {
    const TForm form = GetForm();
    struct TCase {
        TForm Form;
        const char *Name, *Password, *Again;
        int Status;
        const char* Text;
    };
    // The first four rows carry a good form and fail on name or password with 400; the last three
    // lack the token, lack the cookie or pair the cookie with a wrong token, and get 403. That
    // makes seven posts from one address, while the rate limit test below gets only five past the
    // limit. The last rows therefore hold only if a bad form is answered as such and not with 429.
    const TCase cases[] = {
        {form, "alice", "secret1", "secret1", 400, "is taken"},
        {form, "newbie", "abc", "abc", 400, "4"},
        {form, "newbie", "secret1", "secret2", 400, "The two passwords differ."},
        {form, "bad name!", "secret1", "secret1", 400, "name"},
        {TForm{form.Cookie, ""}, "newbie", "secret1", "secret1", 403,
         "did not come from this site"},
        {TForm{"", form.Token}, "newbie", "secret1", "secret1", 403, "did not come from this site"},
        {TForm{form.Cookie, std::string(64, 'a')}, "newbie", "secret1", "secret1", 403,
         "did not come"},
    };
    for (const TCase& c : cases) {
        const auto res = Register(c.Form, c.Name, c.Password, c.Again);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.Status) << c.Name << " " << c.Password;
        EXPECT_NE(res->body.find(c.Text), std::string::npos) << c.Name << ": " << res->body;
    }
    // Most rows tried the name newbie, so a 404 here shows that no refused post created the member
    // after all.
    const auto missing = Http->Get("/players/newbie");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(WebSiteTest, AnAddressMayRegisterOnlyAFewTimesAMinute) {
    const TForm form = GetForm();
    int refused = 0;
    // Seven posts with two refusals means that five get past the limit. The names p0 to p6 differ,
    // so no post meets a name taken by an earlier one.
    for (int i = 0; i < 7; ++i) {
        const auto res = Register(form, "p" + std::to_string(i), "secret1", "secret1");
        ASSERT_TRUE(res);
        if (res->status == 429) ++refused;
    }
    EXPECT_EQ(refused, 2);
}

// Registration with roomy limits per address, so that every case gets to the name.
class WebSiteNamesTest : public WebSiteTest {
protected:
    void SetUp() override {
        FOptions.RegistrationsPerAddress = 100;
        FOptions.RegistrationsAll = 100;
        // The home page is polled until the bots are in: a poll given up on a loaded machine
        // holds its slot till its deadline, and the cap is not what these cases check.
        FOptions.Web.MaxPerAddress = 100;
        // Called last because it starts the server, which has to find the limits already set.
        WebSiteTest::SetUp();
    }
};

TEST_F(WebSiteNamesTest, NamesWithoutALetterOrHeldInTheGameAreRefused) {
    // The client lives to the end of the test, so the name is still held when the table tries it
    // in lower case.
    auto gus = Guest("Gus");
    const std::string bot(server::BotNames()[0]);
    // The bots are in their room once the home page names them.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto home = Http->Get("/");
            return home && home->body.find(bot) != std::string::npos;
        },
        30s, 100ms));
    const TForm form = GetForm();
    const struct {
        std::string Name;
        const char* Text;
    } cases[] = {
        {".", "at least one letter or digit"},    {"..", "at least one letter or digit"},
        {"-_.", "at least one letter or digit"},  {"gus", "is in use in the game right now"},
        {bot, "is in use in the game right now"},
    };
    for (const auto& c : cases) {
        const auto res = Register(form, c.Name, "secret1", "secret1");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << c.Name;
        EXPECT_NE(res->body.find(c.Text), std::string::npos) << c.Name << ": " << res->body;
    }
    // The guest keeps the name and its owner is not a member of the same name.
    const auto missing = Http->Get("/players/gus");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The counterpart of the refused names: a single letter among the punctuation is enough.
    const auto fine = Register(form, "_x.", "secret1", "secret1");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200) << fine->body;
}

class WebSiteCapTest : public WebSiteTest {
protected:
    void SetUp() override {
        // Far above the five posts of the test, so that only the limit shared by all addresses can
        // refuse one.
        FOptions.RegistrationsPerAddress = 100;
        FOptions.RegistrationsAll = 3;
        WebSiteTest::SetUp();
    }
};

TEST_F(WebSiteCapTest, AllAddressesTogetherMayRegisterOnlyAFewTimesAMinute) {
    const TForm form = GetForm();
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        const auto res = Register(form, "q" + std::to_string(i), "secret1", "secret1");
        ASSERT_TRUE(res);
        statuses.push_back(res->status);
        if (res->status == 429) {
            EXPECT_NE(res->body.find("Too many registrations at the moment"), std::string::npos)
                << res->body;
        }
    }
    // Comparing the whole list checks the order too: the first three posts use up
    // RegistrationsAll, and both later ones are refused.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
}

TEST(WebSitePages, ControlCharactersFromPlayersNeverReachThePageRaw) {
    server::TMemberRecord m;
    m.Name = "alice";
    m.FullName = "Al\x07ice";
    // Holds an escape, a CR LF pair, a lone LF, a DEL and U+009B, a control character that takes
    // two bytes in UTF-8.
    m.About = "\x1b[31mred\r\nnext\nthird\x7f end\xc2\x9b!";
    const std::string page = server::PlayerPage(m, false);
    const std::size_t start = page.find("<dt>Full name</dt>");
    ASSERT_NE(start, std::string::npos);
    const std::string shown = page.substr(start, page.find("</dl>") - start);
    for (const char c : shown) {
        // Where char is signed, a byte such as 0xc2 would be negative and pass for a control
        // character below 0x20. The cast keeps it at 194.
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE(u < 0x20 || u == 0x7f)
            << "raw control character " << int(u) << " in " << shown;
    }
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Al\\x07ice"), std::string::npos) << shown;
    // The CR LF pair gives one line break and not two, the lone LF gives another, and U+009B is
    // written by its code point as \x9B, without its lead byte.
    EXPECT_NE(shown.find("\\x1B[31mred<br>next<br>third\\x7F end\\x9B!"), std::string::npos)
        << shown;
}

TEST(WebSitePages, MarkupFromPlayersIsShownAsText) {
    server::TMemberRecord m;
    m.Name = "<b>x</b>";
    m.About = "\"quoted\" & <script>alert(1)</script>";
    // The quote in the file name would end an HTML attribute early and let onerror start a new
    // one.
    m.PhotoFile = "u1.jpg\"onerror=\"x";
    const std::string page = server::PlayerPage(m, false);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>x</b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;quoted&quot; &amp; &lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("\"onerror"), std::string::npos);

    server::TSiteSnapshot lobby;
    lobby.Rooms.push_back({1, "<i>Room</i>", "a & b", false, true, "voting", {"<img src=x>"}});
    const std::string home = server::HomePage(lobby, {m});
    EXPECT_EQ(home.find("<img src=x>"), std::string::npos);
    EXPECT_EQ(home.find("<i>Room</i>"), std::string::npos);
    // In a link the name is percent-encoded, not HTML-escaped. The slash becomes %2F as well, or
    // it would split the name into two path segments.
    EXPECT_NE(home.find("href=\"/players/%3Cb%3Ex%3C%2Fb%3E\""), std::string::npos);
}

TEST(FormGuard, TokensBelongToTheirCookie) {
    server::TFormGuard guard;
    const std::string a = guard.NewCookie(), b = guard.NewCookie();
    EXPECT_NE(a, b);
    EXPECT_TRUE(guard.Check(a, guard.TokenFor(a)));
    EXPECT_FALSE(guard.Check(b, guard.TokenFor(a)));
    // An empty cookie is refused even with the token made for it, so a request without a cookie
    // cannot pass by matching nothing with nothing.
    EXPECT_FALSE(guard.Check("", guard.TokenFor("")));
    // The same cookie and token fail with a second guard, so a token is good only with the guard
    // that made it.
    server::TFormGuard other;
    EXPECT_FALSE(other.Check(a, guard.TokenFor(a)));
    EXPECT_EQ(server::TFormGuard::CookieFrom("x=1; zumvo_form=abc; y=2"), "abc");
    // The name must match as a whole: a bare search for zumvo_form= would find it inside
    // my_zumvo_form and return abc.
    EXPECT_EQ(server::TFormGuard::CookieFrom("my_zumvo_form=abc"), "");
}

}  // namespace
}  // namespace kep::test
