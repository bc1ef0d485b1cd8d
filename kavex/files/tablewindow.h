#pragma once

// TfrmList: the table window, a child of the main window showing the rows of a table file in
// one grid. Any number can be open; each is destroyed when the user closes it.
//
// The grid keeps the original's indexing: row 0 is the header ("No", "Date", "Time", "T1".."T4",
// shown as the grid's column header), rows 1.. are the data rows; column 0 holds the row number
// and columns 1..6 the row's six fields. A table without data has one empty data row.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class QMdiSubWindow;
class QTableWidget;

namespace kavex {

class TfrmMain;

class TfrmList : public QWidget {
    Q_OBJECT
public:
    // The header is written at once; the caption is the creator's.
    explicit TfrmList(TfrmMain* owner);
    ~TfrmList() override;

    QTableWidget* Grid1 = nullptr;

    // ---- the grid by the original's rows (row 0 the header) ----
    // The header row and the data rows; at least 2.
    int RowCount() const;
    // Rows below 2 keep the header and one data row. New rows are empty; rows taken away lose
    // their cells.
    void setRowCount(int rows);
    // Column first, as the original wrote it. Cells outside the grid read as empty and are not
    // written.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    // The seven cells of a row.
    QStringList rowCells(int row) const;
    // Row r (grown to when needed): column 0 gets r, columns 1.. the fields (at most six), the
    // columns after them are emptied.
    void setDataRow(int r, const QStringList& fields);
    // Rows first.. first + rows.size() - 1 at once (grown to when needed), each as setDataRow
    // writes it: what a file's reading adds, without the grid growing row by row.
    void setDataRows(int first, const std::vector<QStringList>& rows);
    // The data rows as the printout and the save take them: rows first..last, each with its seven
    // cells.
    std::vector<QStringList> rows(int first, int last) const;

    // Stops and restarts the grid's drawing; restarting refreshes it.
    void setRedraw(bool on);

    // ---- window events ----
    // Writes the header row.
    void FormShow();
    // Enables the main window's "Output Tabular to graph".
    void FormActivate();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void styleNumberCell(int tableRow);

    QPointer<TfrmMain> m_main;
    bool m_redraw = true;
};

// The table window behind a widget (the main window's active child), or nullptr.
TfrmList* asTableWindow(QWidget* w);

} // namespace kavex
