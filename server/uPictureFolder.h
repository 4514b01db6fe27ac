#pragma once
// A host's own round pictures (--pictures DIR): the PNG, JPEG, GIF and BMP files of a folder,
// each checked with the limits of an uploaded photo before it is used. The folder is read at
// start and again whenever a file in it appeared, went or changed; a file that fails the
// check is logged once and skipped.
#include "server/uPhotoStore.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kep::server {

class TPictureFolder {
public:
    TPictureFolder(std::string folder, TPhotoLimits limits);

    // The usable pictures' names, sorted; the folder is looked at anew (a stat of each file),
    // and only new or changed files are read and checked.
    const std::vector<std::string>& Refresh();
    const std::vector<std::string>& Names() const { return FNames; }
    // Whether the name is one of the usable pictures of the last look; safe on any thread.
    bool IsUsable(const std::string& name) const;
    const std::string& Folder() const { return FFolder; }

    // Why the picture can not be used, or empty when it can: the photo limits on its bytes,
    // its header and its decoded size.
    static std::string Check(const std::string& path, const TPhotoLimits& limits);

private:
    struct TSeen {
        int64_t Size = -1;
        int64_t Changed = 0;  // ns
        bool Usable = false;
    };
    std::string FFolder;
    TPhotoLimits FLimits;
    std::map<std::string, TSeen> FSeen;
    std::vector<std::string> FNames;
    mutable std::mutex FUsableLock;
    std::set<std::string> FUsable;  // FNames, for other threads
    bool FRead = false;
    bool FEmptyTold = false;
};

}  // namespace kep::server
