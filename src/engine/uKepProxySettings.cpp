#include "uKepProxySettings.h"

#include "platform/uDataProtection.h"

namespace kep {

namespace {

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

} // namespace

void TKepProxySettings::Load(const TIniFile& ini) {
    UseProxy = ini.ReadBool(kSection, "use_proxy", false);
    ProxyServer = ini.ReadString(kSection, "proxy_server", "");
    ProxyPort = ini.ReadInteger(kSection, "proxy_port", kDefaultProxyPort);
    ProxyUsername = ini.ReadString(kSection, "proxy_username", "");
    const std::string stored = ini.ReadString(kSection, "proxy_password", "");
    if (stored.empty()) {
        ProxyPassword.clear();
    } else if (auto plain = UnprotectText(stored)) {
        ProxyPassword = std::move(*plain);
    } else {
        ProxyPassword = stored;  // left by an older file as plain text
    }
}

void TKepProxySettings::Save(TIniFile& ini) const {
    const std::string password = ProxyPassword.empty() ? std::string() : ProtectText(ProxyPassword);
    ini.WriteBool(kWrittenSection, "use_proxy", UseProxy);
    ini.WriteString(kWrittenSection, "proxy_server", ProxyServer);
    ini.WriteInteger(kWrittenSection, "proxy_port", ProxyPort);
    ini.WriteString(kWrittenSection, "proxy_username", ProxyUsername);
    ini.WriteString(kWrittenSection, "proxy_password", password);
}

THttpProxy TKepProxySettings::HttpProxy() const {
    THttpProxy proxy;
    if (!UseProxy) return proxy;
    proxy.Host = ProxyServer;
    proxy.Port = ProxyPort;
    proxy.BasicAuthentication = !Trim(ProxyUsername).empty() && !Trim(ProxyPassword).empty();
    proxy.Username = ProxyUsername;
    proxy.Password = ProxyPassword;
    return proxy;
}

} // namespace kep
