// TKepGetHttpThread, the download worker of uKepHttpDownloads.
#include "uKepHttpDownloads.h"
#include "engine/uTextWords.h"

#include "platform/uImages.h"
#include "platform/uThreadName.h"

namespace kep {

TKepGetHttpThread::TKepGetHttpThread(std::string url, bool asBitmap, int tries,
                                     const TKepProxySettings& proxy, const THttpTimeouts& timeouts)
    : FUrl(std::move(url)), FTries(tries), FAsBitmap(asBitmap) {
    FHttpClient.UserAgent = kIndyUserAgent;
    FHttpClient.Timeouts = timeouts;
    proxy.Apply(FHttpClient);
}

TKepGetHttpThread::~TKepGetHttpThread() {
    Terminate();
    WaitFor();
}

void TKepGetHttpThread::Start() {
    if (FThread.joinable()) return;
    FThread = std::thread([this] { Execute(); });
}

void TKepGetHttpThread::Terminate() {
    FTerminated.store(true);
    FHttpClient.Abort();
}

void TKepGetHttpThread::WaitFor() {
    if (FThread.joinable() && !IsCurrentThread()) FThread.join();
}

bool TKepGetHttpThread::IsCurrentThread() const {
    return FThread.get_id() == std::this_thread::get_id();
}

void TKepGetHttpThread::Execute() {
    SetCurrentThreadName(kName);
    FResultStream.reset();
    FDownloadError.clear();
    std::string body;
    std::string error;
    bool ok = false;

    const std::string address = TKepHttpDownloads::EncodeAddress(TrimBlanks(FUrl));
    if (!address.empty()) {
        // Tries attempts in all, at least one, with no pause between them.
        int n = FTries;
        do {
            --n;
            try {
                body = FHttpClient.Get(address);
                ok = true;
            } catch (const std::exception& e) {
                error = e.what();
            }
        } while (!ok && n > 0 && !FTerminated.load());
        try {
            FHttpClient.Disconnect();
        } catch (const std::exception&) {
            // Closing is a courtesy; the client goes with the worker anyway.
        }
    }

    if (ok) {
        FDownloadError.clear();
        try {
            FResultStream = std::make_unique<std::vector<uint8_t>>();
            if (FAsBitmap) {
                const auto format = PictureFormatOfExtension(ExtractFileExt(FUrl));
                const auto bytes = std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(body.data()), body.size());
                // Another extension or an undecodable picture leaves the result empty.
                if (auto bitmap = DecodePicture(bytes, format))
                    *FResultStream = EncodeBmp32(*bitmap);
            } else {
                FResultStream->assign(body.begin(), body.end());
            }
        } catch (const std::exception&) {
            // Conversion failures leave whatever result there is, without an error text.
        }
    } else {
        FDownloadError = error;
    }
    FFinished.store(true, std::memory_order_release);
}

}  // namespace kep
