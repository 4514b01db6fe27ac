#include "server/uWebSite.h"

#include "protocol/uVocabulary.h"

#include <cstdio>

namespace kep::server {

namespace {

constexpr const char* kStyle = R"css(
body{margin:0;font:15px/1.5 "Liberation Sans",Arial,sans-serif;background:#eeeded;color:#1d1d1f}
header{background:linear-gradient(#0a4c8f,#003873);color:#fff;padding:18px 0 16px}
header a{color:#fff;text-decoration:none}
.wrap{max-width:860px;margin:0 auto;padding:0 20px}
header h1{margin:0;font-size:28px;letter-spacing:.5px}
header p{margin:2px 0 0;opacity:.85}
nav{float:right;margin-top:8px}nav a{margin-left:18px;font-weight:bold}
main{padding:8px 0 40px}
section{background:#fff;border:1px solid #d4d2d1;border-radius:10px;padding:4px 20px 16px;
  margin:18px 0}
h2{font-size:19px;color:#003873;margin:14px 0 8px}
table{border-collapse:collapse;width:100%}
th,td{text-align:left;padding:6px 8px;border-bottom:1px solid #e4e2e1;vertical-align:top}
th{font-size:13px;color:#6e6e6e;font-weight:normal;text-transform:uppercase;letter-spacing:.5px}
.tag{display:inline-block;font-size:12px;padding:1px 8px;border-radius:9px;background:#e8eef6;
  color:#003873;margin-right:4px}
.state{color:#8a5a00;font-weight:bold}.muted{color:#6e6e6e}
form p{margin:10px 0}label{display:block;font-weight:bold;margin-bottom:3px}
input[type=text],input[type=password]{font:inherit;padding:7px 9px;width:260px;
  border:1px solid #b7b9bc;border-radius:6px;background:#fbfbfb}
button{font:inherit;font-weight:bold;color:#fff;background:#003873;border:0;border-radius:6px;
  padding:8px 22px;cursor:pointer}
.note{padding:8px 12px;border-radius:6px;background:#fffde0;border:1px solid #e4d98a}
.error{background:#fdecea;border-color:#e6a39b}
.photo{float:right;max-width:200px;max-height:200px;border-radius:8px;border:1px solid #d4d2d1;
  margin:0 0 10px 16px}
dl{display:grid;grid-template-columns:160px 1fr;gap:4px 12px}dt{color:#6e6e6e}dd{margin:0}
)css";

// Takes the title raw and the body as finished HTML. A title escaped by the caller would be
// escaped twice and show its entities; raw text left in the body would act as markup.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           HtmlEscape(title) + "</title><style>" + kStyle +
           "</style></head><body><header><div class=\"wrap\"><nav><a href=\"/\">Home</a>"
           "<a href=\"/register\">Register</a></nav><h1><a href=\"/\">Zumvo</a></h1>"
           "<p>Wendle: caption the picture, vote for the best, win Tokens.</p></div></header>"
           "<main class=\"wrap\">" +
           body + "</main></body></html>\n";
}

std::string Number(int64_t n) { return std::to_string(n); }

// An index without a rank gives an empty string, so the cell stays blank.
std::string RankName(int32_t tokens) {
    const TRank* rank = RankAt(RankIndexForTokens(tokens));
    return rank ? std::string(rank->Name) : std::string();
}

// The address is escaped for two readers: PathEscape for the URL, then HtmlEscape for the
// attribute it stands in. The visible name needs only the second, so "a b" links to /players/a%20b
// and still reads "a b".
std::string PlayerLink(const std::string& name) {
    return "<a href=\"/players/" + HtmlEscape(PathEscape(name)) + "\">" + HtmlEscape(name) + "</a>";
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PlayerText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A line break the player typed (CR LF, LF or CR alone) stays a line break.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "<br>";
            continue;
        }
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7f || c1) {
            // Other control characters are shown as what they are, never sent on raw.
            const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : c;
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
            continue;
        }
        out += HtmlEscape(text.substr(i, 1));
    }
    return out;
}

std::string PathEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
            c == '_' || c == '-' || c == '.') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string HomePage(const TSiteSnapshot& lobby, const std::vector<TMemberRecord>& top) {
    std::string body =
        "<section><h2>The game</h2><p>Every round shows a picture. Everybody in the room writes "
        "a caption for it before the time runs out, then everybody votes for the best one. The "
        "round's winner gets a point (if they voted too); after the final round the player with "
        "the most points wins the game and a Token, and Tokens take you up the ranks. Chat with "
        "the room all the while.</p><p>Play as a guest at once, or <a href=\"/register\">register "
        "a nickname</a> to keep your points, Tokens and rank.</p></section>";

    body += "<section><h2>Rooms</h2><p class=\"muted\">" +
            Number(static_cast<int64_t>(lobby.Online)) +
            (lobby.Online == 1 ? " player" : " players") + " online now.</p>";
    if (lobby.Rooms.empty()) {
        body += "<p class=\"muted\">No rooms.</p>";
    } else {
        body += "<table><tr><th>Room</th><th>Game</th><th>Playing now</th></tr>";
        for (const TSiteRoom& room : lobby.Rooms) {
            body += "<tr><td><b>" + HtmlEscape(room.Name) + "</b><br><span class=\"tag\">" +
                    std::string(room.MembersOnly ? "Members Only" : "Open House") +
                    "</span><span class=\"tag\">" + std::string(room.Clean ? "Clean" : "Dirty") +
                    "</span><br><span class=\"muted\">" + HtmlEscape(room.Description) +
                    "</span></td><td>";
            body += room.State.empty()
                        ? std::string("<span class=\"muted\">waiting</span>")
                        : "<span class=\"state\">" + HtmlEscape(room.State) + "</span>";
            body += "</td><td>";
            if (room.Players.empty()) body += "<span class=\"muted\">nobody</span>";
            for (std::size_t i = 0; i < room.Players.size(); ++i)
                body += (i ? ", " : "") + HtmlEscape(room.Players[i]);
            body += "</td></tr>";
        }
        body += "</table>";
    }
    body += "</section><section><h2>Top players</h2>";
    if (top.empty()) {
        body += "<p class=\"muted\">Nobody has registered yet: be the first.</p>";
    } else {
        body +=
            "<table><tr><th>#</th><th>Player</th><th>Rank</th><th>Points</th><th>Tokens</th></tr>";
        int place = 0;
        for (const TMemberRecord& m : top)
            body += "<tr><td>" + Number(++place) + "</td><td>" + PlayerLink(m.Name) + "</td><td>" +
                    HtmlEscape(RankName(m.Tokens)) + "</td><td>" + Number(m.Points) + "</td><td>" +
                    Number(m.Tokens) + "</td></tr>";
        body += "</table>";
    }
    body += "</section>";
    return Page("Zumvo: Wendle", body);
}

std::string RegisterPage(const std::string& formToken, const std::string& message, bool error,
                         const std::string& name) {
    std::string body = "<section><h2>Register a nickname</h2>";
    if (!message.empty())
        body += "<p class=\"note" + std::string(error ? " error" : "") + "\">" +
                HtmlEscape(message) + "</p>";
    body +=
        "<p class=\"muted\">A name of up to 20 letters, digits, <code>_</code>, <code>-</code> and "
        "<code>.</code>; a password of 4 to 16 characters. Log on with them in the game as a "
        "member.</p><form method=\"post\" action=\"/register\">"
        "<input type=\"hidden\" name=\"token\" value=\"" +
        HtmlEscape(formToken) +
        "\"><p><label for=\"name\">Name</label><input type=\"text\" id=\"name\" name=\"name\" "
        "maxlength=\"20\" required autofocus value=\"" +
        HtmlEscape(name) +
        "\"></p><p><label for=\"password\">Password</label><input type=\"password\" "
        "id=\"password\" name=\"password\" maxlength=\"16\" required></p><p><label "
        "for=\"password2\">The same again</label><input type=\"password\" id=\"password2\" "
        "name=\"password2\" maxlength=\"16\" required></p><p><button "
        "type=\"submit\">Register</button></p></form></section>";
    return Page("Register - Zumvo", body);
}

std::string RegisteredPage(const std::string& name) {
    return Page(
        "Registered - Zumvo",
        "<section><h2>Welcome, " + HtmlEscape(name) +
            "!</h2><p class=\"note\">Your nickname is registered. Log on in the game with it "
            "and your password as a member.</p><p>" +
            PlayerLink(name) + ": your page.</p></section>");
}

std::string PlayerPage(const TMemberRecord& m, bool online) {
    std::string body = "<section>";
    if (!m.PhotoFile.empty())
        body += "<img class=\"photo\" src=\"/photos/" + HtmlEscape(PathEscape(m.PhotoFile)) +
                "\" alt=\"Photo of " + HtmlEscape(m.Name) + "\">";
    body += "<h2>" + HtmlEscape(m.Name) + "</h2><p class=\"muted\">" +
            std::string(online ? "Online now." : "Not online.") + "</p><dl><dt>Rank</dt><dd>" +
            HtmlEscape(RankName(m.Tokens)) + "</dd><dt>Points</dt><dd>" + Number(m.Points) +
            "</dd><dt>Tokens</dt><dd>" + Number(m.Tokens) + "</dd><dt>Captions sent</dt><dd>" +
            Number(m.CaptionsSent) + "</dd><dt>Captions won</dt><dd>" + Number(m.CaptionsWon) +
            "</dd>";
    if (!m.FullName.empty()) body += "<dt>Full name</dt><dd>" + PlayerText(m.FullName) + "</dd>";
    if (!m.About.empty()) body += "<dt>About</dt><dd>" + PlayerText(m.About) + "</dd>";
    body += "</dl></section>";
    return Page(m.Name + " - Zumvo", body);
}

std::string NotFoundPage(const std::string& what) {
    return Page("Not found - Zumvo",
                "<section><h2>Not found</h2><p>" + HtmlEscape(what) +
                    "</p><p><a href=\"/\">Back to the home page</a></p></section>");
}

}  // namespace kep::server
