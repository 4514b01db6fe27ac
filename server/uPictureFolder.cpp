/*
 * Keeps the list of usable pictures in a folder current without decoding unchanged files again.
 * Refresh compares each file's size and change time with the last look, runs Check on what is new
 * or different, and rebuilds the names when something changed. FSeen and FNames have no lock, so
 * Refresh and Names belong on one thread; only the set behind IsUsable is guarded for others.
 */
#include "server/uPictureFolder.h"

#include "platform/uFiles.h"
#include "platform/uImages.h"
#include "server/uLog.h"
#include "server/uPictures.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <span>

namespace kep::server {

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + " by " + std::to_string(height) + " pixels";
}

}  // namespace

TPictureFolder::TPictureFolder(std::string folder, TPhotoLimits limits)
    : FFolder(std::move(folder)), FLimits(limits) {}

std::string TPictureFolder::Check(const std::string& path, const TPhotoLimits& limits) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (st.st_size == 0) return "the file is empty";
    // Tested from stat first, so that an oversized file is not read into memory.
    if (static_cast<uint64_t>(st.st_size) > limits.MaxBytes)
        return "the file has " + std::to_string(st.st_size) + " bytes, more than the " +
               std::to_string(limits.MaxBytes) + " a picture may have";
    int error = 0;
    const std::optional<std::string> text = ReadWholeFile(path, &error);
    if (!text) return std::strerror(error);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()),
                                         text->size());
    // The file may have grown between the stat and the read, so the limit is applied again to the
    // bytes really held.
    if (bytes.size() > limits.MaxBytes)
        return "the file grew past " + std::to_string(limits.MaxBytes) + " bytes";
    const TPictureFormat format = PictureFormatOfBytes(bytes);
    if (format == TPictureFormat::None) return "not a PNG, JPEG, GIF or BMP picture";
    const auto tooLarge = [&](int width, int height) -> std::string {
        if (width > limits.MaxSide || height > limits.MaxSide)
            return SizeText(width, height) + ", more than " + std::to_string(limits.MaxSide) +
                   " on a side";
        if (int64_t{width} * height > limits.MaxPixels)
            return SizeText(width, height) + ", more than " + std::to_string(limits.MaxPixels) +
                   " pixels in all";
        return {};
    };
    // The size the header claims is checked before any pixel memory is taken.
    int width = 0, height = 0;
    if (!PictureSize(bytes, format, width, height)) return "the picture's header can not be read";
    if (std::string refused = tooLarge(width, height); !refused.empty()) return refused;
    const std::optional<TBitmap32> picture = DecodePicture(bytes, format);
    if (!picture) return "the picture is damaged";
    return tooLarge(picture->Width, picture->Height);
}

bool TPictureFolder::IsUsable(const std::string& name) const {
    std::lock_guard<std::mutex> g(FUsableLock);
    return FUsable.count(name) != 0;
}

// The reference returned is to FNames, which a later call may rewrite, so don't keep iterators or
// element references across calls.
const std::vector<std::string>& TPictureFolder::Refresh() {
    std::map<std::string, TSeen> seen;
    bool changed = false;
    for (const std::string& name : ListPictures(FFolder)) {
        const std::string path = FFolder + "/" + name;
        struct stat st {};
        // A file that vanished since the listing is left out of seen, and so counts as gone.
        if (::stat(path.c_str(), &st) != 0) continue;
        TSeen now;
        now.Size = st.st_size;
        // Nanoseconds are kept so that two writes within one second can still differ: 5 s and 20
        // ns give 5000000020.
        now.Changed = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
        const auto before = FSeen.find(name);
        if (before != FSeen.end() && before->second.Size == now.Size &&
            before->second.Changed == now.Changed) {
            // A refusal is carried over as well, so a bad file is not checked or logged again
            // until its size or time changes.
            seen[name] = before->second;
            continue;
        }
        changed = true;
        const std::string refused = Check(path, FLimits);
        now.Usable = refused.empty();
        if (!now.Usable) LogWarning("pictures: skipping \"" + path + "\": " + refused);
        seen[name] = now;
    }
    // Removed files show only in the count: if the loop met nothing new, each name in seen was
    // known before, so equal sizes mean equal sets. FRead makes the first look count as a change
    // even for an empty folder, so that the warning below is given.
    changed = changed || seen.size() != FSeen.size() || !FRead;
    FRead = true;
    FSeen = std::move(seen);
    if (!changed) return FNames;
    FNames.clear();
    // The map is ordered by name, which is what sorts FNames.
    for (const auto& [name, state] : FSeen)
        if (state.Usable) FNames.push_back(name);
    {
        std::lock_guard<std::mutex> g(FUsableLock);
        FUsable = std::set<std::string>(FNames.begin(), FNames.end());
    }
    if (FNames.empty()) {
        // Told once per empty spell; a usable picture resets the flag.
        if (!FEmptyTold)
            LogWarning("pictures: \"" + FFolder +
                       "\" holds no usable picture; rounds have none until it does");
        FEmptyTold = true;
    } else {
        LogInfo("pictures: " + std::to_string(FNames.size()) + " from \"" + FFolder + "\"");
        FEmptyTold = false;
    }
    return FNames;
}

}  // namespace kep::server
