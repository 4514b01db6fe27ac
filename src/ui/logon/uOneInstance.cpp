#include "ui/logon/uOneInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kep::ui {

namespace {
constexpr char kRaiseRequest[] = "raise\n";
constexpr std::size_t kRaiseRequestSize = sizeof(kRaiseRequest) - 1;

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A folder only this user can enter: anything else could let another user take the lock or
// answer on the socket.
void CheckPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        throw Exception("Cannot read the folder \"" + path.toStdString() +
                        "\": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
        throw Exception("The folder \"" + path.toStdString() +
                        "\" is not a private folder of this user");
}
// False when the path does not fit sun_path (with its terminating zero).
bool SocketAddress(const QString& name, sockaddr_un& address) {
    const QByteArray path = name.toLocal8Bit();
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int DatagramSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }
}  // namespace

TOneInstance::TOneInstance(QObject* owner, QString name)
    : QObject(nullptr), FName(std::move(name)) {
    if (owner) {
        if (!owner->findChildren<TOneInstance*>(Qt::FindDirectChildrenOnly).isEmpty())
            throw EOneInstance("OneInstance component duplicated in " +
                               owner->objectName().toStdString());
        setParent(owner);
    }
    setObjectName("OneInstance");
}

TOneInstance::~TOneInstance() {
    // The socket file goes before the lock, so it cannot take a successor's file with it.
    delete FNotifier;
    FNotifier = nullptr;
    if (FSocketFd >= 0) {
        ::close(FSocketFd);
        FSocketFd = -1;
        ::unlink(SocketName().toLocal8Bit().constData());
    }
    if (FLockFd >= 0) {
        const int unlocked = ::flock(FLockFd, LOCK_UN);
        const int err = unlocked != 0 ? errno : 0;
        const int closed = ::close(FLockFd);
        FLockFd = -1;
        if (unlocked != 0 || closed != 0)
            Report("Unable to close Mutex!", ErrnoText(err ? err : errno));
    } else if (FOtherInstance && RaisePriorInstance) {
        AskPriorToRaise();
    }
}

QString TOneInstance::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    QByteArray folder;
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/zumvo-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            throw Exception("Cannot create the folder \"" + folder.toStdString() +
                            "\": " + std::strerror(errno));
    }
    CheckPrivateFolder(folder);
    if (!folder.endsWith('/')) folder += '/';
    return QString::fromLocal8Bit(folder);
}

bool TOneInstance::Check() {
    if (FChecked) return FOtherInstance;
    FChecked = true;
    try {
        FFolder = RuntimeFolder();
    } catch (const std::exception& e) {
        Report("Unable to create Mutex!", QString::fromStdString(e.what()));
        FOtherInstance = true;
        return true;
    }
    const QByteArray lock = LockFileName().toLocal8Bit();
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Report("Unable to create Mutex!", ErrnoText(errno));
        FOtherInstance = true;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        FLockFd = fd;
        Listen();
        return false;
    }
    const int err = errno;
    ::close(fd);
    FOtherInstance = true;
    if (err != EWOULDBLOCK) {
        Report("Unable to verify that Mutex already exists!", ErrnoText(err));
        return true;
    }
    if (ApplicationExists) ApplicationExists();
    if (InformUser) {
        const auto& box = Terminate ? OnError : OnWarning;
        const QString text = Terminate ? kRunningText : kRunningWarning;
        if (box)
            box(text);
        else
            std::cerr << text.toStdString() << '\n';
    }
    return true;
}

void TOneInstance::Report(const QString& what, const QString& message) {
    const QString text = what + " An Exception was raised " + "with the message : " + message;
    if (OnError)
        OnError(text);
    else
        std::cerr << text.toStdString() << '\n';
}

void TOneInstance::Listen() {
    const QByteArray path = SocketName().toLocal8Bit();
    // We hold the lock, so a socket file left here belongs to a copy that died.
    ::unlink(path.constData());
    sockaddr_un address;
    int err = ENAMETOOLONG;
    int fd = -1;
    if (SocketAddress(SocketName(), address)) {
        fd = DatagramSocket();
        if (fd < 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            err = errno;
            if (fd >= 0) ::close(fd);
            fd = -1;
        } else {
            ::chmod(path.constData(), 0600);
        }
    }
    if (fd < 0) {
        // The guard still holds; only raising this copy from a later one is lost.
        std::cerr << "zumvo: cannot listen on " << path.toStdString() << ": " << std::strerror(err)
                  << '\n';
        return;
    }
    FSocketFd = fd;
    FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { ReadRequests(); });
}

void TOneInstance::ReadRequests() {
    // Drain everything queued; one raise per well-formed request, anything else dropped. A
    // longer datagram is cut to the buffer and so never matches.
    char buffer[64];
    for (;;) {
        const ssize_t got = ::recv(FSocketFd, buffer, sizeof(buffer), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: the queue is empty
        }
        if (static_cast<std::size_t>(got) == kRaiseRequestSize &&
            std::memcmp(buffer, kRaiseRequest, kRaiseRequestSize) == 0 && OnRaiseRequest)
            OnRaiseRequest();
    }
}

void TOneInstance::AskPriorToRaise() const {
    // Fire and forget: the prior copy may be gone, and a full queue means it is already asked.
    sockaddr_un address;
    if (FFolder.isEmpty() || !SocketAddress(SocketName(), address)) return;
    const int fd = DatagramSocket();
    if (fd < 0) return;
    ::sendto(fd, kRaiseRequest, kRaiseRequestSize, MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::close(fd);
}

}  // namespace kep::ui
