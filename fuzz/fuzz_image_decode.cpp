// The download decoder on arbitrary bodies. The first byte picks the address's extension,
// the rest is the downloaded body. A body either decodes to a picture within the size
// limit or gives nothing; anything else (a crash, a sanitizer report, an exception, a huge
// allocation) is a fault. What decodes must make a BMP file that decodes to the same
// pixels.
#include "platform/uImages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const extensions[] = {".bmp", ".png", ".gif", ".jpg", ".JPEG", ".tif"};
    const char* extension = extensions[data[0] % 6];
    const std::span<const uint8_t> body(data + 1, size - 1);

    const kep::TPictureFormat format = kep::PictureFormatOfExtension(extension);
    auto bitmap = kep::DecodePicture(body, format);
    if (!bitmap) return 0;
    if (format == kep::TPictureFormat::None || bitmap->Width <= 0 || bitmap->Height <= 0 ||
        bitmap->Width > kep::kMaxPictureSide || bitmap->Height > kep::kMaxPictureSide ||
        bitmap->Pixels.size() != static_cast<std::size_t>(bitmap->Width) * bitmap->Height * 4)
        std::abort();

    const std::vector<uint8_t> bmp = kep::EncodeBmp32(*bitmap);
    if (bmp.size() != 54 + bitmap->Pixels.size()) std::abort();
    auto again = kep::DecodePicture(bmp, kep::TPictureFormat::Bmp);
    if (!again || again->Width != bitmap->Width || again->Height != bitmap->Height) std::abort();
    // A picture whose alpha is zero everywhere reads back opaque; otherwise it is exact.
    bool anyAlpha = false;
    for (std::size_t i = 3; i < bitmap->Pixels.size(); i += 4) anyAlpha |= bitmap->Pixels[i] != 0;
    if (anyAlpha && again->Pixels != bitmap->Pixels) std::abort();
    return 0;
}
