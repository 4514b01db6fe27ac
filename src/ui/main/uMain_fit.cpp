// The room the chat panel is given below the pages: enough for three chat lines over the
// input and four rows of the users list under its header, in the fonts they have now. It is
// no minimum: the panel's minimum stays the design's 0, which a tall picture may take.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "ui/chat/uChatPane.h"
#include "ui/chat/uChatView.h"
#include "ui/chat/uUsersList.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>

namespace kep::ui {

namespace {
constexpr int kChatLines = 3;
constexpr int kUsersRows = 4;
constexpr int kDesignChatRoom = 64;
constexpr int kSlack = 4;  // a line's descent and the grid lines
}  // namespace

void TFormMain::FitChatRoom() {
    TChatView* messages = FChat->Messages();
    const int lines = QFontMetrics(messages->document()->defaultFont()).lineSpacing() * kChatLines +
                      2 * messages->frameWidth() +
                      static_cast<int>(messages->document()->documentMargin() * 2);
    const int chat =
        lines + (FChat->height() - messages->height()) + kSlack;  // the input row under it
    int users = 0;
    if (auto* table = qobject_cast<QTableView*>(FUsers->UsersView())) {
        const int row = table->verticalHeader()->defaultSectionSize();
        const QHeaderView* header = table->horizontalHeader();
        users = std::max(header->height(), header->sizeHint().height()) + row * kUsersRows +
                2 * table->frameWidth() + (FUsers->height() - table->height()) + kSlack;
    }
    const int room = std::max({kDesignChatRoom, chat, users});
    // The pages give way when the chat panel has less than that room.
    const QList<int> sizes = FUi->splMain->sizes();
    if (sizes.size() == 2 && sizes[1] < room &&
        sizes[0] + sizes[1] - room >= FUi->pcDesignTabs->minimumHeight())
        FUi->splMain->setSizes({sizes[0] + sizes[1] - room, room});
    PlaceAutoheightButton();
}

}  // namespace kep::ui
