/*
 * Serves HTTP with cpp-httplib while keeping slow clients off the web threads. The accepting
 * thread takes a slot for the address and hands the socket to one head reader, which polls all
 * waiting connections, enforces their deadlines and passes on those with a complete, accepted
 * head. A web thread then runs cpp-httplib over a stream that replays the bytes already read and
 * bounds every wait. A connection that is kept alive goes back to the head reader with its
 * leftover bytes. A socket and its address slot belong together from acceptance on and are given
 * up together in Finish.
 */
#include "server/uGuardedHttpServer.h"

#include "server/uHttpHead.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace kep::server {

namespace {

using TSteady = std::chrono::steady_clock;

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        sockaddr_in in{};
        // Copied into the right type rather than read through a cast pointer, which the aliasing
        // rules do not allow. An address of another family gives an empty text.
        std::memcpy(&in, &address, sizeof in);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address, sizeof in6);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    }
    return text;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, &address, sizeof in);
        // The port is in network order: the bytes 0x1F 0x90 become 8080.
        return ntohs(in.sin_port);
    }
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address, sizeof in6);
        return ntohs(in6.sin6_port);
    }
    return 0;
}

// The far end (named by namer) or the near end of sock.
bool Peer(int sock, const TPeerNamer* namer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = namer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    // On failure ip and port keep what the caller put in them.
    if (rc != 0) return false;
    ip = AddressText(address);
    port = PortOf(address);
    if (namer) ip = NamePeer(*namer, ip, port);
    return true;
}

// A socket stream whose every wait ends at the request's deadline, at its per-call time-out,
// or when the server stops, whichever comes first. Reads are buffered: httplib reads its
// request line and headers a byte at a time.
class TDeadlineStream final : public httplib::Stream {
public:
    // prefix: what was read already (by the head reader), handed out first.
    TDeadlineStream(int sock, int readTimeoutMs, int writeTimeoutMs,
                    const std::atomic<socket_t>& listening, const TPeerNamer& namer,
                    std::string prefix)
        : FSock(sock),
          FReadTimeoutMs(readTimeoutMs),
          FWriteTimeoutMs(writeTimeoutMs),
          FListening(listening),
          FNamer(namer),
          FPrefix(std::move(prefix)) {}

    // What was read and not handed out: the start of the next request.
    std::string Leftover() const {
        // The prefix was received before the buffer's bytes, so its unread rest has to come first
        // for the next request to read in order.
        return FPrefix.substr(FPrefixAt) + std::string(FBuffer.data() + FOffset, FSize - FOffset);
    }

    void StartRequest(int deadlineMs, int headDeadlineMs) {
        const auto now = TSteady::now();
        FDeadline = now + std::chrono::milliseconds(deadlineMs);
        // The head can not have more time than the whole request: with 5000 ms for the request and
        // 8000 for the head, both end after 5000.
        FHeadDeadline = std::min(FDeadline, now + std::chrono::milliseconds(headDeadlineMs));
        FHead.Restart();
    }

    bool is_readable() const override {
        // Bytes already held count as readable. Polling for them would wait on the socket for data
        // that has been taken from it.
        return FPrefixAt < FPrefix.size() || FOffset < FSize || Wait(POLLIN, FReadTimeoutMs);
    }
    bool is_writable() const override { return Wait(POLLOUT, FWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        const ssize_t n = ReadSome(ptr, size);
        if (n > 0 && InHead()) {
            // The scanner sees the bytes as they are handed out, not as they are received, so the
            // shorter head deadline applies until the caller has read the head itself.
            FHead.Feed({ptr, static_cast<std::size_t>(n)});
            if (FHead.State() == THeadScanner::TState::TooLong) return -1;
        }
        return n;
    }

    // May send less than asked and returns the count, leaving the rest to the caller. Each call
    // waits afresh, but never past the request's deadline.
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, FWriteTimeoutMs)) return -1;
        for (;;) {
            const ssize_t n = ::send(FSock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;  // asked again
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Peer(FSock, &FNamer, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Peer(FSock, nullptr, ip, port);
    }
    socket_t socket() const override { return FSock; }

private:
    // Hands out the prefix, then the buffer, then new bytes from the socket. One call draws on one
    // of these only, so it may return less than size while more is at hand.
    ssize_t ReadSome(char* ptr, size_t size) {
        if (FPrefixAt < FPrefix.size()) {
            const std::size_t n = std::min(size, FPrefix.size() - FPrefixAt);
            std::memcpy(ptr, FPrefix.data() + FPrefixAt, n);
            FPrefixAt += n;
            return static_cast<ssize_t>(n);
        }
        if (FOffset < FSize) {
            const std::size_t n = std::min(size, FSize - FOffset);
            std::memcpy(ptr, FBuffer.data() + FOffset, n);
            FOffset += n;
            return static_cast<ssize_t>(n);
        }
        if (!Wait(POLLIN, FReadTimeoutMs)) return -1;
        // A large read goes straight to the caller's memory. That keeps the order of bytes because
        // the buffer is empty at this point.
        if (size >= FBuffer.size()) return Receive(ptr, size);
        const ssize_t n = Receive(FBuffer.data(), FBuffer.size());
        if (n <= 0) return n;
        FSize = static_cast<std::size_t>(n);
        // For a read of 1 byte that receives 300, one is handed out, and FOffset 1 with FSize 300
        // leaves 299 for the next calls without a system call.
        FOffset = std::min(size, FSize);
        std::memcpy(ptr, FBuffer.data(), FOffset);
        return static_cast<ssize_t>(FOffset);
    }

    bool InHead() const { return FHead.State() == THeadScanner::TState::InHead; }

    ssize_t Receive(char* into, std::size_t size) {
        for (;;) {
            const ssize_t n = ::recv(FSock, into, size, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            // A poll may report data that is then not there; this counts as a failed read. A
            // result of 0, the far end's close, is passed on as it is.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
            return n;
        }
    }

    // Polls in short slices so that a stopping server is noticed.
    bool Wait(short events, int timeoutMs) const {
        // Fixed once before the loop, so that the slices below do not stretch the time-out.
        const auto until = std::min(InHead() ? FHeadDeadline : FDeadline,
                                    TSteady::now() + std::chrono::milliseconds(timeoutMs));
        for (;;) {
            // cpp-httplib's listening socket becomes invalid when the server stops, which is the
            // sign to give up waiting.
            if (FListening.load() == INVALID_SOCKET) return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - TSteady::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{FSock, events, 0};
            // With 250 ms left the polls last 100, 100 and 50 ms, so a stop is noticed within
            // about 100 ms.
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100)));
            // Also true for a hang-up or an error on the socket; the send or recv that follows
            // reports it.
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    int FSock;
    int FReadTimeoutMs;
    int FWriteTimeoutMs;
    const std::atomic<socket_t>& FListening;
    const TPeerNamer& FNamer;
    TSteady::time_point FDeadline = TSteady::now();
    TSteady::time_point FHeadDeadline = TSteady::now();
    THeadScanner FHead;
    std::string FPrefix;
    std::size_t FPrefixAt = 0;
    std::array<char, 4096> FBuffer{};
    std::size_t FOffset = 0;
    std::size_t FSize = 0;
};

void Close(int sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// A short answer of our own, sent once without waiting; the connection closes after it.
void SendShort(int sock, const char* status, const std::string& text, const char* extra = "") {
    // The extra text goes in between the headers as it stands, so it must consist of whole header
    // lines, each with its line end.
    const std::string answer =
        std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\n" + extra +
        "Connection: close\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    [[maybe_unused]] const ssize_t sent =
        ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

int MillisLeft(TSteady::time_point until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - TSteady::now()).count();
    // A deadline that has passed gives 0, since poll would take a negative number as no time-out
    // at all. The upper bound of one day, 86400000 ms, fits an int.
    return static_cast<int>(std::clamp<int64_t>(left, 0, 24 * 3600 * 1000));
}

// cpp-httplib hands each accepted socket to its task queue; this one runs the task at once,
// on the accepting thread, and the task only hands the socket to the head reader.
class TInlineQueue final : public httplib::TaskQueue {
public:
    explicit TInlineQueue(std::function<void()> onShutdown) : FOnShutdown(std::move(onShutdown)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { FOnShutdown(); }

private:
    std::function<void()> FOnShutdown;
};

}  // namespace

const char* const TGuardedHttpServer::kBusyText =
    "Too many requests from your address at once; try again in a moment";
const char* const TGuardedHttpServer::kServerBusyText = "The server is busy; try again in a moment";

// A connection between requests or in one.
struct TGuardedHttpServer::TConnection {
    // A value of 0 or more means that this object holds the socket and one slot of its address.
    // Destruction closes nothing and a move copies the number, so code that goes on using a
    // moved-from object sets this to -1.
    int Sock = -1;
    std::string Address;
    std::string Bytes;  // read and not yet handed to cpp-httplib
    THeadScanner Head;
    bool Idle = false;  // kept alive, no byte of the next request yet
    TSteady::time_point Since;  // the head began (or the wait for it)
    TSteady::time_point HeadDeadline;  // the head must be complete by then
    TSteady::time_point Deadline;  // the whole request
    int Requests = 0;
};

// Request heads are read by one thread that polls every connection, so that a slow sender
// holds no web thread: the threads take only requests whose head is complete. That thread
// answers the quick path (the server list) itself, ahead of everything waiting for a web
// thread, and when too many heads are in progress over all addresses it drops the oldest.
struct TGuardedHttpServer::TDispatch {
    explicit TDispatch(TGuardedHttpServer& server) : Server(server) {}

    TGuardedHttpServer& Server;
    // Guards Incoming, Queue and Stopping. Waiting needs no lock: the reader alone uses it, and
    // Stop touches it after joining the reader.
    std::mutex Lock;
    std::condition_variable Ready;
    std::vector<TConnection> Incoming;  // for the head reader
    std::deque<TConnection> Queue;  // heads complete, for a web thread
    bool Stopping = false;
    int Wake = -1;  // eventfd: something came in, or stop
    std::thread Reader;
    std::vector<std::thread> Workers;
    std::vector<TConnection> Waiting;  // the head reader's own

    void Start() {
        Stopping = false;
        // Opened before the threads start, since the reader polls it. Being non-blocking, it can
        // not hold up the reader when there is nothing to read.
        Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        Reader = std::thread([this] { ReadHeads(); });
        for (int i = 0; i < std::max(1, Server.FLimits.Threads); ++i)
            Workers.emplace_back([this] { Work(); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> g(Lock);
            // A second call, or one without a Start, ends here. The destructor relies on this
            // after cpp-httplib has already shut the queue down.
            if (Stopping || Wake < 0) return;
            Stopping = true;
        }
        // The web threads sleep on the condition variable and the reader sleeps in poll, so each
        // kind needs its own wake-up.
        Ready.notify_all();
        Poke();
        if (Reader.joinable()) Reader.join();
        for (std::thread& w : Workers) w.join();
        Workers.clear();
        // With the threads joined, the connections left in the three lists belong to nobody else;
        // each is closed and its slot given back.
        for (TConnection& c : Waiting) Finish(c);
        for (TConnection& c : Incoming) Finish(c);
        for (TConnection& c : Queue) Finish(c);
        Waiting.clear();
        Incoming.clear();
        Queue.clear();
        ::close(Wake);
        Wake = -1;
    }

    void Poke() const {
        // An eventfd adds up what is written, so several pokes before the reader wakes cost it one
        // round.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(Wake, &one, sizeof one);
    }

    void Finish(TConnection& c) {
        // Makes a second call harmless, so that a slot is given back once per connection.
        if (c.Sock < 0) return;
        Close(c.Sock);
        c.Sock = -1;
        Server.GiveSlot(c.Address);
    }

    void Hand(TConnection c) {
        {
            std::lock_guard<std::mutex> g(Lock);
            if (!Stopping) {
                Incoming.push_back(std::move(c));
                // Marks that the list now holds the socket; the test below would otherwise close
                // it.
                c.Sock = -1;
            }
        }
        // Still holding the socket means that the dispatch is stopping, so nobody would pick the
        // connection up and it is closed here.
        if (c.Sock >= 0)
            Finish(c);
        else
            Poke();
    }

    // The head is complete: the server list at once, anything else to a web thread.
    void HeadDone(TConnection& c) {
        const std::string& quick = Server.FQuickPath;
        // For a quick path of "/list" this matches "GET /list HTTP/1.1", but not "GET /list?a=1
        // HTTP/1.1" or a HEAD request; those go to a web thread.
        const std::string line = "GET " + quick + " HTTP/1.";
        if (!quick.empty() && c.Bytes.compare(0, line.size(), line) == 0) {
            // The body is made on the head reader's thread, so a slow function here would hold up
            // every connection whose head is being read.
            SendShort(c.Sock, "200 OK", Server.FQuickBody ? Server.FQuickBody() : std::string());
            Finish(c);
            return;
        }
        {
            std::lock_guard<std::mutex> g(Lock);
            // Stopping need not be looked at: Stop joins this thread before it empties the queue,
            // so a late entry is still closed.
            Queue.push_back(std::move(c));
            c.Sock = -1;
        }
        Ready.notify_one();
    }

    // Takes in what is new; false when the connection is done with.
    bool Feed(TConnection& c, std::string_view bytes) {
        // The first byte of a new request ends the keep-alive wait and starts the request's own
        // deadlines.
        if (c.Idle && !bytes.empty()) {
            const auto now = TSteady::now();
            c.Idle = false;
            c.Since = now;
            c.HeadDeadline = now + std::chrono::milliseconds(Server.FLimits.HeadDeadlineMs);
            c.Deadline = now + std::chrono::milliseconds(Server.FLimits.RequestDeadlineMs);
        }
        // The scanner gets the new bytes only, and callers must already have put them into
        // c.Bytes, from which the finished head is cut.
        c.Head.Feed(bytes);
        if (c.Head.State() == THeadScanner::TState::TooLong) {
            SendShort(c.Sock, "431 Request Header Fields Too Large",
                      "The request's headers are too long\n");
            Finish(c);
            return false;
        }
        if (c.Head.State() == THeadScanner::TState::Done) {
            // Only the head is checked. If 300 bytes have come and the head takes 250, the other
            // 50 stay in c.Bytes for the web thread.
            const THeadRefusal refusal =
                CheckHead(std::string_view(c.Bytes).substr(0, c.Head.Size()));
            if (refusal.Status) {
                SendShort(c.Sock, refusal.Status, refusal.Text);
                Finish(c);
                return false;
            }
            HeadDone(c);
            // The connection has been answered or moved to the queue, so the caller must drop it.
            return false;
        }
        return true;
    }

    void ReadHeads() {
        std::vector<pollfd> polled;
        std::array<char, 4096> buffer{};
        for (;;) {
            std::vector<TConnection> fresh;
            {
                std::lock_guard<std::mutex> g(Lock);
                if (Stopping) return;
                // Swapped out under the lock and worked on without it, so the accepting thread
                // does not wait for the parsing.
                fresh.swap(Incoming);
            }
            for (TConnection& c : fresh) {
                // What came after the last request may hold the next one whole.
                const std::string already = std::move(c.Bytes);
                c.Bytes.clear();
                c.Head.Restart();
                // Feed gets a view of the separate copy, which stays valid when it moves the
                // connection, bytes included, into the queue.
                c.Bytes = already;
                if (Feed(c, already)) Waiting.push_back(std::move(c));
            }
            // Too many heads in progress over all addresses: the oldest make room.
            const auto cap = static_cast<std::size_t>(std::max(1, Server.FLimits.MaxWaiting));
            if (Waiting.size() > cap) {
                // The earliest start comes first, so with a cap of 3 and 5 connections entries 0
                // and 1 are dropped. Idle connections count too, by the start of their wait.
                std::sort(
                    Waiting.begin(), Waiting.end(),
                    [](const TConnection& a, const TConnection& b) { return a.Since < b.Since; });
                for (std::size_t i = 0; i < Waiting.size() - cap; ++i) {
                    SendShort(Waiting[i].Sock, "503 Service Unavailable",
                              std::string(kServerBusyText) + "\n", "Retry-After: 2\r\n");
                    Finish(Waiting[i]);
                }
                Waiting.erase(Waiting.begin(),
                              Waiting.begin() + static_cast<std::ptrdiff_t>(Waiting.size() - cap));
            }
            // Entry 0 is the wake-up descriptor and Waiting[i] has entry i + 1, so Waiting must
            // keep its order until the results have been read.
            polled.assign(1, pollfd{Wake, POLLIN, 0});
            // Asleep until a byte, a deadline, a new connection or the stop (both poke Wake).
            int timeout = -1;
            for (const TConnection& c : Waiting) {
                polled.push_back(pollfd{c.Sock, POLLIN, 0});
                const int left = MillisLeft(c.HeadDeadline);
                // The nearest deadline wins: 900 and 250 ms left give a poll of 250. With nobody
                // waiting it stays at -1, which is no time-out.
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
            if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) return;
            if (polled[0].revents) {
                uint64_t count = 0;
                // Reading sets the counter back to zero; otherwise every later poll would return
                // at once. Hand adds to Incoming before it pokes, so the next round finds the
                // connection.
                [[maybe_unused]] const ssize_t n = ::read(Wake, &count, sizeof count);
            }
            const auto now = TSteady::now();
            std::vector<TConnection> still;
            still.reserve(Waiting.size());
            for (std::size_t i = 0; i < Waiting.size(); ++i) {
                TConnection& c = Waiting[i];
                bool keep = true;
                // Hang-ups and errors show up here as well as data, and recv tells them apart.
                if (polled[i + 1].revents) {
                    const ssize_t n = ::recv(c.Sock, buffer.data(), buffer.size(), MSG_DONTWAIT);
                    if (n > 0) {
                        c.Bytes.append(buffer.data(), static_cast<std::size_t>(n));
                        keep = Feed(c, {buffer.data(), static_cast<std::size_t>(n)});
                    } else if (n == 0 ||
                               (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                        Finish(c);
                        keep = false;
                    }
                }
                // Checked after the read, so a head completed by the bytes of this round still
                // goes through.
                if (keep && now >= c.HeadDeadline) {
                    // An idle connection has not begun a request, so it is closed without an
                    // answer.
                    if (!c.Idle)
                        SendShort(c.Sock, "408 Request Timeout",
                                  "The request took too long to arrive\n");
                    Finish(c);
                    keep = false;
                }
                // Connections that were closed or handed on are left out of the new list.
                if (keep) still.push_back(std::move(c));
            }
            Waiting.swap(still);
        }
    }

    void Work() {
        const auto maxRequests =
            static_cast<int>(std::max<std::size_t>(1, Server.keep_alive_max_count_));
        const auto millis = [](time_t sec, time_t usec) {
            // The two parts add up to one number: 5 s and 250000 us give 5250 ms.
            return static_cast<int>(sec * 1000 + usec / 1000);
        };
        for (;;) {
            TConnection c;
            {
                std::unique_lock<std::mutex> g(Lock);
                Ready.wait(g, [this] { return Stopping || !Queue.empty(); });
                // Tested before the queue is, so on a stop the connections still queued are left
                // for Stop to close.
                if (Stopping) return;
                c = std::move(Queue.front());
                Queue.pop_front();
            }
            // The bytes read by the head reader become the stream's prefix, from which cpp-httplib
            // parses the head again.
            TDeadlineStream stream(c.Sock,
                                   millis(Server.read_timeout_sec_, Server.read_timeout_usec_),
                                   millis(Server.write_timeout_sec_, Server.write_timeout_usec_),
                                   Server.svr_sock_, Server.FLimits.PeerNamer, std::move(c.Bytes));
            // The time spent in the queue has already been used up, because only what is left of
            // the deadline is passed on. The head is complete, so it needs no shorter limit.
            stream.StartRequest(MillisLeft(c.Deadline), MillisLeft(c.Deadline));
            bool closed = false;
            // Counted over the connection's whole life: with a maximum of 5, the fifth request is
            // the last.
            const bool last = ++c.Requests >= maxRequests;
            // Ranges are the file answers' own business (bounded there); cpp-httplib would
            // build every range asked for in memory.
            const bool ok = MillisLeft(c.Deadline) > 0 &&
                            Server.process_request(stream, last, closed, [](httplib::Request& req) {
                                req.ranges.clear();
                            });
            if (!ok || closed || last) {
                Finish(c);
                continue;
            }
            // Kept alive: the wait for the next request holds no thread either.
            const auto now = TSteady::now();
            // A client may send its next request without waiting for the answer. Those bytes exist
            // only in this stream and would be lost with it.
            c.Bytes = stream.Leftover();
            c.Idle = true;
            c.Since = now;
            c.HeadDeadline = now + std::chrono::milliseconds(Server.FLimits.KeepAliveMs);
            // Holds only for the wait; Feed sets both deadlines anew when the next request begins.
            c.Deadline = c.HeadDeadline;
            // Goes through Incoming again, where the reader first scans the leftover bytes, since
            // they may hold a complete head. The slot stays taken meanwhile.
            Hand(std::move(c));
        }
    }
};

TGuardedHttpServer::TGuardedHttpServer(THttpLimits limits)
    : FLimits(std::move(limits)), FDispatch(std::make_unique<TDispatch>(*this)) {
    // cpp-httplib calls this when it starts to listen and owns the queue it gets, so the threads
    // start with the listening and stop when it shuts the queue down.
    new_task_queue = [this] {
        FDispatch->Start();
        return new TInlineQueue([this] { FDispatch->Stop(); });
    };
    // cpp-httplib takes whole seconds, so the value is rounded up: 1500 ms become 2, and 0 becomes
    // the least allowed, 1.
    set_keep_alive_timeout(std::max(1, (FLimits.KeepAliveMs + 999) / 1000));
}

// The threads use this object's members, so they must have ended before those are destroyed.
TGuardedHttpServer::~TGuardedHttpServer() { FDispatch->Stop(); }

// Set before listening starts: the head reader reads both fields without a lock.
void TGuardedHttpServer::SetQuickAnswer(std::string path, std::function<std::string()> body) {
    FQuickPath = std::move(path);
    FQuickBody = std::move(body);
}

// A slot counts from acceptance until Finish, so kept-alive connections between requests use up
// the address's share as well.
bool TGuardedHttpServer::TakeSlot(const std::string& address) {
    std::lock_guard<std::mutex> g(FLock);
    int& count = FInProgress[address];
    if (count >= FLimits.MaxPerAddress) return false;
    ++count;
    return true;
}

void TGuardedHttpServer::GiveSlot(const std::string& address) {
    std::lock_guard<std::mutex> g(FLock);
    const auto found = FInProgress.find(address);
    // The entry goes with the last slot, so the map does not grow with every address ever seen.
    if (found != FInProgress.end() && --found->second <= 0) FInProgress.erase(found);
}

// Runs on the accepting thread and returns before the request has been read; the socket is closed
// later, by Finish. True means only that the connection was handed over.
bool TGuardedHttpServer::process_and_close_socket(socket_t sock) {
    TConnection c;
    int port = 0;
    if (!Peer(sock, &FLimits.PeerNamer, c.Address, port)) {
        // No slot has been taken yet, so the socket is closed directly; Finish would give back a
        // slot that is not held.
        Close(sock);
        return false;
    }
    if (!TakeSlot(c.Address)) {
        SendShort(sock, "503 Service Unavailable", std::string(kBusyText) + "\n",
                  "Retry-After: 2\r\n");
        Close(sock);
        return false;
    }
    const auto now = TSteady::now();
    c.Sock = sock;
    c.Since = now;
    // A first request has its deadlines from acceptance on, so a client that connects and sends
    // nothing is timed out too.
    c.HeadDeadline = now + std::chrono::milliseconds(
                               std::min(FLimits.HeadDeadlineMs, FLimits.RequestDeadlineMs));
    c.Deadline = now + std::chrono::milliseconds(FLimits.RequestDeadlineMs);
    FDispatch->Hand(std::move(c));
    return true;
}

}  // namespace kep::server
