// The room the chat panel keeps below the pages: enough for three chat lines over the
// input and four rows of the users list under its header, in the fonts they have now.
#include "ui/main/umain.h"

#include "ui/chat/uChatPane.h"
#include "ui/chat/uChatView.h"
#include "ui/chat/uUsersList.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>

namespace kep::ui {

namespace {
constexpr int kChatLines = 3;
constexpr int kUsersRows = 4;
constexpr int kDesignChatMinimum = 64;
constexpr int kSlack = 4;  // a line's descent and the grid lines
} // namespace

void TFormMain::FitChatMinimum() {
    TChatView* messages = FChat->Messages();
    const int lines = QFontMetrics(messages->document()->defaultFont()).lineSpacing() * kChatLines +
                      2 * messages->frameWidth() + static_cast<int>(messages->document()->documentMargin() * 2);
    const int chat = lines + (FChat->height() - messages->height()) + kSlack;  // the input row under it
    int users = 0;
    if (auto* table = qobject_cast<QTableView*>(FUsers->UsersView())) {
        const int row = table->verticalHeader()->defaultSectionSize();
        const QHeaderView* header = table->horizontalHeader();
        users = std::max(header->height(), header->sizeHint().height()) + row * kUsersRows +
                2 * table->frameWidth() + (FUsers->height() - table->height()) + kSlack;
    }
    const int minimum = std::max({kDesignChatMinimum, chat, users});
    if (pChat->minimumHeight() == minimum) return;
    pChat->setMinimumHeight(minimum);
    // The pages give way when the chat panel is now below its minimum.
    const QList<int> sizes = splMain->sizes();
    if (sizes.size() == 2 && sizes[1] < minimum && sizes[0] + sizes[1] > minimum)
        splMain->setSizes({sizes[0] + sizes[1] - minimum, minimum});
    PlaceAutoheightButton();
}

} // namespace kep::ui
