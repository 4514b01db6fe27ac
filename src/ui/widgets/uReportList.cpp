/*
 * Sets up a table view as a read-only list of whole rows and adds a popup, lookup by role value
 * and saved column widths. The constructor fixes behaviour, font and colours; a model comes later
 * through SetColumnsModel, and the row functions work on it. Selection is the shared state: the
 * popup and SelectRowWith change it, SelectedRow reads it.
 */
#include "ui/widgets/uReportList.h"

#include "ui/look/uSkinParts.h"
#include "ui/uColors.h"
#include "ui/widgets/uColumnsModel.h"
#include "ui/widgets/uFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

namespace kep::ui {

namespace {}  // namespace

TReportList::TReportList(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QTableView(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(16);
    // Both lists are designed in Arial 13 px, the header with them.
    const QFont font = PixelFont("Arial", 13);
    setFont(font);
    horizontalHeader()->setFont(font);
    // Comes after the header has its font, since FitRowHeight measures the header by the header's
    // own font and not by its argument.
    FitRowHeight(font);
    ApplyColors(designed::Content, designed::Text, designed::Panel);
}

void TReportList::ApplyColors(const QColor& content, const QColor& text, const QColor& panel) {
    StyleList(*this, content, text, panel);
}

void TReportList::FitRowHeight(const QFont& font) {
    const int height = QFontMetrics(font).height() + 7;
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setMinimumSectionSize(height);
    horizontalHeader()->setFixedHeight(QFontMetrics(horizontalHeader()->font()).height() + 8);
}

void TReportList::SetColumnsModel(TColumnsModel* model) {
    setModel(model);
    // Widths can be set only once the model is in place, because the header has no sections before
    // that.
    for (int c = 0; c < model->columnCount(); ++c) setColumnWidth(c, model->DesignWidth(c));
}

void TReportList::SetPopup(QMenu* popup, std::function<void()> prepare) {
    // With the popup as the connection's context, destroying either the list or the popup ends the
    // connection, so the captured pointers are not used afterwards.
    connect(this, &QWidget::customContextMenuRequested, popup,
            [this, popup, prepare = std::move(prepare)](const QPoint& pos) {
                // The position is in viewport coordinates, which indexAt and the mapToGlobal call
                // below both expect.
                const QModelIndex at = indexAt(pos);
                // A click below the last row hits no index and leaves the selection as it was.
                if (at.isValid()) selectRow(at.row());
                // Runs after the row is chosen, so it can set the items by SelectedRow(). An empty
                // function would throw here.
                prepare();
                popup->popup(viewport()->mapToGlobal(pos));
            });
}

// Needs a model. Column 0 alone is asked for the role, and without a match the selection stays.
void TReportList::SelectRowWith(int role, const QVariant& value) {
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->index(row, 0).data(role) == value) {
            selectRow(row);
            return;
        }
    }
}

QByteArray TReportList::SaveColumns() const { return horizontalHeader()->saveState(); }

bool TReportList::RestoreColumns(const QByteArray& state) {
    // Nothing saved yet: false tells the caller that the present widths were kept.
    if (state.isEmpty()) return false;
    return horizontalHeader()->restoreState(state);
}

int TReportList::SelectedRow() const {
    // A view has no selection model until it is given a model.
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TReportList::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl, Shift
    // or Alt the key goes to the table view. The signal is sent even when no row is selected, and
    // SelectedRow() is then -1.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit EnterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace kep::ui
