/*
 * Runs an httplib server on a thread of its own and steers its answers by a table of routes, keyed
 * by decoded path, that the test fills in. A GET or POST goes through Begin, which records it and
 * settles unknown paths and due failures; HandleGet or HandlePost then answers the rest from a
 * copy of the route. Test calls and handlers run on different threads and share the tables under
 * Lock, while Changed wakes waiters. The constructor returns once the loop runs, and the
 * destructor raises Stopping before it joins the thread.
 */
#include "TestWebServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kep::test {

namespace {

// Settings of one path add up, and a GET ranks them: a due failure first, then a stall, then a
// trickle, then the plain body.
struct TRoute {
    std::string Body;
    std::string ContentType = "application/octet-stream";
    bool Served = false;
    int FailuresLeft = 0;  // negative: always
    int FailStatus = 500;
    bool Upload = false;
    bool Trickle = false;
    bool Stall = false;
    int TrickleBytes = 0;
    int IntervalMs = 0;
    int FirstDelayMs = 0;
    std::string Cookie;
};

}  // namespace

struct TTestWebServer::TImpl {
    httplib::Server Server;
    std::thread Thread;
    mutable std::mutex Lock;
    // Waiters of different kinds share this condition, so it is signalled with notify_all and each
    // wait tests its own predicate.
    mutable std::condition_variable Changed;
    std::map<std::string, TRoute> Routes;
    std::map<std::string, TTrickleEnd> TrickleEnds;
    std::vector<TWebRequest> Requests;
    std::vector<std::vector<TUploadPart>> Uploads;
    bool Stopping = false;

    // Records the request and answers a pending failure; the route, or null when the
    // request is answered already.
    std::optional<TRoute> Begin(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(Lock);
        // The order must follow the fields of TWebRequest. A header the client left out becomes an
        // empty string. Recording comes before the lookup, so requests answered with 404 are kept
        // too.
        Requests.push_back({req.method, req.target, req.path, req.get_header_value("User-Agent"),
                            req.get_header_value("Accept"), req.get_header_value("Via"),
                            req.get_header_value("Cookie")});
        Changed.notify_all();
        auto it = Routes.find(req.path);
        if (it == Routes.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return std::nullopt;
        }
        TRoute& route = it->second;
        // Set ahead of the failure check, so a failing answer carries the cookie as well.
        if (!route.Cookie.empty()) res.set_header("Set-Cookie", route.Cookie + "; Path=/");
        if (route.FailuresLeft != 0) {
            // With a count of 2, two requests fail and the third is served; -1 is not counted down
            // and so never reaches 0.
            if (route.FailuresLeft > 0) --route.FailuresLeft;
            res.status = route.FailStatus;
            res.set_content("failed on purpose", "text/plain");
            return std::nullopt;
        }
        // A copy, so the handler works without the lock and a later call by the test leaves an
        // answer under way unchanged.
        return route;
    }

    // Sleeps in small steps; false when the server is stopping.
    bool Pause(int ms) {
        std::unique_lock<std::mutex> g(Lock);
        // The lock is given up during the wait, and other news on Changed does not end it early.
        // wait_for returns the predicate's value, hence the negation: true means the whole time
        // has passed.
        return !Changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return Stopping; });
    }

    void EndTrickle(const std::string& path, TTrickleEnd how) {
        std::lock_guard<std::mutex> g(Lock);
        TrickleEnds[path] = how;
        Changed.notify_all();
    }

    void HandleGet(const httplib::Request& req, httplib::Response& res) {
        auto route = Begin(req, res);
        if (!route) return;
        if (route->Stall) {
            // Not even a status line, until the server stops.
            while (Pause(1000)) {}
            res.status = 503;
            return;
        }
        if (!route->Trickle) {
            res.set_content(route->Body, route->ContentType.c_str());
            return;
        }
        const std::string path = req.path;
        const int bytes = route->TrickleBytes, interval = route->IntervalMs,
                  first = route->FirstDelayMs;
        // The provider runs after HandleGet has returned, so the count lives on the heap, shared
        // by copies of the lambda.
        auto sent = std::make_shared<int>(0);
        res.set_chunked_content_provider(
            "application/octet-stream",
            [this, path, bytes, interval, first, sent](size_t, httplib::DataSink& sink) {
                // For 2 bytes, an interval of 50 and a first delay of 200, the waits are 250, 50
                // and 50 ms: a byte follows each of the first two, and the end is noted after the
                // third. A server stop during a wait also counts as RanOut.
                if (!Pause(*sent == 0 ? first + interval : interval)) {
                    EndTrickle(path, TTrickleEnd::RanOut);
                    return false;
                }
                if (*sent >= bytes) {
                    EndTrickle(path, TTrickleEnd::RanOut);
                    sink.done();
                    return true;
                }
                // A client that leaves is noticed only here, when the next byte is due, so
                // ClientGone can come up to one wait late.
                if (!sink.is_writable() || !sink.write("x", 1)) {
                    EndTrickle(path, TTrickleEnd::ClientGone);
                    return false;
                }
                ++*sent;
                return true;
            });
    }

    void HandlePost(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) {
        auto route = Begin(req, res);
        std::vector<TUploadPart> parts;
        // The body is read even when Begin has already set the answer, so the client gets its
        // upload through before the reply goes out.
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    parts.push_back({part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t size) {
                    // Content may come in several pieces; each belongs to the part whose header
                    // came last.
                    if (!parts.empty()) parts.back().Content.append(data, size);
                    return true;
                });
        } else {
            reader([](const char*, size_t) { return true; });
        }
        if (!route) return;
        {
            std::lock_guard<std::mutex> g(Lock);
            // A post that is not multipart is recorded here as an empty list of parts.
            if (route->Upload) Uploads.push_back(std::move(parts));
            Changed.notify_all();
        }
        res.set_content(route->Body, "text/html");
    }
};

TTestWebServer::TTestWebServer() : F(std::make_unique<TImpl>()) {
    // In seconds. An idle kept-alive connection holds a worker, and the destructor's join would
    // wait longer for it.
    F->Server.set_keep_alive_timeout(1);
    F->Server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        F->HandleGet(req, res);
    });
    F->Server.Post(".*", httplib::Server::HandlerWithContentReader(
                             [this](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
                                 F->HandlePost(req, res, reader);
                             }));
    // Binding here, not on the thread, makes the port known before any URL is built and lets a
    // failure reach the caller as an exception.
    const int port = F->Server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("test web server: cannot bind 127.0.0.1");
    FPort = static_cast<uint16_t>(port);
    F->Thread = std::thread([this] { F->Server.listen_after_bind(); });
    // A stop before the loop runs would be missed, and the loop would never end.
    while (!F->Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TTestWebServer::~TTestWebServer() {
    {
        // Stalled and trickling handlers end only through Stopping, and the join waits for them,
        // so this comes before stop(). Setting it under Lock keeps a handler from missing the
        // signal between its check and its sleep.
        std::lock_guard<std::mutex> g(F->Lock);
        F->Stopping = true;
        F->Changed.notify_all();
    }
    F->Server.stop();
    if (F->Thread.joinable()) F->Thread.join();
}

std::string TTestWebServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }

std::string TTestWebServer::Url(const std::string& path) const { return BaseUrl() + path; }

void TTestWebServer::Serve(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard<std::mutex> g(F->Lock);
    // Creates the route or changes just its body and type; failures, cookie, stall or trickle set
    // earlier stay in force.
    TRoute& route = F->Routes[path];
    route.Body = std::move(body);
    route.ContentType = std::move(contentType);
}

void TTestWebServer::Fail(const std::string& path, int times, int status) {
    std::lock_guard<std::mutex> g(F->Lock);
    // A path known only from here answers 200 with an empty body once its failures are used up,
    // not 404.
    TRoute& route = F->Routes[path];
    route.FailuresLeft = times;
    route.FailStatus = status;
}

void TTestWebServer::Trickle(const std::string& path, int bytes, int intervalMs, int firstDelayMs) {
    std::lock_guard<std::mutex> g(F->Lock);
    TRoute& route = F->Routes[path];
    route.Trickle = true;
    route.TrickleBytes = bytes;
    route.IntervalMs = intervalMs;
    route.FirstDelayMs = firstDelayMs;
    // Clears the result of an earlier trickle, so a wait that follows does not return at once on
    // the old one.
    F->TrickleEnds[path] = TTrickleEnd::Running;
}

void TTestWebServer::Stall(const std::string& path) {
    std::lock_guard<std::mutex> g(F->Lock);
    F->Routes[path].Stall = true;
}

TTrickleEnd TTestWebServer::TrickleEnd(const std::string& path) const {
    std::lock_guard<std::mutex> g(F->Lock);
    auto it = F->TrickleEnds.find(path);
    return it == F->TrickleEnds.end() ? TTrickleEnd::Running : it->second;
}

bool TTestWebServer::WaitForTrickleEnd(const std::string& path, int timeoutMs) const {
    std::unique_lock<std::mutex> g(F->Lock);
    // False on timeout. A path without a trickle has no entry, so it waits the full time.
    return F->Changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = F->TrickleEnds.find(path);
        return it != F->TrickleEnds.end() && it->second != TTrickleEnd::Running;
    });
}

void TTestWebServer::AcceptUploads(const std::string& path, std::string reply) {
    std::lock_guard<std::mutex> g(F->Lock);
    TRoute& route = F->Routes[path];
    route.Upload = true;
    route.Body = std::move(reply);
}

void TTestWebServer::SetCookie(const std::string& path, std::string cookie) {
    std::lock_guard<std::mutex> g(F->Lock);
    // This also makes the path known, so it no longer answers 404.
    F->Routes[path].Cookie = std::move(cookie);
}

std::vector<TWebRequest> TTestWebServer::Requests() const {
    std::lock_guard<std::mutex> g(F->Lock);
    return F->Requests;
}

std::size_t TTestWebServer::RequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> g(F->Lock);
    std::size_t n = 0;
    // Counts failed and unknown requests too, whatever their method, by decoded path.
    for (const auto& r : F->Requests)
        if (r.Path == path) ++n;
    return n;
}

std::vector<std::vector<TUploadPart>> TTestWebServer::Uploads() const {
    std::lock_guard<std::mutex> g(F->Lock);
    return F->Uploads;
}

}  // namespace kep::test
