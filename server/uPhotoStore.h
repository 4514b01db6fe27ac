#pragma once
// Uploaded photos: decoded, checked for size, and stored again as JPEG, so that whatever
// was sent, only a plain picture we wrote ourselves is ever served.
#include "platform/uException.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kep::server {

class EPhoto : public Exception {
public:
    using Exception::Exception;
};
// The photo was fine, the disk was not: answered as the server's failure, not the sender's.
class EPhotoNotStored : public EPhoto {
public:
    using EPhoto::EPhoto;
};

struct TPhotoLimits {
    std::size_t MaxBytes = 4 * 1024 * 1024;
    int MaxSide = 8192;
    // A photo needs no more; checked from the header, before any pixel memory is taken
    // (a decoded pixel costs 8 bytes or more while the photo is stored again).
    int64_t MaxPixels = 2048 * 2048;
};

// Throws EPhoto with a text for the uploader.
void StorePhoto(std::span<const uint8_t> bytes, const std::string& path,
                const TPhotoLimits& limits);

}  // namespace kep::server
