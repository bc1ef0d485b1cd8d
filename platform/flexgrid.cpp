/*
 * Keeps a grid's cells in a store and shows them in a QTableView whose behaviour is driven from
 * code. GridStore holds each cell's text, cached number, background and font size, and reports
 * every change to one observer. FlexGridModel is that observer: it shows store row 0 as the
 * horizontal header and store row r + 1 as model row r, and holds its notices back while Redraw is
 * off. VbFlexGrid keeps the current cell, the selection corner, the top row and the column widths
 * in twips, then pushes them into Qt's selection model, scroll bar and header. FlexGridDelegate
 * paints the cells. Code-driven changes to the view run with m_syncing set, so the handlers that
 * follow the user's scrolling and clicking ignore them.
 */
#include "platform/flexgrid.h"

#include "platform/controls.h"
#include "platform/vbfmt.h"
#include "platform/vbform.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace plat {

namespace {
// Far beyond what the program shows (9999 records); a larger count is a caller's fault and
// must not exhaust memory.
constexpr int kMaxRows = 1000000;
// Columns beyond this count are refused, like rows beyond kMaxRows.
constexpr int kMaxCols = 1000;
// The width of a column whose stored width is -1.
constexpr int kDefaultColWidth = 960; // twips
// Any alignment outside 0..8 takes qtAlignment's general branch; this is the value new columns
// get.
constexpr int kAlignGeneral = 9;
// Colours are passed to vbColor: the flat lines of grid style 1, and the two tones of styles 2 and
// 3.
constexpr uint32_t kGridColour = 0xC0C0C0;
constexpr uint32_t kShadowColour = 0x808080;
constexpr uint32_t kLightColour = 0xFFFFFF;

// The name FixedSys, in any letter case, gives the system's fixed-pitch font; any other name is
// used as a family. The size is set in fractional points.
QFont makeFont(const QString& name, double points) {
    QFont f;
    if (name.compare(QLatin1String("FixedSys"), Qt::CaseInsensitive) == 0)
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else
        f = QFont(name);
    f.setPointSizeF(points);
    return f;
}

// Also subtracted in cellTextWidth, so that the fitted font matches the rectangle the delegate
// draws into.
constexpr int kCellMargin = 2; // px on either side of a cell's text
// fitted never shrinks below this size, even when the text still does not fit.
constexpr double kSmallestPoints = 1;

// "-123.4", "5", "0.25": an optional minus, digits, and a point with digits. Such a text is a
// number by every rule the runtime has, and its value is the correctly rounded one: up to 15
// digits the digits and the power of ten are exact doubles, so their quotient is rounded once.
bool plainDecimal(const QString& text, double& value) {
    // Indexed by the count of fraction digits. That count never exceeds the digit count, which is
    // capped at 15, so the index stays inside the table.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only a leading minus is accepted; a plus sign or blanks make the text fail and leave it to
    // the general rules.
    const bool negative = n > 0 && text.at(0) == QLatin1Char('-');
    if (negative) i = 1;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    // One point is allowed, only after a digit and never as the last character. So "5." and ".5"
    // fail, and so does "1.2.3".
    for (; i < n; ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch >= u'0' && ch <= u'9') {
            // At most 15 digits fit below 2^53, so the conversion of digits to double below is
            // exact.
            if (++count > 15) return false; // left to the general rules
            digits = digits * 10 + uint64_t(ch - u'0');
            if (point) ++fraction;
        } else if (ch == u'.' && !point && count > 0 && i + 1 < n) {
            point = true;
        } else {
            return false;
        }
    }
    // An empty text, or "-" alone, is no plain decimal.
    if (count == 0) return false;
    // For "-12.5": digits 125, fraction 1, 125 / 1e1 = 12.5, negated to -12.5.
    const double v = double(digits) / kPowers[fraction];
    value = negative ? -v : v;
    return true;
}

// `f` made smaller in quarter points until `text` fits `width` pixels across.
QFont fitted(QFont f, const QString& text, int width) {
    // An empty text fits any width, so the font stays as given.
    if (text.isEmpty()) return f;
    double size = f.pointSizeF();
    // QFont reports a negative point size when the font was sized in pixels.
    if (size <= 0) return f; // a pixel-sized font is left as it is
    // For example, a 10-point text 110 px wide in a 100 px cell is tried at 9.75, then 9.5, and so
    // on, until it fits or the size reaches 1 point.
    while (size > kSmallestPoints && QFontMetricsF(f).horizontalAdvance(text) > width) {
        size = std::max(kSmallestPoints, size - 0.25);
        f.setPointSizeF(size);
    }
    return f;
}

Qt::Alignment qtAlignment(int flexAlignment, const QString& text) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    Qt::Alignment vertical = Qt::AlignVCenter;
    switch (flexAlignment) {
    case 0:
    case 1:
    case 2:
        horizontal = Qt::AlignLeft;
        break;
    case 3:
    case 4:
    case 5:
        horizontal = Qt::AlignHCenter;
        break;
    case 6:
    case 7:
    case 8:
        horizontal = Qt::AlignRight;
        break;
    default: {
        // General: numbers to the right, texts to the left.
        bool number = false;
        text.trimmed().toDouble(&number);
        horizontal = number ? Qt::AlignRight : Qt::AlignLeft;
        return horizontal | vertical;
    }
    }
    switch (flexAlignment % 3) {
    case 0:
        vertical = Qt::AlignTop;
        break;
    case 2:
        vertical = Qt::AlignBottom;
        break;
    default:
        vertical = Qt::AlignVCenter;
        break;
    }
    return horizontal | vertical;
}
} // namespace

// ---- GridStore ----

GridStore::GridStore() {
    // Two store rows are the header row plus one model row.
    setRows(2);
}

// A count outside 1..kMaxRows, or equal to the current one, is ignored. The block count is the row
// count divided by kBlockRows, rounded up.
void GridStore::setRows(int n) {
    if (n < 1 || n > kMaxRows) return;
    const int old = rows();
    if (n == old) return;
    const size_t blocks = size_t((n + kBlockRows - 1) / kBlockRows);
    if (n > old) {
        // The observer hears of the range old..n-1 before m_rows changes, and rowsAdded once it
        // has.
        if (m_observer) m_observer->rowsAboutToBeAdded(old, n - 1);
        // Rows beyond the last are always empty, so a block already there needs nothing.
        while (m_blocks.size() < blocks)
            m_blocks.push_back(newBlock());
        m_rows = n;
        if (m_observer) m_observer->rowsAdded();
    } else {
        // The rows from n up to the end of the last kept block are emptied, so a later grow finds
        // them blank, as the comment above relies on. end is capped by old because rows past old
        // are already empty.
        if (m_observer) m_observer->rowsAboutToBeRemoved(n, old - 1);
        // The rows cut away in the block that stays come back empty.
        const int end = std::min(old, int(blocks) * kBlockRows);
        for (int r = n; r < end; ++r)
            for (int c = 0; c < m_cols; ++c)
                at(r, c) = Cell{};
        // Whole blocks past the new count are dropped.
        m_blocks.resize(blocks);
        m_rows = n;
        if (m_observer) m_observer->rowsRemoved();
    }
}

// Each block is rebuilt with a row stride of n. The first min(n, old) columns of every row are
// moved over, and any added columns start as empty cells. With 3 columns grown to 5, the cell at
// r*3+2 moves to r*5+2.
void GridStore::setCols(int n) {
    if (n < 1 || n > kMaxCols || n == m_cols) return;
    if (m_observer) m_observer->columnsAboutToChange();
    std::vector<Block> blocks(m_blocks.size());
    const int kept = std::min(n, m_cols);
    for (size_t b = 0; b < blocks.size(); ++b) {
        blocks[b] = std::make_unique<Cell[]>(size_t(kBlockRows) * size_t(n));
        for (size_t r = 0; r < size_t(kBlockRows); ++r)
            for (size_t c = 0; c < size_t(kept); ++c)
                blocks[b][r * size_t(n) + c] = std::move(m_blocks[b][r * size_t(m_cols) + c]);
    }
    m_blocks = std::move(blocks);
    m_cols = n;
    if (m_observer) m_observer->columnsChanged();
}

QString GridStore::text(int r, int c) const {
    const Cell* cl = cell(r, c);
    return cl ? cl->text : QString();
}

// A missing cell gives false. The same text gives true without a notice. A new text drops the
// cached number.
bool GridStore::setText(int r, int c, const QString& s) {
    Cell* cl = cell(r, c);
    if (!cl) return false;
    if (cl->text == s) return true;
    cl->text = s;
    cl->parsed = Parsed::Unknown;
    if (m_observer) m_observer->cellChanged(r, c);
    return true;
}

// The result is cached in the cell and reused until the text changes or forgetNumbers runs.
// m_parses counts the real parses. A text that is no number reads as 0 and returns false.
bool GridStore::number(int r, int c, float& value) const {
    const Cell* cl = cell(r, c);
    if (!cl) return false;
    if (cl->parsed == Parsed::Unknown) {
        ++m_parses;
        double d = 0;
        // Only plain decimals; a value beyond single precision is no reading either. A reading
        // as the table writes it ("-12.5") needs none of the runtime's general rules.
        const bool ok = (plainDecimal(cl->text, d) ||
                         (vb::IsNumericStrict(cl->text) && vb::ToDouble(cl->text, d))) &&
                        std::fabs(d) <= double(FLT_MAX);
        // The FLT_MAX bound above keeps this conversion finite.
        cl->value = ok ? float(d) : 0.0f;
        cl->parsed = ok ? Parsed::Number : Parsed::NoNumber;
    }
    value = cl->value;
    return cl->parsed == Parsed::Number;
}

// Drops the cached reading of every cell, so the next number() parses each text again.
void GridStore::forgetNumbers() const {
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            at(r, c).parsed = Parsed::Unknown;
}

// An unpainted cell follows the store's colour, so setBackColor changes all such cells at once.
uint32_t GridStore::cellBack(int r, int c) const {
    const Cell* cl = cell(r, c);
    return cl && cl->painted ? cl->back : m_back;
}

bool GridStore::setCellBack(int r, int c, uint32_t colour) {
    Cell* cl = cell(r, c);
    if (!cl) return false;
    // Painting marks the cell even when the colour equals the store's, so a later setBackColor
    // leaves it alone.
    if (cl->painted && cl->back == colour) return true;
    cl->back = colour;
    cl->painted = true;
    if (m_observer) m_observer->cellChanged(r, c);
    return true;
}

bool GridStore::cellPainted(int r, int c) const {
    const Cell* cl = cell(r, c);
    return cl && cl->painted;
}

double GridStore::cellFontSize(int r, int c) const {
    const Cell* cl = cell(r, c);
    return cl ? double(cl->fontSize) : 0.0;
}

// Sizes must be finite and within 0..1000. A size of 0 means the cell has no size of its own. The
// size is stored and compared as a float.
bool GridStore::setCellFontSize(int r, int c, double points) {
    Cell* cl = cell(r, c);
    if (!cl || !std::isfinite(points) || points < 0 || points > 1000) return false;
    if (cl->fontSize == float(points)) return true;
    cl->fontSize = float(points);
    if (m_observer) m_observer->cellChanged(r, c);
    return true;
}

void GridStore::setBackColor(uint32_t colour) {
    if (colour == m_back) return;
    m_back = colour;
    if (m_observer) m_observer->backColorChanged();
}

// ---- model ----

// Shows store row r + 1 as model row r; store row 0 is the horizontal header. The row and
// column counts are snapshots that change only together with the signals that announce them,
// so the view never sees a count that it was not told of (while Redraw is off they stay put
// until the one reset at the end).
class FlexGridModel : public QAbstractTableModel, public GridObserver {
public:
    // The counts are taken once here; after that, only the observer calls and setDeferred take
    // them again.
    explicit FlexGridModel(VbFlexGrid* grid)
        : QAbstractTableModel(grid)
        , m_grid(grid)
        , m_store(grid->m_store) {
        snapshot();
    }

    bool deferred() const { return m_deferred; }

    // Switching on only starts collecting changes. Switching off resets the model once, and only
    // if something changed meanwhile (m_dirty). afterReset then applies the widths, the current
    // cell and the scroll position again.
    void setDeferred(bool on) {
        if (on == m_deferred) return;
        m_deferred = on;
        if (on || !m_dirty) return;
        m_dirty = false;
        beginResetModel();
        snapshot();
        endResetModel();
        m_grid->afterReset();
    }

    // Store rows minus the header row, as of the last snapshot.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_rowCount;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_colCount;
    }

    // Cells can be selected but never edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        return cellData(index.row() + 1, index.column(), role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The view has no vertical header; store row 0 supplies the horizontal header's texts.
        if (orientation != Qt::Horizontal) return {};
        return cellData(0, section, role);
    }

    // ---- GridObserver ----
    void rowsAboutToBeAdded(int first, int last) override {
        if (m_deferred) {
            m_dirty = true;
            return;
        }
        // Store rows first..last become model rows first-1..last-1.
        beginInsertRows({}, first - 1, last - 1);
    }
    void rowsAdded() override {
        if (!m_deferred) {
            // The count changes between begin and end, as Qt requires, so the view never sees an
            // unannounced row.
            m_rowCount = m_store.rows() - 1;
            endInsertRows();
        }
        // Runs while deferred too, so the grid clamps its current cell and top row at once.
        m_grid->shapeChanged();
    }
    void rowsAboutToBeRemoved(int first, int last) override {
        if (m_deferred) {
            m_dirty = true;
            return;
        }
        beginRemoveRows({}, first - 1, last - 1);
    }
    void rowsRemoved() override {
        if (!m_deferred) {
            m_rowCount = m_store.rows() - 1;
            endRemoveRows();
        }
        m_grid->shapeChanged();
    }
    void columnsAboutToChange() override {
        if (m_deferred) {
            m_dirty = true;
            return;
        }
        // A change of the column count is announced as a full reset, not as inserted or removed
        // columns.
        beginResetModel();
    }
    void columnsChanged() override {
        if (!m_deferred) {
            snapshot();
            endResetModel();
        }
        m_grid->shapeChanged();
        // While deferred, afterReset waits for the reset that setDeferred makes.
        if (!m_deferred) m_grid->afterReset();
    }
    void cellChanged(int row, int col) override {
        // A header cell's font size can change the height of every row, so this runs even while
        // deferred.
        if (row == 0) m_grid->applyRowHeight();
        if (m_deferred) {
            m_dirty = true;
            return;
        }
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else if (row - 1 < m_rowCount && col < m_colCount) {
            const QModelIndex i = index(row - 1, col);
            emit dataChanged(i, i);
        }
    }
    void backColorChanged() override {
        if (m_deferred) {
            m_dirty = true;
            return;
        }
        // Only the background of every cell is announced as changed.
        if (m_rowCount > 0 && m_colCount > 0)
            emit dataChanged(index(0, 0), index(m_rowCount - 1, m_colCount - 1),
                             {Qt::BackgroundRole});
    }

private:
    void snapshot() {
        m_rowCount = m_store.rows() - 1;
        m_colCount = m_store.cols();
    }

    // Background: a painted cell's own colour first, then BackColorFixed for fixed rows and
    // columns, then the store's colour. Text alignment comes from the column's alignment and, for
    // general, from the cell's text. A cell without its own font size returns no font, so the
    // view's font applies.
    QVariant cellData(int r, int c, int role) const {
        switch (role) {
        case Qt::DisplayRole:
            return m_store.text(r, c);
        case Qt::BackgroundRole:
            if (m_store.cellPainted(r, c)) return vbColor(m_store.cellBack(r, c));
            if (r < m_grid->FixedRows() || c < m_grid->FixedCols())
                return vbColor(m_grid->BackColorFixed());
            return vbColor(m_store.backColor());
        case Qt::ForegroundRole:
            return vbColor(r < m_grid->FixedRows() || c < m_grid->FixedCols()
                               ? 0x80000012u
                               : m_grid->ForeColor());
        case Qt::TextAlignmentRole:
            return int(qtAlignment(m_grid->ColAlignment(c), m_store.text(r, c)));
        case Qt::FontRole:
            // The header view draws its own cells, so its texts get their fitted font here.
            if (r == 0) return m_grid->cellFont(r, c);
            if (m_store.cellFontSize(r, c) <= 0) return {};
            return makeFont(m_grid->FontName(), m_store.cellFontSize(r, c));
        default:
            return {};
        }
    }

    VbFlexGrid* m_grid;
    GridStore& m_store;
    int m_rowCount = 0;
    int m_colCount = 0;
    bool m_deferred = false;
    bool m_dirty = false;
};

// Draws the cell as the control did: its colour, the text clipped (not elided) with a narrow
// margin, then its grid lines: flat lines in the grid colour, or two-tone lines for the inset
// and raised styles. The fixed column always looks raised.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(VbFlexGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        // Fills in text, font, alignment and background from the model's roles.
        initStyleOption(&opt, index);
        const QRect r = opt.rect;
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        // Clipping keeps an overlong text inside its cell.
        painter->setClipRect(r);
        painter->fillRect(r,
                          selected ? opt.palette.brush(QPalette::Highlight) : opt.backgroundBrush);
        const QRect textRect = r.adjusted(kCellMargin, 0, -kCellMargin, 0);
        // The font shrinks until the text fits between the margins.
        painter->setFont(fitted(opt.font, opt.text, textRect.width()));
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                                 : opt.palette.color(QPalette::Text));
        painter->drawText(textRect, int(opt.displayAlignment), opt.text);

        // Style 0 draws no lines. Style 1 draws each cell's right and bottom edges, so
        // neighbouring cells together form the grid. Style 2 puts the shadow top-left and the
        // light bottom-right; style 3 is the reverse.
        const int style = index.column() < m_grid->FixedCols() ? 3 : m_grid->GridLines();
        if (style == 1) {
            painter->setPen(vbColor(kGridColour));
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        } else if (style > 1) {
            const QColor topLeft = vbColor(style == 2 ? kShadowColour : kLightColour);
            const QColor bottomRight = vbColor(style == 2 ? kLightColour : kShadowColour);
            painter->setPen(topLeft);
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(bottomRight);
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        // The focus frame sits one pixel inside the grid lines.
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = r.adjusted(1, 1, -1, -1);
            focus.backgroundColor = opt.backgroundBrush.color();
            const QWidget* w = opt.widget;
            (w ? w->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
        }
        painter->restore();
    }

private:
    VbFlexGrid* m_grid;
};

// ---- VbFlexGrid ----

VbFlexGrid::VbFlexGrid(QWidget* parent)
    : QTableView(parent) {
    // A width of -1 stands for kDefaultColWidth; new columns get the general alignment.
    m_colWidth.assign(size_t(m_store.cols()), -1);
    m_colAlignment.assign(size_t(m_store.cols()), kAlignGeneral);
    m_model = new FlexGridModel(this);
    // From here on, every store change reaches the view through the model.
    m_store.setObserver(m_model);
    setModel(m_model);
    m_delegate = new FlexGridDelegate(this);
    setItemDelegate(m_delegate);

    verticalHeader()->hide();
    setShowGrid(false); // the delegate draws the lines of every style
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // The control clips long texts; it never adds an ellipsis.
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setTextElideMode(Qt::ElideNone);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // Sections keep the sizes set from code; the user can neither drag nor click them.
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setHighlightSections(false);
        h->setSectionsClickable(false);
    }
    // Kept so that setEnabled_(true) can restore it.
    m_focusPolicy = focusPolicy();

    // Scroll bar value v shows store row v + 1 at the top. Changes made by applyScroll run with
    // m_syncing set and are ignored here.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The user dragged or clicked the scroll bar.
        if (!m_syncing && !m_model->deferred()) m_topRow = v + 1;
    });
    // A user's move collapses the selection to the new current cell, in store rows (model row +
    // 1).
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The user moved the current cell.
                if (m_syncing || !current.isValid()) return;
                m_row = m_rowSel = current.row() + 1;
                m_col = m_colSel = current.column();
            });
    // Wheel events from any of these go to handleWheel, and input events are swallowed while the
    // grid is disabled.
    for (QObject* o : std::initializer_list<QObject*>{this, viewport(), horizontalHeader(),
                                                      horizontalHeader()->viewport(),
                                                      verticalScrollBar(), horizontalScrollBar()})
        o->installEventFilter(this);

    // The font comes first because it sets the row height, which the scroll range depends on.
    applyFont();
    applyColumnWidths();
    syncCurrent();
}

VbFlexGrid::~VbFlexGrid() {
    // The model reads the store, which goes before the view's own teardown.
    m_store.setObserver(nullptr);
    // The view lets go of the model before the model is deleted.
    setModel(nullptr);
    delete m_model;
}

// Row 0, the header row, is accepted, but syncCurrent then shows no current cell. Setting the row
// also collapses the selection to the current cell.
void VbFlexGrid::setRow(int r) {
    if (r < 0 || r >= Rows()) return;
    m_row = m_rowSel = r;
    m_colSel = m_col;
    syncCurrent();
}

void VbFlexGrid::setCol(int c) {
    if (c < 0 || c >= Cols()) return;
    m_col = m_colSel = c;
    m_rowSel = m_row;
    syncCurrent();
}

// Moves only the selection's far corner; the current cell stays.
void VbFlexGrid::setRowSel(int r) {
    if (r < 0 || r >= Rows()) return;
    m_rowSel = r;
    syncCurrent();
}

void VbFlexGrid::setColSel(int c) {
    if (c < 0 || c >= Cols()) return;
    m_colSel = c;
    syncCurrent();
}

// The current cell's own size, or the grid's size when it has none.
double VbFlexGrid::CellFontSize() const {
    const double size = m_store.cellFontSize(m_row, m_col);
    return size > 0 ? size : m_fontSize;
}

void VbFlexGrid::setCellFontSize(double points) {
    // Sizes of 0 or less are ignored here, so a cell's own size cannot be cleared through this
    // call.
    if (points <= 0) return;
    m_store.setCellFontSize(m_row, m_col, points);
}

void VbFlexGrid::setBackColorFixed(uint32_t colour) {
    m_backFixed = colour;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void VbFlexGrid::setForeColor(uint32_t colour) {
    m_fore = colour;
    viewport()->update();
}

// Only styles 0..3 are accepted.
void VbFlexGrid::setGridLines(int style) {
    if (style < 0 || style > 3) return;
    m_gridLines = style;
    viewport()->update();
}

// A blank name is ignored.
void VbFlexGrid::setFontName(const QString& name) {
    if (name.trimmed().isEmpty()) return;
    m_fontName = name;
    applyFont();
}

void VbFlexGrid::setFontSize(double points) {
    if (!std::isfinite(points) || points <= 0 || points > 1000) return;
    m_fontSize = points;
    applyFont();
}

// Used for header texts (through FontRole): the cell's own size or the grid's font, fitted to the
// room the text has.
QFont VbFlexGrid::cellFont(int r, int c) const {
    const double size = m_store.cellFontSize(r, c);
    const QFont base = size > 0 ? makeFont(m_fontName, size) : font();
    return fitted(base, m_store.text(r, c), cellTextWidth(r, c));
}

// Data cells lose kCellMargin on each side, so a 100 px column leaves 96 px. The header row loses
// the header style's margin instead.
int VbFlexGrid::cellTextWidth(int r, int c) const {
    const int column = shownColWidth(c);
    if (r != 0) return std::max(0, column - 2 * kCellMargin);
    // The header view keeps its style's margin on either side.
    const QHeaderView* h = horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return std::max(0, column - 2 * margin);
}

// Columns out of range read as general.
int VbFlexGrid::ColAlignment(int c) const {
    return c >= 0 && c < int(m_colAlignment.size()) ? m_colAlignment[size_t(c)] : kAlignGeneral;
}

void VbFlexGrid::setColAlignment(int c, int alignment) {
    if (c < 0 || c >= int(m_colAlignment.size()) || alignment < 0 || alignment > 9) return;
    m_colAlignment[size_t(c)] = alignment;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

int VbFlexGrid::ColWidth(int c) const {
    if (c < 0 || c >= int(m_colWidth.size())) return 0;
    const int w = m_colWidth[size_t(c)];
    return w < 0 ? kDefaultColWidth : w;
}

// -1 restores the default width, and anything below -1 is ignored. A column the model does not
// show yet only stores its width; afterReset applies it.
void VbFlexGrid::setColWidth(int c, int twips) {
    if (c < 0 || c >= int(m_colWidth.size()) || twips < -1) return;
    m_colWidth[size_t(c)] = twips;
    if (c >= m_model->columnCount()) return;
    if (m_fitView)
        applyColumnWidths(); // one width changes the share of every column
    else
        horizontalHeader()->resizeSection(c, twipsToPx(ColWidth(c)));
}

void VbFlexGrid::setColumnsFitView(bool on) {
    if (m_fitView == on) return;
    m_fitView = on;
    applyColumnWidths();
}

// In fit mode, columns wider together than the room are scaled down in proportion; they are never
// widened. For widths 100, 100, 100 in a room of 200: share(100) = (20000+150)/300 = 67,
// share(200) = 133, share(300) = 200, giving 67, 66 and 67, which sum to 200.
int VbFlexGrid::shownColWidth(int c) const {
    const int n = std::min(m_model->columnCount(), int(m_colWidth.size()));
    if (c < 0 || c >= int(m_colWidth.size())) return 0;
    const int own = twipsToPx(ColWidth(c));
    if (!m_fitView || c >= n) return own;
    // The scroll bar's room is kept also while every row shows, so that the columns do not
    // change width when the rows grow past the view.
    const int room = width() - 2 * frameWidth() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    qint64 total = 0, before = 0;
    for (int k = 0; k < n; ++k) {
        total += twipsToPx(ColWidth(k));
        if (k < c) before += twipsToPx(ColWidth(k));
    }
    if (room <= 0 || total <= room) return own;
    // Rounded at the running sum, so that the columns together fill the room exactly.
    const auto share = [&](qint64 px) { return int((px * room + total / 2) / total); };
    return share(before + own) - share(before);
}

// Returns the largest size, no larger than points, at which every listed text fits its column as a
// data cell. Each test starts from the size reached so far, so the result only ever falls.
// Non-finite or non-positive sizes come back unchanged.
double VbFlexGrid::fittingFontSize(double points, const std::vector<QStringList>& widest) const {
    if (!std::isfinite(points) || points <= 0) return points;
    // The size at which the narrowest fit of all fits every text.
    double size = points;
    for (size_t c = 0; c < widest.size(); ++c)
        for (const QString& text : widest[c])
            size = std::min(
                size,
                fitted(makeFont(m_fontName, size), text, cellTextWidth(1, int(c))).pointSizeF());
    return size;
}

// All rows share one height, converted from pixels to twips.
int VbFlexGrid::RowHeight(int r) const {
    Q_UNUSED(r);
    return int(pxToTwips(m_rowPx));
}

int VbFlexGrid::Height() const {
    return int(heightTwips(this));
}
double VbFlexGrid::Left() const {
    return leftTwips(this);
}
double VbFlexGrid::Top() const {
    return topTwips(this);
}
double VbFlexGrid::Width() const {
    return widthTwips(this);
}

// Non-finite values or a negative size are ignored. The number of rows that fit may change, so the
// top row is clamped again.
void VbFlexGrid::Move(double left, double top, double width, double height) {
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) ||
        !std::isfinite(height) || width < 0 || height < 0)
        return;
    moveTwips(this, left, top, width, height);
    // Also while hidden, when the resize event waits for the grid to show.
    if (m_fitView) applyColumnWidths();
    m_topRow = std::clamp(m_topRow, 1, maxTopRow());
    applyScroll();
}

// Whole rows that fit the widget's height, header row included; 200 px at 20 px a row gives 10.
int VbFlexGrid::visibleRows() const {
    return m_rowPx > 0 ? geometry().height() / m_rowPx : 0;
}

// At least 1 and at most Rows() - 1. With 50 rows and 10 visible it is 40; with 5 rows and 10
// visible it is 1.
int VbFlexGrid::maxTopRow() const {
    return std::max(1, std::min(Rows() - 1, Rows() - visibleRows()));
}

void VbFlexGrid::setTopRow(int r) {
    m_topRow = std::clamp(r, 1, maxTopRow());
    applyScroll();
}

// Turning Redraw off stops painting and holds back the model's notices. Turning it on makes at
// most one reset, then applies the current cell and scroll position that were skipped meanwhile,
// and only then paints.
void VbFlexGrid::setRedraw(bool on) {
    if (on == m_redraw) return;
    m_redraw = on;
    if (!on) {
        setUpdatesEnabled(false);
        m_model->setDeferred(true);
        return;
    }
    m_model->setDeferred(false); // one reset when anything changed
    syncCurrent();
    applyScroll();
    setUpdatesEnabled(true);
    viewport()->update();
}

bool VbFlexGrid::Visible() const {
    return ownVisible(this);
}

// A disabled grid loses its focus policy and any focus it has; eventFilter swallows its input.
void VbFlexGrid::setEnabled_(bool e) {
    if (e == m_enabled) return;
    m_enabled = e;
    if (e) {
        setFocusPolicy(m_focusPolicy);
        return;
    }
    setFocusPolicy(Qt::NoFocus);
    if (hasFocus()) clearFocus();
}

// Ignored while disabled or hidden.
void VbFlexGrid::SetFocus() {
    if (!m_enabled || !isVisible()) return;
    setFocus(Qt::OtherFocusReason);
}

// A negative delta (wheel toward the user) moves the top row down by one; setTopRow clamps it at
// maxTopRow.
void VbFlexGrid::wheelStep(int delta) {
    if (delta < 0) {
        if (m_topRow >= 1) setTopRow(m_topRow + 1);
    } else if (m_topRow > 1) {
        setTopRow(m_topRow - 1);
    }
}

// The event is always accepted, so no parent scrolls instead. Rows move only while the grid is
// focused and enabled. For example, three events of 40 make one row; 60 followed by -30 starts
// over at -30.
void VbFlexGrid::handleWheel(QWheelEvent* e) {
    // Never the view's own scrolling of several rows a notch.
    e->accept();
    if (!m_focused || !m_enabled) return;
    const int dy = e->angleDelta().y();
    if (dy == 0) return; // a sideways wheel
    // Smooth wheels and touch pads send fractions of a notch; a row moves once a whole notch
    // has come together, and a turn back starts over.
    if ((dy > 0) != (m_wheelSum > 0) && m_wheelSum != 0) m_wheelSum = 0;
    m_wheelSum += dy;
    if (std::abs(m_wheelSum) < 120) return;
    const int direction = m_wheelSum;
    m_wheelSum = 0;
    wheelStep(direction);
}

void VbFlexGrid::wheelEvent(QWheelEvent* e) {
    handleWheel(e);
}

void VbFlexGrid::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    m_focused = true;
    m_wheelSum = 0;
}

void VbFlexGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    m_focused = false;
    m_wheelSum = 0;
}

// Wheel events on every watched object go to handleWheel. While disabled, mouse, key, touch and
// drag events are swallowed; all other events take the view's usual path.
bool VbFlexGrid::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Wheel:
        handleWheel(static_cast<QWheelEvent*>(e));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!m_enabled) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, e);
}

void VbFlexGrid::updateGeometries() {
    {
        // The view computes its own scroll range from the viewport; the range that counts is
        // the control's, set right after.
        QScopedValueRollback<bool> guard(m_syncing, true);
        QTableView::updateGeometries();
    }
    // applyScroll replaces the range the view has just computed.
    applyScroll();
}

void VbFlexGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // In fit mode the columns' widths depend on the grid's width.
    if (m_fitView) applyColumnWidths();
}

// Grows or shrinks the per-column lists (new columns get width -1 and general alignment), then
// clamps the current cell, the selection corner and the top row to the new shape. While deferred,
// the later reset syncs the view; otherwise the current cell is pushed only when clamping moved
// it.
void VbFlexGrid::shapeChanged() {
    const size_t cols = size_t(Cols());
    if (m_colWidth.size() != cols) {
        m_colWidth.resize(cols, -1);
        m_colAlignment.resize(cols, kAlignGeneral);
    }
    const int lastRow = Rows() - 1;
    const int lastCol = Cols() - 1;
    const bool moved =
        m_row > lastRow || m_rowSel > lastRow || m_col > lastCol || m_colSel > lastCol;
    m_row = std::min(m_row, lastRow);
    m_rowSel = std::min(m_rowSel, lastRow);
    m_col = std::min(m_col, lastCol);
    m_colSel = std::min(m_colSel, lastCol);
    m_topRow = std::clamp(m_topRow, 1, maxTopRow());
    if (m_model->deferred()) return;
    if (moved) syncCurrent();
    applyScroll();
}

// A model reset loses the header's section sizes and the selection, so both are applied again.
void VbFlexGrid::afterReset() {
    applyColumnWidths();
    syncCurrent();
    applyScroll();
}

void VbFlexGrid::applyFont() {
    setFont(makeFont(m_fontName, m_fontSize));
    // Header texts use the same font as the cells.
    horizontalHeader()->setFont(font());
    applyRowHeight();
}

void VbFlexGrid::applyRowHeight() {
    // Every row, the header too, is as high as the largest font shown in the header or the
    // cells needs, so that the header row is one row high as the scrolling rule assumes.
    int px = QFontMetrics(font()).height();
    for (int c = 0; c < Cols(); ++c) {
        const double size = m_store.cellFontSize(0, c);
        if (size > 0) px = std::max(px, QFontMetrics(makeFont(m_fontName, size)).height());
    }
    // The font's height plus 3 px of room.
    px += 3;
    // Nothing is applied when the height is unchanged.
    if (px == m_rowPx && verticalHeader()->defaultSectionSize() == px) return;
    m_rowPx = px;
    verticalHeader()->setDefaultSectionSize(px);
    // The header is one row high, as maxTopRow's count of visible rows assumes.
    horizontalHeader()->setFixedHeight(px);
    m_topRow = std::clamp(m_topRow, 1, maxTopRow());
    applyScroll();
}

// Only columns the model already shows get a width.
void VbFlexGrid::applyColumnWidths() {
    const int n = std::min(m_model->columnCount(), int(m_colWidth.size()));
    for (int c = 0; c < n; ++c)
        horizontalHeader()->resizeSection(c, shownColWidth(c));
}

// The scroll bar's value is the top row minus 1, and its maximum keeps it from passing maxTopRow:
// with maxTopRow 40 the range is 0..39, and top row 40 gives 39.
void VbFlexGrid::applyScroll() {
    if (m_model->deferred()) return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, std::min(maxTopRow(), m_model->rowCount()) - 1));
    bar->setValue(m_topRow - 1);
}

// The current index is set with NoUpdate, and the selection is set apart from it. A current cell
// in store row 0, or outside the model, shows as no current cell. The selection starts no higher
// than store row 1. A range is selected only when it spans more than the current cell: row 3,
// column 1 to row 5, column 2 selects model rows 2..4, columns 1..2. Otherwise the selection is
// cleared.
void VbFlexGrid::syncCurrent() {
    if (m_model->deferred()) return;
    QItemSelectionModel* sm = selectionModel();
    if (!sm) return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    // Code that moves the current cell does not scroll the grid.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    const int rows = m_model->rowCount();
    const int cols = m_model->columnCount();
    auto inView = [&](int r, int c) { return r >= 1 && r - 1 < rows && c >= 0 && c < cols; };
    if (inView(m_row, m_col))
        sm->setCurrentIndex(m_model->index(m_row - 1, m_col), QItemSelectionModel::NoUpdate);
    else
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const int top = std::max(1, std::min(m_row, m_rowSel));
    const int bottom = std::max(m_row, m_rowSel);
    const int left = std::min(m_col, m_colSel);
    const int right = std::max(m_col, m_colSel);
    if ((m_rowSel != m_row || m_colSel != m_col) && inView(top, left) && inView(bottom, right)) {
        sm->select(QItemSelection(m_model->index(top - 1, left), m_model->index(bottom - 1, right)),
                   QItemSelectionModel::ClearAndSelect);
    } else if (sm->hasSelection()) {
        sm->clearSelection();
    }
    setAutoScroll(scrolls);
}

} // namespace plat
