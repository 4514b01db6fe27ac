/*
 * Finds the .dat files below a folder and lists their entry names in a cache that lives as long as
 * the program. ScanMusicPacks takes the paths from FindDatFiles, which fills its list through the
 * recursive Collect. The scan appends and leaves TracksScanned alone, so clearing and flagging are
 * up to its caller.
 */
#include "ui/dialogs/uSettings_trackcache.h"

#include "storage/uZPackage.h"

#include <QDir>
#include <QFileInfo>

namespace kep::ui {

namespace {

constexpr int kMaxFolderDepth = 16;

void Collect(const QString& folder, std::vector<std::string>& found, int depth) {
    // The start folder has depth 0, so 17 levels are searched. The limit ends the recursion when a
    // linked folder leads back to its parent.
    if (depth > kMaxFolderDepth) return;
    const QDir dir(folder);
    if (!dir.exists()) return;
    const auto files = dir.entryInfoList({"*.dat"}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.suffix().compare("dat", Qt::CaseInsensitive) == 0)
            found.push_back(f.filePath().toStdString());
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& sub : folders) Collect(sub.filePath(), found, depth + 1);
}

}  // namespace

TTrackCache& TrackCache() {
    static TTrackCache cache;
    return cache;
}

std::vector<std::string> FindDatFiles(const std::string& folder) {
    std::vector<std::string> found;
    Collect(QString::fromStdString(folder), found, 0);
    return found;
}

std::string PackBaseName(const std::string& path) {
    // Cuts the last extension alone: "a.b.dat" gives "a.b".
    return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

void ScanMusicPacks(const std::string& folder, TTrackCache& cache) {
    try {
        for (const std::string& file : FindDatFiles(folder)) {
            cache.Nodes.push_back({PackBaseName(file), {}});
            TZPackage pack;
            pack.Open(file, true);
            // Stays valid through the loop below, as Nodes does not grow until the next file.
            tagFNode& node = cache.Nodes.back();
            for (std::size_t i = 0; i < pack.EntryCount(); ++i)
                node.Tracks.push_back(pack.EntryName(i));
        }
    } catch (const std::exception&) {
        // An unreadable pack ends the scan; the tree shows what was found so far.
    }
}

}  // namespace kep::ui
