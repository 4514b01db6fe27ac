#pragma once
// The room view alone in a window of the page area's design size, over the real engine in
// room 7, a frame that records what it is asked, sound effects from a pack of silent
// sounds (the library mixes only when told, so a started sound stays playing) and a web
// server for the round's pictures.
#include "UiFixture.h"
#include "ui/widgets/uAnimatedLabel.h"

#include "TestWebServer.h"
#include "storage/uZPackageWriter.h"
#include "ui/uFrameServices.h"
#include "ui/room/uRoomView.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kep::test {

// The frame as the room view sees it: it records the page area's heights asked for (how the
// window fits them into its work area is the window's, tested on the window).
class TRoomFakeFrame : public ui::TFrameServices {
public:
    int PageHeight = 402;
    bool Locked = false;
    bool LobbyShown = false;
    std::vector<int> HeightRequests;
    int FocusChatCalls = 0;
    int UsersRepaints = 0;
    QString CaptionsTitle;
    bool CaptionsTitleVisible = false;
    bool ChatBusy = false;  // the player is typing a chat line

    void FocusChatInput(bool) override { ++FocusChatCalls; }
    void PrefillChatCommand(const QString&) override {}
    void RepaintUsersList() override { ++UsersRepaints; }
    bool ChatInputBusy() const override { return ChatBusy; }
    bool AutoHeightLocked() const override { return Locked; }
    void FitPageAreaHeight(int height) override {
        HeightRequests.push_back(height);
        PageHeight = height;
    }
    int PageAreaHeight() const override { return PageHeight; }
    void SetCaptionsTitle(const QString& text) override { CaptionsTitle = text; }
    void SetCaptionsTitleVisible(bool visible) override { CaptionsTitleVisible = visible; }
    bool LobbyPageShown() const override { return LobbyShown; }
    void ShowProfileSubmitError(const std::string&) override {}
};

// A picture file of the given size: sky, sun and hills, so a screenshot shows something.
inline std::string ScenePng(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x5B, 0x9B, 0xD5));
    sky.setColorAt(1, QColor(0xF4, 0xD0, 0x9C));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xD8, 0x4A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.12, height * 0.12);
    p.setBrush(QColor(0x4E, 0x8B, 0x3A));
    p.drawEllipse(QPointF(width * 0.25, height * 1.05), width * 0.55, height * 0.4);
    p.setBrush(QColor(0x3B, 0x6E, 0x2C));
    p.drawEllipse(QPointF(width * 0.85, height * 1.1), width * 0.5, height * 0.35);
    p.setBrush(QColor(0x7A, 0x4B, 0x2A));
    p.drawRoundedRect(QRectF(width * 0.42, height * 0.52, width * 0.14, height * 0.16), 6, 6);
    p.setBrush(QColor(0xF2, 0xF2, 0xF2));
    p.drawEllipse(QPointF(width * 0.46, height * 0.56), width * 0.02, width * 0.02);
    p.drawEllipse(QPointF(width * 0.52, height * 0.56), width * 0.02, width * 0.02);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A second of silence, 8 kHz, 16 bits, mono.
inline std::vector<uint8_t> SilentWav() {
    const uint32_t samples = 8000, dataBytes = samples * 2;
    std::vector<uint8_t> w;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    w.resize(w.size() + dataBytes, 0);
    return w;
}

class RoomTest : public UiFixture {
public:
    static TRoomStateRecord StateRecord(uint8_t gameState, int32_t timeLeft = 30000) {
        TRoomStateRecord s;
        s.GameState = gameState;
        s.UserCount = 3;
        s.GameNumber = 90;
        s.RoundNumber = 1;
        s.TimeLeft = timeLeft;
        return s;
    }

protected:
    static constexpr int kPageWidth = 844;  // the work area inside the frame's bevels
    static constexpr int kPageHeight = 402;

    void SetUp() override {
        UiFixture::SetUp();
        SoundLibSetVersion(kSoundLibVersion);
        SoundLibSetManualMixing(true);
        InitSound(nullptr, false);
        TZPackageWriter pack;
        pack.SetCompressionLevel(1);
        const std::vector<uint8_t> wav = SilentWav();
        for (const char* name :
             {"chfx1.mp3", "clock3.mp3", "final_round.mp3", "boo2.mp3", "gasp.mp3", "clap3.mp3",
              "LookWhoMovesUpTheRanks.mp3", "WeHaveATokenWinner.mp3"})
            pack.Add(name, wav);
        const std::string packFile = (folder / "sfx.dat").string();
        pack.Save(packFile);
        sounds.AddPack(packFile, false);

        LogOn();
        Lobby();
        Enter(7);
        host = std::make_unique<QWidget>();
        host->setObjectName("host");
        auto* layout = new QHBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ui::TRoomView(*context, frame, host.get());
        layout->addWidget(view);
        host->resize(kPageWidth, kPageHeight);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // Seconds are counted by the tests themselves.
        view->findChild<QTimer*>("tmTimeLeft")->stop();
        // The banner's animation, too, moves only when a test steps it.
        view->findChild<ui::TAnimatedLabel*>("lRoundInfo")->SetTimerEnabled(false);
        view->ResetPicture();
        view->ShowIdlePage();
    }
    void TearDown() override {
        host.reset();
        sounds.Clear();
        CloseSound();
        SoundLibSetManualMixing(false);
        UiFixture::TearDown();
    }

    template <class T = QWidget>
    T* Find(const char* name) const {
        T* w = host->findChild<T*>(name);
        if (!w && std::string(name) == "pTimeLeft") w = qobject_cast<T*>(view->TimeLeftDisplay());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The state record arrives and the frame forwards the event.
    void State(const TRoomStateRecord& s) {
        Deliver(scRoomState, s.Encode(), 7);
        view->HandleRoomState(7);
    }
    void State(uint8_t gameState, int32_t timeLeft = 30000) {
        State(StateRecord(gameState, timeLeft));
    }

    struct TCaption {
        std::string Author, Text;
        int32_t Votes = 0;
    };
    void Captions(bool voting, const std::vector<TCaption>& captions) {
        TCaptionsList list;
        for (const auto& c : captions) {
            TCaptionRecord r;
            r.GameNumber = 90;
            r.AuthorName = c.Author;
            r.Text = c.Text;
            r.Votes = c.Votes;
            list.Captions.push_back(r);
        }
        Deliver(voting ? scVotingCaptions : scResultCaptions, list.Encode(), 7);
        view->FillCaptions(voting);
    }

    // The picture state with the picture at the address, loaded and faded in.
    void ServePicture(int width, int height) {
        web.Serve("/round.png", ScenePng(width, height), "image/png");
    }
    bool WaitForPicture() {
        return QTest::qWaitFor(
            [&] {
                view->CompletePictureDownload();
                return !view->PictureLoading();
            },
            5000);
    }
    void FadeIn() {
        for (int i = 0; i < 13; ++i) view->StepPictureFade();
    }

    std::vector<std::string> SentCodes(uint8_t code) {
        std::vector<std::string> out;
        for (auto& c : Sent())
            if (c->Code() == code) out.push_back(std::to_string(c->Sub()));
        return out;
    }

    TRoomFakeFrame frame;
    TTestWebServer web;
    std::unique_ptr<QWidget> host;
    ui::TRoomView* view = nullptr;
};

}  // namespace kep::test
