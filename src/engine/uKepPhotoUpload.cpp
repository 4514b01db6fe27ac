/*
 * Turns a bitmap into a small JPEG on disk and posts that file as a form. UploadPhoto runs the
 * steps in order: target size, resampling, saving, posting. Saving must succeed before the post
 * because the form refers to the file by path. Errors up to and including the save travel as
 * exceptions, while a failed post comes back as reply text.
 */
#include "uKepPhotoUpload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace kep {

namespace {

// numerator / denominator to the nearest integer, halves to the even neighbour, exactly.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
    // Expects a numerator of at least 0 and a denominator above 0, since division truncates toward
    // zero. For 400 by 301, 60200 / 400 leaves 150 rest 200: an exact half with an even quotient,
    // so 150. For 400 by 303 the half lies above 151, which is odd, so 152.
    const int64_t quotient = numerator / denominator;
    const int64_t twiceRest = (numerator % denominator) * 2;
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

// Progress counts arrive as 64-bit values but the events take 32 bits; larger ones stick at
// 2147483647 instead of wrapping, and negative ones become 0.
int32_t Clamp32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < 0) return 0;
    return static_cast<int32_t>(value);
}

struct TFileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

TPhotoSize PhotoTargetSize(int width, int height) {
    if (width <= 0 || height <= 0) throw Exception("Invalid picture size");
    TPhotoSize size;
    if (width > height) {
        size.Width = kPhotoSide;
        // The product is formed in 64 bits so that a large side times 200 cannot overflow int.
        size.Height = static_cast<int>(RoundHalfEven(int64_t{height} * kPhotoSide, width));
    } else {
        size.Height = kPhotoSide;
        size.Width = static_cast<int>(RoundHalfEven(int64_t{width} * kPhotoSide, height));
    }
    // A very thin picture would otherwise lose its shorter side altogether.
    if (size.Width < 1) size.Width = 1;
    // For example, 1000 by 2 gives 400 / 1000, which rounds to 0 and is raised to 1.
    if (size.Height < 1) size.Height = 1;
    return size;
}

std::string SavePhotoJpeg(const TBitmap32& bitmap, const std::string& storeFolder) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, kDefaultJpegQuality);
    const std::string path = storeFolder + kPhotoFileName;
    std::unique_ptr<std::FILE, TFileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw Exception("Cannot create file \"" + path + "\". " + std::strerror(errno));
    // Buffered data may fail to reach the disk until fclose, so its result counts too. release()
    // gives up ownership first, which prevents a second close; after a short fwrite the deleter
    // closes the file instead.
    if (std::fwrite(jpeg.data(), 1, jpeg.size(), file.get()) != jpeg.size() ||
        std::fclose(file.release()) != 0)
        throw Exception("Cannot write file \"" + path + "\". " + std::strerror(errno));
    return path;
}

void SetUpUploadClient(THttpClient& http) {
    http.UserAgent = kIndyUserAgent;
    http.Accept = kDefaultAccept;
    http.AllowCookies = true;
    http.Proxy = THttpProxy{};
}

std::string PostPhoto(THttpClient& http, const std::string& webHost, const std::string& userName,
                      const std::string& password, const std::string& photoPath,
                      const TKepUploadEvents& events) {
    // The upload path starts with its own slash, so "web//" is cut to "web" before joining.
    std::string host = webHost;
    while (!host.empty() && host.back() == '/') host.pop_back();

    THttpWorkEvents work;
    // Handlers are wrapped only when set, because calling an empty std::function throws. The
    // lambdas hold events by reference, which suffices as the post blocks until done.
    if (events.OnHttpWorkBegin)
        work.OnWorkBegin = [&](TWorkMode mode, int64_t expected) {
            events.OnHttpWorkBegin(static_cast<int>(mode), Clamp32(expected));
        };
    if (events.OnWork)
        work.OnWork = [&](TWorkMode mode, int64_t count) {
            events.OnWork(static_cast<int>(mode), Clamp32(count));
        };
    if (events.OnHttpWorkEnd)
        work.OnWorkEnd = [&](TWorkMode mode) { events.OnHttpWorkEnd(static_cast<int>(mode)); };

    std::string reply;
    try {
        reply = http.PostMultipart(host + kPhotoUploadPath,
                                   {{"username", userName}, {"password", password}},
                                   {"photo", photoPath, kPhotoFileName, "image/jpeg"}, work);
    } catch (const std::exception& e) {
        // The caller gets one string either way and cannot tell a failure message from a server
        // answer by type.
        reply = e.what();
    }
    try {
        http.Disconnect();
    } catch (const std::exception&) {
        // Nothing is kept open that a later request would trip over.
    }
    return reply;
}

std::string UploadPhoto(THttpClient& http, const TBitmap32& graphic, const std::string& ownUserName,
                        const std::string& password, const std::string& storeFolder,
                        const std::string& webHost, const TKepUploadEvents& events) {
    // Tested first because PhotoTargetSize throws for such a picture.
    if (graphic.Width <= 0 || graphic.Height <= 0) return std::string();
    const TPhotoSize size = PhotoTargetSize(graphic.Width, graphic.Height);
    const TBitmap32 scaled = ResampleTriangle(graphic, size.Width, size.Height, kPhotoFilterRadius);
    const std::string path = SavePhotoJpeg(scaled, storeFolder);
    return PostPhoto(http, webHost, ownUserName, password, path, events);
}

}  // namespace kep
