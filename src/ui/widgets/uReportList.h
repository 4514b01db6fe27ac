#pragma once
// The report-style list of the lobby and the users area: whole-row selection, read-only,
// subtle grid lines, our header and flat scroll bars, the selection in the focus colour.
// Enter on a row is reported as EnterPressed; the popup opens through
// customContextMenuRequested, also from the keyboard's menu key.
#include <QTableView>

#include <functional>

class QMenu;

namespace kep::ui {

class TColumnsModel;

class TReportList : public QTableView {
    Q_OBJECT

public:
    explicit TReportList(const QString& objectName, const QString& accessibleName,
                         QWidget* parent = nullptr);

    // Background (content) and text colours; the grid, header and selection follow them.
    void ApplyColors(const QColor& content, const QColor& text, const QColor& panel);
    // Row height for the list's font (the rows keep some air around the text).
    void FitRowHeight(const QFont& font);
    // The model, its columns at their design widths.
    void SetColumnsModel(TColumnsModel* model);
    // Opens the popup on a right click or the menu key: the row under the mouse is chosen
    // first, as a list does, then prepare sets the items.
    void SetPopup(QMenu* popup, std::function<void()> prepare);
    // Chooses the first row whose data of the role is the value, if any.
    void SelectRowWith(int role, const QVariant& value);

    QByteArray SaveColumns() const;
    bool RestoreColumns(const QByteArray& state);

    // The index of the selected row, or -1.
    int SelectedRow() const;

signals:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kep::ui
