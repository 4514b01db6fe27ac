#pragma once
// A web server on 127.0.0.1 for HTTP tests: serves given bodies, fails a path a given
// number of times or always with a status, trickles bytes slowly, accepts multipart
// uploads, and records every request with the address exactly as it was sent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kep::test {

struct TWebRequest {
    std::string Method;
    std::string Target;  // as sent, escapes and all ("/a%20b.png")
    std::string Path;  // decoded ("/a b.png")
    std::string UserAgent;
    std::string Accept;
    std::string Via;  // added by a proxy on the way
    std::string Cookie;  // the cookies the client sent back
};

struct TUploadPart {
    std::string Name;
    std::string FileName;
    std::string ContentType;
    std::string Content;
};

// How a trickled answer ended.
enum class TTrickleEnd { Running, ClientGone, RanOut };

class TTestWebServer {
public:
    TTestWebServer();
    ~TTestWebServer();
    TTestWebServer(const TTestWebServer&) = delete;
    TTestWebServer& operator=(const TTestWebServer&) = delete;

    uint16_t Port() const { return FPort; }
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
    std::string Url(const std::string& path) const;  // BaseUrl() + path

    // Paths are matched decoded. An unknown path answers 404.
    void Serve(const std::string& path, std::string body,
               std::string contentType = "application/octet-stream");
    // The next `times` requests of the path answer the status; after that it is served as
    // usual. A negative count fails it for good.
    void Fail(const std::string& path, int times, int status = 500);
    // Sends `bytes` bytes, one every intervalMs (after a first wait of firstDelayMs), and
    // notes whether the client went away first.
    void Trickle(const std::string& path, int bytes, int intervalMs, int firstDelayMs = 0);
    TTrickleEnd TrickleEnd(const std::string& path) const;
    // Requests of the path are read and never answered, not even with a status line.
    void Stall(const std::string& path);
    // Waits until the trickle of the path has ended.
    bool WaitForTrickleEnd(const std::string& path, int timeoutMs = 10000) const;
    // Multipart posts to the path are recorded, their parts in arrival order, and answered
    // with the reply (status 200), or with the failure status the path was given.
    void AcceptUploads(const std::string& path, std::string reply);
    // Answers of the path set this cookie ("name=value").
    void SetCookie(const std::string& path, std::string cookie);

    std::vector<TWebRequest> Requests() const;
    std::size_t RequestCount(const std::string& path) const;
    std::vector<std::vector<TUploadPart>> Uploads() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
    uint16_t FPort = 0;
};

}  // namespace kep::test
