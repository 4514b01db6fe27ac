#pragma once
// The lobby, the chat pane and the users list over the real engine, hooked up the way the
// frame hooks them (the engine's chat lines to the pane, the frame's services forwarded to
// the pane), in one small window.
#include "RoomSpec.h"
#include "UiFixture.h"

#include "protocol/uKepChatRecords.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uChatView.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/uFrameServices.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <QMenu>
#include <QLineEdit>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace kep::test {

class TChatFakeFrame : public ui::TFrameServices {
public:
    ui::TChatPane* Pane = nullptr;
    int UsersRepaints = 0;
    void FocusChatInput(bool restore) override {
        if (Pane) Pane->FocusChatInput(restore);
    }
    void PrefillChatCommand(const QString& command) override {
        if (Pane) Pane->PrefillChatCommand(command);
    }
    void RepaintUsersList() override { ++UsersRepaints; }
    bool AutoHeightLocked() const override { return false; }
    void FitPageAreaHeight(int) override {}
    int PageAreaHeight() const override { return 0; }
    void SetCaptionsTitle(const QString&) override {}
    void SetCaptionsTitleVisible(bool) override {}
    bool LobbyPageShown() const override { return true; }
    void ShowProfileSubmitError(const std::string&) override {}
};

class LobbyChatFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        if (HasFatalFailure()) return;
        // The frame's arrangement in small: the lobby page over the chat and the users.
        window = std::make_unique<QWidget>();
        window->setObjectName("LobbyChatWindow");
        window->resize(890, 520);
        auto* splitter = new QSplitter(Qt::Vertical, window.get());
        lobby = new ui::TLobbyView(*context, frame, splitter);
        auto* bottom = new QSplitter(Qt::Horizontal, splitter);
        pane = new ui::TChatPane(*context, frame, bottom);
        users = new ui::TUsersList(*context, frame, bottom);
        bottom->setSizes({630, 260});
        splitter->setSizes({230, 290});
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);
        frame.Pane = pane;
        // What the frame does with the engine's chat lines.
        engine->OnChatMessage = [this](TKepClient*, uint8_t kind, int32_t room,
                                       const std::string& from, const std::string& text,
                                       TKepMessage* message) {
            chat.push_back({kind, room, from, text, message});
            pane->AddChatLine(kind, room, from, text, message);
        };
    }
    void TearDown() override {
        engine->OnChatMessage = nullptr;
        window.reset();
        UiFixture::TearDown();
    }

    void Rooms(const std::vector<TRoomSpec>& rooms) {
        Deliver(scRoomsList, RoomsListPayload(rooms));
    }

    // Shown and active, so focus and keys behave as for a user.
    void ShowWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QLineEdit* Input() const { return static_cast<QLineEdit*>(pane->Input()); }
    QTextDocument* Document() const { return pane->Messages()->document(); }
    QStringList Lines() const {
        QStringList out;
        if (Document()->isEmpty()) return out;
        for (QTextBlock b = Document()->begin(); b.isValid(); b = b.next()) out << b.text();
        return out;
    }
    // The character format in the middle of a line.
    QTextCharFormat FormatOf(int line) const {
        const QTextBlock b = Document()->findBlockByNumber(line);
        QTextCursor c(b);
        c.setPosition(b.position() + std::max(1, b.length() / 2));
        return c.charFormat();
    }
    QAbstractItemModel* RoomsModel() const { return lobby->RoomsList()->model(); }
    QAbstractItemModel* UsersModel() const { return users->UsersView()->model(); }
    QString RoomCell(int row, int column) const {
        return RoomsModel()->index(row, column).data().toString();
    }
    QString UserCell(int row, int column) const {
        return UsersModel()->index(row, column).data().toString();
    }

    std::vector<uint8_t> SentCodes() {
        std::vector<uint8_t> codes;
        for (const auto& c : Sent()) codes.push_back(c->Code());
        return codes;
    }

    TChatFakeFrame frame;
    std::unique_ptr<QWidget> window;
    ui::TLobbyView* lobby = nullptr;
    ui::TChatPane* pane = nullptr;
    ui::TUsersList* users = nullptr;
};

}  // namespace kep::test
