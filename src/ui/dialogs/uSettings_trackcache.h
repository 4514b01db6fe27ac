#pragma once
// The tracks of the music packs as the settings dialog last found them. Reading every pack
// takes a while, so the list is kept for the program's lifetime: a second opening of the
// dialog shows it again, "Rescan" reads the packs anew.
#include <string>
#include <vector>

namespace kep::ui {

struct tagFNode {
    std::string Name;  // the pack's file name without extension
    std::vector<std::string> Tracks;  // the pack's entry names, in directory order
};

struct TTrackCache {
    std::vector<tagFNode> Nodes;
    bool TracksScanned = false;

    void Clear() {
        Nodes.clear();
        TracksScanned = false;
    }
};

// The program-wide cache.
TTrackCache& TrackCache();

// Every file of folder whose name matches "*.dat" (any letter case), then those of its
// subfolders, each level in name order. A folder that cannot be read ends the search there;
// what was found so far stays.
std::vector<std::string> FindDatFiles(const std::string& folder);
// The file name without folder and extension.
std::string PackBaseName(const std::string& path);

// Appends the music packs under folder to cache, each pack's node before the pack is read;
// a pack that cannot be read ends the scan silently, keeping what was found.
void ScanMusicPacks(const std::string& folder, TTrackCache& cache);

}  // namespace kep::ui
