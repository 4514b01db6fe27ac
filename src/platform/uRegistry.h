#pragma once
// The per-user registry, HKEY_CURRENT_USER, kept in an ini file: one section per key path
// ("Software\Kep\config"), one line per value. Key paths and value names compare without
// regard to case, as in the registry. Values are text on disk: integers are decimal,
// Booleans "1" and "0"; like every ini value they are one line and lose surrounding blanks.
//
// Reading, as the usual registry class does: a missing string reads as empty, a missing
// or non-numeric integer or Boolean throws ERegistryException. Without an open key there
// are no values to read, and a write throws.
#include "uException.h"

#include <optional>
#include <string>
#include <vector>

namespace kep {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// "$XDG_CONFIG_HOME/Kep/" and "$XDG_DATA_HOME/Kep/", with the XDG defaults "~/.config" and
// "~/.local/share" when the variable is unset, empty or not an absolute path. Read from the
// environment at every call. Throws Exception when no home folder can be found.
std::string KepConfigFolder();
std::string KepDataFolder();

// Creates the folder and any missing parent with the given mode (before the umask);
// true when the folder exists afterwards.
bool ForceFolders(const std::string& folder, unsigned mode);

class TRegistry {
public:
    // The registry file: KepConfigFolder() + "registry.ini" unless one is named.
    TRegistry();
    explicit TRegistry(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    // A path beginning with "\" starts at the root, any other is relative to the open key.
    // Without canCreate a missing key is not opened and the result is false; with it the
    // key is created (its folder and file too). Throws ERegistryException on a key path
    // the file cannot hold (a "]" or a line break in it) or when creating fails.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool HasCurrentKey() const { return !FCurrentPath.empty(); }
    // The open key's path without a leading "\", empty when none is open.
    const std::string& CurrentPath() const { return FCurrentPath; }

    bool KeyExists(const std::string& key) const;
    // Deletes the key with all its values and sub-keys; false when there was none.
    bool DeleteKey(const std::string& key);
    std::vector<std::string> GetKeyNames() const;  // sub-keys of the open key, one level
    std::vector<std::string> GetValueNames() const;  // values of the open key

    bool ValueExists(const std::string& name) const;
    bool DeleteValue(const std::string& name);

    std::string ReadString(const std::string& name) const;
    int ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;

    // Throw ERegistryException when no key is open, the key is open read-only, the name
    // cannot be a value name in the file ("", "=", a line break, a leading "[" or ";"),
    // or the file cannot be written.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);

private:
    // The value as stored, read with one read of the file; nullopt when missing.
    std::optional<std::string> Value(const std::string& name) const;
    std::string Resolve(const std::string& key) const;
    void CheckWritable(const std::string& name) const;
    void WriteValue(const std::string& name, const std::string& value);

    std::string FFileName;
    std::string FCurrentPath;
    bool FReadOnly = false;
};

}  // namespace kep
