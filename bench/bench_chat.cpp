// What the chat pane costs, each as a ratio measured in one run on the offscreen platform.
//
// Both deliver 10,000 lines, of which a room and the pane keep the newest 5,000.
//
// BM_RebuildChat: ReloadChat of a room holding its lines (until the pane has scrolled to
// its bottom), against appending the same lines, formatted the same way, to a plain
// QTextDocument (ratio; goal: at most 1.5).
//
// BM_AddLineAtTenThousand: one more line in a full pane (the oldest line goes), against
// the same line in an empty pane, each until the posted scroll and the repaint have run
// (ratio of medians; goal: at most 2). ratio_vs_screenful compares with a pane that holds
// just a screenful (40 lines): the part that could grow with the lines already shown.
#include "BenchPrompts.h"
#include "engine/uKepClientEngine.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatLine.h"
#include "ui/chat/uChatPane.h"
#include "ui/look/uLook.h"
#include "ui/uFrameServices.h"
#include "ui/uPrompts.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kep;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 10000;
constexpr int32_t kRoom = 7;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using TNoPrompts = bench::TBenchPrompts;

class TNoFrame : public ui::TFrameServices {
public:
    void FocusChatInput(bool) override {}
    void PrefillChatCommand(const QString&) override {}
    void RepaintUsersList() override {}
    bool AutoHeightLocked() const override { return false; }
    void FitPageAreaHeight(int) override {}
    int PageAreaHeight() const override { return 0; }
    void SetCaptionsTitle(const QString&) override {}
    void SetCaptionsTitleVisible(bool) override {}
    bool LobbyPageShown() const override { return true; }
    void ShowProfileSubmitError(const std::string&) override {}
};

// An engine in a room whose message list holds the lines, as the server would have sent
// them: mostly room chat, some actions, notices and the odd web address.
struct TWorld {
    std::filesystem::path Folder;
    std::unique_ptr<TUserProfile> Profile;
    TManualClock Time;
    std::unique_ptr<TKepClient> Engine;
    TSounds Sounds;
    TNoPrompts Prompts;
    ui::TLook Look;
    TNoFrame Frame;
    std::unique_ptr<ui::TUiContext> Context;

    explicit TWorld(int lines) {
        Folder = std::filesystem::temp_directory_path() /
                 ("zumvo-bench-chat-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        Profile = std::make_unique<TUserProfile>(Folder.string() + "/");
        Engine = std::make_unique<TKepClient>(Profile.get(), Time);
        Context = std::make_unique<ui::TUiContext>(
            ui::TUiContext{*Engine, *Profile, Sounds, Prompts, Look, Time});

        TLogonReplyRecord reply;
        reply.UserId = 1;
        reply.UserName = "bench";
        Deliver(scLogonReply, reply.Encode(), 0, 0, 0);
        TRoomsList list;
        TRoomsList::TEntry room;
        room.Info.RoomId = kRoom;
        room.Info.Name = "Bench";
        room.Info.MaxUsers = 50;
        list.Rooms.push_back(room);
        Deliver(scRoomsList, list.Encode(), 0, 0, 0);
        TUserRecord me;
        me.UserId = 1;
        me.UserName = "bench";
        Deliver(scUserEntered, me.Encode(), kRoom, 1, 0);
        for (int i = 0; i < lines; ++i) Deliver(scChatMessage, Line(i), kRoom, 2, Kind(i));
    }
    ~TWorld() {
        Engine.reset();
        std::filesystem::remove_all(Folder);
    }
    static uint8_t Kind(int i) { return i % 10 == 3 ? mkAction : i % 25 == 7 ? mkNotice : mkRoom; }
    static std::vector<uint8_t> Line(int i) {
        TChatMessageRecord r;
        r.Sender = "player" + std::to_string(i % 17);
        r.Text = i % 40 == 5 ? "look at http://127.0.0.1:7081/pictures/" + std::to_string(i) +
                                   ".jpg, it is great"
                             : "a chat line of ordinary length, number " + std::to_string(i) +
                                   " of the evening";
        return r.Encode();
    }
    void Deliver(uint8_t code, std::vector<uint8_t> payload, int32_t room, int32_t user,
                 uint8_t sub) {
        TKepCommandHeader h;
        h.Code = code;
        h.Sub = sub;
        h.RoomId = room;
        h.UserId = user;
        h.Stamp = 46000.5;
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        TKepCommand c;
        c.SetHeader(h, false);
        if (!payload.empty()) c.SetPayload(payload);
        Engine->Dispatch(c);
    }
};

// The pane as the window shows it: on screen, a chat area's size.
std::unique_ptr<ui::TChatPane> ShownPane(TWorld& world) {
    auto pane = std::make_unique<ui::TChatPane>(*world.Context, world.Frame);
    pane->resize(630, 300);
    pane->show();
    QCoreApplication::processEvents();
    return pane;
}

// The same lines, chosen and formatted the same way, into a document no view shows.
void AppendToPlainDocument(const TWorld& world, QTextDocument& document) {
    const TKepClientRoom* room = world.Engine->CurrentRoom();
    QTextCursor cursor(&document);
    const ui::TSkinColors colors = ui::SkinColors(*world.Profile);
    for (std::size_t i = 0; i < room->MessageCount(); ++i) {
        const TKepMessage* m = room->MessageAt(i);
        const auto line = ui::ChatLineFor(*world.Engine, *world.Profile, colors, m->Kind,
                                          room->Id(), m->From, m->Text, m);
        if (!line) continue;
        if (i > 0) cursor.insertBlock();
        ui::InsertChatText(cursor, line->Text, ui::ChatLineFormat(*world.Profile, *line));
    }
}

void BM_RebuildChat(benchmark::State& state) {
    TWorld world(kLines);
    auto pane = ShownPane(world);
    double plain = 0, rebuild = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            QTextDocument document;
            AppendToPlainDocument(world, document);
            benchmark::DoNotOptimize(document.blockCount());
            plain += Seconds(Clock::now() - start);
        }
        start = Clock::now();
        pane->ReloadChat();
        QCoreApplication::processEvents();  // the posted scroll to the bottom, and the paint
        rebuild += Seconds(Clock::now() - start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["rebuild_ms"] = rebuild / n * 1000;
    state.counters["ratio"] = rebuild / plain;
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_RebuildChat)->Unit(benchmark::kMillisecond)->Iterations(5);

double MedianAddSeconds(ui::TChatPane& pane, TWorld& world, bool emptyEachTime, int samples) {
    const TKepClientRoom* room = world.Engine->CurrentRoom();
    const TKepMessage* message = room->MessageAt(1);
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        if (emptyEachTime) {
            pane.Clear();
            QCoreApplication::processEvents();
        }
        const auto start = Clock::now();
        pane.AddChatLine(message->Kind, room->Id(), message->From, message->Text, message);
        QCoreApplication::processEvents();
        times.push_back(Seconds(Clock::now() - start));
    }
    std::nth_element(times.begin(), times.begin() + samples / 2, times.end());
    return times[static_cast<std::size_t>(samples / 2)];
}

void BM_AddLineAtTenThousand(benchmark::State& state) {
    TWorld world(kLines);
    auto full = ShownPane(world);
    full->ReloadChat();
    QCoreApplication::processEvents();
    auto empty = ShownPane(world);
    // A pane that is just full: what a line costs once the view shows a screenful.
    TWorld small(40);
    auto screen = ShownPane(small);
    screen->ReloadChat();
    QCoreApplication::processEvents();
    double atFull = 0, atEmpty = 0, atScreen = 0;
    for (auto _ : state) {
        atEmpty += MedianAddSeconds(*empty, world, true, 101);
        atScreen += MedianAddSeconds(*screen, small, false, 101);
        atFull += MedianAddSeconds(*full, world, false, 101);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["empty_us"] = atEmpty / n * 1e6;
    state.counters["full_us"] = atFull / n * 1e6;
    state.counters["screenful_us"] = atScreen / n * 1e6;
    state.counters["ratio"] = atFull / atEmpty;
    state.counters["ratio_vs_screenful"] = atFull / atScreen;
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_AddLineAtTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
