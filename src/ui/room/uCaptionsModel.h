#pragma once
// The captions of the round as the grid shows them: a snapshot of the current room's
// captions in one of two layouts (voting: the caption alone; results: votes, author and
// caption). The cells of the caption column carry the caption's index in the engine's list,
// which makes them votable; every other cell carries none. While voting, the player's own
// caption is marked as theirs.
#include <QAbstractTableModel>
#include <QString>
#include <QVector>

namespace kep {
class TKepClientRoom;
}  // namespace kep

namespace kep::ui {

class TCaptionsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class TLayout { Voting, Results };
    // Columns of the results layout; the voting layout has only its caption column, 0.
    enum Column { cVotes = 0, cAuthor = 1, cCaption = 2 };
    // The engine's index of the caption a cell refers to; invalid for cells without one.
    static constexpr int CaptionIndexRole = Qt::UserRole + 1;

    explicit TCaptionsModel(QObject* parent = nullptr);

    TLayout Layout() const { return FLayout; }
    int CaptionColumn() const { return FLayout == TLayout::Voting ? 0 : cCaption; }

    // One row per caption of the room (at least one), in the engine's order.
    void Fill(TLayout layout, const TKepClientRoom& room);
    // Back to one empty row, no caption references (the layout stays).
    void Clear();

    QString Text(int row, int column) const;
    // -1 when the cell holds no caption.
    int CaptionIndex(int row, int column) const;
    // The row holds the player's own caption while the room votes (it is shown as theirs
    // and can not be voted for).
    bool IsOwn(int row) const;
    inline static const QString OwnPrefix = QStringLiteral("Your caption: ");

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TRow {
        QString Votes, Author, Caption;
        int CaptionIndex = -1;
        bool Own = false;
    };
    TLayout FLayout = TLayout::Voting;
    QVector<TRow> FRows{TRow{}};
};

}  // namespace kep::ui
