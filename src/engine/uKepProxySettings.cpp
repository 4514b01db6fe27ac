#include "uKepProxySettings.h"
#include "engine/uTextWords.h"

#include "storage/uUserProfile.h"

namespace kep {

void TKepProxySettings::Load(const TIniFile& ini) {
    UseProxy = ini.ReadBool(kSection, "use_proxy", false);
    ProxyServer = ini.ReadString(kSection, "proxy_server", "");
    ProxyPort = ini.ReadInteger(kSection, "proxy_port", kDefaultProxyPort);
    ProxyUsername = ini.ReadString(kSection, "proxy_username", "");
    // The same rules as every stored password: protected, or plain from an older file.
    ProxyPassword = PasswordFromValue(ini.ReadString(kSection, "proxy_password", ""));
}

void TKepProxySettings::Save(TIniFile& ini) const {
    const std::string password = PasswordToValue(ProxyPassword);
    TIniUpdate update(ini);
    ini.WriteBool(kWrittenSection, "use_proxy", UseProxy);
    ini.WriteString(kWrittenSection, "proxy_server", ProxyServer);
    ini.WriteInteger(kWrittenSection, "proxy_port", ProxyPort);
    ini.WriteString(kWrittenSection, "proxy_username", ProxyUsername);
    ini.WriteString(kWrittenSection, "proxy_password", password);
    update.Commit();
}

THttpProxy TKepProxySettings::HttpProxy() const {
    THttpProxy proxy;
    if (!UseProxy) return proxy;
    proxy.Host = ProxyServer;
    proxy.Port = ProxyPort;
    proxy.BasicAuthentication = !TrimBlanks(ProxyUsername).empty() && !TrimBlanks(ProxyPassword).empty();
    proxy.Username = ProxyUsername;
    proxy.Password = ProxyPassword;
    return proxy;
}

} // namespace kep
