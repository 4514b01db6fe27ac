/*
 * Moves the proxy settings between the ini file and memory, and from there into the form an HTTP
 * client takes. KeepStoredPassword links Load to Save: it marks a stored password that could not
 * be read, so that saving the other fields does not overwrite it with an empty one.
 */
#include "uKepProxySettings.h"
#include "engine/uTextWords.h"

#include "storage/uUserProfile.h"

namespace kep {

void TKepProxySettings::Load(const TIniSnapshot& ini) {
    UseProxy = ini.ReadBool(kSection, "use_proxy", false);
    ProxyServer = ini.ReadString(kSection, "proxy_server", "");
    ProxyPort = ini.ReadInteger(kSection, "proxy_port", kDefaultProxyPort);
    ProxyUsername = ini.ReadString(kSection, "proxy_username", "");
    // The same rules as every stored password: protected, or plain from an older file.
    // One that cannot be unprotected (a broken or another key) stays in the file as it is.
    const std::string stored = ini.ReadString(kSection, "proxy_password", "");
    ProxyPassword.clear();
    // Set before PasswordFromValue, which may throw: the object is then left with an empty
    // password and the flag up, so a later Save still spares the stored value.
    KeepStoredPassword = !stored.empty();
    ProxyPassword = PasswordFromValue(stored);
    KeepStoredPassword = ProxyPassword.empty() && !stored.empty();
}

void TKepProxySettings::Save(TIniFile& ini) const {
    // A newly entered password is written even with the flag up; an empty one is written when the
    // flag is down, which clears the stored value.
    const bool writePassword = !(KeepStoredPassword && ProxyPassword.empty());
    const std::string password = writePassword ? PasswordToValue(ProxyPassword) : std::string();
    TIniUpdate update(ini);
    ini.WriteBool(kWrittenSection, "use_proxy", UseProxy);
    ini.WriteString(kWrittenSection, "proxy_server", ProxyServer);
    ini.WriteInteger(kWrittenSection, "proxy_port", ProxyPort);
    ini.WriteString(kWrittenSection, "proxy_username", ProxyUsername);
    if (writePassword) ini.WriteString(kWrittenSection, "proxy_password", password);
    update.Commit();
}

THttpProxy TKepProxySettings::HttpProxy() const {
    THttpProxy proxy;
    if (!UseProxy) return proxy;
    proxy.Host = ProxyServer;
    proxy.Port = ProxyPort;
    proxy.BasicAuthentication =
        !TrimBlanks(ProxyUsername).empty() && !TrimBlanks(ProxyPassword).empty();
    proxy.Username = ProxyUsername;
    proxy.Password = ProxyPassword;
    return proxy;
}

}  // namespace kep
