/*
 * Answers the game's web requests from one HTTP server with its own thread and its own connection
 * to the accounts database: HTML pages, registration, the server list, pictures, photos and photo
 * uploads. The constructor opens the database and sets up the routes, Bind takes the port, Start
 * runs the loop and Stop ends it, in that order. The game side hands in its address and lobby
 * snapshots, which are swapped under a short lock and read by the web threads. Database work has a
 * separate lock, and password hashing runs outside both.
 */
#include "server/uWebSide.h"

#include "platform/uDateTime.h"
#include "server/uByteRanges.h"
#include "server/uFormGuard.h"
#include "server/uLog.h"
#include "server/uNames.h"
#include "server/uPictures.h"
#include "platform/uText.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <semaphore>
#include <thread>

namespace kep::server {

namespace {

namespace fs = std::filesystem;

// Goes by the name's ending, ignoring case: "A.PNG" gives image/png. A name with none of the three
// endings is sent as JPEG.
const char* ContentType(const std::string& name) {
    const std::string lower = LowerAscii(name);
    if (lower.ends_with(".png")) return "image/png";
    if (lower.ends_with(".gif")) return "image/gif";
    if (lower.ends_with(".bmp")) return "image/bmp";
    return "image/jpeg";
}

// An open file served from; the answer reads it piece by piece, so an answer never holds
// more than one piece in memory, and a file replaced meanwhile is served as it was.
struct TServedFile {
    int Fd = -1;
    uint64_t Size = 0;
    TServedFile() = default;
    // A copy would hold the same descriptor and close it a second time, so the file is passed
    // around by shared_ptr.
    TServedFile(const TServedFile&) = delete;
    TServedFile& operator=(const TServedFile&) = delete;
    ~TServedFile() {
        if (Fd >= 0) ::close(Fd);
    }
};

// The file only when the name is a plain picture name and the file lies inside the folder
// itself (so nothing else in the data folder, the database least of all, is ever opened).
std::shared_ptr<TServedFile> OpenServedFile(const std::string& folder, const std::string& name) {
    if (!IsSafeFileName(name) || !IsPictureName(name)) return nullptr;
    std::error_code error;
    // Both paths are resolved through links and "..", so the comparison below is between real
    // places: a link in the folder that leads elsewhere has another parent and is refused.
    const fs::path base = fs::canonical(folder, error);
    if (error) return nullptr;
    const fs::path file = fs::canonical(base / name, error);
    if (error || file.parent_path() != base || !fs::is_regular_file(file, error)) return nullptr;
    auto served = std::make_shared<TServedFile>();
    // The file can change between the checks above and this call. O_NOFOLLOW fails if a link has
    // taken its place, and the type and size are then read from the open descriptor, so they
    // belong to the file that is sent.
    served->Fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (served->Fd < 0 || ::fstat(served->Fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    served->Size = static_cast<uint64_t>(st.st_size);
    return served;
}

// A piece of an answer: fixed text (a part's head) or a stretch of the file.
struct TAnswerPiece {
    // A non-empty Text makes this a text piece, and First and Length are then ignored.
    std::string Text;
    uint64_t First = 0;
    uint64_t Length = 0;  // of the file stretch; 0 for text
};

// Streams pieces through sink, one buffer at a time.
class TFileAnswer {
public:
    // The sum becomes the length announced to the client, so it has to count each piece just as
    // Write does.
    TFileAnswer(std::shared_ptr<TServedFile> file, std::vector<TAnswerPiece> pieces)
        : FFile(std::move(file)), FPieces(std::move(pieces)) {
        for (const TAnswerPiece& p : FPieces) FLength += p.Text.empty() ? p.Length : p.Text.size();
    }
    uint64_t Length() const { return FLength; }

    // offset counts from the start of the whole answer, and one call writes from one piece only;
    // the library calls again for the rest. With an 80-byte head followed by a file stretch of
    // First 1000 and Length 500, offset 100 skips the head, leaves inside at 20 and reads from
    // file position 1020, at most 480 bytes.
    bool Write(uint64_t offset, uint64_t length, httplib::DataSink& sink) {
        uint64_t at = 0;
        for (const TAnswerPiece& p : FPieces) {
            const uint64_t size = p.Text.empty() ? p.Length : p.Text.size();
            if (offset >= at + size) {
                at += size;
                continue;
            }
            const uint64_t inside = offset - at;
            const uint64_t n = std::min<uint64_t>({size - inside, length, kPiece});
            if (!p.Text.empty())
                return sink.write(p.Text.data() + inside, static_cast<std::size_t>(n));
            FBuffer.resize(kPiece);
            // pread takes its position as an argument, so no seek state has to be kept between
            // calls. A short read is fine: only the bytes obtained are passed on, and the next
            // call starts after them.
            const ssize_t got = ::pread(FFile->Fd, FBuffer.data(), static_cast<std::size_t>(n),
                                        static_cast<off_t>(p.First + inside));
            // A file cut short meanwhile ends the answer early rather than padding it.
            if (got <= 0) return false;
            return sink.write(FBuffer.data(), static_cast<std::size_t>(got));
        }
        return false;
    }

private:
    static constexpr uint64_t kPiece = 64 * 1024;
    std::shared_ptr<TServedFile> FFile;
    std::vector<TAnswerPiece> FPieces;
    uint64_t FLength = 0;
    std::vector<char> FBuffer;
};

// Turns the Range header into one of four answers: 416 with the file's size, 200 with the whole
// file, 206 with one stretch, or 206 as multipart with a head before each stretch. The body is
// only described here; the bytes are read later by TFileAnswer.
void AnswerWithFile(const httplib::Request& req, httplib::Response& res,
                    std::shared_ptr<TServedFile> file, const std::string& type) {
    const uint64_t size = file->Size;
    const TRangePlan plan = PlanByteRanges(req.get_header_value("Range"), size);
    res.set_header("Accept-Ranges", "bytes");
    std::vector<TAnswerPiece> pieces;
    std::string contentType = type;
    if (plan.Answer == TRangeAnswer::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("That part of the file does not exist\n", "text/plain");
        return;
    }
    // The last position in Content-Range is inclusive, hence the minus one: First 100 and Length
    // 50 of a 1000-byte file give "bytes 100-149/1000".
    const auto span = [size](const TByteRange& r) {
        return "bytes " + std::to_string(r.First) + "-" + std::to_string(r.First + r.Length - 1) +
               "/" + std::to_string(size);
    };
    if (plan.Answer == TRangeAnswer::Whole) {
        res.status = 200;
        pieces.push_back({{}, 0, size});
    } else if (plan.Ranges.size() == 1) {
        res.status = 206;
        res.set_header("Content-Range", span(plan.Ranges[0]));
        pieces.push_back({{}, plan.Ranges[0].First, plan.Ranges[0].Length});
    } else {
        res.status = 206;
        const std::string boundary = "zumvo-part-boundary";
        contentType = "multipart/byteranges; boundary=" + boundary;
        // Each range adds a head and a stretch, and one closing boundary follows, so two ranges
        // make five pieces. The line breaks around the boundaries are part of the format and are
        // counted in the length.
        for (const TByteRange& r : plan.Ranges) {
            pieces.push_back({"\r\n--" + boundary + "\r\nContent-Type: " + type +
                                  "\r\nContent-Range: " + span(r) + "\r\n\r\n",
                              0, 0});
            pieces.push_back({{}, r.First, r.Length});
        }
        pieces.push_back({"\r\n--" + boundary + "--\r\n", 0, 0});
    }
    // Empty stretches (an empty file) are left out: the writer asks only for bytes that are there.
    std::erase_if(pieces, [](const TAnswerPiece& p) { return p.Text.empty() && p.Length == 0; });
    auto answer = std::make_shared<TFileAnswer>(std::move(file), std::move(pieces));
    const auto length = static_cast<std::size_t>(answer->Length());
    // An empty file answered whole has no pieces left at this point, so it gets a plain empty body
    // instead of a provider.
    if (length == 0) {
        res.set_content(std::string(), contentType);
        return;
    }
    // The provider runs after this function has returned. Its copy of the shared pointer keeps the
    // answer, and with it the open file, alive until the library drops the provider.
    res.set_content_provider(
        length, contentType,
        [answer](std::size_t offset, std::size_t want, httplib::DataSink& sink) {
            return answer->Write(offset, want, sink);
        });
}

void Refuse(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain");
}

}  // namespace

// The methods here never take one of the three mutexes while holding another, so there is no order
// among them to keep. Upload does take Lock while holding a place in Checks, so nothing may wait
// for such a place under Lock.
struct TWebSide::TImpl {
    // Config is declared before Server and so is filled first; Server has to read from the member,
    // since the parameter has been moved from.
    explicit TImpl(TWebConfig config) : Config(std::move(config)), Server(Config.Http) {}

    TWebConfig Config;
    TGuardedHttpServer Server;
    std::thread Thread;
    std::mutex Lock;  // guards Accounts, the web side's own connection; web threads only
    std::unique_ptr<TAccounts> Accounts;
    // Guards only the copies the game thread hands over, so that it never waits for a web
    // thread's work.
    mutable std::mutex ShareLock;
    std::string GameAddress;
    // Starts as an empty snapshot, so a page asked for before the first SetLobbySnapshot still has
    // something to read.
    std::shared_ptr<const TSiteSnapshot> Lobby = std::make_shared<TSiteSnapshot>();
    TFormGuard Forms;
    std::unique_ptr<TRateLimit> Registrations;
    std::unique_ptr<TRateLimit> AllRegistrations;

    // Only the pointer is copied under the lock. The snapshot itself is const, so a page can be
    // built from it at leisure while a newer one takes its place.
    std::shared_ptr<const TSiteSnapshot> LobbyNow() const {
        std::lock_guard<std::mutex> g(ShareLock);
        return Lobby;
    }
    std::unique_ptr<std::counting_semaphore<>> Checks;  // password checks at once
    std::mutex PhotoLock;  // one photo decoded at a time: a decoded photo is large

    // The policy lets pages load only from this site and allows inline styles but no inline
    // scripts. no-store keeps the pages, the form with its token among them, out of caches.
    static void Html(httplib::Response& res, std::string page, int status = 200) {
        res.status = status;
        res.set_header("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-store");
        res.set_content(std::move(page), "text/html; charset=utf-8");
    }

    void Home(httplib::Response& res) {
        const std::shared_ptr<const TSiteSnapshot> lobby = LobbyNow();
        std::vector<TMemberRecord> top;
        {
            // The records are fetched into a local list, so the page is built without holding up
            // other users of the connection.
            std::lock_guard<std::mutex> g(Lock);
            top = Accounts->TopMembers(10);
        }
        Html(res, HomePage(*lobby, top));
    }

    // The form with a cookie of its own, so that only a browser that got the form here can
    // send it back.
    void RegisterForm(const httplib::Request& req, httplib::Response& res,
                      const std::string& message, bool error, const std::string& name,
                      int status = 200) {
        // A cookie of 48 characters is kept, so two forms open in one browser share it; a missing
        // one or one of another length is replaced. The token in the page is always made for the
        // cookie sent with it, since Register checks the two as a pair.
        std::string cookie = TFormGuard::CookieFrom(req.get_header_value("Cookie"));
        if (cookie.size() != 48) cookie = Forms.NewCookie();
        res.set_header("Set-Cookie", std::string(TFormGuard::kCookieName) + "=" + cookie +
                                         "; Path=/register; HttpOnly; SameSite=Strict");
        Html(res, RegisterPage(Forms.TokenFor(cookie), message, error, name), status);
    }

    // The cheap checks come first and the costly hash last: token, rate limits, equal passwords,
    // name and password rules, then a look-up of the name. Each refusal shows the form again with
    // the name filled in, but not the passwords.
    void Register(const httplib::Request& req, httplib::Response& res) {
        const std::string name =
            req.has_param("name") ? req.get_param_value("name") : std::string();
        const std::string password =
            req.has_param("password") ? req.get_param_value("password") : std::string();
        const std::string again =
            req.has_param("password2") ? req.get_param_value("password2") : std::string();
        const std::string token =
            req.has_param("token") ? req.get_param_value("token") : std::string();
        if (!Forms.Check(TFormGuard::CookieFrom(req.get_header_value("Cookie")), token)) {
            RegisterForm(req, res,
                         "The form has expired or did not come from this site. Please try again.",
                         true, name, 403);
            return;
        }
        // Asked before the common limit, so an address that is over its own allowance is turned
        // away without using up the one shared by all. Attempts that fail a later check have
        // passed through both.
        if (!Registrations->Allow(req.remote_addr)) {
            RegisterForm(req, res,
                         "Too many registrations from your address; please wait a minute.", true,
                         name, 429);
            return;
        }
        if (!AllRegistrations->Allow(std::string())) {
            RegisterForm(req, res, "Too many registrations at the moment; please wait a minute.",
                         true, name, 429);
            return;
        }
        if (password != again) {
            RegisterForm(req, res, "The two passwords differ.", true, name, 400);
            return;
        }
        std::string problem = NameProblem(name);
        if (problem.empty()) problem = PasswordProblem(password);
        if (problem.empty()) {
            std::lock_guard<std::mutex> g(Lock);
            // This spares the hash for a name already in use but does not settle the matter:
            // another registration can take the name while the hash is being made. The store step
            // below gives the final answer.
            if (Accounts->FindMember(name)) problem = TAccounts::TakenText(name);
        }
        if (!problem.empty()) {
            RegisterForm(req, res, problem, true, name, 400);
            return;
        }
        // Hashed outside every lock: it takes a good part of a second and tens of MiB.
        if (!Checks->try_acquire_for(std::chrono::seconds(3))) {
            RegisterForm(req, res, "The server is busy; please try again in a moment.", true, name,
                         503);
            return;
        }
        std::string hash;
        try {
            hash = HashPassword(password, Config.HashCost);
        } catch (...) {
            // Without this a failed hash would keep its place for good, and after enough of them
            // each registration and upload would be told the server is busy.
            Checks->release();
            throw;
        }
        Checks->release();
        TRegistration stored;
        // With a callback set, the member is stored by its owner; otherwise by this side's own
        // connection. Either way the outcome lands in stored: Refused becomes a 400 the visitor
        // can act on, NotStored a 503. A local success leaves stored as it was constructed.
        if (Config.AddMember) {
            stored = Config.AddMember(name, hash);
        } else {
            try {
                std::lock_guard<std::mutex> g(Lock);
                Accounts->AddMemberHashed(name, hash, false, Now());
            } catch (const EAccount& e) {
                stored = {TRegistration::Refused, e.what()};
            } catch (const ESqlite& e) {
                stored = {TRegistration::NotStored, e.what()};
            }
        }
        if (stored.Result == TRegistration::Refused) {
            RegisterForm(req, res, stored.Text, true, name, 400);
            return;
        }
        if (stored.Result == TRegistration::NotStored) {
            // The database's own text goes to the log only; the visitor gets a fixed sentence.
            LogError("registration of " + name + ": " + stored.Text);
            RegisterForm(
                req, res,
                "The server could not store your registration; nothing was registered. Please try "
                "again later.",
                true, name, 503);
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
        }
        if (member)
            for (const TSiteRoom& room : LobbyNow()->Rooms)
                for (const std::string& p : room.Players)
                    if (SameText(p, member->Name)) online = true;
        if (!member) {
            Html(res, NotFoundPage("There is no player called \"" + name + "\"."), 404);
            return;
        }
        Html(res, PlayerPage(*member, online));
    }

    // A bad name, a missing file and a file outside the folder all get the same 404. The content
    // type comes from the name in the request.
    void ServeFolder(const std::string& folder, const httplib::Request& req,
                     httplib::Response& res) {
        const std::string name = req.matches.size() > 1 ? req.matches[1].str() : std::string();
        std::shared_ptr<TServedFile> file = OpenServedFile(folder, name);
        if (!file) {
            Refuse(res, 404, "Not found");
            return;
        }
        AnswerWithFile(req, res, std::move(file), ContentType(name));
    }

    // Stores a member's photo after checking the password sent with it. Once the guard's Begin has
    // let an attempt in, each way out of the password check reports back to it: Finish with the
    // result, or Cancel when no result was reached. A new exit in that stretch must do the same
    // and release its place in Checks.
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
                // Held for the look-up only. The password check that follows is slow and would
                // otherwise stop other pages that need the database.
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
        // Built from the member's number, so the file name sent by the client plays no part and
        // each member has one path: Id 42 gives "u42.jpg". Even the longest int fits in the 32
        // bytes.
        std::snprintf(file, sizeof file, "u%d.jpg", static_cast<int>(member->Id));
        try {
            std::lock_guard<std::mutex> one(PhotoLock);
            StorePhoto({reinterpret_cast<const uint8_t*>(photo.data()), photo.size()},
                       (fs::path(Config.PhotosDir) / file).string(), Config.PhotoLimits);
        } catch (const EPhotoNotStored& e) {
            // A failure to store is logged and answered with 500; an EPhoto, below, is the
            // sender's to mend and gets 400 without a log entry.
            LogError("photo for " + member->Name + ": " + e.what());
            Refuse(res, 500, e.what());
            return;
        } catch (const EPhoto& e) {
            Refuse(res, 400, e.what());
            return;
        }
        // Comes after the file is written, so the database is not pointed at a photo that failed
        // to store.
        try {
            std::lock_guard<std::mutex> g(Lock);
            Accounts->SetPhoto(member->Id, file);
        } catch (const ESqlite& e) {
            LogError("photo for " + member->Name + ": " + e.what());
            Refuse(res, 500,
                   "The server could not store the photo in its database; please try again later");
            return;
        }
        LogInfo("new photo for " + member->Name);
        // Runs on the web thread that handles the request, after the database is updated and with
        // none of the mutexes here held.
        if (Config.OnPhotoChanged) Config.OnPhotoChanged(member->Id, file);
        res.set_content("OK: your photo is stored\n", "text/plain");
    }
};

// Leaves the server ready to bind but not yet listening. The handlers keep a reference to the
// TImpl, which stays at one heap address and owns the server, so it outlives them.
TWebSide::TWebSide(TWebConfig config) : FImpl(std::make_unique<TImpl>(std::move(config))) {
    FImpl->Accounts =
        std::make_unique<TAccounts>(FImpl->Config.DatabasePath, FImpl->Config.HashCost);
    fs::create_directories(FImpl->Config.PhotosDir);
    TImpl& impl = *FImpl;
    httplib::Server& server = impl.Server;
    // Leaves 64 KiB beyond the largest photo for the other fields and the multipart framing.
    server.set_payload_max_length(impl.Config.PhotoLimits.MaxBytes + 64 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    // A setting of zero or less would leave no place at all, and each registration and upload
    // would wait three seconds and then be refused.
    impl.Checks =
        std::make_unique<std::counting_semaphore<>>(std::max(1, impl.Config.PasswordChecks));
    // Upload uses the guard without testing the pointer, so one must exist before requests arrive.
    // This one has default limits and a clock in milliseconds from zero; it is a steady clock, so
    // setting the system time does not shift its waits.
    if (!impl.Config.Passwords) {
        const auto started = std::chrono::steady_clock::now();
        impl.Config.Passwords = std::make_shared<TPasswordGuard>(TPasswordGuardLimits{}, [started] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - started)
                .count();
        });
    }
    impl.Registrations =
        std::make_unique<TRateLimit>(impl.Config.RegistrationsPerMinute, std::chrono::seconds(60));
    impl.AllRegistrations = std::make_unique<TRateLimit>(impl.Config.AllRegistrationsPerMinute,
                                                         std::chrono::seconds(60));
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
    // Shared by the quick answer and the ordinary route, so both give the same text. It takes only
    // ShareLock, for the time of building a short string, and must not come to depend on the
    // database lock.
    const auto serverList = [&impl] {
        std::lock_guard<std::mutex> g(impl.ShareLock);
        return impl.GameAddress + "\r\nclient_ver=1.5\r\nserver_ver=1.5\r\n";
    };
    // The list is what a client needs first: answered without waiting for a web thread.
    impl.Server.SetQuickAnswer("/hostsa.txt", serverList);
    server.Get("/hostsa.txt", [serverList](const httplib::Request&, httplib::Response& res) {
        res.set_content(serverList(), "text/plain");
    });
    server.Get(
        R"(/pictures/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
            // When the check is set it decides by name before the disk is touched, and its refusal
            // looks the same as a missing file. Photos have no such check.
            if (impl.Config.PictureServed && !impl.Config.PictureServed(req.matches[1].str())) {
                Refuse(res, 404, "Not found");
                return;
            }
            impl.ServeFolder(impl.Config.PicturesDir, req, res);
        });
    server.Get(R"(/photos/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.ServeFolder(impl.Config.PhotosDir, req, res);
    });
    server.Post("/kep/uploadphoto.php", [&impl](const httplib::Request& req,
                                                httplib::Response& res) { impl.Upload(req, res); });
    // Catches what the handlers let through, such as the exceptions Register and Upload rethrow
    // after releasing their places. The log gets the exception's text, the client a fixed 500.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string text = "unknown error";
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                text = e.what();
            } catch (...) {}
            LogError("web side: " + text);
            Refuse(res, 500, "The server could not answer that request");
        });
}

// The thread must be joined before TImpl goes: its handlers use it, and destroying a joinable
// std::thread ends the program.
TWebSide::~TWebSide() { Stop(); }

// Must come before Start, which listens on the socket opened here. With port 0 the system picks a
// free port, and the return value is the way to learn which.
int TWebSide::Bind() {
    httplib::Server& server = FImpl->Server;
    const std::string& host = FImpl->Config.Bind;
    // cpp-httplib's own options set SO_REUSEPORT, with which a second service binds the same
    // port and takes half its requests; a taken port must fail the start instead.
    server.set_socket_options([](socket_t sock) {
        // Lets a restarted server take its port again while old connections are still in
        // TIME_WAIT.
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
    std::lock_guard<std::mutex> g(FImpl->ShareLock);
    FImpl->GameAddress = hostPort;
}

void TWebSide::SetLobbySnapshot(TSiteSnapshot snapshot) {
    auto fresh = std::make_shared<const TSiteSnapshot>(std::move(snapshot));
    // Declared before the guard, so it is destroyed after the unlock. If a page is still reading
    // the old snapshot, its own reference keeps it alive and that web thread frees it.
    std::shared_ptr<const TSiteSnapshot> old;
    std::lock_guard<std::mutex> g(FImpl->ShareLock);
    old = std::move(FImpl->Lobby);  // freed after the lock, by the game thread
    FImpl->Lobby = std::move(fresh);
}

// Returns once the loop runs, or after 5000 sleeps of a millisecond if it does not; it does not
// report which.
void TWebSide::Start() {
    FImpl->Thread = std::thread([this] { FImpl->Server.listen_after_bind(); });
    // A stop that came before the loop runs would be lost, and the join would wait forever.
    for (int i = 0; i < 5000 && !FImpl->Server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Can be called again: after the first join the thread is no longer joinable. The destructor
// relies on this when the owner has already stopped the server.
void TWebSide::Stop() {
    if (!FImpl) return;
    FImpl->Server.stop();
    if (FImpl->Thread.joinable()) FImpl->Thread.join();
}

}  // namespace kep::server
