/*
 * Moves bytes between the sockets and the core on one event loop thread. An accepted socket
 * becomes a session, whose reads go through its TConnection into the core; what the core sends
 * back lands in the session's out queue. The session then marks itself dirty or lazy, and a posted
 * or timed flush writes the queue with gathered sendmsg calls. Closing happens in two steps: the
 * socket at once, the core's and the server's records in a later handler. Bind comes before Start,
 * and Stop ends the loop before it waits for the pool.
 */
#include "server/uGameServer.h"

#include "server/uLog.h"
#include "server/uOutQueue.h"
#include "server/uWire.h"

#include <asio.hpp>

#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kep::server {

namespace {

class TTcpSession;

// Entries of one gathered write; Linux takes up to 1024.
constexpr std::size_t kMaxIov = 1024;

}  // namespace

// The session map, the flush lists and the counters have no lock, because the handlers of Io run
// on a single thread. Pool threads and outside callers get in through asio::post.
struct TGameServer::TImpl final : TWorkRunner {
    explicit TImpl(TNetLimits limits)
        : Limits(limits),
          Pool(static_cast<std::size_t>(std::max(1, limits.WorkThreads))),
          Acceptor(Io),
          Ticker(Io),
          Retry(Io),
          LazyTimer(Io) {}

    // Called on the game thread only; the count falls when the result is back there.
    bool Run(std::function<void()> work, std::function<void()> done) override {
        // On a refusal neither function is called, so the caller has to answer for itself. With
        // the default of 32, the 33rd piece of work is refused until an earlier one has come back.
        if (QueuedWork >= Limits.MaxQueuedWork) return false;
        ++QueuedWork;
        asio::post(Pool, [this, work = std::move(work), done = std::move(done)]() mutable {
            // A throwing work is logged and done still runs, so the count falls again; done has to
            // cope with work that did not finish.
            try {
                work();
            } catch (const std::exception& e) {
                LogError(std::string("background work: ") + e.what());
            }
            asio::post(Io, [this, done = std::move(done)] {
                // Lowered before done runs, so that done can queue more work in the place just
                // freed.
                --QueuedWork;
                done();
            });
        });
        return true;
    }

    void Accept();
    void Tick();
    void Forget(TSessionId id, const std::string& address) {
        Sessions.erase(id);
        const auto count = PerAddress.find(address);
        // The entry goes with the address's last connection, so the map holds only addresses that
        // are connected.
        if (count != PerAddress.end() && --count->second <= 0) PerAddress.erase(count);
    }
    // A session has something new to write: it goes out with the others once the handlers
    // that are ready now have run, so a round of commands costs one write per connection.
    void MarkDirty(std::shared_ptr<TTcpSession> session);
    void FlushDirty();
    // A session holds only what others caused (room lines, arrivals): it is written within
    // a few milliseconds, with whatever else comes for it meanwhile. Without this a logon
    // storm would write to every member of the lobby once per logon.
    void MarkLazy(std::shared_ptr<TTcpSession> session);
    void FlushLazy();

    TNetLimits Limits;
    asio::io_context Io;
    asio::thread_pool Pool;
    int QueuedWork = 0;
    asio::ip::tcp::acceptor Acceptor;
    asio::steady_timer Ticker;
    asio::steady_timer Retry;
    std::thread Thread;
    TServerCore* Core = nullptr;
    TClock* Clock = nullptr;
    std::function<int64_t()> Millis;
    std::map<TSessionId, std::shared_ptr<TTcpSession>> Sessions;
    std::unordered_map<std::string, int> PerAddress;  // open connections of each address
    std::vector<std::shared_ptr<TTcpSession>> Dirty;
    // Trades places with Dirty for each flush: sessions marked while the flush runs go into the
    // other vector, and both keep their storage for the next round.
    std::vector<std::shared_ptr<TTcpSession>> Flushing;
    bool FlushPosted = false;
    asio::steady_timer LazyTimer;
    std::vector<std::shared_ptr<TTcpSession>> Lazy;
    std::vector<std::shared_ptr<TTcpSession>> LazyFlushing;
    bool Stopped = false;
};

namespace {

// One client's socket, its parser and its unsent output. Each pending handler holds a shared
// pointer to the session, so it outlives its entry in the server's map until the last handler has
// run.
class TTcpSession final : public TSessionSink, public std::enable_shared_from_this<TTcpSession> {
public:
    TTcpSession(TGameServer::TImpl& server, asio::ip::tcp::socket socket, std::string address)
        : FServer(server), FAddress(std::move(address)), FSocket(std::move(socket)) {}

    // Kept apart from the constructor because sends need shared_from_this, which works only once a
    // shared_ptr owns the object; the core may thus send from inside OpenSession.
    TSessionId Open() {
        const std::string& address = FAddress;
        FId = FServer.Core->OpenSession(*this, address);
        FConnection = std::make_unique<TConnection>(
            FId, *FServer.Core, *this, FServer.Limits.Connection, *FServer.Clock, FServer.Millis);
        LogDebug("connection " + std::to_string(FId) + " from " + address);
        return FId;
    }

    // One read is pending at a time. OnRead starts the next after Feed has returned, so the buffer
    // is not overwritten while it is being parsed.
    void Read() {
        FSocket.async_read_some(asio::buffer(FBuffer),
                                [self = shared_from_this()](std::error_code error, std::size_t n) {
                                    self->OnRead(error, n);
                                });
    }

    void SendBytes(std::span<const uint8_t> bytes) override {
        if (!Admit(bytes.size())) return;
        FOut.PushCopy(bytes);
        // A dirty mark makes the whole queue go out in the next round, including shared bytes that
        // were queued earlier and still wait for the lazy timer.
        MarkDirty();
    }

    void SendShared(const TWireBytes& bytes) override {
        // A null buffer is ignored before its size is asked for.
        if (!bytes || !Admit(bytes->size())) return;
        FOut.PushShared(bytes);
        MarkLazy();
    }

    void RequestClose(const std::string& reason) override {
        if (FClosed || FClosing) return;
        FClosing = true;
        LogDebug("closing connection " + std::to_string(FId) + ": " + reason);
        // The flush closes the connection once what was queued has gone out.
        MarkDirty();
    }

    // Ends the session at once and throws away unsent output. Closing the socket makes pending
    // waits and reads complete, and their handlers return when they see FClosed.
    void CloseNow() {
        if (FClosed) return;
        FClosed = true;
        std::error_code ignored;
        FSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        FSocket.close(ignored);
        FOut.Clear();
        // Later, not now: this may run inside one of the core's own calls.
        asio::post(FServer.Io, [self = shared_from_this()] {
            self->FServer.Core->CloseSession(self->FId);
            self->FServer.Forget(self->FId, self->FAddress);
        });
    }

    // Writes what is queued with as few system calls as it takes; what the socket does not
    // take now waits until it is writable again.
    void Flush() {
        // Cleared first, so that later sends can mark the session again. A session flushed here
        // may still stand in the lazy list, where FlushIfLazy then passes over it.
        FDirty = false;
        FLazy = false;
        // While a writable wait is pending, its handler calls Flush, so nothing is lost by
        // returning.
        if (FClosed || FWaitingWritable) return;
        std::array<iovec, kMaxIov> entries;  // filled by Gather, not cleared: it is large
        while (!FOut.Empty()) {
            msghdr message{};
            message.msg_iov = entries.data();
            message.msg_iovlen = FOut.Gather(entries);
            // MSG_DONTWAIT keeps a full socket from blocking the loop for all the other clients,
            // and MSG_NOSIGNAL turns a broken connection into an error instead of a signal.
            const ssize_t n =
                ::sendmsg(FSocket.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                WaitWritable();
                return;
            }
            if (n < 0) {
                CloseNow();
                return;
            }
            // The kernel may take only part: of 10000 gathered bytes with n = 6000, the other 4000
            // stay queued and the loop gathers them again.
            FOut.Consume(static_cast<std::size_t>(n));
        }
        // Reached only with an empty queue, so a requested close comes after the kernel has taken
        // the last reply.
        if (FClosing) CloseNow();
    }

    void FlushIfLazy() {
        if (FLazy) Flush();
    }

private:
    // A client that does not read its replies is dropped instead of queueing without end.
    bool Admit(std::size_t bytes) {
        if (FClosed) return false;
        // With the default of 1048576 bytes and 1048000 already queued, 576 more are let in and
        // 577 end the connection.
        if (FOut.Bytes() + bytes > FServer.Limits.MaxQueuedBytes) {
            LogInfo("connection " + std::to_string(FId) + " does not read its replies; dropped");
            CloseNow();
            return false;
        }
        return true;
    }

    void MarkDirty() {
        // A session already in the list, or waiting for its socket, will be flushed anyway; a
        // second entry would only repeat the work.
        if (FDirty || FWaitingWritable) return;
        FDirty = true;
        FServer.MarkDirty(shared_from_this());
    }

    void MarkLazy() {
        // A pending dirty flush comes sooner than the timer and takes these bytes along.
        if (FDirty || FLazy || FWaitingWritable) return;
        FLazy = true;
        FServer.MarkLazy(shared_from_this());
    }

    void WaitWritable() {
        FWaitingWritable = true;
        FSocket.async_wait(asio::ip::tcp::socket::wait_write,
                           [self = shared_from_this()](std::error_code error) {
                               // Cleared before Flush is called, which would otherwise return at
                               // once.
                               self->FWaitingWritable = false;
                               if (self->FClosed) return;
                               if (error) {
                                   self->CloseNow();
                                   return;
                               }
                               self->Flush();
                           });
    }

    void OnRead(std::error_code error, std::size_t n) {
        // The read that was pending when CloseNow closed the socket ends here.
        if (FClosed) return;
        if (error) {
            CloseNow();
            return;
        }
        if (!FConnection->Feed({FBuffer.data(), n})) {
            LogInfo("connection " + std::to_string(FId) + " closed: " + FConnection->CloseReason());
            CloseNow();
            return;
        }
        // After RequestClose no more commands are taken in; the flush it asked for ends the
        // session.
        if (!FClosing) Read();
    }

    // What every send touches first, together; the read buffer last.
    TGameServer::TImpl& FServer;
    TOutQueue FOut;
    bool FDirty = false;
    bool FLazy = false;
    bool FWaitingWritable = false;
    bool FClosing = false;
    bool FClosed = false;
    TSessionId FId = 0;
    std::string FAddress;
    asio::ip::tcp::socket FSocket;
    std::unique_ptr<TConnection> FConnection;
    std::array<uint8_t, 16384> FBuffer{};
};

}  // namespace

// The first mark posts the flush and later ones only join the list, so one handler serves the
// whole round. The list's shared pointers keep the sessions alive until then.
void TGameServer::TImpl::MarkDirty(std::shared_ptr<TTcpSession> session) {
    Dirty.push_back(std::move(session));
    if (FlushPosted) return;
    FlushPosted = true;
    asio::post(Io, [this] { FlushDirty(); });
}

void TGameServer::TImpl::MarkLazy(std::shared_ptr<TTcpSession> session) {
    Lazy.push_back(std::move(session));
    // Only the first entry starts the timer, so later marks do not push it back. With 4 ms,
    // sessions marked at 0 and at 3 ms are both written at about 4 ms.
    if (Lazy.size() > 1) return;
    LazyTimer.expires_after(std::chrono::milliseconds(Limits.LazyWriteMs));
    LazyTimer.async_wait([this](std::error_code error) {
        if (!error) FlushLazy();
    });
}

void TGameServer::TImpl::FlushLazy() {
    // The swap leaves Lazy empty before anything is written, so a mark made during the flush
    // counts as a first entry and starts a new timer.
    LazyFlushing.swap(Lazy);
    for (const auto& session : LazyFlushing) session->FlushIfLazy();
    LazyFlushing.clear();
}

void TGameServer::TImpl::FlushDirty() {
    // Cleared before the writes, so that a session marked during them gets a flush of its own.
    FlushPosted = false;
    Flushing.swap(Dirty);
    for (const auto& session : Flushing) session->Flush();
    Flushing.clear();
}

// Keeps one accept pending. The handler starts the next one itself, or leaves that to the retry
// timer after an error.
void TGameServer::TImpl::Accept() {
    Acceptor.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
        if (Stopped) return;
        if (error) {
            if (error == asio::error::operation_aborted) return;
            // Out of descriptors, most likely: wait a little instead of spinning.
            LogWarning("accept: " + error.message());
            Retry.expires_after(std::chrono::milliseconds(200));
            Retry.async_wait([this](std::error_code e) {
                if (!e && !Stopped) Accept();
            });
            return;
        }
        std::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        if (Limits.SendBufferBytes > 0)
            socket.set_option(asio::socket_base::send_buffer_size(Limits.SendBufferBytes), ignored);
        // This fails when the client has already gone; such connections are counted together as
        // "unknown".
        const auto remote = socket.remote_endpoint(ignored);
        std::string address =
            ignored ? "unknown"
                    : NamePeer(Limits.PeerNamer, remote.address().to_string(), remote.port());
        const char* refusal = nullptr;
        if (static_cast<int>(Sessions.size()) >= Limits.MaxConnections)
            refusal = "The server is full; please try again later";
        else if (PerAddress[address] >= Limits.MaxPerAddress)
            refusal = "Too many connections from your address; close some and try again";
        if (refusal) {
            // Looking an address up with [] creates an entry of zero, which is taken out again so
            // that refused addresses leave nothing behind.
            if (PerAddress[address] == 0) PerAddress.erase(address);
            // The socket is fresh: the short refusal fits its send buffer at once.
            socket.non_blocking(true, ignored);
            const auto bytes = EncodeError(refusal, 0, Clock->Now());
            socket.write_some(asio::buffer(bytes), ignored);
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        } else {
            // Counted before the address is moved into the session; Forget takes the count back
            // after the close.
            ++PerAddress[address];
            auto session =
                std::make_shared<TTcpSession>(*this, std::move(socket), std::move(address));
            // If the core closes the session from inside Open, the posted Forget still finds this
            // entry, because it runs only after this handler.
            Sessions[session->Open()] = session;
            session->Read();
        }
        Accept();
    });
}

void TGameServer::TImpl::Tick() {
    // The next tick is timed from the end of the last one, so a slow tick delays the following
    // ones instead of letting them pile up.
    Ticker.expires_after(std::chrono::milliseconds(Limits.TickMs));
    Ticker.async_wait([this](std::error_code error) {
        if (error || Stopped) return;
        // Caught here so that a failing tick does not stop the ones after it.
        try {
            Core->Tick();
        } catch (const std::exception& e) {
            LogError(std::string("tick: ") + e.what());
        }
        Tick();
    });
}

TGameServer::TGameServer(TNetLimits limits) : FImpl(std::make_unique<TImpl>(limits)) {}

TGameServer::~TGameServer() { Stop(); }

// Each step is skipped once one has failed, so the text names the first error. With port 0 the
// system picks a port, and the one returned is the one it picked.
uint16_t TGameServer::Bind(const std::string& host, uint16_t port) {
    std::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (error) throw Exception("\"" + host + "\" is not an address to listen on");
    const asio::ip::tcp::endpoint endpoint(address, port);
    auto& acceptor = FImpl->Acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        throw Exception("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                        error.message());
    return acceptor.local_endpoint().port();
}

void TGameServer::Start(TServerCore& core, TClock& clock, std::function<int64_t()> millis) {
    FImpl->Core = &core;
    FImpl->Clock = &clock;
    FImpl->Millis = std::move(millis);
    // Accept and Tick only queue their waits; the handlers run in the new thread, after the
    // pointers above have been set.
    FImpl->Accept();
    FImpl->Tick();
    FImpl->Thread = std::thread([impl = FImpl.get()] {
        pthread_setname_np(pthread_self(), "zumvo-game");  // tells it apart in top and perf
        // Keeps run from returning when nothing is pending; the loop ends by the stop call in
        // Stop.
        auto guard = asio::make_work_guard(impl->Io);
        // An exception from a handler leaves run but does not stop the loop, so calling run again
        // goes on with the remaining handlers.
        for (;;) {
            try {
                impl->Io.run();
                return;
            } catch (const std::exception& e) {
                LogError(std::string("game thread: ") + e.what());
            }
        }
    });
}

void TGameServer::Stop() {
    // Does nothing before Start or after an earlier Stop, so the destructor can always call it.
    // The join below means it must not be called from the loop thread.
    if (!FImpl || !FImpl->Thread.joinable()) return;
    asio::post(FImpl->Io, [impl = FImpl.get()] {
        impl->Stopped = true;
        std::error_code ignored;
        impl->Acceptor.close(ignored);
        impl->Ticker.cancel();
        impl->LazyTimer.cancel();
        impl->Retry.cancel();
        const auto sessions = impl->Sessions;
        // Each close posts its call to the core, and those calls stand in the queue ahead of the
        // one that stops the loop.
        for (const auto& [id, session] : sessions) session->CloseNow();
        // Let the closes reach the core, then end the loop.
        asio::post(impl->Io, [impl] { asio::post(impl->Io, [impl] { impl->Io.stop(); }); });
    });
    FImpl->Thread.join();
    // Work already queued still runs to its end, but its done is posted to a stopped loop and is
    // not called.
    FImpl->Pool.join();
}

void TGameServer::Post(std::function<void()> fn) { asio::post(FImpl->Io, std::move(fn)); }

TWorkRunner& TGameServer::WorkRunner() { return *FImpl; }

}  // namespace kep::server
