#include "platform/uTcpClient.h"
#include "platform/uWakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kep {
namespace {

using namespace std::chrono_literals;

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Close(); }
    // Release leaves -1 behind, so the moved-from object closes nothing and the descriptor keeps a
    // single owner.
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept {
        Close();
        FFd = other.Release();
        return *this;
    }
    int Get() const { return FFd; }
    // From here on the caller has to close the descriptor.
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    // Setting -1 afterwards makes a second call do nothing, so a test may close early and leave
    // the rest to the destructor.
    void Close() {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
    }
    // The peer sees "Connection reset by peer" instead of an orderly close.
    void Reset() {
        // Linger switched on with a time of zero makes close abort the connection: TCP sends a
        // reset in place of the usual FIN. The option acts at close, so it has to be set first.
        const linger hard{1, 0};
        ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }

private:
    int FFd;
};

// A listening socket on 127.0.0.1 and a port of the system's choice.
class TListener {
public:
    explicit TListener(int backlog = 8) : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The port stays zero, which lets bind pick a free one. The number exists only after that,
        // hence getsockname below.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The ASSERT macros cannot be used in a constructor, so a failure is recorded here and the
        // code goes on.
        EXPECT_EQ(::bind(FFd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(FFd.Get(), backlog), 0);
        socklen_t len = sizeof a;
        ::getsockname(FFd.Get(), reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
    }
    uint16_t Port() const { return FPort; }
    void Close() { FFd.Close(); }

    TFd Accept() {
        // When nobody connects within five seconds the result is an empty TFd, whose Get gives -1;
        // tests can check for that before using it.
        pollfd p{FFd.Get(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return TFd();
        return TFd(::accept4(FFd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    TFd FFd;
    uint16_t FPort = 0;
};

// Waits up to five seconds for data; returns what recv returned, errno in err.
ssize_t ServerRecv(int fd, void* buffer, std::size_t size, int& err) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 5000);
    // MSG_DONTWAIT matters when poll ran out of time: recv then fails with EAGAIN instead of
    // blocking the test.
    const ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
    // errno is copied at once, before another call can overwrite it, and is reported as 0 for data
    // and for the end of the stream.
    err = n < 0 ? errno : 0;
    return n;
}

void ServerSend(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The text of the ETcpError the call throws, or "" when it does not.
template <typename F>
std::string ErrorOf(F&& call) {
    // Just ETcpError is turned into text. An exception of another type passes through and fails
    // the test.
    try {
        call();
    } catch (const ETcpError& e) {
        return e.what();
    }
    return std::string();
}

class TcpClient : public ::testing::Test {
protected:
    // The client is set up but not connected, so that a test can still change the port or a
    // time-out before it calls Connect or Open.
    void SetUp() override {
        FClient.Host = "127.0.0.1";
        FClient.Port = FListener.Port();
        FClient.OnConnected = [this] { ++FConnected; };
        FClient.OnDisconnected = [this] { ++FDisconnected; };
        FClient.OnPeerLost = [this] { ++FPeerLost; };
        FClient.OnStatus = [this](TTcpStatus status, const std::string& text) {
            FStatuses.push_back(status);
            FStatusTexts.push_back(text);
        };
    }

    // Connects the client and returns the server's end.
    TFd Open() {
        // One thread can do both steps because the kernel completes the handshake for a listening
        // socket by itself and queues the connection until Accept fetches it.
        FClient.Connect();
        return FListener.Accept();
    }

    TListener FListener;
    TTcpClient FClient;
    // Atomic because the client is used from two threads when a disconnect has to wake a waiting
    // reader.
    std::atomic<int> FConnected{0}, FDisconnected{0}, FPeerLost{0};
    std::vector<TTcpStatus> FStatuses;
    std::vector<std::string> FStatusTexts;
};

TEST_F(TcpClient, ConnectReportsItAndNamesTheLocalPort) {
    TFd server = Open();
    ASSERT_GE(server.Get(), 0);
    EXPECT_TRUE(FClient.Connected());
    EXPECT_FALSE(FClient.PeerLost());
    EXPECT_EQ(FConnected, 1);
    ASSERT_FALSE(FStatuses.empty());
    EXPECT_EQ(FStatuses.back(), TTcpStatus::Connected);
    EXPECT_EQ(FStatuses.front(), TTcpStatus::Resolving);

    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    ::getpeername(server.Get(), reinterpret_cast<sockaddr*>(&peer), &len);
    // What the server sees as its peer's port is the client's own local port, which gives a second
    // source for the expected number.
    EXPECT_EQ(FClient.LocalPort(), ntohs(peer.sin_port));
    EXPECT_EQ(ErrorOf([&] { FClient.Connect(); }), "Already connected.");
}

TEST_F(TcpClient, WriteSendsEveryByte) {
    TFd server = Open();
    // Far more than the socket buffers hold, so the write must loop while the peer reads.
    std::vector<uint8_t> data(4 << 20);
    // The second term keeps the pattern from repeating every 256 bytes, which would hide a lost or
    // doubled block. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which is 1 after the cast;
    // with i * 7 alone both would be 0.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::vector<uint8_t> received;
    std::thread reader([&] {
        std::vector<uint8_t> buffer(65536);
        while (received.size() < data.size()) {
            int err;
            const ssize_t n = ServerRecv(server.Get(), buffer.data(), buffer.size(), err);
            // EAGAIN just means that five seconds passed without data, so the loop tries again.
            // The end of the stream gives 0 with err 0 and leaves the loop, as does a real error.
            if (n <= 0 && err != EAGAIN) break;
            if (n > 0) received.insert(received.end(), buffer.begin(), buffer.begin() + n);
        }
    });
    FClient.Write(data);
    // The join comes before the comparison because the reader thread fills the vector without a
    // lock.
    reader.join();
    EXPECT_TRUE(received == data);
}

TEST_F(TcpClient, ReadableBufferedCountAndReadAvailable) {
    TFd server = Open();
    EXPECT_FALSE(FClient.Readable(0));
    EXPECT_FALSE(FClient.Readable(20));
    EXPECT_EQ(FClient.BufferedCount(), 0u);

    ServerSend(server.Get(), "hello");
    ASSERT_TRUE(FClient.Readable(5000));
    EXPECT_EQ(FClient.BufferedCount(), 5u);
    std::vector<uint8_t> into = {'>'};
    EXPECT_EQ(FClient.ReadAvailable(into, 1), 1u);  // appends, never replaces
    EXPECT_EQ(AsText(into), ">h");
    EXPECT_EQ(FClient.BufferedCount(), 4u);
    EXPECT_EQ(FClient.ReadAvailable(into, 100), 4u);
    EXPECT_EQ(AsText(into), ">hello");
    EXPECT_FALSE(FClient.Readable(0));

    ServerSend(server.Get(), "!?");
    ASSERT_TRUE(FClient.Readable(5000));
    EXPECT_EQ(FClient.ReadAvailable(into, 0), 1u);  // at least one byte
    EXPECT_EQ(AsText(into), ">hello!");
}

TEST_F(TcpClient, AWakeUpEndsTheReadWaitAndIsTakenOnce) {
    TFd server = Open();
    TWakeup wakeup;
    EXPECT_FALSE(wakeup.Take());
    // Signalled from another thread while the read waits far longer than the test may take.
    const auto begin = std::chrono::steady_clock::now();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wakeup.Signal();
        wakeup.Signal();  // twice before the take: one wake-up
    });
    EXPECT_FALSE(FClient.Readable(60000, wakeup.Fd())) << "woken, no data";
    other.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_TRUE(wakeup.Take());
    EXPECT_FALSE(wakeup.Take());
    EXPECT_FALSE(wakeup.Wait(0));

    // Data beside a pending wake-up is still reported as data.
    ServerSend(server.Get(), "x");
    ASSERT_TRUE(FClient.Readable(5000));
    wakeup.Signal();
    EXPECT_TRUE(FClient.Readable(0, wakeup.Fd()));
    EXPECT_TRUE(wakeup.Wait(0));
}

TEST_F(TcpClient, PeerClosingIsReportedOnce) {
    TFd server = Open();
    ServerSend(server.Get(), "ab");
    // TCP delivers the close after the bytes sent before it, so the client must hand out "ab"
    // before it reports the end.
    server.Close();
    ASSERT_TRUE(FClient.Readable(5000));
    std::vector<uint8_t> into;
    EXPECT_EQ(FClient.ReadAvailable(into, 10), 2u);  // what came before the close
    ASSERT_TRUE(FClient.Readable(5000));  // the close itself counts as readable
    EXPECT_EQ(ErrorOf([&] { FClient.ReadAvailable(into, 10); }), "Connection closed gracefully.");
    EXPECT_TRUE(FClient.PeerLost());
    EXPECT_FALSE(FClient.Connected());
    EXPECT_EQ(FPeerLost, 1);
    // Once the loss has been reported, later calls fail as on a client that was never connected,
    // and the count stays at 1.
    EXPECT_EQ(ErrorOf([&] { FClient.ReadAvailable(into, 10); }), "Not connected.");
    EXPECT_EQ(ErrorOf([&] { FClient.Readable(0); }), "Not connected.");
    EXPECT_EQ(FPeerLost, 1);
    // The engine disconnects on hearing of the loss; that raises nothing a second time.
    FClient.Disconnect(true);
    EXPECT_EQ(FDisconnected, 0);
}

TEST_F(TcpClient, PeerResetIsReportedOnce) {
    TFd server = Open();
    server.Reset();
    ASSERT_TRUE(FClient.Readable(5000));
    std::vector<uint8_t> into;
    const std::string error = ErrorOf([&] { FClient.ReadAvailable(into, 10); });
    EXPECT_NE(error.find("Connection reset by peer"), std::string::npos) << error;
    EXPECT_EQ(FPeerLost, 1);
    EXPECT_FALSE(FClient.Connected());
    EXPECT_EQ(ErrorOf([&] { FClient.Write(std::vector<uint8_t>{1}); }), "Not connected.");
    EXPECT_EQ(FPeerLost, 1);
}

TEST_F(TcpClient, WritingToAPeerThatIsGoneFailsAsAReset) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        // Each pass gets a client of its own, so that neither the count nor the PeerLost state
        // carries over from the pass before.
        TTcpClient client;
        client.Host = "127.0.0.1";
        client.Port = FListener.Port();
        int lost = 0;
        client.OnPeerLost = [&] { ++lost; };
        client.Connect();
        TFd server = FListener.Accept();
        reset ? server.Reset() : server.Close();
        // The first write after an orderly close may still be taken; the peer's answer to it
        // is a reset, and the writes after that fail.
        std::string error;
        const std::vector<uint8_t> bytes(100, 0x55);
        // The peer's reset needs a moment to arrive, so up to 500 writes are tried with a pause of
        // at least 1 ms between them. The first error ends the loop.
        for (int i = 0; i < 500 && error.empty(); ++i) {
            error = ErrorOf([&] { client.Write(bytes); });
            if (error.empty()) std::this_thread::sleep_for(1ms);
        }
        // On Linux, sending on a connection the peer has closed can fail with EPIPE rather than
        // ECONNRESET. The same text is expected in both passes, whichever error the system gives.
        EXPECT_NE(error.find("Connection reset by peer"), std::string::npos) << error;
        EXPECT_EQ(lost, 1);
        EXPECT_TRUE(client.PeerLost());
    }
}

TEST_F(TcpClient, RefusedConnectionNamesHostAndPort) {
    TListener closed;
    const uint16_t port = closed.Port();
    // Binding and then closing yields a port number that was free a moment ago and has no
    // listener, so the system refuses the connection.
    closed.Close();
    FClient.Port = port;
    EXPECT_EQ(ErrorOf([&] { FClient.Connect(); }),
              "Could not connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    EXPECT_FALSE(FClient.Connected());
    EXPECT_EQ(FConnected, 0);
}

TEST_F(TcpClient, ConnectTimesOut) {
    // A listener that never accepts and whose queue is full drops further handshakes, so
    // the connect can only wait. Loopback has no address that would stay silent otherwise.
    TListener full(0);
    // Holds the sockets open until the test ends; otherwise each would be closed at the end of its
    // loop pass.
    std::vector<TFd> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since a blocking connect would itself hang here once the queue is full.
        // Linux still queues one connection for a backlog of 0, so four attempts are enough to
        // fill it.
        TFd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(full.Port());
        ::connect(s.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(std::move(s));
    }
    FClient.Port = full.Port();
    FClient.ConnectTimeout = 100;
    EXPECT_EQ(ErrorOf([&] { FClient.Connect(); }), "Connect timed out.");
    EXPECT_FALSE(FClient.Connected());
    EXPECT_EQ(FConnected, 0);
}

TEST_F(TcpClient, ReadTimeOut) {
    FClient.ReadTimeout = 30;
    TFd server = Open();
    std::vector<uint8_t> into;
    // With nothing to read, ReadAvailable waits by itself and then throws, leaving the caller's
    // buffer as it was.
    EXPECT_EQ(ErrorOf([&] { FClient.ReadAvailable(into, 10); }), "Read timed out.");
    EXPECT_TRUE(into.empty());
    EXPECT_TRUE(FClient.Connected());  // a time-out loses nothing
    ServerSend(server.Get(), "x");
    EXPECT_EQ(FClient.ReadAvailable(into, 10), 1u);
}

// Connect is not called in this test. The queries answer with false or 0, reading and writing
// throw, and Disconnect has nothing to close and so reports nothing.
TEST_F(TcpClient, AClientThatIsNotOpenRefusesEverything) {
    EXPECT_FALSE(FClient.Connected());
    EXPECT_EQ(FClient.LocalPort(), 0);
    EXPECT_EQ(FClient.BufferedCount(), 0u);
    std::vector<uint8_t> into;
    EXPECT_EQ(ErrorOf([&] { FClient.Write(std::vector<uint8_t>{1}); }), "Not connected.");
    EXPECT_EQ(ErrorOf([&] { FClient.Readable(0); }), "Not connected.");
    EXPECT_EQ(ErrorOf([&] { FClient.ReadAvailable(into, 1); }), "Not connected.");
    FClient.Disconnect(true);
    EXPECT_EQ(FDisconnected, 0);
}

TEST_F(TcpClient, DisconnectClosesOrResetsAndReportsOnce) {
    for (const bool notifyPeer : {true, false}) {
        SCOPED_TRACE(notifyPeer ? "orderly" : "reset");
        // These are cleared for each pass, but FConnected is not: two passes and the last Open add
        // up to the 3 expected at the end.
        FDisconnected = 0;
        FStatuses.clear();
        FStatusTexts.clear();
        TFd server = Open();
        ASSERT_GE(server.Get(), 0);
        FClient.Disconnect(notifyPeer);
        EXPECT_FALSE(FClient.Connected());
        EXPECT_FALSE(FClient.PeerLost());
        EXPECT_EQ(FDisconnected, 1);
        ASSERT_FALSE(FStatuses.empty());
        EXPECT_EQ(FStatuses.back(), TTcpStatus::Disconnected);
        EXPECT_EQ(FStatusTexts.back(), "Disconnected.");

        char byte;
        int err;
        // The server's end tells the two kinds of close apart: an orderly one reads as 0, the end
        // of the stream, and a reset as -1 with ECONNRESET.
        const ssize_t n = ServerRecv(server.Get(), &byte, 1, err);
        if (notifyPeer) {
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(err, ECONNRESET);
        }

        // A second Disconnect finds nothing open, so the count stays at 1.
        FClient.Disconnect(notifyPeer);
        EXPECT_EQ(FDisconnected, 1);
        EXPECT_EQ(ErrorOf([&] { FClient.Write(std::vector<uint8_t>{1}); }), "Not connected.");
        EXPECT_EQ(FPeerLost, 0);  // our own close is no loss of the peer
    }
    // The same client connects again.
    TFd server = Open();
    EXPECT_TRUE(FClient.Connected());
    EXPECT_EQ(FConnected, 3);
}

TEST_F(TcpClient, DisconnectFromAnotherThreadWakesAWaitingReader) {
    struct TCase {
        bool notifyPeer;
        bool inRecv;  // waiting in ReadAvailable rather than in Readable
    };
    for (const TCase c :
         {TCase{true, false}, TCase{false, false}, TCase{true, true}, TCase{false, true}}) {
        SCOPED_TRACE(std::string(c.notifyPeer ? "orderly" : "reset") +
                     (c.inRecv ? ", in recv" : ", in poll"));
        FDisconnected = 0;
        TFd server = Open();
        auto reader = std::async(std::launch::async, [&] {
            std::vector<uint8_t> into;
            return ErrorOf([&] {
                if (c.inRecv || FClient.Readable(60000)) FClient.ReadAvailable(into, 10);
            });
        });
        // Give the reader time to block; the outcome must be the same if it has not yet.
        std::this_thread::sleep_for(30ms);
        FClient.Disconnect(c.notifyPeer);
        // A reader left waiting would hold this for a minute; half a second is ample.
        ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(reader.get(), "Not connected.");
        EXPECT_EQ(FDisconnected, 1);
        EXPECT_EQ(FPeerLost, 0);
    }
}

}  // namespace
}  // namespace kep
