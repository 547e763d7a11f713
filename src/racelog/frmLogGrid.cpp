/*
 * Shows a RaceLogModel in a QTableView and edits its cells through editors the grid lays over
 * them. LogGridModel shifts the log by one: view cell (r, c) is log cell (r+1, c+1), log row 0
 * supplies the column captions, log column 0 supplies the run numbers, and cell (0,0) is painted
 * on the view's corner button. The view itself never edits. editCell opens a line edit or the lane
 * combo over the current cell, remembers which cell it was opened on, and commitEdit checks the
 * entry and writes it back through setTextMatrix, after which the model reports the change. Any
 * change of current cell, scroll, return of focus to the grid, Enter or arrow key commits first.
 * Keys go through gridKey: the run clipboard keys become commands through commandKey, and the
 * other keys open the editor.
 */
#include "frmLogGrid.h"

#include "frmKeyFilter.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "shared/Support.h"
#include "shared/TextRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {
const QColor kStripe = colorFromValue(0xC0FFFF);
const QColor kReferenceRun(18, 205, 32);
const int kRowHeight = twipsToPixels(285);

QFont gridFont()
{
    // The grid's design font; where the face is missing the substitution picks a sans face.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.6);
    font.setWeight(QFont::Normal);
    return font;
}

QString timeChecked(const QString& text)
{
    const auto at = parseDateTime(text);
    // A time that cannot be parsed becomes the current clock time, so a bad entry is replaced by
    // now rather than left in the cell; the date check below does the same.
    return formatDateTime(at ? *at : clockNow(), QStringLiteral("hh:mmam/pm"));
}

QString dateChecked(const QString& text)
{
    const auto at = parseDateTime(text);
    return formatDateTime(at ? *at : clockNow(), QStringLiteral("MM/DD/YY"));
}
} // namespace

LogGridModel::LogGridModel(RaceLogModel& log, QObject* parent)
    : QAbstractTableModel(parent), m_log(log)
{
}

int LogGridModel::rowCount(const QModelIndex& parent) const
{
    // Row 0 of the log is the caption row and is shown in the header. With Rows() equal to 11, for
    // example, the view has 10 rows, for runs 1 to 10.
    return parent.isValid() ? 0 : m_log.Rows() - 1;
}

int LogGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_log.Cols() - 1;
}

QVariant LogGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Views count rows from 0 and the log counts runs from 1, so each access adds one to the row
    // and to the column.
    const int r = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_log.cellText(r, index.column() + 1);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // The area outside the cells shows the window's background; run cells are white.
        return m_log.rowTinted(r) ? QVariant(kStripe) : QVariant(QColor(Qt::white));
    default:
        return {};
    }
}

QVariant LogGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const bool columns = orientation == Qt::Horizontal;
    switch (role) {
    case Qt::DisplayRole:
        // Horizontal section s shows log cell (0, s+1), and vertical section s shows log cell
        // (s+1, 0).
        return columns ? m_log.cellText(0, section + 1) : m_log.cellText(section + 1, 0);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // The highlighted run's number is shown on a green background and in bold, in the same way
        // for both roles.
        if (!columns && m_log.highlightedRun() == section + 1)
            return kReferenceRun;
        return {};
    case Qt::FontRole:
        if (!columns && m_log.highlightedRun() == section + 1) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags LogGridModel::flags(const QModelIndex& index) const
{
    // Cells are edited by the grid's own editors laid over them, never by the view.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LogGridModel::reload()
{
    // The model reads the log directly and keeps no copy, so an empty reset is enough to tell
    // views that everything may have changed.
    beginResetModel();
    endResetModel();
}

void LogGridModel::cellChanged(int row, int col)
{
    // A caption or run-number change is reported as a header change. Cell (0,0) reports neither;
    // the corner is repainted through updateCorner.
    if (row == 0 || col == 0) {
        if (col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        if (row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        return;
    }
    // For example, cellChanged(3, 2) reports view index (2, 1).
    const QModelIndex at = index(row - 1, col - 1);
    emit dataChanged(at, at);
}

LogGrid::LogGrid(RaceLogModel& log, QWidget* window)
    : QTableView(window), m_log(log), m_model(new LogGridModel(log, this)), m_window(window)
{
    setObjectName(QStringLiteral("gridLog"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Called before buildEditors, so only the view's own corner button can match; the filter then
    // takes over its painting and its clicks.
    m_corner = findChild<QAbstractButton*>();
    if (m_corner)
        m_corner->installEventFilter(this);

    setFont(gridFont());
    // Outside the cells the grid shows the window's own background, as the main window's.
    setOutsideColor(palette().color(QPalette::Window));
    // setModel replaces the selection model, so the currentChanged tie below must be made after
    // this call.
    setModel(m_model);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    // The run-number column has a fixed width that is converted from twips.
    verticalHeader()->setFixedWidth(twipsToPixels(kRunColumnWidth));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // The editors copy font(), so they are built after the grid font has been set.
    buildEditors();

    // 32 stands for no printable key: the editor opens showing the cell's text, selected.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex&) { editCell(32); });
    m_ties = {
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex&, const QModelIndex&) {
                    // The open entry is written to the cell it was opened on, and only then does
                    // the log's Row and Col follow the view.
                    commitEdit();
                    syncCurrentFromView();
                }),
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { commitEdit(); }),
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { commitEdit(); }),
    };
}

LogGrid::~LogGrid()
{
    // The view's parts outlive this object's members: nothing they say while they go may reach
    // them. The view's own ties to its parts stay, for the view to let go of them.
    for (const QMetaObject::Connection& tie : m_ties)
        disconnect(tie);
    for (QObject* watched : {static_cast<QObject*>(txtTime), static_cast<QObject*>(txtCtrlDate),
                             static_cast<QObject*>(txtEdit), static_cast<QObject*>(cboLane),
                             static_cast<QObject*>(m_corner)})
        if (watched)
            watched->removeEventFilter(this);
}

void LogGrid::buildEditors()
{
    QWidget* over = viewport();
    // Qt runs the filter installed last first, so the grid's filter sees each key before the
    // KeyFilter does, and Return, Escape and the arrow keys are handled there.
    auto editor = [over, this](const QString& name, KeyFilter::Filter filter) {
        auto* e = new QLineEdit(over);
        e->setObjectName(name);
        e->setFont(font());
        e->setAlignment(Qt::AlignCenter);
        e->setFrame(false);
        // The KeyFilter is parented to its editor and is deleted with it.
        e->installEventFilter(new KeyFilter(e, std::move(filter)));
        e->installEventFilter(this);
        e->hide();
        return e;
    };
    txtTime = editor(QStringLiteral("txtTime"), KeyFilter::time());
    txtCtrlDate = editor(QStringLiteral("txtCtrlDate"), KeyFilter::date());
    txtEdit = editor(QStringLiteral("txtEdit"), KeyFilter::signedDecimal());
    cboLane = new QComboBox(over);
    cboLane->setObjectName(QStringLiteral("cboLane"));
    // Index 0 is Left and 1 is Right; editCell relies on this order.
    cboLane->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    cboLane->setCurrentIndex(0);
    cboLane->installEventFilter(this);
    cboLane->hide();
    // The editors lie over white cells, not over the grid's background.
    for (QWidget* e : {static_cast<QWidget*>(txtTime), static_cast<QWidget*>(txtCtrlDate),
                       static_cast<QWidget*>(txtEdit), static_cast<QWidget*>(cboLane)}) {
        QPalette white = e->palette();
        white.setColor(QPalette::Base, Qt::white);
        e->setPalette(white);
    }
}

void LogGrid::setOutsideColor(const QColor& color)
{
    QPalette outside = palette();
    // Base shows only beyond the cells, because every cell gives a white or striped background
    // through BackgroundRole.
    outside.setColor(QPalette::Base, color);
    setPalette(outside);
}

// ---- keeping the view and the race log in step ---------------------------------------------

void LogGrid::reload()
{
    m_model->reload();
    // Widths are applied again after each reset, because a reload may change which columns are
    // shown.
    applyColumns();
}

void LogGrid::applyColumns()
{
    for (int c = 1; c < kLogCols; ++c) {
        const int width = m_log.ColWidth(c);
        // A width below 1 hides the column. Widths are in twips; view column c-1 is log column c.
        setColumnHidden(c - 1, width < 1);
        if (width >= 1)
            setColumnWidth(c - 1, twipsToPixels(width));
    }
}

void LogGrid::syncCurrentFromView()
{
    const QModelIndex at = currentIndex();
    if (!at.isValid())
        return;
    m_log.Row = at.row() + 1;
    m_log.Col = at.column() + 1;
}

void LogGrid::syncViewFromCurrent()
{
    // The caption row and the run numbers are no cells of the view: the first run cell stands
    // for them.
    const int row = std::max(m_log.Row, 1) - 1;
    const int col = std::max(m_log.Col, 1) - 1;
    const QModelIndex at = m_model->index(row, col);
    if (at.isValid() && currentIndex() != at)
        setCurrentIndex(at);
    // Called even when the index was already current, so the log's Row and Col always end up
    // matching the view.
    syncCurrentFromView();
}

void LogGrid::selectRun(int run)
{
    const QModelIndex current = currentIndex();
    // Run n is view row n-1, and the current column is kept, or the first column when no cell is
    // current.
    setCurrentIndex(m_model->index(run - 1, current.isValid() ? current.column() : 0));
}

void LogGrid::updateCorner()
{
    // The corner shows log cell (0,0), so it must be repainted whenever that cell's text changes.
    if (m_corner)
        m_corner->update();
}

// ---- in-cell editing -----------------------------------------------------------------------

QString LogGrid::checkedEditorText(QWidget* editor) const
{
    if (editor == txtTime)
        return timeChecked(txtTime->text());
    if (editor == txtCtrlDate)
        return dateChecked(txtCtrlDate->text());
    // A number such as "12.5" is kept as typed, while an entry such as "abc" becomes empty.
    if (editor == txtEdit)
        return IsNumeric(txtEdit->text()) ? txtEdit->text() : QString();
    if (editor == cboLane)
        return cboLane->currentText();
    return QString();
}

void LogGrid::editCell(int keyAscii)
{
    // Any open entry is committed first, so at most one editor is up at a time.
    commitEdit();
    const QModelIndex at = currentIndex();
    // A hidden column, or no current cell, opens no editor.
    if (!at.isValid() || isColumnHidden(at.column()))
        return;
    const int row = at.row() + 1;
    const int col = at.column() + 1;
    const QString cell = m_log.cellText(row, col);
    QWidget* editor = nullptr;
    if (col == LogCol::Time || col == LogCol::Date) {
        auto* edit = col == LogCol::Time ? txtTime : txtCtrlDate;
        int code = keyAscii;
        const int accepted = col == LogCol::Time ? FilterKeyTime(code) : FilterKeyDate(code);
        // A key above 32 that the time or date filter accepts becomes the first character of the
        // entry; any other key, a click included, shows the cell's text selected.
        if (keyAscii > 32 && accepted != 0) {
            // A printable key starts the entry, as it does in the other cells.
            edit->setText(QString(QChar(accepted)));
            edit->setCursorPosition(1);
        } else {
            edit->setText(cell);
            edit->selectAll();
        }
        editor = edit;
    } else if (col == LogCol::Lane) {
        // On a click with a filled cell, the combo follows the cell: text with an L, such as
        // "Left", selects 0, and anything else selects 1. Otherwise the combo keeps its last
        // choice.
        if (keyAscii < 33 && !cell.isEmpty())
            cboLane->setCurrentIndex(cell.contains(u'L', Qt::CaseInsensitive) ? 0 : 1);
        editor = cboLane;
    } else {
        // Any printable key replaces the cell's content; the editor's filter takes the keys
        // after it, and its check empties an entry that is no number.
        if (keyAscii > 32 && QChar(char16_t(keyAscii)).isPrint()) {
            txtEdit->setText(QString(QChar(keyAscii)));
            txtEdit->setCursorPosition(1);
        } else {
            txtEdit->setText(cell);
            txtEdit->selectAll();
        }
        editor = txtEdit;
    }
    QRect rect = visualRect(at);
    // Line edits sit one pixel inside the cell, while the combo grows to at least its own
    // preferred height.
    if (editor == cboLane)
        rect.setHeight(std::max(rect.height(), cboLane->sizeHint().height()));
    else
        rect.adjust(1, 1, -1, -1);
    editor->setGeometry(rect);
    // The cell is remembered here so that the write-back goes to this cell even after the current
    // cell has moved.
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    editor->show();
    editor->raise();
    editor->setFocus();
}

void LogGrid::commitEdit()
{
    if (!m_editor)
        return;
    QWidget* editor = m_editor;
    // m_editor is cleared before hideEditor moves the focus to the grid: the focusInEvent that
    // follows calls commitEdit again, and that call must find no open editor.
    m_editor = nullptr;
    const QString text = checkedEditorText(editor);
    hideEditor(editor);
    // The model is told only when setTextMatrix reports that the cell changed.
    if (m_log.setTextMatrix(m_editRow, m_editCol, text))
        m_model->cellChanged(m_editRow, m_editCol);
}

void LogGrid::hideEditor(QWidget* editor)
{
    // The grid takes the focus first: a focused editor that hides hands the focus on as a Tab,
    // which the grid would take for a move to the next column.
    if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()))
        setFocus();
    editor->hide();
}

bool LogGrid::isEditor(QObject* watched) const
{
    return watched == txtTime || watched == txtCtrlDate || watched == txtEdit || watched == cboLane;
}

bool LogGrid::editorKey(QWidget* editor, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEdit();
        setFocus();
        return true;
    case Qt::Key_Escape:
        // Escape drops the entry and writes nothing back.
        if (m_editor == editor) {
            m_editor = nullptr;
            hideEditor(editor);
        }
        setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The combo keeps the up and down keys for moving through its own list.
        if (editor == cboLane)
            return false;
        commitEdit();
        setFocus();
        const QModelIndex at = currentIndex();
        const int row = at.row() + (event->key() == Qt::Key_Up ? -1 : 1);
        // The move stops at the first and last runs; the entry is committed even when the move
        // does not happen.
        if (at.isValid() && row >= 0 && row < m_model->rowCount())
            setCurrentIndex(m_model->index(row, at.column()));
        return true;
    }
    default:
        return false;
    }
}

// ---- the grid's keys -----------------------------------------------------------------------

// The run clipboard's command for Ctrl+C, Ctrl+X or Ctrl+V (the characters 3, 24 and 22 the
// keyboard raises; a key event made without its text names only the letter), else empty.
namespace {
QString runClipboardCommand(const QKeyEvent* event)
{
    const QString text = event->text();
    int code = text.size() == 1 ? text[0].unicode() : 0;
    // The letters are mapped only when Control is held without Alt; Shift does not matter, so
    // Ctrl+Shift+C also means copy.
    if (code != 3 && code != 24 && code != 22
        && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier)
        code = event->key() == Qt::Key_C   ? 3
               : event->key() == Qt::Key_X ? 24
               : event->key() == Qt::Key_V ? 22
                                           : 0;
    switch (code) {
    case 3:
        return QStringLiteral("miCopy");
    case 24:
        return QStringLiteral("miCut");
    case 22:
        return QStringLiteral("miPaste");
    default:
        return {};
    }
}
} // namespace

bool LogGrid::gridKey(QKeyEvent* event)
{
    if (const QString command = runClipboardCommand(event); !command.isEmpty()) {
        // The key is consumed even when no commandKey is set.
        if (commandKey)
            commandKey(command);
        return true;
    }
    // Qt's other clipboard keys (Ctrl+Insert, Shift+Delete, Shift+Insert on Linux) raise no
    // character and do nothing here: pasting text by habit must not wipe a run. Delete too.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Delete)
        return true;
    // Tab without Control or Alt moves to the next visible column. Shift+Tab arrives as Backtab
    // and is swallowed, so it does nothing.
    if (event->key() == Qt::Key_Tab
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        tabToNextColumn();
        return true;
    }
    if (event->key() == Qt::Key_Backtab)
        return true;
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    default:
        // Printable text from 32 up, except 127, opens the editor with that key, but only without
        // Control or Alt.
        if (event->text().size() == 1 && event->text()[0].unicode() >= 32
            && event->text()[0].unicode() != 127
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            code = event->text()[0].unicode();
    }
    // Keys that are not taken here, such as the arrows or paging keys, go to the table view's own
    // handling.
    if (code == 0)
        return false;
    editCell(code);
    return true;
}

void LogGrid::tabToNextColumn()
{
    const QModelIndex at = currentIndex();
    if (!at.isValid())
        return;
    const int columns = m_model->columnCount();
    int col = at.column();
    // Hidden columns are skipped; from the last column the run's first cell follows.
    for (int step = 0; step < columns; ++step) {
        // The search wraps around: with five columns, for example, column 4 is followed by column
        // 0. If every other column is hidden, the loop ends back at the starting column.
        col = col + 1 >= columns ? 0 : col + 1;
        if (!isColumnHidden(col))
            break;
    }
    const QModelIndex next = m_model->index(at.row(), col);
    setCurrentIndex(next);
    scrollTo(next);
}

void LogGrid::keyPressEvent(QKeyEvent* event)
{
    if (gridKey(event))
        return;
    QTableView::keyPressEvent(event);
}

void LogGrid::focusInEvent(QFocusEvent* event)
{
    // The grid takes the focus back whenever an entry ends, and each focus return writes any open
    // entry.
    QTableView::focusInEvent(event);
    commitEdit();
}

bool LogGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (isEditor(watched)) {
        auto* editor = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress)
            return editorKey(editor, static_cast<QKeyEvent*>(event));
        // The combo is left out here, and a line edit whose focus moves out of the window keeps
        // its text unchecked.
        if (event->type() == QEvent::FocusOut && editor == m_editor && editor != cboLane) {
            // The focus moved to another control of the window: the value is checked, the
            // editor stays over its cell until a write-back.
            QWidget* now = QApplication::focusWidget();
            if (now && now != editor && now != this && m_window->isAncestorOf(now)
                && !editor->isAncestorOf(now)) {
                auto* edit = static_cast<QLineEdit*>(editor);
                edit->setText(checkedEditorText(edit));
            }
        }
        // Returning false lets the editor, and the KeyFilter installed before the grid's filter,
        // still receive the event.
        return false;
    }
    if (watched == m_corner)
        return cornerEvent(m_corner, event);
    return QTableView::eventFilter(watched, event);
}

bool LogGrid::cornerEvent(QAbstractButton* corner, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        // The corner cell shows the side panel's state: ">>>" closed, "<<<" open.
        QPainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.textAlignment = Qt::AlignCenter;
        // Log cell (0,0) holds the corner's text, drawn in blue and underlined.
        option.text = m_log.cellText(0, 0);
        QFont font = painter.font();
        font.setUnderline(true);
        painter.setFont(font);
        option.palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    case QEvent::MouseButtonPress:
        // The press is passed on through the cornerPressed callback when one is set, and the
        // view's own handling of the corner button never runs.
        if (cornerPressed)
            cornerPressed();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true; // no select-all
    default:
        return false;
    }
}
