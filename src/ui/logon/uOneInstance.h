#pragma once
// TOneInstance: refuses a second running copy of the program for the same user. The first
// copy holds an exclusive lock on a file in the user's runtime folder (the kernel drops it
// when the process dies, however it dies) and listens on a Unix datagram socket beside it; a
// later copy finds the lock taken, tells the user, and on its way out sends the first copy a
// datagram asking it to bring its window to the front. A plain socket keeps Qt Network (and
// its start-up cost) out of the program.
#include "platform/uException.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kep::ui {

class EOneInstance : public Exception {
public:
    using Exception::Exception;
};

class TOneInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kRunningText =
        "Another instance of this application appears to be running. You must \r\n"
        "close any previous instances before continuing. ";
    static constexpr const char* kRunningWarning =
        "Another instance of this application appears to be running!";

    // name: the program's file name without its folder (the lock and socket are named
    // after it). Throws EOneInstance when the owner already has a guard.
    TOneInstance(QObject* owner, QString name);
    ~TOneInstance() override;

    // Published properties.
    bool Terminate = true;
    bool InformUser = false;
    bool RaisePriorInstance = false;
    std::function<void()> ApplicationExists;

    // The error box (Terminate set) and the warning box (Terminate cleared); unset, the
    // text goes to standard error.
    std::function<void(const QString&)> OnError;
    std::function<void(const QString&)> OnWarning;
    // Called in the first copy when a later one asks it to come to the front.
    std::function<void()> OnRaiseRequest;

    // The check (once). True when another copy runs (or the check failed), in which case
    // the program should end when Terminate is set.
    bool Check();
    bool OtherInstance() const { return FOtherInstance; }
    bool OwnsLock() const { return FLockFd >= 0; }

    // $XDG_RUNTIME_DIR when it is set and absolute, else /tmp/zumvo-<uid>, made with mode
    // 0700 and refused when it is not a folder of this user closed to others. Ends with "/".
    // Throws Exception.
    static QString RuntimeFolder();
    QString LockFileName() const { return FFolder + FName + ".lock"; }
    QString SocketName() const { return FFolder + FName + ".socket"; }

private:
    void Report(const QString& what, const QString& message);
    void Listen();
    void ReadRequests();
    void AskPriorToRaise() const;

    QString FName;
    QString FFolder;
    bool FChecked = false;
    bool FOtherInstance = false;
    int FLockFd = -1;
    int FSocketFd = -1;  // open only while bound: the socket file is ours
    QSocketNotifier* FNotifier = nullptr;  // a child of this object
};

}  // namespace kep::ui
