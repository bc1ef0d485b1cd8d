/*
 * Hosts the table grid and maps rows numbered from 0, where 0 is the header, onto a QTableWidget.
 * The grid's horizontal header holds row 0 and grid row r - 1 holds data row r. Cells, setCells,
 * setDataRow, setDataRows and rows all translate through that offset of one. Column 0 is turned
 * into a fixed, unselectable number column by styleNumberCell, or with the same looks in
 * setDataRows, whenever its item is created. The header is written on construction and on every
 * show, and activating the subwindow enables the main window's output-to-graph button.
 */
#include "kavex/files/tablewindow.h"

#include "kavex/files/tablefile.h"
#include "kavex/main/frmmain.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kavex {

namespace {

constexpr int kRowHeight = 18;

} // namespace

TfrmList::TfrmList(TfrmMain* owner)
    : m_main(owner) {
    setObjectName(QStringLiteral("frmList"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The grid starts with one grid row, so RowCount() is 2: the header and one empty data row.
    Grid1 = new QTableWidget(1, kTableColumns, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    Grid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid1->horizontalHeader()->setHighlightSections(false);
    // The user cannot edit cells; they change only through setCells and the row writers.
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setShowGrid(true);
    Grid1->setWordWrap(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid1);

    FormShow();
    styleNumberCell(0);

    // FormActivate runs only when the activated subwindow wraps this widget.
    if (owner && owner->mdiArea())
        connect(owner->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget() == this) FormActivate();
        });
}

TfrmList::~TfrmList() = default;

TfrmList* asTableWindow(QWidget* w) {
    return qobject_cast<TfrmList*>(w);
}

QSize TfrmList::sizeHint() const {
    return {740, 420};
}

int TfrmList::RowCount() const {
    // One is added for the header row, which lives in the horizontal header and not among the
    // grid's rows.
    return Grid1->rowCount() + 1;
}

void TfrmList::setRowCount(int rows) {
    // Requests below 2 are raised to 2, so one data row always stays. For example, setRowCount(0)
    // leaves one grid row.
    const int dataRows = std::max(rows, 2) - 1;
    const int old = Grid1->rowCount();
    Grid1->setRowCount(dataRows);
    // Only rows added beyond the old count get their number cell styled; rows that were kept
    // already have it.
    for (int r = old; r < dataRows; ++r)
        styleNumberCell(r);
}

QString TfrmList::Cells(int col, int row) const {
    // Valid rows are 0..RowCount()-1 and valid columns 0..6. Anything outside reads as an empty
    // string.
    if (col < 0 || col >= kTableColumns || row < 0 || row >= RowCount()) return {};
    if (row == 0) {
        const QTableWidgetItem* h = Grid1->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    // A cell never written has no item and reads as empty.
    const QTableWidgetItem* item = Grid1->item(row - 1, col);
    return item ? item->text() : QString();
}

void TfrmList::setCells(int col, int row, const QString& text) {
    if (col < 0 || col >= kTableColumns || row < 0 || row >= RowCount()) return;
    if (row == 0) {
        // A new header item is made on each write, and QTableWidget deletes the previous one.
        Grid1->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem* item = Grid1->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        Grid1->setItem(row - 1, col, item);
        // A number cell made here also gets the fixed-column flags and colours.
        if (col == 0) styleNumberCell(row - 1);
    }
    item->setText(text);
}

QStringList TfrmList::rowCells(int row) const {
    QStringList cells;
    for (int c = 0; c < kTableColumns; ++c)
        cells << Cells(c, row);
    return cells;
}

void TfrmList::setDataRow(int r, const QStringList& fields) {
    // Row 0 is the header and is never written by this method.
    if (r < 1) return;
    if (r >= RowCount()) setRowCount(r + 1);
    // The number cell shows r itself, so data rows are numbered from 1.
    setCells(0, r, QString::number(r));
    for (int c = 1; c < kTableColumns; ++c)
        setCells(c, r, c - 1 < fields.size() ? fields[c - 1] : QString());
}

void TfrmList::setDataRows(int first, const std::vector<QStringList>& rows) {
    if (first < 1 || rows.empty()) return;
    const int last = first + int(rows.size()) - 1;
    // Grown in one go; the new number cells get their looks with their text below.
    if (last >= RowCount()) Grid1->setRowCount(last);
    // The brushes are read once for all rows and match the ones styleNumberCell uses.
    const QBrush numberBack = palette().button();
    const QBrush numberText = palette().buttonText();
    for (size_t i = 0; i < rows.size(); ++i) {
        // tableRow is the grid row, and its number text tableRow + 1 equals setDataRow's r.
        const int tableRow = first + int(i) - 1;
        const QStringList& fields = rows[i];
        QTableWidgetItem* number = Grid1->item(tableRow, 0);
        if (!number) {
            // Made whole before it is put in, so the model announces it once.
            number = new QTableWidgetItem(QString::number(tableRow + 1));
            number->setFlags(Qt::ItemIsEnabled);
            number->setBackground(numberBack);
            number->setForeground(numberText);
            Grid1->setItem(tableRow, 0, number);
        } else {
            // An existing number cell keeps its flags and colours; only its text changes.
            number->setText(QString::number(tableRow + 1));
        }
        for (int c = 1; c < kTableColumns; ++c) {
            const QString text = c - 1 < fields.size() ? fields[c - 1] : QString();
            // Existing items are reused and only missing ones are made. Columns beyond the given
            // fields are set to empty instead of keeping old text.
            if (QTableWidgetItem* item = Grid1->item(tableRow, c))
                item->setText(text);
            else
                Grid1->setItem(tableRow, c, new QTableWidgetItem(text));
        }
    }
}

std::vector<QStringList> TfrmList::rows(int first, int last) const {
    std::vector<QStringList> out;
    // Bounds are clamped, so rows(1, RowCount() - 1) or any larger last gives every data row, and
    // first > last gives none. Row 0, if included, gives the header texts.
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    for (int r = first; r <= last; ++r)
        out.push_back(rowCells(r));
    return out;
}

void TfrmList::setRedraw(bool on) {
    // A repeated call with the same state does nothing, so turning drawing on twice repaints once.
    if (on == m_redraw) return;
    m_redraw = on;
    Grid1->setUpdatesEnabled(on);
    if (on) {
        // Both the cells and the header area are repainted, since neither was drawn while updates
        // were off.
        Grid1->viewport()->update();
        Grid1->horizontalHeader()->viewport()->update();
    }
}

void TfrmList::styleNumberCell(int tableRow) {
    // Column 0 is a fixed column: the header's colours, and not part of a selection.
    if (tableRow < 0 || tableRow >= Grid1->rowCount()) return;
    QTableWidgetItem* item = Grid1->item(tableRow, 0);
    if (!item) {
        item = new QTableWidgetItem;
        Grid1->setItem(tableRow, 0, item);
    }
    // Only ItemIsEnabled is set, so the cell can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(palette().button());
    item->setForeground(palette().buttonText());
}

void TfrmList::FormShow() {
    const QStringList header = tableHeader();
    for (int c = 0; c < kTableColumns; ++c)
        setCells(c, 0, header[c]);
}

void TfrmList::FormActivate() {
    if (m_main && m_main->btnOutputToGraph) m_main->btnOutputToGraph->setEnabled(true);
}

void TfrmList::showEvent(QShowEvent* e) {
    // The header is written again on every show, not only at construction.
    QWidget::showEvent(e);
    FormShow();
}

} // namespace kavex
