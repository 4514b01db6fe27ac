// What the engine does over HTTP: finding the game server, the room's picture and the
// photo upload.
#include "engine/uKepClientEngine.h"

#include "engine/uKepPhotoUpload.h"
#include "engine/uTextWords.h"
#include "storage/uUserProfile.h"

#include <charconv>
#include <cmath>

namespace kep {

namespace {

// A terminator at the very end adds no empty last line, and empty text gives no lines at all.
// Blank lines in between are kept: "a", CR LF, CR LF, "b" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // CR LF, LF and a lone CR each end one line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// The whole text must be the number: from_chars skips no blanks and takes no plus sign, so callers
// trim first. "80x" stops before the x and throws, as does a value too large for an int.
int ReadInteger(const std::string& text) {
    int value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw Exception("'" + text + "' is not a valid integer value");
    return value;
}

// Cancel or Exit while the server list loads: not a failure of the list.
class EDiscoveryCancelled : public Exception {
public:
    EDiscoveryCancelled() : Exception("User cancel") {}
};

// Reads with a decimal point whatever the locale, and the whole text must be used up. "2.71828"
// becomes 2718.28, then 2718, then 2.718.
double ReadVersion(const std::string& text) {
    double value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw Exception("'" + text + "' is not a valid floating point value");
    // Nearest thousandth, halves to even.
    return std::nearbyint(value * 1000.0) / 1000.0;
}

}  // namespace

// Blocks its caller until the list is in, and calls OnWork on each turn of the wait. Returns false
// only for an empty body, which leaves the host empty and the port as it was. Every other failure
// throws, and so does a cancel.
bool TKepClient::DiscoverServer() {
    const std::string url = FProfile ? FProfile->ServerListUrl : std::string(kDefaultServerListUrl);
    const std::string encoded = EncodeAddress(url);
    FServerHost.clear();
    // SetStopRequested(true) raises this flag. It is lowered before the wait starts, or a cancel
    // meant for an earlier search would end this one.
    FDiscoveryCancelled = false;
    try {
        TKepHttpDownload download = StartHttpDownload(encoded, false, 1);
        while (!HttpDownloadDone(download)) {
            FClock.Sleep(10);
            // The flag is tested right after this call, so a handler that requests the stop ends
            // the wait in the same turn.
            if (OnWork) OnWork(this, 0, 0);
            if (FDiscoveryCancelled) {
                ReleaseHttpDownload(download);  // stops the transfer and waits for it
                throw EDiscoveryCancelled();
            }
        }
        // The error and the body are copied out before the release below; the stream pointer is
        // not used after it.
        const std::string error = HttpDownloadError(download);
        const std::vector<uint8_t>* stream = HttpDownloadStream(download);
        const std::string text =
            stream ? std::string(stream->begin(), stream->end()) : std::string();
        // Released on success too, so no finished worker stays behind.
        ReleaseHttpDownload(download);
        // Thrown only now, so a failed transfer has been released as well.
        if (!error.empty()) throw Exception(error);

        const std::vector<std::string> lines = SplitLines(text);
        if (!lines.empty()) {
            // The first line is "host:port", split at its first colon: " alpha : 5005" gives host
            // "alpha" and port 5005. Without a colon the whole line is the port and the host stays
            // empty. A blank first line throws in ReadInteger.
            const std::string& first = lines[0];
            const std::size_t colon = first.find(':');
            FServerHost =
                colon == std::string::npos ? std::string() : TrimBlanks(first.substr(0, colon));
            const std::string port =
                TrimBlanks(colon == std::string::npos ? first : first.substr(colon + 1));
            FServerPort = ReadInteger(port);
            // Taken as it stands, 65536 + N would reach port N.
            if (FServerPort < 1 || FServerPort > 65535)
                throw Exception("'" + port + "' is not a valid port (1 to 65535)");
        }
        // Lower case makes the keys match in any case, and both are 11 characters long, hence the
        // substr(11) below. If a key comes twice, the later line wins. A version that can't be
        // read fails the whole search.
        for (const std::string& raw : lines) {
            const std::string line = LowerAscii(TrimBlanks(raw));
            if (line.starts_with("client_ver="))
                FClientVersion = ReadVersion(TrimBlanks(line.substr(11)));
            else if (line.starts_with("server_ver="))
                FServerVersion = ReadVersion(TrimBlanks(line.substr(11)));
        }
        return !lines.empty();
    } catch (const EDiscoveryCancelled&) {
        // Listed ahead of the general handler, so a cancel keeps its own type and does not get the
        // failure text.
        throw;
    } catch (const std::exception& e) {
        throw Exception("Error during reception server hostname\rurl: \"" + url + "\"\reurl: \"" +
                        encoded + "\"\rerror msg: " + e.what() +
                        "\rmaybe used incorrect proxy settings?");
    }
}

// Null without a current room. Otherwise the transfer is only started here; unlike DiscoverServer,
// this does not wait for it.
TKepHttpDownload TKepClient::LoadRoomPicture(int tries) {
    if (!FCurrentRoom) return nullptr;
    return StartHttpDownload(FCurrentRoom->PictureUrl(), true, tries);
}

std::string TKepClient::UploadPhoto(const TBitmap32& graphic, const std::string& password) {
    TKepUploadEvents events;
    // The three adapters add this client as the sender. Each looks at its event when called, so a
    // handler set or removed during the upload counts from the next call.
    events.OnHttpWorkBegin = [this](int mode, int32_t expected) {
        if (OnHttpWorkBegin) OnHttpWorkBegin(this, mode, expected);
    };
    events.OnWork = [this](int mode, int32_t count) {
        if (OnWork) OnWork(this, mode, count);
    };
    events.OnHttpWorkEnd = [this](int mode) {
        if (OnHttpWorkEnd) OnHttpWorkEnd(this, mode);
    };
    const std::string folder = FProfile ? FProfile->StoreFolder : std::string();
    const std::string host = FProfile ? FProfile->WebHost : std::string(kDefaultWebHost);
    // The namespace is needed: inside this method the plain name finds the member, not the free
    // function.
    return kep::UploadPhoto(UploadClient(), graphic, OwnUserName(), password, folder, host, events);
}

}  // namespace kep
