#pragma once
// The desktop program's command line: --server-list URL, --web-host URL and --web-site URL
// (this run only, never written), --help, --version. Qt's own options (-platform, -style ...)
// are left to Qt.
#include <optional>
#include <string>
#include <vector>

namespace kep::app {

struct TAppOptions {
    std::string ServerListUrl;  // empty: the store's [SERVICE] server_list_url
    std::string WebHost;  // empty: [SERVICE] web_host
    std::string WebSite;  // empty: [SERVICE] web_site
    bool Help = false;
    bool Version = false;
};

// Options from argv; nullopt with message set for a wrong command line.
std::optional<TAppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                           std::string& message);
std::string UsageText();
std::string VersionText();

}  // namespace kep::app
