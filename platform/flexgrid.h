#pragma once

// The table grid: rows of text cells with per-cell back colours, shown by a table view that
// answers to the property names the program uses (Rows, TextMatrix, Row/Col, CellBackColor,
// TopRow, ...). Row 0 is the header row and column 0 the fixed column; geometry is in twips.
//
// The cells live in a GridStore that logic and tests use without widgets; the view reads it
// through a model that shows row 0 as the horizontal header.

#include <QString>
#include <QStringList>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// Told of every change of a store, before and after, so that a model can keep its view in
// step. Row and column indexes are the store's own.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void rowsAboutToBeAdded(int first, int last) = 0;
    virtual void rowsAdded() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    virtual void columnsAboutToChange() = 0;
    virtual void columnsChanged() = 0;
    // Text, colour or font of one cell.
    virtual void cellChanged(int row, int col) = 0;
    // The grid's back colour, which every unpainted cell shows.
    virtual void backColorChanged() = 0;
};

// Rows of text cells with per-cell back colours; row 0 is the header. No widgets.
class GridStore {
public:
    GridStore();
    GridStore(const GridStore&) = delete;
    GridStore& operator=(const GridStore&) = delete;

    int rows() const { return m_rows; }
    // Growing adds empty, unpainted rows. Shrinking drops the rows beyond n and keeps the text
    // and colours of the others, so a row that must come back empty is cut away first
    // (Rows = 1, then Rows = 2). Fewer than one row (the header) is refused.
    void setRows(int n);
    int cols() const { return m_cols; }
    // Same rules as setRows for columns; fewer than one column is refused.
    void setCols(int n);
    bool contains(int r, int c) const { return r >= 0 && r < rows() && c >= 0 && c < m_cols; }

    // "" outside the grid.
    QString text(int r, int c) const;
    // False outside the grid: a write never grows it.
    bool setText(int r, int c, const QString& s);

    // 0x00BBGGRR; a cell never painted has the grid's back colour.
    uint32_t cellBack(int r, int c) const;
    bool setCellBack(int r, int c, uint32_t colour);
    // Whether the cell carries a colour of its own.
    bool cellPainted(int r, int c) const;

    // The cell's text as a plain decimal number ("25.3", "-12.0"; not "1e3", "12-", "OFF"), as
    // the runtime reads numbers, within single precision. The text is parsed at the first
    // question and the answer kept until the text changes, so scans over many rows parse each
    // cell once. False outside the grid.
    bool number(int r, int c, float& value) const;
    // How many texts number() has parsed so far, and dropping what it keeps (for measuring).
    int64_t numberParses() const { return m_parses; }
    void forgetNumbers() const;

    // Font size of one cell in points; 0 means the grid's font size.
    double cellFontSize(int r, int c) const;
    bool setCellFontSize(int r, int c, double points);

    // The colour of every cell that was never painted.
    uint32_t backColor() const { return m_back; }
    void setBackColor(uint32_t colour);

    // One observer at a time (the grid's model); nullptr detaches it.
    void setObserver(GridObserver* o) { m_observer = o; }

private:
    // What number() found in a cell's text.
    enum class Parsed : uint8_t { Unknown, Number, NoNumber };
    // Kept as small as the text's handle allows: the parsed value fits beside the colour.
    struct Cell {
        QString text;
        uint32_t back = 0;
        float fontSize = 0;
        mutable float value = 0;
        mutable Parsed parsed = Parsed::Unknown;
        bool painted = false;
    };

    // Rows live in blocks of kBlockRows: a large table costs no allocation per row, and
    // growing it never moves (or holds twice) the rows it has.
    static constexpr int kBlockRows = 256;
    using Block = std::unique_ptr<Cell[]>;
    Block newBlock() const { return std::make_unique<Cell[]>(size_t(kBlockRows) * size_t(m_cols)); }
    Cell& at(int r, int c) const {
        return m_blocks[size_t(r / kBlockRows)]
                       [size_t(r % kBlockRows) * size_t(m_cols) + size_t(c)];
    }
    const Cell* cell(int r, int c) const { return contains(r, c) ? &at(r, c) : nullptr; }
    Cell* cell(int r, int c) { return contains(r, c) ? &at(r, c) : nullptr; }

    std::vector<Block> m_blocks;
    int m_rows = 0;
    int m_cols = 2;
    mutable int64_t m_parses = 0;
    uint32_t m_back = 0xFFFFFF;
    GridObserver* m_observer = nullptr;
};

class FlexGridModel;
class FlexGridDelegate;

// The grid widget with the control's property names. Row/col indexes as in GridStore (row 0 is
// the header, column 0 the fixed column); geometry in twips.
//
// Writes through store() show at once, except while Redraw is off: then the view is left alone
// and catches up with one reset when Redraw comes back on, so that bulk loads stay fast.
class VbFlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit VbFlexGrid(QWidget* parent = nullptr);
    ~VbFlexGrid() override;

    GridStore& store() { return m_store; }
    const GridStore& store() const { return m_store; }

    int Rows() const { return m_store.rows(); }
    void setRows(int n) { m_store.setRows(n); }
    int Cols() const { return m_store.cols(); }
    void setCols(int n) { m_store.setCols(n); }
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }

    QString TextMatrix(int r, int c) const { return m_store.text(r, c); }
    bool setTextMatrix(int r, int c, const QString& s) { return m_store.setText(r, c, s); }

    // The current cell. Setting Row or Col collapses the selection (RowSel and ColSel) onto the
    // current cell; a value outside the grid is refused and leaves the current cell where it
    // was. Code that moves the current cell does not scroll the grid.
    int Row() const { return m_row; }
    void setRow(int r);
    int Col() const { return m_col; }
    void setCol(int c);
    // The other corner of the selection; the range Row..RowSel x Col..ColSel is highlighted.
    int RowSel() const { return m_rowSel; }
    void setRowSel(int r);
    int ColSel() const { return m_colSel; }
    void setColSel(int c);

    // Of the current cell (Row, Col).
    uint32_t CellBackColor() const { return m_store.cellBack(m_row, m_col); }
    // Paints the current cell; it stays current.
    void setCellBackColor(uint32_t colour) { m_store.setCellBack(m_row, m_col, colour); }
    // Font size of the current cell in points (the header cells have their own).
    double CellFontSize() const;
    void setCellFontSize(double points);

    uint32_t BackColor() const { return m_store.backColor(); }
    void setBackColor(uint32_t colour) { m_store.setBackColor(colour); }
    // The fixed column's colour.
    uint32_t BackColorFixed() const { return m_backFixed; }
    void setBackColorFixed(uint32_t colour);
    uint32_t ForeColor() const { return m_fore; }
    void setForeColor(uint32_t colour);

    // 0 none, 1 flat, 2 inset, 3 raised; other values are refused.
    int GridLines() const { return m_gridLines; }
    void setGridLines(int style);

    // The name is kept as set, also when this machine lacks the font (a substitute shows).
    QString FontName() const { return m_fontName; }
    void setFontName(const QString& name);
    // Points, fractions allowed; values that are not above 0 or not finite are refused.
    double FontSize() const { return m_fontSize; }
    void setFontSize(double points);

    // The font cell (r, c) is drawn with: its own size or the grid's font, made smaller, when
    // the whole text would not fit the cell's width between its margins, until it does.
    // A cell never shows a cut text: a reading keeps its sign and a date its last digit.
    QFont cellFont(int r, int c) const;
    // Pixels the text of a cell may take across: the column less the margins.
    int cellTextWidth(int r, int c) const;
    // The largest size, at most `points` and in quarter points, at which the grid's font shows
    // each text of `widest[c]` whole in the data cells of column c.
    double fittingFontSize(double points, const std::vector<QStringList>& widest) const;

    // 0 left top .. 8 right bottom as the control numbers them (4 = centred), 9 general (text
    // left, numbers right). Applies to the column's header cell too.
    int ColAlignment(int c) const;
    void setColAlignment(int c, int alignment);

    // Column width in twips as set (960 until set); -1 restores the default width.
    int ColWidth(int c) const;
    void setColWidth(int c, int twips);
    // Off by default. On, columns that together are wider than the view less a vertical scroll
    // bar are drawn narrower in proportion, so that the scroll bar never covers the last one
    // and no row needs scrolling across; ColWidth keeps the widths as set.
    void setColumnsFitView(bool on);
    // Pixels column c is drawn across.
    int shownColWidth(int c) const;
    // Every row has the height that the grid's font needs.
    int RowHeight(int r) const;
    // Twips of the control.
    int Height() const;
    double Left() const;
    double Top() const;
    double Width() const;
    void Move(double left, double top, double width, double height);

    // The first data row shown; clamped to what can scroll. The grid "fits" (TopRow stays 1)
    // while Rows <= int(Height / RowHeight(1)) + 1.
    int TopRow() const { return m_topRow; }
    void setTopRow(int r);
    // The largest TopRow: max(1, Rows - int(Height / RowHeight(1))), at most the last row.
    int maxTopRow() const;

    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Own visibility, not that of the window.
    bool Visible() const;
    void setVisible_(bool v) { setVisible(v); }

    // Enabled = false blocks the mouse, the keyboard, the wheel and the focus without greying
    // the table.
    bool Enabled() const { return m_enabled; }
    void setEnabled_(bool e);
    // Quietly nothing when the grid cannot take the focus (hidden or disabled).
    void SetFocus();
    // Whether the grid holds the focus as far as its focus events told it.
    bool hasGridFocus() const { return m_focused; }

    // One wheel message: a negative delta (turned toward the user) shows one row further
    // down, any other one row further up, never above row 1. The widget's wheel events arrive
    // here only while the grid has the focus, once a whole notch has come together.
    void wheelStep(int delta);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class FlexGridModel;
    void shapeChanged();
    void afterReset();
    void applyFont();
    void applyRowHeight();
    void applyColumnWidths();
    void applyScroll();
    void syncCurrent();
    void handleWheel(QWheelEvent* e);
    int visibleRows() const;

    GridStore m_store;
    FlexGridModel* m_model = nullptr;
    FlexGridDelegate* m_delegate = nullptr;
    std::vector<int> m_colWidth; // twips, -1 default
    bool m_fitView = false;
    std::vector<int> m_colAlignment; // control's numbering
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_topRow = 1;
    int m_gridLines = 1;
    int m_rowPx = 16;
    int m_wheelSum = 0;
    uint32_t m_backFixed = 0x8000000F;
    uint32_t m_fore = 0x80000008;
    QString m_fontName = QStringLiteral("MS Sans Serif");
    double m_fontSize = 8.25;
    bool m_redraw = true;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_syncing = false;
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus;
};

} // namespace plat
