// The stored placement: window state, position and size and the seven properties, under
// "FormMain\" of the program's registry key; restored at creation, written at destruction.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "platform/uRegistry.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/room/uRoomView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>

namespace kep::ui {

namespace {

// RestorePlacement and SavePlacement both open this one key, so a value name changed in one must
// change in the other, or the setting silently stops coming back.
constexpr const char* kPlacementKey = "\\Software\\Kep\\FormMain";
constexpr int kSmallestStoredSize = 32;  // a stored size of this or less is not applied

// A value that is absent and one whose read throws ERegistryException both give nullopt, so the
// caller leaves the setting it has.
std::optional<int> ReadInt(const TRegistry& r, const char* name) {
    if (!r.ValueExists(name)) return std::nullopt;
    try {
        return r.ReadInteger(name);
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}

// Undoes the toBase64 of SavePlacement, which turns the binary column state into text that a
// string value can hold.
QByteArray ReadBytes(const TRegistry& r, const char* name) {
    return QByteArray::fromBase64(QByteArray::fromStdString(r.ReadString(name)));
}

}  // namespace

void TFormMain::RestorePlacement() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kPlacementKey)) return;
    const auto left = ReadInt(reg, "Left"), top = ReadInt(reg, "Top");
    if (left && top) {
        // The point tested lies 40 right of and 20 below the corner. With one screen 1920 wide, a
        // stored Left of 1900 tests x = 1940, finds no screen, and the window stays where it was.
        const QPoint at(*left, *top);
        // Only onto a screen that is there now.
        if (QGuiApplication::screenAt(at + QPoint(40, 20))) move(at);
    }
    const auto w = ReadInt(reg, "bFormSize.Width"), h = ReadInt(reg, "bFormSize.Height");
    // Starts from the present size so that width and height are judged apart: a stored 32 leaves
    // that side alone, 33 is applied.
    QSize size = this->size();
    if (w && *w > kSmallestStoredSize) size.setWidth(*w);
    if (h && *h > kSmallestStoredSize) size.setHeight(*h);
    resize(size);
    if (const auto pages = ReadInt(reg, "pcDesignTabs.Height"); pages && *pages > 0)
        FRestoredPageHeight = *pages;
    if (const auto users = ReadInt(reg, "pUsers.Width"); users && *users > 0) {
        // The splitter may have no width yet, and 760 then stands in. With 200 stored and a handle
        // of 5, the panes get 555 and 200; the max keeps the first from going negative.
        const int total = FUi->splUsers->width() > 0 ? FUi->splUsers->width() : 760;
        FUi->splUsers->setSizes(
            {std::max(0, total - *users - FUi->splUsers->handleWidth()), *users});
    }
    FLobby->RestoreColumns(ReadBytes(reg, "lvRooms.Columns"));
    FUsers->RestoreColumns(ReadBytes(reg, "lvUsers.Columns"));
    if (const auto tag = ReadInt(reg, "pcCaptions.Tag")) FRoom->SetCaptionsTag(*tag);
    // Comes after move and resize, so that they set the normal geometry the window returns to when
    // it leaves the maximized state.
    if (const auto state = ReadInt(reg, "WindowState"); state && *state == 2)
        setWindowState(Qt::WindowMaximized);
}

void TFormMain::SavePlacement() {
    TRegistry reg;
    if (!reg.OpenKey(kPlacementKey, true)) return;
    // While maximized, geometry() would give the maximized corner, and the next start would
    // restore that as the normal position.
    const QRect normal = IsMaximizedState() ? normalGeometry() : geometry();
    reg.WriteInteger("WindowState", IsMaximizedState() ? 2 : 0);
    reg.WriteInteger("Left", normal.x());
    reg.WriteInteger("Top", normal.y());
    reg.WriteInteger("pcDesignTabs.Height", FUi->pcDesignTabs->height());
    reg.WriteString("lvRooms.Columns", FLobby->SaveColumns().toBase64().toStdString());
    reg.WriteString("lvUsers.Columns", FUsers->SaveColumns().toBase64().toStdString());
    reg.WriteInteger("pUsers.Width", FUsers->width());
    reg.WriteInteger("bFormSize.Width", FUi->bFormSize->width());
    reg.WriteInteger("bFormSize.Height", FUi->bFormSize->height());
    reg.WriteInteger("pcCaptions.Tag", FRoom->CaptionsTag());
}

// With the chat at 50 and FLastHeight at 600, a request for 580 gives 600, while 620 passes and
// becomes the new floor.
int TFormMain::AcceptedHeight(int requested) {
    // With the chat panel already under 64 pixels the window gets no shorter.
    if (FUi->pChat && FUi->pChat->height() < 64 && requested < FLastHeight) requested = FLastHeight;
    FLastHeight = requested;
    // Sets the same floor as the widget's minimum height; 0 lifts it once the chat has 64 pixels
    // or more.
    setMinimumHeight(FUi->pChat && FUi->pChat->height() < 64 ? FLastHeight : 0);
    return requested;
}

}  // namespace kep::ui
