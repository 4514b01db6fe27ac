#pragma once
// Other hosts played from 127.0.0.1: a connection made "from" a host binds its own port
// first and is listed here under the host's name before it connects; the namer hands the
// service under test that name for the port, and the plain IP address for everyone else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kep::test {

class TPlayedHosts {
public:
    static void Add(uint16_t port, const std::string& host) {
        std::lock_guard<std::mutex> g(Lock());
        Ports()[port] = host;
    }
    static void Remove(uint16_t port) {
        std::lock_guard<std::mutex> g(Lock());
        Ports().erase(port);
    }
    static std::function<std::string(const std::string&, int)> Namer() {
        return [](const std::string& ip, int port) {
            std::lock_guard<std::mutex> g(Lock());
            const auto found = Ports().find(static_cast<uint16_t>(port));
            return found != Ports().end() ? found->second : ip;
        };
    }

    static constexpr const char* kThisHost = "127.0.0.1";

    // A connected socket to 127.0.0.1:port that the namer names host; -1 on failure. The
    // caller closes it with Close.
    static int Connect(uint16_t port, const std::string& host) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        if (host != kThisHost) Add(LocalPort(fd), host);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Remove(LocalPort(fd));
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static void Close(int fd) {
        Remove(LocalPort(fd));
        ::close(fd);
    }

    static uint16_t LocalPort(int fd) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
        return ntohs(local.sin_port);
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::map<uint16_t, std::string>& Ports() {
        static std::map<uint16_t, std::string> ports;
        return ports;
    }
};

}  // namespace kep::test
