#include "server/uWebSide.h"

#include "platform/uDateTime.h"
#include "server/uFormGuard.h"
#include "server/uLog.h"
#include "server/uNames.h"
#include "platform/uText.h"

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <semaphore>
#include <sstream>
#include <thread>

namespace kep::server {

namespace {

namespace fs = std::filesystem;

const char* ContentType(const std::string& name) {
    const std::string lower = LowerAscii(name);
    if (lower.ends_with(".png")) return "image/png";
    if (lower.ends_with(".gif")) return "image/gif";
    if (lower.ends_with(".bmp")) return "image/bmp";
    return "image/jpeg";
}

// The file only when the name is a plain name and the file lies inside the folder itself.
bool ReadServedFile(const std::string& folder, const std::string& name, std::string& content) {
    if (!IsSafeFileName(name)) return false;
    std::error_code error;
    const fs::path base = fs::canonical(folder, error);
    if (error) return false;
    const fs::path file = fs::canonical(base / name, error);
    if (error || file.parent_path() != base || !fs::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

void Refuse(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain");
}

} // namespace

struct TWebSide::TImpl {
    explicit TImpl(TWebConfig config) : Config(std::move(config)), Server(Config.Http) {}

    TWebConfig Config;
    TGuardedHttpServer Server;
    std::thread Thread;
    std::mutex Lock;  // guards Accounts and GameAddress
    std::unique_ptr<TAccounts> Accounts;
    std::string GameAddress;
    TSiteSnapshot Lobby;
    TFormGuard Forms;
    std::unique_ptr<TRateLimit> Registrations;
    std::unique_ptr<std::counting_semaphore<>> Checks;  // password checks at once
    std::mutex PhotoLock;  // one photo decoded at a time: a decoded photo is large

    static void Html(httplib::Response& res, std::string page, int status = 200) {
        res.status = status;
        res.set_header("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-store");
        res.set_content(std::move(page), "text/html; charset=utf-8");
    }

    void Home(httplib::Response& res) {
        TSiteSnapshot lobby;
        std::vector<TMemberRecord> top;
        {
            std::lock_guard<std::mutex> g(Lock);
            lobby = Lobby;
            top = Accounts->TopMembers(10);
        }
        Html(res, HomePage(lobby, top));
    }

    // The form with a cookie of its own, so that only a browser that got the form here can
    // send it back.
    void RegisterForm(const httplib::Request& req, httplib::Response& res, const std::string& message,
                      bool error, const std::string& name, int status = 200) {
        std::string cookie = TFormGuard::CookieFrom(req.get_header_value("Cookie"));
        if (cookie.size() != 48) cookie = Forms.NewCookie();
        res.set_header("Set-Cookie", std::string(TFormGuard::kCookieName) + "=" + cookie +
                                         "; Path=/register; HttpOnly; SameSite=Strict");
        Html(res, RegisterPage(Forms.TokenFor(cookie), message, error, name), status);
    }

    void Register(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.has_param("name") ? req.get_param_value("name") : std::string();
        const std::string password = req.has_param("password") ? req.get_param_value("password") : std::string();
        const std::string again = req.has_param("password2") ? req.get_param_value("password2") : std::string();
        const std::string token = req.has_param("token") ? req.get_param_value("token") : std::string();
        if (!Forms.Check(TFormGuard::CookieFrom(req.get_header_value("Cookie")), token)) {
            RegisterForm(req, res, "The form has expired or did not come from this site. Please try again.", true,
                         name, 403);
            return;
        }
        if (!Registrations->Allow(req.remote_addr)) {
            RegisterForm(req, res, "Too many registrations from your address; please wait a minute.", true, name,
                         429);
            return;
        }
        if (password != again) {
            RegisterForm(req, res, "The two passwords differ.", true, name, 400);
            return;
        }
        try {
            std::lock_guard<std::mutex> g(Lock);
            Accounts->AddMember(name, password, false, Now());
        } catch (const EAccount& e) {
            RegisterForm(req, res, e.what(), true, name, 400);
            return;
        }
        LogInfo("registered " + name + " from the web site");
        Html(res, RegisteredPage(name));
    }

    void Player(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches.size() > 1 ? req.matches[1].str() : std::string();
        std::optional<TMemberRecord> member;
        bool online = false;
        {
            std::lock_guard<std::mutex> g(Lock);
            member = Accounts->FindMember(name);
            if (member)
                for (const TSiteRoom& room : Lobby.Rooms)
                    for (const std::string& p : room.Players)
                        if (SameText(p, member->Name)) online = true;
        }
        if (!member) {
            Html(res, NotFoundPage("There is no player called \"" + name + "\"."), 404);
            return;
        }
        Html(res, PlayerPage(*member, online));
    }

    void ServeFolder(const std::string& folder, const httplib::Request& req, httplib::Response& res) {
        std::string content;
        const std::string name = req.matches.size() > 1 ? req.matches[1].str() : std::string();
        if (!ReadServedFile(folder, name, content)) {
            Refuse(res, 404, "Not found");
            return;
        }
        res.set_content(std::move(content), ContentType(name));
    }

    void Upload(const httplib::Request& req, httplib::Response& res) {
        if (!req.is_multipart_form_data()) {
            Refuse(res, 400, "Expected a multipart form with username, password and photo");
            return;
        }
        if (!req.has_file("username") || !req.has_file("password") || !req.has_file("photo")) {
            Refuse(res, 400, "The form needs the fields username, password and photo");
            return;
        }
        const std::string name = req.get_file_value("username").content;
        const std::string password = req.get_file_value("password").content;
        const std::string& photo = req.get_file_value("photo").content;
        TPasswordGuard& guard = *Config.Passwords;
        if (const int64_t wait = guard.Begin(req.remote_addr, name); wait > 0) {
            Refuse(res, 429, TPasswordGuard::Refusal(wait) + "; the photo was not stored");
            return;
        }
        if (!Checks->try_acquire_for(std::chrono::seconds(3))) {
            guard.Cancel(req.remote_addr, name);
            Refuse(res, 503, kPasswordsBusyText);
            return;
        }
        std::optional<TMemberRecord> member;
        bool ok = false;
        try {
            {
                std::lock_guard<std::mutex> g(Lock);
                member = Accounts->FindMember(name);
            }
            ok = member && VerifyPassword(member->PasswordHash, password);
        } catch (...) {
            Checks->release();
            guard.Cancel(req.remote_addr, name);
            throw;
        }
        Checks->release();
        guard.Finish(req.remote_addr, name, ok);
        if (!ok) {
            Refuse(res, 403, "Wrong user name or password; the photo was not stored");
            return;
        }
        char file[32];
        std::snprintf(file, sizeof file, "u%d.jpg", static_cast<int>(member->Id));
        try {
            std::lock_guard<std::mutex> one(PhotoLock);
            StorePhoto({reinterpret_cast<const uint8_t*>(photo.data()), photo.size()},
                       (fs::path(Config.PhotosDir) / file).string(), Config.PhotoLimits);
        } catch (const EPhoto& e) {
            Refuse(res, 400, e.what());
            return;
        }
        {
            std::lock_guard<std::mutex> g(Lock);
            Accounts->SetPhoto(member->Id, file);
        }
        LogInfo("new photo for " + member->Name);
        if (Config.OnPhotoChanged) Config.OnPhotoChanged(member->Id, file);
        res.set_content("OK: your photo is stored\n", "text/plain");
    }
};

TWebSide::TWebSide(TWebConfig config) : FImpl(std::make_unique<TImpl>(std::move(config))) {
    FImpl->Accounts = std::make_unique<TAccounts>(FImpl->Config.DatabasePath, FImpl->Config.HashCost);
    fs::create_directories(FImpl->Config.PhotosDir);
    TImpl& impl = *FImpl;
    httplib::Server& server = impl.Server;
    server.set_payload_max_length(impl.Config.PhotoLimits.MaxBytes + 64 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    impl.Checks = std::make_unique<std::counting_semaphore<>>(std::max(1, impl.Config.PasswordChecks));
    if (!impl.Config.Passwords) {
        const auto started = std::chrono::steady_clock::now();
        impl.Config.Passwords = std::make_shared<TPasswordGuard>(TPasswordGuardLimits{}, [started] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        });
    }
    impl.Registrations = std::make_unique<TRateLimit>(impl.Config.RegistrationsPerMinute, std::chrono::seconds(60));
    server.Get("/", [&impl](const httplib::Request&, httplib::Response& res) { impl.Home(res); });
    server.Get("/register", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.RegisterForm(req, res, std::string(), false, std::string());
    });
    server.Post("/register", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.Register(req, res);
    });
    server.Get(R"(/players/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.Player(req, res);
    });
    server.Get("/hostsa.txt", [&impl](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> g(impl.Lock);
        res.set_content(impl.GameAddress + "\r\nclient_ver=1.5\r\nserver_ver=1.5\r\n", "text/plain");
    });
    server.Get(R"(/pictures/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
        if (impl.Config.PictureServed && !impl.Config.PictureServed(req.matches[1].str())) {
            Refuse(res, 404, "Not found");
            return;
        }
        impl.ServeFolder(impl.Config.PicturesDir, req, res);
    });
    server.Get(R"(/photos/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.ServeFolder(impl.Config.PhotosDir, req, res);
    });
    server.Post("/kep/uploadphoto.php", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.Upload(req, res);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string text = "unknown error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
        LogError("web side: " + text);
        Refuse(res, 500, "The server could not answer that request");
    });
}

TWebSide::~TWebSide() { Stop(); }

int TWebSide::Bind() {
    httplib::Server& server = FImpl->Server;
    const std::string& host = FImpl->Config.Bind;
    // cpp-httplib's own options set SO_REUSEPORT, with which a second service binds the same
    // port and takes half its requests; a taken port must fail the start instead.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (FImpl->Config.Port == 0) {
        FPort = server.bind_to_any_port(host);
        if (FPort <= 0) throw Exception("cannot bind the web side to " + host + ", any port");
    } else {
        if (!server.bind_to_port(host, FImpl->Config.Port))
            throw Exception("cannot bind the web side to " + host + ":" +
                            std::to_string(FImpl->Config.Port));
        FPort = FImpl->Config.Port;
    }
    return FPort;
}

void TWebSide::SetGameAddress(const std::string& hostPort) {
    std::lock_guard<std::mutex> g(FImpl->Lock);
    FImpl->GameAddress = hostPort;
}

void TWebSide::SetLobbySnapshot(TSiteSnapshot snapshot) {
    std::lock_guard<std::mutex> g(FImpl->Lock);
    FImpl->Lobby = std::move(snapshot);
}

void TWebSide::Start() {
    FImpl->Thread = std::thread([this] { FImpl->Server.listen_after_bind(); });
    // A stop that came before the loop runs would be lost, and the join would wait forever.
    for (int i = 0; i < 5000 && !FImpl->Server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TWebSide::Stop() {
    if (!FImpl) return;
    FImpl->Server.stop();
    if (FImpl->Thread.joinable()) FImpl->Thread.join();
}

} // namespace kep::server
