#include "server/uPhotoStore.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

namespace kep::server {

void StorePhoto(std::span<const uint8_t> bytes, const std::string& path, const TPhotoLimits& limits) {
    if (bytes.empty()) throw EPhoto("The photo is empty");
    if (bytes.size() > limits.MaxBytes)
        throw EPhoto("The photo is too large (at most " + std::to_string(limits.MaxBytes / 1024) +
                     " KiB)");
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw EPhoto("The photo is too large");
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header alone first: a picture too large to decode is refused before any memory
    // is spent on its pixels.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        throw EPhoto("The photo is not a picture this server can read");
    if (width <= 0 || height <= 0 || width > limits.MaxSide || height > limits.MaxSide)
        throw EPhoto("The photo is " + std::to_string(width) + " by " + std::to_string(height) +
                     " pixels; at most " + std::to_string(limits.MaxSide) + " on each side");
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 3), stbi_image_free);
    if (!pixels) throw EPhoto(std::string("The photo cannot be decoded: ") + stbi_failure_reason());
    const std::string temporary = path + ".part";
    if (!stbi_write_jpg(temporary.c_str(), width, height, 3, pixels.get(), 90)) {
        std::remove(temporary.c_str());
        throw EPhoto("The photo could not be stored");
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw EPhoto("The photo could not be stored: " + error.message());
    }
}

} // namespace kep::server
