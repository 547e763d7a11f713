#pragma once
// The run grid of a race log window: a table view over the race log's cells. The caption row
// shows as the column headers, the run numbers as the row headers and the corner cell as the
// corner button, so the run cells are all the view can select or edit. The grid edits its cells
// through editors of its own laid over them, opened and closed by its keys.
#include "RaceLogModel.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;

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
    // window: the race log window the grid stands in, whose other controls may take the focus
    // from an open editor.
    LogGrid(RaceLogModel& log, QWidget* window);
    ~LogGrid() override;

    // In-cell editing: the editor of the current cell opened by a key (32 for a click), and the
    // open editor's value written back into its cell.
    void editCell(int keyAscii);
    void commitEdit();
    QWidget* openEditor() const { return m_editor; }

    // After the race log changed: its cells, column widths and hidden columns shown anew.
    void reload();
    // The current cell of the view into the race log's Row and Col.
    void syncCurrentFromView();
    // The race log's Row and Col as the current cell of the view.
    void syncViewFromCurrent();
    // The current cell moved to run's row, in the same column.
    void selectRun(int run);
    // Repaints the corner, whose text shows the side panel's state.
    void updateCorner();
    // The colour shown outside the cells.
    void setOutsideColor(const QColor& color);

    // The clipboard keys run these commands of the window ("miCopy", "miCut", "miPaste").
    std::function<void(const QString& name)> commandKey;
    std::function<void()> cornerPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditors();
    void applyColumns();
    bool gridKey(QKeyEvent* event);
    void tabToNextColumn();
    bool isEditor(QObject* watched) const;
    bool editorKey(QWidget* editor, QKeyEvent* event);
    void hideEditor(QWidget* editor);
    QString checkedEditorText(QWidget* editor) const;
    bool cornerEvent(QAbstractButton* corner, QEvent* event);

    RaceLogModel& m_log;
    LogGridModel* m_model;
    QWidget* m_window;
    QAbstractButton* m_corner = nullptr;
    QLineEdit* txtTime = nullptr;
    QLineEdit* txtCtrlDate = nullptr;
    QLineEdit* txtEdit = nullptr;
    QComboBox* cboLane = nullptr;
    QWidget* m_editor = nullptr;
    int m_editRow = 0;
    int m_editCol = 0;
    // The grid's own connections to its parts' signals.
    QList<QMetaObject::Connection> m_ties;
};
