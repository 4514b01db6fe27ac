/*
 * Keeps a tree of backslash-separated key paths in the flat sections of an ini file. The tree
 * exists only in the section names, so looking up, listing and deleting keys means scanning all
 * sections for a path or the paths below it. Between calls an object remembers just its file name,
 * the open path and the read-only flag; the file is read anew for each operation. Key names pass
 * through Resolve, OpenKey stores the resulting path, and the value methods use that path as their
 * section.
 */
#include "uRegistry.h"

#include "uIniFile.h"
#include "uText.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kep {

namespace {

constexpr char kDelimiter = '\\';

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // sysconf gives -1 when the system sets no limit, hence the fixed size as a fallback.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only a null found tells. The
    // folder's text lies in buffer, so it is copied into the returned string before buffer goes.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    throw Exception("Cannot find the home folder of this user");
}

// The XDG rules: a variable that is unset, empty or relative is ignored.
std::string XdgFolder(const char* variable, const char* fallback) {
    std::string base;
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        base = value;
    else
        base = HomeFolder() + "/" + fallback;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The result ends in one slash so that a file name can be appended directly: "/cfg//" gives
    // "/cfg/Kep/".
    return base + "/Kep/";
}

std::string FolderOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
}

// True only for paths strictly below path. The delimiter test keeps "Software\Kepler" from passing
// as a child of "Software\Kep", and the size test before it keeps the index in range.
bool IsUnder(std::string_view section, std::string_view path) {
    return section.size() > path.size() && section[path.size()] == kDelimiter &&
           SameText(section.substr(0, path.size()), path);
}

// Value names the ini file can hold as keys and give back unchanged.
bool IsValueName(std::string_view name) {
    if (name.empty() || TrimSpaceTab(name) != name) return false;
    if (name.front() == '[' || name.front() == ';') return false;
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and be
    // refused as control characters.
    for (const char c : name)
        if (c == '=' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

std::string KepConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string KepDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

// Makes each prefix in turn: "/a/b" tries "/a", then "/a/b". Folders that exist already keep their
// mode.
bool ForceFolders(const std::string& folder, unsigned mode) {
    if (folder.empty()) return false;
    std::string path;
    std::size_t pos = 0;
    while (pos <= folder.size()) {
        const auto slash = folder.find('/', pos);
        const std::size_t end = slash == std::string::npos ? folder.size() : slash;
        path = folder.substr(0, end);
        pos = end + 1;
        if (path.empty()) continue;  // the root
        // EEXIST is also what a plain file of that name gives, so the stat at the end decides
        // whether a folder is really there.
        if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TRegistry::TRegistry() : FFileName(KepConfigFolder() + "registry.ini") {}

TRegistry::TRegistry(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TRegistry::Resolve(const std::string& key) const {
    std::string path;
    std::string_view rest(key);
    if (!rest.empty() && rest.front() == kDelimiter)
        rest.remove_prefix(1);
    else
        path = FCurrentPath;
    while (!rest.empty()) {
        const auto cut = rest.find(kDelimiter);
        const std::string_view part = TrimSpaceTab(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty()) continue;
        // A "]" would end the section header early and a line break would split it.
        for (const char c : part)
            if (c == ']' || static_cast<unsigned char>(c) < 0x20)
                throw ERegistryException("Invalid registry key name \"" + key + "\"");
        if (!path.empty()) path += kDelimiter;
        path += part;
    }
    return path;
}

// A parent needs no section of its own: "Software\Kep\config" alone makes "Software" exist.
bool TRegistry::KeyExists(const std::string& key) const {
    const std::string path = Resolve(key);
    if (path.empty()) return false;
    for (const std::string& section : TIniFile(FFileName).ReadSections())
        if (SameText(section, path) || IsUnder(section, path)) return true;
    return false;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const std::string path = Resolve(key);
    if (path.empty()) return false;
    // The path is already complete; the leading "\" stops Resolve from putting the open key in
    // front a second time.
    if (!KeyExists("\\" + path)) {
        if (!canCreate) return false;
        const std::string folder = FolderOf(FFileName);
        if (!ForceFolders(folder, 0700))
            throw ERegistryException("Failed to create key " + path +
                                     ": cannot create the folder \"" + folder + "\"");
        // A section header alone: writing a value and taking it away again leaves it.
        try {
            TIniFile ini(FFileName);
            ini.WriteString(path, "~", "");
            ini.DeleteKey(path, "~");
        } catch (const Exception& e) {
            throw ERegistryException("Failed to create key " + path + ": " + e.what());
        }
    }
    // Set only once nothing can fail any more, so an unsuccessful call leaves the previously open
    // key and its mode as they were.
    FCurrentPath = path;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    if (!OpenKey(key, false)) return false;
    // Must follow OpenKey, which clears the flag.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    FCurrentPath.clear();
    FReadOnly = false;
}

bool TRegistry::DeleteKey(const std::string& key) {
    const std::string path = Resolve(key);
    if (path.empty()) return false;
    TIniFile ini(FFileName);
    bool found = false;
    for (const std::string& section : ini.ReadSections()) {
        if (!SameText(section, path) && !IsUnder(section, path)) continue;
        ini.EraseSection(section);
        found = true;
    }
    // An open key that went with the deletion is closed; otherwise the next write would bring its
    // section back.
    if (found && (SameText(FCurrentPath, path) || IsUnder(FCurrentPath, path))) CloseKey();
    return found;
}

// Cuts each section below the open key down to its next part. With "Software" open,
// "Software\Kep\config" and "Software\Kep\log" both give "Kep", which is listed once, in the
// spelling met first.
std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    for (const std::string& section : TIniFile(FFileName).ReadSections()) {
        std::string_view rest(section);
        if (!FCurrentPath.empty()) {
            if (!IsUnder(section, FCurrentPath)) continue;
            rest.remove_prefix(FCurrentPath.size() + 1);
        }
        const std::string_view child = rest.substr(0, rest.find(kDelimiter));
        if (child.empty()) continue;
        bool known = false;
        for (const std::string& n : names) known = known || SameText(n, child);
        if (!known) names.emplace_back(child);
    }
    return names;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    if (FCurrentPath.empty()) return {};
    return TIniFile(FFileName).ReadSection(FCurrentPath);
}

std::optional<std::string> TRegistry::Value(const std::string& name) const {
    if (FCurrentPath.empty() || !IsValueName(name)) return std::nullopt;
    const TIniSnapshot ini = TIniFile(FFileName).Snapshot();  // one read for both questions
    // Asked separately because ReadString alone could not tell an empty value from a missing one.
    if (!ini.ValueExists(FCurrentPath, name)) return std::nullopt;
    return ini.ReadString(FCurrentPath, name, std::string());
}

bool TRegistry::ValueExists(const std::string& name) const { return Value(name).has_value(); }

bool TRegistry::DeleteValue(const std::string& name) {
    // Comes before the write check, so a missing value gives false even when the key is read-only.
    if (!ValueExists(name)) return false;
    CheckWritable(name);
    try {
        TIniFile(FFileName).DeleteKey(FCurrentPath, name);
    } catch (const Exception& e) {
        throw ERegistryException("Failed to delete the value '" + name + "': " + e.what());
    }
    return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
    return Value(name).value_or(std::string());
}

int TRegistry::ReadInteger(const std::string& name) const {
    if (const auto text = Value(name))
        if (const auto value = IniStrToInt(*text)) return *value;
    throw ERegistryException("Invalid data type for '" + name + "'");
}

// A stored "2" is true, while the word "true" throws, not being a number.
bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

void TRegistry::CheckWritable(const std::string& name) const {
    if (FCurrentPath.empty())
        throw ERegistryException("Failed to set data for '" + name + "': no key is open");
    if (FReadOnly)
        throw ERegistryException("Failed to set data for '" + name +
                                 "': the key is open read-only");
    if (!IsValueName(name))
        throw ERegistryException("Failed to set data for '" + name + "': invalid value name");
}

// The typed writers all end here, so the checks and the change of exception type apply to each of
// them.
void TRegistry::WriteValue(const std::string& name, const std::string& value) {
    CheckWritable(name);
    try {
        TIniFile(FFileName).WriteString(FCurrentPath, name, value);
    } catch (const Exception& e) {
        throw ERegistryException("Failed to set data for '" + name + "': " + e.what());
    }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    WriteValue(name, value);
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    WriteValue(name, std::to_string(value));
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteValue(name, value ? "1" : "0");
}

}  // namespace kep
