#pragma once
// The proxy settings every HTTP download goes through: the five fields the logon wizard
// edits, their keys in kep.ini, and how they are applied to an HTTP client.
#include "platform/uHttpClient.h"
#include "platform/uIniFile.h"

#include <string>

namespace kep {

struct TKepProxySettings {
    static constexpr const char* kSection = "PROXY_PARAMS";
    // The section name as written; ini section names ignore case, so it is the same one.
    static constexpr const char* kWrittenSection = "proxy_params";
    static constexpr int kDefaultProxyPort = 3128;

    bool UseProxy = false;
    std::string ProxyServer;
    int ProxyPort = kDefaultProxyPort;
    std::string ProxyUsername;
    std::string ProxyPassword;
    // The stored password could not be unprotected: Save leaves it in the file untouched
    // until a new one is set.
    bool KeepStoredPassword = false;

    // Reads the five keys; a missing key, or a port that is not a number, takes its
    // default. The password follows the rules of every stored password (PasswordFromValue
    // of the settings store): a protected value is unprotected, a plain one left by an
    // older file is taken as it is (and protected by the next Save), and one that has the
    // protected form but does not unprotect reads as empty and is kept in the file (see
    // KeepStoredPassword). Throws Exception when the per-user key file is broken, after
    // reading the other four.
    void Load(const TIniSnapshot& ini);
    void Load(const TIniFile& ini) { Load(ini.Snapshot()); }
    // Writes the five keys, the password protected (an empty one as an empty value).
    // Throws Exception when the file cannot be written or the password not protected;
    // the protection comes first, so a broken key file fails before anything is written.
    void Save(TIniFile& ini) const;

    // What a client uses: with UseProxy the host and port, basic authentication exactly
    // when both the trimmed user name and the trimmed password are non-empty, and the
    // name and password as they stand; without, no proxy at all.
    THttpProxy HttpProxy() const;
    void Apply(THttpClient& client) const { client.Proxy = HttpProxy(); }
};

}  // namespace kep
