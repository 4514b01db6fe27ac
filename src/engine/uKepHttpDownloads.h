#pragma once
// HTTP downloads on worker threads. A download is started with one call that returns its
// handle; whoever started it polls HttpDownloadDone on its own timer or wait loop, takes
// the error text or the result, and releases the handle. Pictures can be turned into a
// 32-bit BMP file image on the worker, so that windows receive one format only.
#include "engine/uKepProxySettings.h"
#include "platform/uHttpClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kep {

// One download: runs its work once, on a thread of its own, with its own HTTP client.
class TKepGetHttpThread {
public:
    static constexpr const char* kName = "kep http loading thread";

    // Created suspended; the proxy settings and time-outs are applied now, as they stand.
    TKepGetHttpThread(std::string url, bool asBitmap, int tries, const TKepProxySettings& proxy,
                      const THttpTimeouts& timeouts = {});
    // Tells a running download to stop and waits for it.
    ~TKepGetHttpThread();
    TKepGetHttpThread(const TKepGetHttpThread&) = delete;
    TKepGetHttpThread& operator=(const TKepGetHttpThread&) = delete;

    void Start();
    // Asks the worker to stop: the transfer in progress ends and no further attempt starts.
    void Terminate();
    void WaitFor();
    bool IsCurrentThread() const;

    const std::string& Url() const { return FUrl; }
    int Tries() const { return FTries; }
    bool AsBitmap() const { return FAsBitmap; }
    THttpClient& HttpClient() { return FHttpClient; }

    // Set last, when the work is over whatever its outcome. Once it reads true, the two
    // results below are complete and no longer change.
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // Only after Finished: the result, null unless the download succeeded (a picture
    // that could not be converted leaves it empty), and the last failure's message.
    const std::vector<uint8_t>* ResultStream() const { return FResultStream.get(); }
    const std::string& DownloadError() const { return FDownloadError; }

private:
    void Execute();

    THttpClient FHttpClient;
    const std::string FUrl;
    const int FTries;
    const bool FAsBitmap;
    std::unique_ptr<std::vector<uint8_t>> FResultStream;
    std::string FDownloadError;
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

// A download's handle is its worker; null means none. A handle is valid until it is
// released; the queries answer for a handle not in the list as for one not finished.
using TKepHttpDownload = TKepGetHttpThread*;

// The engine's list of downloads started and not yet released; it owns the workers.
// All operations are meant for one thread (the GUI thread); the list has its own lock,
// never held while a download works.
class TKepHttpDownloads {
public:
    // The settings each new worker takes when it is created; they must outlive the list.
    explicit TKepHttpDownloads(const TKepProxySettings& proxy) : FProxy(proxy) {}
    ~TKepHttpDownloads() { FreeHttpDownloads(); }
    TKepHttpDownloads(const TKepHttpDownloads&) = delete;
    TKepHttpDownloads& operator=(const TKepHttpDownloads&) = delete;

    // Every space becomes "%20"; no other character changes.
    static std::string EncodeAddress(const std::string& text);

    // Creates the worker, adds it to the list, starts it and returns it.
    TKepHttpDownload StartHttpDownload(const std::string& url, bool asBitmap, int tries);
    // False for a handle not in the list.
    bool HttpDownloadDone(TKepHttpDownload handle) const;
    // The last failure's message once finished; empty before, and for a handle not in
    // the list.
    std::string HttpDownloadError(TKepHttpDownload handle) const;
    // The result once finished, owned by the download (read it before releasing); null
    // before, after a failure, and for a handle not in the list.
    const std::vector<uint8_t>* HttpDownloadStream(TKepHttpDownload handle) const;
    // Removes the download and frees it; a running one is told to stop and waited for.
    // A handle not in the list is ignored.
    void ReleaseHttpDownload(TKepHttpDownload handle);
    // Takes the downloads out one by one and frees each, except one whose worker is the
    // calling thread (it is left to finish on its own).
    void FreeHttpDownloads();

    std::size_t Count() const;

    // The time-outs of the downloads started from now on.
    void SetTimeouts(const THttpTimeouts& timeouts);
    THttpTimeouts Timeouts() const;

private:
    // The download, when the handle is in the list (lock held by the caller).
    TKepGetHttpThread* Find(TKepHttpDownload handle) const;

    const TKepProxySettings& FProxy;
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TKepGetHttpThread>> FDownloads;
    THttpTimeouts FTimeouts;  // under FLock
};

}  // namespace kep
