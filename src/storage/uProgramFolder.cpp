// The program folder, from the executable's place and the folders the build configured.
#include "uProgramFolder.h"

#include <filesystem>
#include <system_error>

#ifndef ZUMVO_BUILD_DATA_DIR
#define ZUMVO_BUILD_DATA_DIR ""
#endif
#ifndef ZUMVO_INSTALL_DATA_DIR
#define ZUMVO_INSTALL_DATA_DIR "/usr/local/share/zumvo/"
#endif

namespace kep {

namespace {

std::string WithSlash(std::string folder) {
    // An empty folder stays empty; adding the slash would turn "unknown" into the root folder "/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool Exists(const std::filesystem::path& path, bool folder) {
    // With an error code the checks do not throw: a missing or unreachable path simply counts as
    // absent.
    std::error_code ec;
    return folder ? std::filesystem::is_directory(path, ec)
                  : std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    // The link gives the executable's own path, so the result does not depend on the working
    // directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::string();
    return WithSlash(exe.parent_path().string());
}

bool HoldsProgramData(const std::string& folder) {
    // An empty base would make the checks below relative to the working directory.
    if (folder.empty()) return false;
    const std::filesystem::path base(folder);
    return Exists(base / "sfx.dat", false) || Exists(base / "music", true) ||
           Exists(base / "skins", true);
}

std::string ChooseProgramDataFolder(const std::string& executableFolder,
                                    const std::string& buildDataFolder,
                                    const std::string& installDataFolder) {
    if (!executableFolder.empty()) {
        const std::string exe = WithSlash(executableFolder);
        if (HoldsProgramData(exe)) return exe;
        // exe already ends with "/": "/opt/z/bin/" gives "/opt/z/bin/../share/zumvo", returned
        // below as "/opt/z/share/zumvo/".
        const std::string beside = exe + "../share/zumvo";
        if (HoldsProgramData(beside)) {
            std::error_code ec;
            const std::filesystem::path canonical = std::filesystem::weakly_canonical(beside, ec);
            // If resolving fails, the unresolved path still names the folder just checked.
            return WithSlash(ec ? beside : canonical.string());
        }
    }
    if (HoldsProgramData(buildDataFolder)) return WithSlash(buildDataFolder);
    // The last resort is not checked for data, so callers must expect files to be missing there.
    return WithSlash(installDataFolder);
}

std::string ProgramDataFolder() {
    return ChooseProgramDataFolder(ExecutableFolder(), ZUMVO_BUILD_DATA_DIR,
                                   ZUMVO_INSTALL_DATA_DIR);
}

std::string WorkingOrProgramFile(const std::string& name) {
    if (Exists(name, false)) return name;
    // This path is returned without checking that the file exists.
    return ProgramDataFolder() + name;
}

}  // namespace kep
