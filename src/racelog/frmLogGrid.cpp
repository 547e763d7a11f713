#include "frmLogGrid.h"

#include "platform/Colors.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
const QColor kStripe = colorFromValue(0xC0FFFF);
const QColor kReferenceRun(18, 205, 32);
} // namespace

LogGridModel::LogGridModel(RaceLogModel& log, QObject* parent)
    : QAbstractTableModel(parent), m_log(log)
{
}

int LogGridModel::rowCount(const QModelIndex& parent) const
{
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
        return columns ? m_log.cellText(0, section + 1) : m_log.cellText(section + 1, 0);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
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
    // Cells are edited by the window's own editors laid over them, never by the view.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LogGridModel::reload()
{
    beginResetModel();
    endResetModel();
}

void LogGridModel::cellChanged(int row, int col)
{
    if (row == 0 || col == 0) {
        if (col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        if (row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        return;
    }
    const QModelIndex at = index(row - 1, col - 1);
    emit dataChanged(at, at);
}

LogGrid::LogGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
}

void LogGrid::keyPressEvent(QKeyEvent* event)
{
    if (keyTyped && keyTyped(event))
        return;
    QTableView::keyPressEvent(event);
}

void LogGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (gotFocus)
        gotFocus();
}

bool LogGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (!corner)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // The corner cell shows the side panel's state: ">>>" closed, "<<<" open.
        QPainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.textAlignment = Qt::AlignCenter;
        option.text = cornerText ? cornerText() : QString();
        QFont font = painter.font();
        font.setUnderline(true);
        painter.setFont(font);
        option.palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    case QEvent::MouseButtonPress:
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
