#include "engine/uKepClientEngine.h"

#include "engine/uKepTcpThread.h"
#include "platform/uIniFile.h"

namespace kep {

TKepClient::TKepClient(TClock& clock, QObject* parent) : QObject(parent), FClock(clock) {
    FMainTimer.setInterval(kMainTimerInterval);
    FMainTimer.setSingleShot(false);
    connect(&FMainTimer, &QTimer::timeout, this, [this] { tmMainTimer(); });
}

TKepClient::~TKepClient() {
    FMainTimer.stop();
    StopRequested.Set(true);
    FNetworkThread.reset();
    ClearIncoming();
    ClearOutgoing();
    std::lock_guard<std::mutex> g(FTcpLock);
    FTcp.reset();
}

void TKepClient::LoadSettings(const std::string& iniFileName) {
    const TIniFile ini(iniFileName);
    FReadTimeout = ini.ReadInteger("TCP_PARAMS", "read_timeout", -1);
    FConnectTimeout = ini.ReadInteger("TCP_PARAMS", "connect_timeout", 0);
}

void TKepClient::LeaveCurrentRoom(TDateTime /*when*/) {
    // The lobby and room model lives with the dispatcher; nothing is held here yet.
}

} // namespace kep
