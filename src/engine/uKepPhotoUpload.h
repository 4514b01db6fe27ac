#pragma once
// The photo upload of the profile dialog: the picture is scaled to 200 pixels on its
// longer side, stored as "newphoto.jpg" in the store folder and posted as a multipart form
// with the user's name and password to the service's web host. The post runs on the
// calling thread and blocks it; its progress comes through the events, from inside it.
#include "platform/uHttpClient.h"
#include "platform/uImages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kep {

inline constexpr const char* kPhotoFileName = "newphoto.jpg";
inline constexpr const char* kPhotoUploadPath = "/kep/uploadphoto.php";
inline constexpr int kPhotoSide = 200;
inline constexpr double kPhotoFilterRadius = 2.0;

struct TPhotoSize {
    int Width = 0;
    int Height = 0;
};

// The longer side becomes 200 (a square picture 200 by 200); the other keeps the aspect,
// rounded to the nearest integer with halves to the even neighbour, and at least 1.
// Both sides must be above 0.
TPhotoSize PhotoTargetSize(int width, int height);

// Writes the bitmap as a JPEG (default quality) to storeFolder + "newphoto.jpg", replacing
// any earlier one, and returns that path. Throws Exception when the file cannot be written.
std::string SavePhotoJpeg(const TBitmap32& bitmap, const std::string& storeFolder);

// The progress events, with the engine's arguments: work mode (0 read, 1 write) and the
// count as a 32-bit integer.
struct TKepUploadEvents {
    std::function<void(int mode, int32_t expected)> OnHttpWorkBegin;
    std::function<void(int mode, int32_t count)> OnWork;
    std::function<void(int mode)> OnHttpWorkEnd;
};

// Prepares the engine's own HTTP client for uploads: cookies allowed, Accept
// "text/html, */*", the usual user agent, and no proxy.
void SetUpUploadClient(THttpClient& http);

// Posts the form "username", "password", then the file field "photo" (file name
// "newphoto.jpg", type "image/jpeg") to webHost + "/kep/uploadphoto.php". Returns the
// answer's body, or the failure's message when the post fails; closes the connection
// afterwards. Never throws for a failed post.
std::string PostPhoto(THttpClient& http, const std::string& webHost, const std::string& userName,
                      const std::string& password, const std::string& photoPath,
                      const TKepUploadEvents& events);

// The whole upload: nothing (an empty reply) for a picture without size; otherwise scale
// with the triangle filter of radius 2.0, save, post. A failure to save the file is
// thrown; a failed post becomes the reply.
std::string UploadPhoto(THttpClient& http, const TBitmap32& graphic, const std::string& ownUserName,
                        const std::string& password, const std::string& storeFolder,
                        const std::string& webHost, const TKepUploadEvents& events);

}  // namespace kep
