#include "uHttpClient.h"

#include "uCurlApi.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace kep {

namespace {

// Strips spaces and control bytes at both ends, so "HTTP/1.1 200 OK\r\n" (17 bytes) gives 15
// characters. The unsigned casts keep bytes above 0x7F from comparing as negative and being cut.
std::string TrimLine(const char* data, std::size_t size) {
    std::size_t begin = 0, end = size;
    while (begin < end && static_cast<unsigned char>(data[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(data[end - 1]) <= ' ') --end;
    return std::string(data + begin, end - begin);
}

struct TSlistFree {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
struct TMimeFree {
    void operator()(curl_mime* mime) const { Curl().mime_free(mime); }
};

}  // namespace

struct THttpClient::TImpl {
    CURL* Easy = nullptr;
    std::mutex MultiLock;  // Abort on another thread against Disconnect replacing Multi
    CURLM* Multi = nullptr;
    // Atomic because the callbacks and Run read it without MultiLock. It stays set across requests
    // until ClearAbort.
    std::atomic<bool> AbortFlag{false};
    bool CookiesOn = false;

    // The request running now (owner's thread only).
    std::string Body;
    std::size_t MaxBody = 0;
    bool TooLarge = false;
    std::string StatusLine;
    const THttpWorkEvents* Events = nullptr;
    bool WorkBegun = false;
    // Starts at -1 so that a first count of 0 is still reported.
    int64_t LastWork = -1;
    // Holds what a progress handler threw until the library has returned and Perform can rethrow
    // it.
    std::exception_ptr CallbackError;
    // The library keeps a pointer to this buffer, so it must live as long as the handle uses it.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnWrite(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<TImpl*>(context);
        const std::size_t n = size * count;
        if (self->AbortFlag.load()) return 0;
        // Body never exceeds MaxBody, so the subtraction cannot wrap, while a sum could overflow.
        // With a limit of 100 and 90 bytes held, 10 more are taken and 11 refused. Returning 0 for
        // a non-empty chunk makes the library end the transfer.
        if (n > self->MaxBody - self->Body.size()) {
            self->TooLarge = true;
            return 0;
        }
        self->Body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<TImpl*>(context);
        const std::size_t n = size * count;
        // Every answer (a redirect's, a proxy's) starts with its status line; the last
        // one is the answer the request ends with.
        if (n >= 5 && std::string_view(data, 5) == "HTTP/") self->StatusLine = TrimLine(data, n);
        return n;
    }

    static int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t ultotal,
                          curl_off_t ulnow) {
        auto* self = static_cast<TImpl*>(context);
        if (self->AbortFlag.load()) return 1;
        // The upload total is 0 until it is known, and a GET passes no events; neither is
        // reported.
        if (!self->Events || ultotal <= 0) return 0;
        try {
            if (!self->WorkBegun) {
                // Set before the handler runs, so that OnWorkEnd still follows when OnWorkBegin
                // throws.
                self->WorkBegun = true;
                if (self->Events->OnWorkBegin)
                    self->Events->OnWorkBegin(TWorkMode::Write, static_cast<int64_t>(ultotal));
            }
            // The library calls this repeatedly, even when nothing moved, so an unchanged count is
            // dropped.
            if (ulnow != self->LastWork) {
                self->LastWork = ulnow;
                if (self->Events->OnWork)
                    self->Events->OnWork(TWorkMode::Write, static_cast<int64_t>(ulnow));
            }
        } catch (...) {
            // An exception must not unwind through the C library's frames; a non-zero return stops
            // the transfer instead.
            self->CallbackError = std::current_exception();
            return 1;
        }
        return 0;
    }

    void SetUp(const THttpClient& settings, const std::string& url, curl_slist* headers);
    std::string Perform(const THttpClient& settings, const std::string& url, curl_mime* mime,
                        const THttpWorkEvents* events);
    // Runs the prepared transfer to its end, or until Abort; true when it was stopped.
    bool Run(CURLcode& result);
};

void THttpClient::TImpl::SetUp(const THttpClient& settings, const std::string& url,
                               curl_slist* headers) {
    // Every option that varies is set on every request. The handle is not reset: a reset
    // would lose the cookie engine's file list without freeing it.
    ErrorBuffer[0] = 0;
    Curl().easy_setopt(Easy, CURLOPT_ERRORBUFFER, ErrorBuffer);
    Curl().easy_setopt(Easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(Easy, CURLOPT_MAXREDIRS, 5L);
    Curl().easy_setopt(Easy, CURLOPT_USERAGENT, settings.UserAgent.c_str());
    Curl().easy_setopt(Easy, CURLOPT_HTTPHEADER, headers);
    if (settings.AllowCookies && !CookiesOn) {
        Curl().easy_setopt(Easy, CURLOPT_COOKIEFILE, "");  // in memory only
        CookiesOn = true;
    }
    // Zero or less would mean "no limit" to the library: those take the defaults instead.
    const THttpTimeouts& limits = settings.Timeouts;
    const THttpTimeouts defaults;
    const auto positive = [](int value, int fallback) {
        return static_cast<long>(value > 0 ? value : fallback);
    };
    Curl().easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS,
                       positive(limits.ConnectMs, defaults.ConnectMs));
    Curl().easy_setopt(Easy, CURLOPT_TIMEOUT_MS, positive(limits.DeadlineMs, defaults.DeadlineMs));
    Curl().easy_setopt(Easy, CURLOPT_LOW_SPEED_LIMIT,
                       positive(limits.LowSpeedBytes, defaults.LowSpeedBytes));
    Curl().easy_setopt(Easy, CURLOPT_LOW_SPEED_TIME,
                       positive(limits.LowSpeedSeconds, defaults.LowSpeedSeconds));

    Curl().easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &TImpl::OnWrite);
    Curl().easy_setopt(Easy, CURLOPT_WRITEDATA, this);
    Curl().easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
    Curl().easy_setopt(Easy, CURLOPT_HEADERDATA, this);
    Curl().easy_setopt(Easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(Easy, CURLOPT_XFERINFOFUNCTION, &TImpl::OnProgress);
    Curl().easy_setopt(Easy, CURLOPT_XFERINFODATA, this);

    // An empty proxy turns off the one the environment may name (http_proxy and friends).
    const THttpProxy& proxy = settings.Proxy;
    const bool basic = !proxy.Host.empty() && proxy.BasicAuthentication;
    Curl().easy_setopt(Easy, CURLOPT_PROXY, proxy.Host.c_str());
    Curl().easy_setopt(Easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    Curl().easy_setopt(Easy, CURLOPT_PROXYPORT,
                       static_cast<long>(proxy.Host.empty() ? 0 : proxy.Port));
    Curl().easy_setopt(Easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
    Curl().easy_setopt(Easy, CURLOPT_PROXYUSERNAME, basic ? proxy.Username.c_str() : nullptr);
    Curl().easy_setopt(Easy, CURLOPT_PROXYPASSWORD, basic ? proxy.Password.c_str() : nullptr);
}

// Uses Multi without the lock: only the owner's thread replaces it, in Disconnect, which must
// therefore not be called from a progress handler while this loop runs.
bool THttpClient::TImpl::Run(CURLcode& result) {
    result = CURLE_OK;
    if (Curl().multi_add_handle(Multi, Easy) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        return false;
    }
    bool stopped = false;
    int running = 1;
    while (true) {
        if (Curl().multi_perform(Multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) break;
        if (AbortFlag.load()) {
            stopped = true;
            break;
        }
        // Abort wakes the wait at once; the time-out is only a safety net.
        if (Curl().multi_poll(Multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // The transfer's own result arrives only as a message in the queue. It is read before the
    // handle is removed, because removal invalidates the message.
    if (running == 0 && result == CURLE_OK) {
        int left = 0;
        while (CURLMsg* msg = Curl().multi_info_read(Multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == Easy) result = msg->data.result;
    }
    // Each way out of the loop passes here; a handle left attached could not be added again for
    // the next request.
    Curl().multi_remove_handle(Multi, Easy);
    return stopped;
}

std::string THttpClient::TImpl::Perform(const THttpClient& settings, const std::string& url,
                                        curl_mime* mime, const THttpWorkEvents* events) {
    std::unique_ptr<curl_slist, TSlistFree> headers;
    // "Expect:" with no value removes the header the library may add to a large post, which would
    // make it wait for a 100 answer before sending the body.
    for (const std::string& line :
         {std::string("Accept: ") + settings.Accept, std::string("Expect:")}) {
        // The append returns the list's head, or null with the old list untouched. Ownership is
        // therefore given up only after success, and a failure still frees the lines added so far.
        curl_slist* next = Curl().slist_append(headers.get(), line.c_str());
        if (!next) throw EHttpError("Out of memory");
        (void)headers.release();
        headers.reset(next);
    }

    // The callbacks add to or test these fields, so leftovers from the last request would count
    // against the size limit or raise its errors again.
    Body.clear();
    MaxBody = settings.MaxBodyBytes;
    TooLarge = false;
    StatusLine.clear();
    Events = events;
    WorkBegun = false;
    LastWork = -1;
    CallbackError = nullptr;

    SetUp(settings, url, headers.get());
    // The handle remembers its last method, so a GET after a post must be selected explicitly.
    if (mime)
        Curl().easy_setopt(Easy, CURLOPT_MIMEPOST, mime);
    else
        Curl().easy_setopt(Easy, CURLOPT_HTTPGET, 1L);

    CURLcode code = CURLE_OK;
    // With the flag already set, Run is skipped and nothing is sent.
    bool stopped = AbortFlag.load() || Run(code);
    // A stop seen by a callback ends the transfer as a library error: still a stop.
    if (AbortFlag.load()) stopped = true;
    // The handle must not keep pointers to the form and headers the caller frees.
    Curl().easy_setopt(Easy, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
    Curl().easy_setopt(Easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    long status = 0;
    Curl().easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
    Events = nullptr;

    // WorkBegun is set only when events were given, so the pointer is not null here.
    if (WorkBegun && events->OnWorkEnd) events->OnWorkEnd(TWorkMode::Write);
    // The order matters: a throwing handler, a stop and an oversized body also surface as library
    // errors in code, so the specific causes are tested before the general one.
    if (CallbackError) std::rethrow_exception(CallbackError);
    if (stopped) throw EHttpError("Transfer stopped");
    if (TooLarge)
        throw EHttpError("Answer larger than " + std::to_string(MaxBody) + " bytes refused");
    if (code != CURLE_OK)
        throw EHttpError(ErrorBuffer[0] ? std::string(ErrorBuffer) : Curl().easy_strerror(code));
    // Redirects have been followed by now, so a 3xx left here is an error as well, for instance
    // one without a Location.
    if (status < 200 || status > 299) {
        const std::string line =
            StatusLine.empty() ? "HTTP error " + std::to_string(status) : StatusLine;
        throw EHttpError(line, static_cast<int>(status));
    }
    // The swap hands the body over without copying it and leaves Body empty.
    std::string body;
    body.swap(Body);
    return body;
}

THttpClient::THttpClient() : F(std::make_unique<TImpl>()) {
    F->Easy = Curl().easy_init();
    F->Multi = Curl().multi_init();
    // The destructor does not run when a constructor throws, so whichever handle was made is freed
    // here.
    if (!F->Easy || !F->Multi) {
        if (F->Easy) Curl().easy_cleanup(F->Easy);
        if (F->Multi) Curl().multi_cleanup(F->Multi);
        throw Exception("The HTTP library could not make a client");
    }
}

THttpClient::~THttpClient() {
    Curl().multi_cleanup(F->Multi);
    Curl().easy_cleanup(F->Easy);
}

void THttpClient::Abort() {
    // The flag is set before the wake-up: the other way round, Run could wake, find it clear and
    // wait again for up to a second. The lock keeps Disconnect from freeing the multi handle
    // during the call.
    F->AbortFlag.store(true);
    std::lock_guard<std::mutex> g(F->MultiLock);
    if (F->Multi) Curl().multi_wakeup(F->Multi);
}

void THttpClient::ClearAbort() { F->AbortFlag.store(false); }

bool THttpClient::Aborted() const { return F->AbortFlag.load(); }

void THttpClient::Disconnect() {
    // The connection cache lives in the multi handle; a fresh one starts with none.
    CURLM* fresh = Curl().multi_init();
    // The new handle is made first, so a failure leaves the client with its old one, still usable.
    if (!fresh) throw Exception("The HTTP library could not make a client");
    CURLM* old = nullptr;
    {
        // Only the swap needs the lock. Afterwards Abort can reach just the new handle, so the old
        // one is cleaned up without making Abort wait.
        std::lock_guard<std::mutex> g(F->MultiLock);
        old = F->Multi;
        F->Multi = fresh;
    }
    Curl().multi_cleanup(old);
}

std::string THttpClient::Get(const std::string& url) {
    // No form selects GET, and no events means no progress reports.
    return F->Perform(*this, url, nullptr, nullptr);
}

std::string THttpClient::PostMultipart(const std::string& url,
                                       const std::vector<THttpFormField>& fields,
                                       const THttpFormFile& file, const THttpWorkEvents& events) {
    std::unique_ptr<curl_mime, TMimeFree> mime(Curl().mime_init(F->Easy));
    if (!mime) throw EHttpError("Cannot build the form");
    for (const THttpFormField& field : fields) {
        curl_mimepart* part = Curl().mime_addpart(mime.get());
        if (!part || Curl().mime_name(part, field.Name.c_str()) != CURLE_OK ||
            Curl().mime_data(part, field.Value.data(), field.Value.size()) != CURLE_OK)
            throw EHttpError("Cannot build the form");
    }
    curl_mimepart* part = Curl().mime_addpart(mime.get());
    if (!part || Curl().mime_name(part, file.Name.c_str()) != CURLE_OK)
        throw EHttpError("Cannot build the form");
    if (Curl().mime_filedata(part, file.Path.c_str()) != CURLE_OK)
        throw EHttpError("Cannot read file \"" + file.Path + "\"");
    if (Curl().mime_filename(part, file.FileName.c_str()) != CURLE_OK ||
        Curl().mime_type(part, file.ContentType.c_str()) != CURLE_OK)
        throw EHttpError("Cannot build the form");
    return F->Perform(*this, url, mime.get(), &events);
}

}  // namespace kep
