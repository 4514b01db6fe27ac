#pragma once
// How the service names a connection's far end for its per-address limits, password guard
// and logs: by its IP address, unless a namer is set. Tests and benchmarks set one to play
// several hosts from 127.0.0.1, naming their connections by local port.
#include <functional>
#include <string>

namespace kep::server {

using TPeerNamer = std::function<std::string(const std::string& ip, int port)>;

inline std::string NamePeer(const TPeerNamer& namer, const std::string& ip, int port) {
    return namer ? namer(ip, port) : ip;
}

}  // namespace kep::server
