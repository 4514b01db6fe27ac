/*
 * Keeps a second copy of the program from running beside the first for the same user, and lets the
 * later copy ask the first to show itself. Check takes a lock on a file in a private folder:
 * whoever gets it is the first copy and listens on a local socket. A copy that finds the lock
 * taken reports it, and sends its raise request only when the object is destroyed. A lock that
 * cannot be tested counts as another copy running.
 */
#include "ui/logon/OneInstance.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kep::ui {

namespace {
// The limit of each single wait in AskPriorToRaise, so a first copy that hangs delays the later
// one's exit by a few seconds at most.
constexpr int kSocketWaitMs = 1000;
// The line end is part of the request: the listener waits for a full line and compares it with
// this text as a whole.
const QByteArray kRaiseRequest = "raise\n";

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A folder only this user can enter: anything else could let another user take the lock or
// answer on the socket.
void CheckPrivateFolder(const QByteArray& path) {
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test below, wherever it points.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        throw Exception("Cannot read the folder \"" + path.toStdString() + "\": " + std::strerror(errno));
    // The mask 0077 covers all rights of group and others: mode 0700 leaves 0 and passes, while
    // 0755 leaves 0055 and is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
        throw Exception("The folder \"" + path.toStdString() +
                        "\" is not a private folder of this user");
}
} // namespace

TOneInstance::TOneInstance(QObject* owner, QString name) : QObject(nullptr), FName(std::move(name)) {
    if (owner) {
        // The search runs before setParent, so the new object does not find itself, and a refused
        // duplicate leaves the owner as it was.
        if (!owner->findChildren<TOneInstance*>(Qt::FindDirectChildrenOnly).isEmpty())
            throw EOneInstance("OneInstance component duplicated in " + owner->objectName().toStdString());
        setParent(owner);
    }
    setObjectName("OneInstance");
}

TOneInstance::~TOneInstance() {
    if (FServer) {
        // The server goes before the lock is given up. In the other order a new copy could take
        // the lock while this one still holds the socket name.
        FServer->close();  // removes the socket file
        delete FServer;
        FServer = nullptr;
    }
    if (FLockFd >= 0) {
        const int unlocked = ::flock(FLockFd, LOCK_UN);
        // errno is saved at once, because the close that follows may overwrite it.
        const int err = unlocked != 0 ? errno : 0;
        const int closed = ::close(FLockFd);
        FLockFd = -1;
        if (unlocked != 0 || closed != 0) Report("Unable to close Mutex!", ErrnoText(err ? err : errno));
    } else if (FOtherInstance && RaisePriorInstance) {
        AskPriorToRaise();
    }
}

QString TOneInstance::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    QByteArray folder;
    // Only an absolute path is accepted; an unset or relative value falls back to a folder in /tmp
    // that carries the user's id.
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/zumvo-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
        // An existing folder is no error here. Whoever made it, CheckPrivateFolder decides next
        // whether it can be used.
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            throw Exception("Cannot create the folder \"" + folder.toStdString() + "\": " +
                            std::strerror(errno));
    }
    CheckPrivateFolder(folder);
    if (!folder.endsWith('/')) folder += '/';
    return QString::fromLocal8Bit(folder);
}

bool TOneInstance::Check() {
    // The answer is kept from the first call, so the lock is tried and the user informed only
    // once.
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
    // O_CLOEXEC keeps started programs from inheriting the descriptor and with it the lock;
    // O_NOFOLLOW refuses a link in place of the lock file.
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Report("Unable to create Mutex!", ErrnoText(errno));
        FOtherInstance = true;
        return true;
    }
    // LOCK_NB answers at once instead of waiting for the other copy to end. The system drops the
    // lock when the holder dies, so a file left behind does not block the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        FLockFd = fd;
        Listen();
        return false;
    }
    const int err = errno;
    ::close(fd);
    FOtherInstance = true;
    // EWOULDBLOCK is the plain case of a lock held elsewhere. Any other error says nothing about a
    // second copy, so it is reported as a failure, without the running message.
    if (err != EWOULDBLOCK) {
        Report("Unable to verify that Mutex already exists!", ErrnoText(err));
        return true;
    }
    if (ApplicationExists) ApplicationExists();
    if (InformUser) {
        // Terminate selects both the handler and the text, error or warning; without a handler the
        // text goes to the error output.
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
    // We hold the lock, so a socket file left here belongs to a copy that died.
    QLocalServer::removeServer(SocketName());
    FServer = new QLocalServer(this);
    // Limits the socket to the same user, as the folder does.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(SocketName())) {
        // The guard still holds; only raising this copy from a later one is lost.
        std::cerr << "zumvo: cannot listen on " << SocketName().toStdString() << ": "
                  << FServer->errorString().toStdString() << '\n';
        return;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Data may arrive in pieces: "rai" alone waits for more. Over 64 bytes without a
                // line end cannot be the request, and the connection is cut.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64) socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(64);
                socket->disconnectFromServer();
                if (line == kRaiseRequest && OnRaiseRequest) OnRaiseRequest();
            });
        }
    });
}

void TOneInstance::AskPriorToRaise() const {
    // The folder stays empty when RuntimeFolder failed in Check, and then there is no socket to
    // look for.
    if (FFolder.isEmpty()) return;
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    if (!socket.waitForConnected(kSocketWaitMs)) return;
    socket.write(kRaiseRequest);
    // The socket is a local object and no event loop need be running any more, so the writing and
    // closing are waited for here before it is destroyed.
    socket.waitForBytesWritten(kSocketWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kSocketWaitMs);
}

} // namespace kep::ui
