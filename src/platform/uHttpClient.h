#pragma once
// A small HTTP client over libcurl: GET into memory and multipart form POST, through an
// optional HTTP proxy. One client belongs to one thread; only Abort may be called from
// another. Each request either returns the body of a 2xx answer or throws EHttpError.
//
// Only http and https are fetched (also after a redirect), so an address handed over by
// a server cannot read local files. Without a proxy the client goes direct even when the
// environment names one.
#include "uException.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kep {

inline constexpr const char* kIndyUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr const char* kDefaultAccept = "text/html, */*";
// Larger answers are refused: nothing the client fetches comes near this.
inline constexpr std::size_t kMaxHttpBodyBytes = std::size_t{32} << 20;

class EHttpError : public Exception {
public:
    explicit EHttpError(const std::string& message, int status = 0)
        : Exception(message), FStatus(status) {}
    // The status of an error answer ("HTTP/1.1 404 Not Found" gives 404); 0 when the
    // request failed without one.
    int Status() const { return FStatus; }

private:
    int FStatus;
};

// Every request ends within these: a server that never answers, or drips its answer a
// byte at a time, fails the request instead of holding its caller for ever.
struct THttpTimeouts {
    int ConnectMs = 10000;  // making the connection (through the proxy, if any)
    int DeadlineMs = 30000;  // the whole request, redirects included
    int LowSpeedBytes = 100;  // slower than this many bytes a second...
    int LowSpeedSeconds = 10;  // ...for this long (whole seconds) ends it
};

struct THttpProxy {
    std::string Host;  // empty: no proxy
    int Port = 0;
    // Sends the user name and password (basic authentication) only when set.
    bool BasicAuthentication = false;
    std::string Username;
    std::string Password;
};

enum class TWorkMode { Read = 0, Write = 1 };

// Progress of a transfer, called on the thread that made the request, from inside it.
// Begin comes once the size of the body being sent is known (so not when the connection
// cannot be made), End after the request has finished, successful or not, when Begin
// came. A handler that throws stops the transfer; the request then rethrows it.
struct THttpWorkEvents {
    std::function<void(TWorkMode mode, int64_t expected)> OnWorkBegin;
    std::function<void(TWorkMode mode, int64_t count)> OnWork;
    std::function<void(TWorkMode mode)> OnWorkEnd;
};

struct THttpFormField {
    std::string Name;
    std::string Value;
};

struct THttpFormFile {
    std::string Name;  // the form field
    std::string Path;  // the file sent
    std::string FileName;  // the file name the form gives
    std::string ContentType;  // e.g. "image/jpeg"
};

class THttpClient {
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Read at every request.
    std::string UserAgent = kIndyUserAgent;
    std::string Accept = kDefaultAccept;
    bool AllowCookies = false;  // in memory; once on, on for the life of the client
    THttpProxy Proxy;
    std::size_t MaxBodyBytes = kMaxHttpBodyBytes;
    THttpTimeouts Timeouts;

    // The body of the answer. Throws EHttpError for a failed connection, an answer that is
    // not 2xx (message: its status line, e.g. "HTTP/1.1 404 Not Found"), a body above
    // MaxBodyBytes, a request past one of its Timeouts, or a stop by Abort.
    std::string Get(const std::string& url);

    // Posts a multipart/form-data body: the fields in the order given, then the file.
    // Throws as Get does, and when the file cannot be read.
    std::string PostMultipart(const std::string& url, const std::vector<THttpFormField>& fields,
                              const THttpFormFile& file, const THttpWorkEvents& events = {});

    // Stops the request running now, and every later one until ClearAbort. Thread-safe;
    // the request ends within moments, also while the peer sends nothing.
    void Abort();
    void ClearAbort();
    bool Aborted() const;

    // Closes the connections kept open for the next request; cookies stay.
    void Disconnect();

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

}  // namespace kep
