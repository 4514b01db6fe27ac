// Where a player feels the client's speed, measured on the real windows and engine:
//   BM_Logon       the guest button's click to the painted lobby, against the service's
//                  own answer to the same requests (logon, rooms, users); goal under 250 ms.
//   BM_SendPath    a chat line's Enter to its bytes on the loopback socket and to the own
//                  line shown, against the service's confirmation time; goals: the GUI
//                  thread blocks at most 2 ms in a send, the own line back within 20 ms.
//   BM_LargeLobby  100, 1000 and 5000 users in the lobby (from a test peer): the time until
//                  the users list holds them all, and the GUI thread's CPU time per later
//                  arrival; goals: settled within 2 s at 5000, per arrival at most 2 times
//                  the cost at 100.
// The first two run against zumvo-server on free loopback ports, the client reaching it
// through a forwarder in this process that notes when the chat line's bytes pass.
#include "BenchPrompts.h"
#include "BenchService.h"
#include "TestPeer.h"
#include "engine/uKepClientEngine.h"
#include "platform/uClock.h"
#include "platform/uTcpClient.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatView.h"
#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"
#include "ui/uWizardHost.h"
#include "ui/main/uMain.h"
#include "ui/uGuard.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kep;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The folders a client run keeps to itself.
fs::path FreshHome(const char* tag) {
    const fs::path home = fs::temp_directory_path() /
                          (std::string("zumvo-") + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(home);
    for (const char* d : {"run", "config", "data", "store", "service"})
        fs::create_directories(home / d);
    ::chmod((home / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    return home;
}

// One loopback connection passed on to the service; notes when a given text passes from
// the client.
class TForwarder {
public:
    explicit TForwarder(int servicePort) : FServicePort(servicePort) {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FListen, 1);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TForwarder() {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }
    int Port() const { return FPort; }
    void Watch(const std::string& text) {
        std::lock_guard<std::mutex> g(FLock);
        FWatched = text;
        FSeen.reset();
    }
    std::optional<Clock::time_point> Seen() {
        std::lock_guard<std::mutex> g(FLock);
        return FSeen;
    }

private:
    void Run() {
        pollfd accept{FListen, POLLIN, 0};
        while (!FStop && ::poll(&accept, 1, 50) <= 0) {}
        if (FStop) return;
        const int client = ::accept(FListen, nullptr, nullptr);
        const int service = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(FServicePort));
        ::connect(service, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p[2] = {{client, POLLIN, 0}, {service, POLLIN, 0}};
        std::vector<char> buffer(1 << 16);
        std::string recent;
        while (!FStop) {
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    FStop = true;
                    break;
                }
                if (i == 0) {
                    const auto now = Clock::now();
                    recent.append(buffer.data(), static_cast<std::size_t>(n));
                    std::lock_guard<std::mutex> g(FLock);
                    if (!FWatched.empty() && !FSeen && recent.find(FWatched) != std::string::npos)
                        FSeen = now;
                    if (recent.size() > 4096) recent.erase(0, recent.size() - 256);
                }
                ::send(p[1 - i].fd, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
        ::close(client);
        ::close(service);
    }

    int FServicePort;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::mutex FLock;
    std::string FWatched;
    std::optional<Clock::time_point> FSeen;
};

// A plain client of the service: each exchange timed from its first request to the answer.
class TProbe {
public:
    explicit TProbe(int port) {
        FTcp.Host = "127.0.0.1";
        FTcp.Port = static_cast<uint16_t>(port);
        FTcp.Connect();
    }
    std::unique_ptr<TKepCommand> Send(const TCommandFields& f,
                                      std::span<const uint8_t> payload = {}) {
        auto c = NewCommand(f, payload);
        FLastStamp = c->Stamp();
        c->SendTo(FTcp);
        return c;
    }
    // Reads until a command matches; the time it came.
    template <class Match>
    Clock::time_point Until(Match match) {
        TKepCommand c;
        for (;;) {
            while (c.ReadFromStream(FBuffer)) {
                if (match(c)) {
                    FBuffer.CompactIfDrained();
                    return Clock::now();
                }
            }
            FBuffer.CompactIfDrained();
            if (!FTcp.Readable(5000)) throw Exception("the service did not answer");
            FTcp.ReadAvailable(FBuffer.Storage(), 1 + FTcp.BufferedCount());
        }
    }
    TDateTime LastStamp() const { return FLastStamp; }

private:
    TTcpClient FTcp;
    TReceiveBuffer FBuffer;
    TDateTime FLastStamp = 0;
};

// The service's own time for the logon's exchanges, and for confirming a chat line.
struct TServiceTimes {
    double LogonMs = 0;  // logon, then rooms and users asked for: until both lists came
    double ConfirmMs = 0;  // a chat line until its confirmation
};

TServiceTimes ServiceTimes(int port, const std::string& name) {
    TProbe probe(port);
    const auto begin = Clock::now();
    TLogonRequest logon;
    logon.AccountKind = kLogonGuest;
    logon.UserName = name;
    probe.Send({.Code = csLogon}, logon.Encode());
    probe.Until([](const TKepCommand& c) { return c.HasCode(scLogonReply); });
    probe.Send({.Code = csRequestRooms});
    probe.Send({.Code = csRequestRoomUsers, .RoomId = 0});
    bool rooms = false, users = false;
    probe.Until([&](const TKepCommand& c) {
        rooms = rooms || c.HasCode(scRoomsList);
        users = users || c.HasCode(scRoomUsers);
        return rooms && users;
    });
    TServiceTimes t;
    t.LogonMs = Ms(Clock::now() - begin);
    std::vector<double> confirms;
    for (int i = 0; i < 9; ++i) {
        TChatMessageRecord line;
        line.Sender = name;
        line.Text = "probe " + std::to_string(i);
        const auto sent = Clock::now();
        probe.Send({.Code = csChatMessage, .Sub = mkRoom, .RoomId = 0}, line.Encode());
        const TDateTime stamp = probe.LastStamp();
        confirms.push_back(Ms(probe.Until([&](const TKepCommand& c) {
            return c.HasCode(scConfirm) && c.ConfirmedStamp() == stamp;
        }) - sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // no flood
    }
    t.ConfirmMs = Median(confirms);
    return t;
}

// The client as a player starts it: wizard, guest logon, main window in the lobby.
struct TClientRun {
    TClientRun(const fs::path& home, int webPort)
        : Profile((home / "store").string() + "/"),
          Engine(&Profile, SystemClock()),
          Context{Engine, Profile, Sounds, Prompts, Look, SystemClock()} {
        Profile.ServerListUrl = "http://127.0.0.1:" + std::to_string(webPort) + "/hostsa.txt";
        Profile.MuteAll = true;
        ui::SetGuardErrorBox([this](const std::string& text) {
            Prompts.Error(nullptr, QString::fromStdString(text));
        });
        Wizard = std::make_unique<ui::TFormLogon>(Context);
        Wizard->show();
    }
    ~TClientRun() {
        if (ui::TFormMain* main = Wizard->MainForm()) main->close();
        bench::RunEvents(0.1);
        Wizard.reset();
        ui::SetGuardErrorBox(nullptr);
    }
    bench::TBenchPrompts Prompts;
    TSounds Sounds;
    TUserProfile Profile;
    TKepClient Engine;
    ui::TLook Look;
    ui::TUiContext Context;
    std::unique_ptr<ui::TFormLogon> Wizard;
};

// Notes the first paint of a widget after a condition holds.
class TPaintWatch : public QObject {
public:
    TPaintWatch(QWidget* widget, std::function<bool()> ready) : FReady(std::move(ready)) {
        widget->installEventFilter(this);
    }
    std::optional<Clock::time_point> Painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !Painted && FReady()) Painted = Clock::now();
        return false;
    }

private:
    std::function<bool()> FReady;
};

void BM_Logon(benchmark::State& state) {
    const fs::path home = FreshHome("logon");
    std::vector<double> logon, service;
    int run = 0;
    for (auto _ : state) {
        bench::TService svc(home / "service", "0");
        if (svc.GamePort() == 0) {
            state.SkipWithError("zumvo-server did not start");
            break;
        }
        service.push_back(ServiceTimes(svc.GamePort(), "probe" + std::to_string(run)).LogonMs);
        TClientRun client(home, svc.WebPort());
        if (!bench::WaitFor([&] { return client.Wizard->Settled(); }, 20)) {
            state.SkipWithError("the wizard did not find the service");
            break;
        }
        client.Wizard->findChild<QComboBox*>("cbUserName")
            ->setCurrentText("guest" + QString::number(run++));
        std::unique_ptr<TPaintWatch> watch;
        const auto begin = Clock::now();
        // The click returns once the main window is up; the rooms come after.
        client.Wizard->findChild<QAbstractButton*>("btGuestLogin")->click();
        ui::TFormMain* main = client.Wizard->MainForm();
        QAbstractItemView* rooms = main ? main->findChild<QAbstractItemView*>("lvRooms") : nullptr;
        if (!rooms) {
            state.SkipWithError("no main window");
            break;
        }
        watch = std::make_unique<TPaintWatch>(rooms->viewport(),
                                              [rooms] { return rooms->model()->rowCount() > 0; });
        rooms->viewport()->update();
        if (!bench::WaitFor([&] { return watch->Painted.has_value(); }, 10, 0.001)) {
            state.SkipWithError("the lobby was never painted with its rooms");
            break;
        }
        logon.push_back(Ms(*watch->Painted - begin));
    }
    state.counters["logon_ms"] = Median(logon);
    state.counters["service_ms"] = Median(service);
    state.counters["logon_ratio"] = Median(service) > 0 ? Median(logon) / Median(service) : 0;
    fs::remove_all(home);
}
BENCHMARK(BM_Logon)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendPath(benchmark::State& state) {
    const fs::path home = FreshHome("send");
    std::vector<double> blocked, onWire, shown;
    double confirm = 0;
    for (auto _ : state) {
        bench::TService svc(home / "service", "0");
        if (svc.GamePort() == 0) {
            state.SkipWithError("zumvo-server did not start");
            break;
        }
        confirm = ServiceTimes(svc.GamePort(), "prober").ConfirmMs;
        TForwarder forwarder(svc.GamePort());
        TClientRun client(home, svc.WebPort());
        if (!bench::WaitFor([&] { return client.Wizard->Settled(); }, 20)) {
            state.SkipWithError("the wizard did not find the service");
            break;
        }
        client.Engine.SetServerPort(forwarder.Port());  // through the forwarder
        client.Wizard->findChild<QComboBox*>("cbUserName")->setCurrentText("talker");
        client.Wizard->findChild<QAbstractButton*>("btGuestLogin")->click();
        ui::TFormMain* main = client.Wizard->MainForm();
        auto* input = main ? main->findChild<QLineEdit*>("eMessage") : nullptr;
        auto* pane = main ? main->findChild<ui::TChatView*>("mMessages") : nullptr;
        if (!input || !pane) {
            state.SkipWithError("no main window");
            break;
        }
        bench::RunEvents(1);  // the lobby's lists and the greeting
        for (int i = 0; i < 30; ++i) {
            const QString marker = QString("line-%1-of-the-send-path").arg(i);
            forwarder.Watch(marker.toStdString());
            input->setFocus();
            input->setText(marker);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            const auto begin = Clock::now();
            QApplication::sendEvent(input, &press);
            blocked.push_back(Ms(Clock::now() - begin));
            // Each event that arrives is looked at: no polling interval adds to the time.
            while (!pane->PlainText().contains(marker) &&
                   Clock::now() - begin < std::chrono::seconds(5))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const auto back = Clock::now();
            shown.push_back(Ms(back - begin));
            if (const auto seen = forwarder.Seen()) onWire.push_back(Ms(*seen - begin));
            bench::RunEvents(0.04);  // a player's pace, and no flood
        }
    }
    state.counters["blocked_max_ms"] =
        blocked.empty() ? 0 : *std::max_element(blocked.begin(), blocked.end());
    state.counters["blocked_median_ms"] = Median(blocked);
    state.counters["wire_median_ms"] = Median(onWire);
    state.counters["shown_median_ms"] = Median(shown);
    state.counters["shown_max_ms"] =
        shown.empty() ? 0 : *std::max_element(shown.begin(), shown.end());
    state.counters["service_confirm_ms"] = confirm;
    state.counters["shown_ratio"] = confirm > 0 ? Median(shown) / confirm : 0;
    fs::remove_all(home);
}
BENCHMARK(BM_SendPath)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class TNoWizard : public ui::TWizardHost {
public:
    bool LogonShowing() const override { return false; }
    void ShowWizard() override {}
    void HideWizard() override {}
    void CloseWizard() override {}
};

TUserRecord LobbyUser(int32_t id) {
    TUserRecord u;
    u.UserId = id;
    u.UserName = "user" + std::to_string(id);
    u.Points = id % 17;  // many ties: the order's second key works too
    u.Tokens = id % 5;
    u.RankIndex = id % 6;
    u.RankAbbreviation = "R";
    return u;
}

struct TLobbyFigures {
    double SettledMs = 0;
    double ArrivalUs = 0;  // GUI thread CPU per arrival, in a burst
    double SingleArrivalUs = 0;  // the same one at a time, each painted
};

// The main window in a lobby of `users` others, sent by a test peer as the service would:
// one list as full as a list goes, arrivals for the rest; then `arrivals` more.
TLobbyFigures LargeLobby(const fs::path& home, int users, int arrivals) {
    TLobbyFigures figures;
    test::TTestPeer peer;
    peer.SetAutoConfirm(true);
    bench::TBenchPrompts prompts;
    TSounds sounds;
    TUserProfile profile((home / "store").string() + "/");
    profile.MuteAll = true;
    TKepClient engine(&profile, SystemClock());
    ui::TLook look;
    ui::TUiContext context{engine, profile, sounds, prompts, look, SystemClock()};
    engine.SetServerPort(peer.Port());
    engine.Connect("127.0.0.1");
    peer.WaitForClient();
    engine.StartNetwork();
    const auto send = [&](uint8_t code, std::vector<uint8_t> payload, int32_t room, int32_t user) {
        TKepCommandHeader h;
        h.Code = code;
        h.RoomId = room;
        h.UserId = user;
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        peer.SendCommand(h, payload);
    };
    TLogonReplyRecord reply;
    reply.UserId = 1;
    reply.AccountType = kAccountGuest;
    reply.UserName = "me";
    send(scLogonReply, reply.Encode(), 0, 1);
    TRoomsList rooms;
    rooms.Rooms.resize(1);
    rooms.Rooms[0].Info.RoomId = 5;
    rooms.Rooms[0].Info.Name = "Room";
    send(scRoomsList, rooms.Encode(), 0, 1);
    send(scUserEntered, LobbyUser(1).Encode(), 0, 1);
    if (!bench::WaitFor([&] { return engine.CurrentRoom() != nullptr; }, 10)) return figures;

    TNoWizard wizard;
    ui::TFormMain main(context, wizard);
    main.show();
    QAbstractItemModel* model = main.findChild<QAbstractItemView*>("lvUsers")->model();
    bench::RunEvents(0.3);

    constexpr int kListMost = 1337;
    const auto begin = Clock::now();
    TUsersList list;
    list.Users.push_back(LobbyUser(1));
    for (int id = 2; id <= std::min(users, kListMost - 1) + 1; ++id)
        list.Users.push_back(LobbyUser(id));
    send(scRoomUsers, list.Encode(), 0, 1);
    for (int id = static_cast<int>(list.Users.size()) + 1; id <= users + 1; ++id)
        send(scUserEntered, LobbyUser(id).Encode(), 0, id);
    bench::WaitFor([&] { return model->rowCount() == users + 1; }, 60, 0.001);
    figures.SettledMs = Ms(Clock::now() - begin);

    bench::RunEvents(0.2);
    const double cpu = ThreadCpuMs();
    for (int id = users + 2; id < users + 2 + arrivals; ++id)
        send(scUserEntered, LobbyUser(id).Encode(), 0, id);
    bench::WaitFor([&] { return model->rowCount() == users + 1 + arrivals; }, 60, 0.001);
    bench::RunEvents(0.05);  // the last paint
    figures.ArrivalUs = (ThreadCpuMs() - cpu) * 1e3 / arrivals;

    // One at a time, as a lobby sees them: each its own dispatch, update and paint.
    constexpr int kOneByOne = 100;
    int expected = model->rowCount();
    double spent = 0;
    for (int id = users + 2 + arrivals; id < users + 2 + arrivals + kOneByOne; ++id) {
        const double before = ThreadCpuMs();
        send(scUserEntered, LobbyUser(id).Encode(), 0, id);
        ++expected;
        // Woken by each event, never spinning: the CPU time is the client's own work.
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (model->rowCount() != expected && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();  // its paint
        spent += ThreadCpuMs() - before;
    }
    figures.SingleArrivalUs = spent * 1e3 / kOneByOne;
    main.close();
    return figures;
}

void BM_LargeLobby(benchmark::State& state) {
    const fs::path home = FreshHome("lobby");
    std::map<int, TLobbyFigures> figures;
    for (auto _ : state)
        for (int users : {100, 1000, 5000}) figures[users] = LargeLobby(home, users, 1000);
    for (const auto& [users, f] : figures) {
        state.counters["settled_ms_" + std::to_string(users)] = f.SettledMs;
        state.counters["arrival_us_" + std::to_string(users)] = f.ArrivalUs;
        state.counters["single_us_" + std::to_string(users)] = f.SingleArrivalUs;
    }
    state.counters["arrival_ratio_5000_100"] =
        figures[100].ArrivalUs > 0 ? figures[5000].ArrivalUs / figures[100].ArrivalUs : 0;
    state.counters["single_ratio_5000_100"] =
        figures[100].SingleArrivalUs > 0
            ? figures[5000].SingleArrivalUs / figures[100].SingleArrivalUs
            : 0;
    fs::remove_all(home);
}
BENCHMARK(BM_LargeLobby)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
