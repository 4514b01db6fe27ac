/*
 * Runs a loopback TCP server on one background thread that answers a small set of protocol
 * commands. Bytes read from a socket gather in the peer's receive buffer, are parsed into one
 * shared command object, and the answers are appended to the output buffers of the peers
 * concerned. Those peers are marked dirty and flushed once the round's events are handled, and
 * failed connections are freed last. The thread alone touches peers, rooms and names, so there are
 * no locks; the eventfd written by the destructor is what ends the loop.
 */
#include "bench_mini_server.h"

#include "protocol/uKepCommand.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kep::bench {

namespace {

// State of one connection. Epoll tags, Names, Rooms and DirtyPeers hold raw pointers to it, so its
// address must not change while it is connected.
struct TPeer {
    int Fd = -1;
    int32_t Id = 0;
    int32_t Room = -1;
    std::string Name;
    TReceiveBuffer In;
    std::vector<uint8_t> Out;
    // Bytes of Out already accepted by the kernel; the unsent part starts here.
    std::size_t OutSent = 0;
    // True while the peer is listed in DirtyPeers, which keeps it from being listed twice.
    bool Dirty = false;
    // True while EPOLLOUT is registered, after a send found the socket buffer full.
    bool WaitingWritable = false;
};

// Appends one header plus payload to out. The payload must fit a 16-bit length and must not point
// into out, because the resize may move that buffer.
void AppendCommand(std::vector<uint8_t>& out, uint8_t code, uint8_t sub, int32_t room, int32_t user,
                   std::span<const uint8_t> payload, double stamp) {
    TKepCommandHeader h;
    h.Code = code;
    h.Sub = sub;
    h.Stamp = stamp;
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    h.RoomId = room;
    h.UserId = user;
    const std::size_t at = out.size();
    out.resize(at + kHeaderSize + payload.size());
    h.EncodeTo(out.data() + at);
    if (!payload.empty())
        std::memcpy(out.data() + at + kHeaderSize, payload.data(), payload.size());
}

}  // namespace

struct TMiniServer::TImpl {
    TImpl() {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int one = 1;
        setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(Listener, 4096) != 0)
            throw std::runtime_error("mini server: cannot listen");
        // Port 0 was bound, so the kernel chose a free port; it has to be read back.
        socklen_t length = sizeof address;
        getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
        BoundPort = ntohs(address.sin_port);
        Epoll = epoll_create1(0);
        Wake = eventfd(0, EFD_NONBLOCK);
        Watch(Listener, nullptr, EPOLLIN);
        Watch(Wake, &Wake, EPOLLIN);
        // Started last, since Run uses the sockets and the epoll set at once.
        Thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "mini-server");
            Run();
        });
    }

    ~TImpl() {
        const uint64_t one = 1;
        if (write(Wake, &one, sizeof one) < 0) {}
        // The loop must have ended before the descriptors and peers it uses go away. Output still
        // queued is not sent.
        Thread.join();
        for (auto& [fd, peer] : Peers) close(fd);
        close(Listener);
        close(Wake);
        close(Epoll);
    }

    // The tag tells Run what became ready: null is the listener, the address of Wake is the stop
    // signal, anything else is a TPeer.
    void Watch(int fd, void* tag, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.ptr = tag;
        epoll_ctl(Epoll, EPOLL_CTL_ADD, fd, &event);
    }

    void Run() {
        std::array<epoll_event, 256> events{};
        for (;;) {
            const int n = epoll_wait(Epoll, events.data(), static_cast<int>(events.size()), -1);
            if (n < 0 && errno == EINTR) continue;
            for (int i = 0; i < n; ++i) {
                void* tag = events[static_cast<std::size_t>(i)].data.ptr;
                if (tag == &Wake) return;
                if (!tag) {
                    AcceptAll();
                    continue;
                }
                auto* peer = static_cast<TPeer*>(tag);
                if (events[static_cast<std::size_t>(i)].events & EPOLLOUT) Flush(*peer);
                if (events[static_cast<std::size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    ReadFrom(*peer);
            }
            // One send per connection per round.
            for (TPeer* peer : DirtyPeers) {
                peer->Dirty = false;
                if (!peer->WaitingWritable) Flush(*peer);
            }
            DirtyPeers.clear();
            // Freed only here because later events of the same batch, or DirtyPeers, may still
            // point to the peer.
            for (int fd : Closed) Drop(fd);
            Closed.clear();
        }
    }

    void AcceptAll() {
        for (;;) {
            const int fd = accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK);
            if (fd < 0) return;
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto peer = std::make_unique<TPeer>();
            peer->Fd = fd;
            // Ids start at 1001, as LastId is raised before use.
            peer->Id = ++LastId;
            Watch(fd, peer.get(), EPOLLIN);
            Peers[fd] = std::move(peer);
        }
    }

    void ReadFrom(TPeer& peer) {
        uint8_t buffer[16384];
        for (;;) {
            const ssize_t n = read(peer.Fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                Closed.push_back(peer.Fd);
                return;
            }
            if (n < 0) break;
            peer.In.Append({buffer, static_cast<std::size_t>(n)});
            // A short read means the socket is probably drained. Epoll is level-triggered here, so
            // bytes arriving later are reported again.
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
        }
        while (Command.ReadFromStream(peer.In)) Handle(peer);
        peer.In.CompactIfDrained();
    }

    void Queue(TPeer& peer) {
        if (peer.Dirty) return;
        peer.Dirty = true;
        DirtyPeers.push_back(&peer);
    }

    void Handle(TPeer& peer) {
        AppendCommand(peer.Out, scConfirm, 0, -1, 0, {}, Stamp);
        const double confirmed = Command.Stamp();
        // The confirm has no payload, so its header begins kHeaderSize before the end. With 100
        // bytes queued earlier, the received command's stamp lands at byte 110. This must run
        // before anything else is appended.
        std::memcpy(peer.Out.data() + peer.Out.size() - kHeaderSize + 10, &confirmed,
                    sizeof confirmed);
        Queue(peer);
        switch (Command.Code() & kCodeMask) {
            case csLogon: {
                const TLogonRequest request = TLogonRequest::Decode(Command.PayloadBytes());
                peer.Name = request.UserName;
                Names[peer.Name] = &peer;
                TLogonReplyRecord reply;
                reply.UserId = peer.Id;
                reply.AccountType = kAccountGuest;
                reply.UserName = peer.Name;
                AppendCommand(peer.Out, scLogonReply, 0, -1, peer.Id, reply.Encode(), Stamp);
                MoveTo(peer, 0);
                break;
            }
            case csJoinRoom: {
                MoveTo(peer, Command.RoomId());
                TUserRecord record;
                record.UserId = peer.Id;
                record.UserName = peer.Name;
                AppendCommand(peer.Out, scUserEntered, 0, peer.Room, peer.Id, record.Encode(),
                              Stamp);
                break;
            }
            case csChatMessage: {
                const TChatMessageRecord line = TChatMessageRecord::Decode(Command.PayloadBytes());
                if ((Command.Sub() & kCodeMask) == 2) {
                    const auto target = Names.find(line.Recipient);
                    // An unknown recipient gets nothing, and the sender only the confirm.
                    if (target == Names.end()) break;
                    const TChatMessageRecord to{peer.Name, line.Recipient, line.Text};
                    AppendCommand(target->second->Out, scChatMessage, 2, -1, peer.Id, to.Encode(),
                                  Stamp);
                    Queue(*target->second);
                    const TChatMessageRecord self{"self", line.Recipient, line.Text};
                    AppendCommand(peer.Out, scChatMessage, 2, -1, peer.Id, self.Encode(), Stamp);
                } else {
                    const TChatMessageRecord out{peer.Name, "", line.Text};
                    // The room line is encoded once and its bytes copied to each member, the
                    // sender included.
                    Scratch.clear();
                    AppendCommand(Scratch, scChatMessage, 1, peer.Room, peer.Id, out.Encode(),
                                  Stamp);
                    for (TPeer* member : Rooms[peer.Room]) {
                        member->Out.insert(member->Out.end(), Scratch.begin(), Scratch.end());
                        Queue(*member);
                    }
                }
                break;
            }
            default:
                break;
        }
    }

    void MoveTo(TPeer& peer, int32_t room) {
        // Leaving the old room first keeps a peer that rejoins the same room from being listed
        // twice. A new peer has room -1 and nothing to leave.
        if (peer.Room >= 0) std::erase(Rooms[peer.Room], &peer);
        peer.Room = room;
        Rooms[room].push_back(&peer);
    }

    // Sends until Out is empty or the socket is full. If 600 of 1000 bytes go out, OutSent stays
    // at 600; 50 bytes queued meanwhile go behind the rest, and the next EPOLLOUT resumes with
    // 450.
    void Flush(TPeer& peer) {
        while (peer.OutSent < peer.Out.size()) {
            const ssize_t n = send(peer.Fd, peer.Out.data() + peer.OutSent,
                                   peer.Out.size() - peer.OutSent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                if (!peer.WaitingWritable) {
                    peer.WaitingWritable = true;
                    epoll_event event{};
                    event.events = EPOLLIN | EPOLLOUT;
                    event.data.ptr = &peer;
                    epoll_ctl(Epoll, EPOLL_CTL_MOD, peer.Fd, &event);
                }
                return;
            }
            if (n <= 0) {
                Closed.push_back(peer.Fd);
                return;
            }
            peer.OutSent += static_cast<std::size_t>(n);
        }
        peer.Out.clear();
        peer.OutSent = 0;
        // EPOLLOUT must be dropped once all is sent, or epoll would report the idle socket as
        // writable every round.
        if (peer.WaitingWritable) {
            peer.WaitingWritable = false;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.ptr = &peer;
            epoll_ctl(Epoll, EPOLL_CTL_MOD, peer.Fd, &event);
        }
    }

    void Drop(int fd) {
        const auto found = Peers.find(fd);
        // A descriptor can be in Closed twice when both flush and read fail in one round; the
        // second call ends here.
        if (found == Peers.end()) return;
        TPeer& peer = *found->second;
        if (peer.Room >= 0) std::erase(Rooms[peer.Room], &peer);
        if (!peer.Name.empty()) Names.erase(peer.Name);
        std::erase(DirtyPeers, &peer);
        epoll_ctl(Epoll, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        // Frees the TPeer, so the raw pointers to it have to be removed before this.
        Peers.erase(found);
    }

    int Listener = -1;
    int Epoll = -1;
    int Wake = -1;
    uint16_t BoundPort = 0;
    int32_t LastId = 1000;
    // Fixed stamp for outgoing headers, so no clock is read per command.
    const double Stamp = 46000.5;
    TKepCommand Command;
    std::vector<uint8_t> Scratch;
    std::unordered_map<int, std::unique_ptr<TPeer>> Peers;
    std::unordered_map<std::string, TPeer*> Names;
    std::unordered_map<int32_t, std::vector<TPeer*>> Rooms;
    std::vector<TPeer*> DirtyPeers;
    std::vector<int> Closed;
    std::thread Thread;
};

// Throws std::runtime_error when the socket cannot be bound or listened on.
TMiniServer::TMiniServer() : FImpl(std::make_unique<TImpl>()) {}
TMiniServer::~TMiniServer() = default;
// Set before the thread starts and never changed, so callers need no lock.
uint16_t TMiniServer::Port() const { return FImpl->BoundPort; }

}  // namespace kep::bench
