/*
 * Turns uploaded bytes into a JPEG file at the given path, or throws. Cheap tests come first: the
 * byte count, then the size in the header, then a full decode, whose real size is tested once
 * more. Refusals caused by the picture are EPhoto; a failed write is EPhotoNotStored, which a
 * caller must catch before its base class to tell the two apart.
 */
#include "server/uPhotoStore.h"

#include "platform/uImages.h"
#include "server/uSafeFile.h"

#include <algorithm>
#include <cstdio>

namespace kep::server {

void StorePhoto(std::span<const uint8_t> bytes, const std::string& path,
                const TPhotoLimits& limits) {
    if (bytes.empty()) throw EPhoto("The photo is empty");
    if (bytes.size() > limits.MaxBytes)
        throw EPhoto("The photo is too large (at most " + std::to_string(limits.MaxBytes / 1024) +
                     " KiB)");
    const TPictureFormat format = PictureFormatOfBytes(bytes);
    const std::string unreadable =
        "The photo is not a picture this server can read (BMP, PNG, GIF or JPEG, at most " +
        std::to_string(std::min(limits.MaxSide, kMaxPictureSide)) + " pixels on each side)";
    const auto checkSize = [&](int width, int height) {
        const std::string size =
            "The photo is " + std::to_string(width) + " by " + std::to_string(height) + " pixels; ";
        if (width > limits.MaxSide || height > limits.MaxSide)
            throw EPhoto(size + "at most " + std::to_string(limits.MaxSide) + " on each side");
        // One side is widened before the multiplication, so two large ints can't overflow. With
        // the default limits 2048 by 2048 passes, while 4096 by 2048 fails although each side is
        // under 8192.
        if (int64_t{width} * height > limits.MaxPixels)
            throw EPhoto(size + "at most " + std::to_string(limits.MaxPixels) + " pixels in all");
    };
    // The size the header claims is checked before any pixel memory is taken.
    int width = 0, height = 0;
    if (!PictureSize(bytes, format, width, height)) throw EPhoto(unreadable);
    checkSize(width, height);
    // The shared decoder refuses damaged pictures before spending memory.
    const std::optional<TBitmap32> picture = DecodePicture(bytes, format);
    if (!picture) throw EPhoto(unreadable);
    // The decoded size need not match what the header claimed.
    checkSize(picture->Width, picture->Height);

    const std::vector<uint8_t> jpeg = EncodeJpeg(*picture);
    try {
        WriteFileSafely(path, {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}, 0600);
    } catch (const ESafeFile& e) {
        throw EPhotoNotStored(std::string("The server could not store the photo (") + e.what() +
                              "); your old photo is kept");
    }
}

}  // namespace kep::server
