#include "server/uWebSide.h"

#include "server/uLog.h"
#include "server/uNames.h"
#include "platform/uText.h"

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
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
    TWebConfig Config;
    httplib::Server Server;
    std::thread Thread;
    std::mutex Lock;  // guards Accounts and GameAddress
    std::unique_ptr<TAccounts> Accounts;
    std::string GameAddress;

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
        std::optional<TMemberRecord> member;
        {
            std::lock_guard<std::mutex> g(Lock);
            member = Accounts->FindMember(name);
        }
        if (!member || !VerifyPassword(member->PasswordHash, password)) {
            Refuse(res, 403, "Wrong user name or password; the photo was not stored");
            return;
        }
        char file[32];
        std::snprintf(file, sizeof file, "u%d.jpg", static_cast<int>(member->Id));
        try {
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

TWebSide::TWebSide(TWebConfig config) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Config = std::move(config);
    FImpl->Accounts = std::make_unique<TAccounts>(FImpl->Config.DatabasePath, FImpl->Config.HashCost);
    fs::create_directories(FImpl->Config.PhotosDir);
    TImpl& impl = *FImpl;
    httplib::Server& server = impl.Server;
    server.set_payload_max_length(impl.Config.PhotoLimits.MaxBytes + 64 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.Get("/hostsa.txt", [&impl](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> g(impl.Lock);
        res.set_content(impl.GameAddress + "\r\nclient_ver=1.5\r\nserver_ver=1.5\r\n", "text/plain");
    });
    server.Get(R"(/pictures/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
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
