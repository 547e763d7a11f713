#pragma once
// The run grid of a race log window: a table view over the race log's cells. The caption row
// shows as the column headers, the run numbers as the row headers and the corner cell as the
// corner button, so the run cells are all the view can select or edit.
#include "RaceLogModel.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

class LogGridModel : public QAbstractTableModel {
public:
    LogGridModel(RaceLogModel& log, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // After the race log changed its rows or many cells.
    void reload();
    // After one cell (race log row and column) changed.
    void cellChanged(int row, int col);

private:
    RaceLogModel& m_log;
};

class LogGrid : public QTableView {
public:
    explicit LogGrid(QWidget* parent);
    // Typed keys: return true when handled (the clipboard keys, Tab and the keys that edit).
    std::function<bool(QKeyEvent*)> keyTyped;
    std::function<void()> gotFocus;
    std::function<void()> cornerPressed;
    std::function<QString()> cornerText;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
