/*
 * Keeps the started downloads in an owning list and hands out raw worker pointers as handles.
 * Starting lists the worker and then runs it; polling looks the handle up under FLock and reads
 * results once the worker reports Finished; releasing takes the worker out of the list and
 * destroys it. Destruction joins the thread, so it happens after FLock is let go.
 */
#include "uKepHttpDownloads.h"

#include <algorithm>

namespace kep {

std::string TKepHttpDownloads::EncodeAddress(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

TKepHttpDownload TKepHttpDownloads::StartHttpDownload(const std::string& url, bool asBitmap,
                                                      int tries) {
    // Timeouts() takes FLock itself, and the mutex is not recursive, so the worker is built before
    // the lock below.
    auto download = std::make_unique<TKepGetHttpThread>(url, asBitmap, tries, FProxy, Timeouts());
    TKepGetHttpThread* handle = download.get();
    {
        std::lock_guard<std::mutex> g(FLock);
        FDownloads.push_back(std::move(download));
    }
    handle->Start();
    return handle;
}

// Compares addresses without dereferencing the caller's handle. The caller must hold FLock.
TKepGetHttpThread* TKepHttpDownloads::Find(TKepHttpDownload handle) const {
    if (!handle) return nullptr;
    for (const auto& d : FDownloads)
        if (d.get() == handle) return d.get();
    return nullptr;
}

bool TKepHttpDownloads::HttpDownloadDone(TKepHttpDownload handle) const {
    std::lock_guard<std::mutex> g(FLock);
    const TKepGetHttpThread* d = Find(handle);
    return d && d->Finished();
}

std::string TKepHttpDownloads::HttpDownloadError(TKepHttpDownload handle) const {
    std::lock_guard<std::mutex> g(FLock);
    const TKepGetHttpThread* d = Find(handle);
    // The worker writes its error text until it sets Finished.
    if (!d || !d->Finished()) return std::string();
    return d->DownloadError();
}

const std::vector<uint8_t>* TKepHttpDownloads::HttpDownloadStream(TKepHttpDownload handle) const {
    std::lock_guard<std::mutex> g(FLock);
    const TKepGetHttpThread* d = Find(handle);
    // Finished is an acquire load paired with the worker's release store, so a true value makes
    // the completed result visible here.
    if (!d || !d->Finished()) return nullptr;
    return d->ResultStream();
}

void TKepHttpDownloads::ReleaseHttpDownload(TKepHttpDownload handle) {
    std::unique_ptr<TKepGetHttpThread> gone;
    {
        std::lock_guard<std::mutex> g(FLock);
        auto it = std::find_if(FDownloads.begin(), FDownloads.end(),
                               [&](const auto& d) { return handle && d.get() == handle; });
        if (it == FDownloads.end()) return;
        // Moved out before the erase; otherwise erase would run the destructor, and its join,
        // under the lock.
        gone = std::move(*it);
        FDownloads.erase(it);
    }
    // Stopped and waited for outside the lock.
    gone.reset();
}

void TKepHttpDownloads::FreeHttpDownloads() {
    while (true) {
        std::unique_ptr<TKepGetHttpThread> d;
        {
            std::lock_guard<std::mutex> g(FLock);
            if (FDownloads.empty()) return;
            d = std::move(FDownloads.front());
            FDownloads.erase(FDownloads.begin());
        }
        // Destroying the worker here would destroy a still joinable std::thread, which ends the
        // process, so the object is given up and stays allocated while its thread finishes.
        if (d->IsCurrentThread()) {
            // A worker cannot wait for itself: it is told to stop and left to end alone.
            d->Terminate();
            (void)d.release();
            continue;
        }
        d.reset();
    }
}

void TKepHttpDownloads::SetTimeouts(const THttpTimeouts& timeouts) {
    std::lock_guard<std::mutex> g(FLock);
    FTimeouts = timeouts;
}

THttpTimeouts TKepHttpDownloads::Timeouts() const {
    std::lock_guard<std::mutex> g(FLock);
    return FTimeouts;
}

std::size_t TKepHttpDownloads::Count() const {
    std::lock_guard<std::mutex> g(FLock);
    return FDownloads.size();
}

}  // namespace kep
