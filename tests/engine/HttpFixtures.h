#pragma once
// Small helpers shared by the download, proxy and upload tests.
#include "engine/uKepHttpDownloads.h"
#include "platform/uDataProtection.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace kep::test {

// A fresh folder under the temporary directory, removed again at the end.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& tag) {
        static int counter = 0;
        FPath =
            std::filesystem::temp_directory_path() /
            ("zumvo-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    const std::filesystem::path& Path() const { return FPath; }
    // With the trailing delimiter, as the store folder is given.
    std::string Folder() const { return FPath.string() + "/"; }

private:
    std::filesystem::path FPath;
};

// The per-user key of the data protection lives in the folder for the test's duration.
class TTestKeyFile {
public:
    explicit TTestKeyFile(const TTempFolder& folder) {
        SetKeyFileName((folder.Path() / "user.key").string());
    }
    ~TTestKeyFile() { SetKeyFileName(std::string()); }
};

// Polls the download the way a window's timer does.
inline bool WaitDone(const TKepHttpDownloads& downloads, TKepHttpDownload handle,
                     int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!downloads.HttpDownloadDone(handle)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kep::test
