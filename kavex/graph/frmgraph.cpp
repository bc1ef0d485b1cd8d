// The graph window: its controls, creation, showing, activation and closing, the data-set list,
// the statistics panels and the annotations. The scale, split, zoom, clear and option handlers
// are in frmgraph_scales.cpp.

#include "kavex/graph/frmgraph.h"

#include "kavex/files/graphfiles.h"
#include "kavex/graph/annoedit.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/modal.h"
#include "kavex/main/frmmain.h"
#include "platform/controls.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace kavex {

// isRealTime and isDataLogger compare the window title with these, so the caption alone decides
// the window's kind.
const QString TfrmGraph::kRealTimeCaption = QStringLiteral("Real-Time Graph");
const QString TfrmGraph::kDataLoggerCaption = QStringLiteral("DataLogger");

GraphUnitState& graphUnit() {
    // One state is shared by every graph window. The pointer mode, the last annotation index and
    // the custom colours live here, not in each window.
    static GraphUnitState s;
    return s;
}

void resetGraphUnit() {
    // The whole shared state is replaced with default values.
    graphUnit() = GraphUnitState{};
}

GraphWindowHooks& graphWindowHooks() {
    // The hooks are optional callbacks. Each caller checks that a function is set before calling
    // it.
    static GraphWindowHooks h;
    return h;
}

TfrmGraph* asGraphWindow(QWidget* w) {
    return qobject_cast<TfrmGraph*>(w);
}

namespace {

QFont sansFont(int pixels) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    return f;
}

// The tool-bar pictures, drawn in code.
QIcon glyph(const char* key) {
    // Each key draws on a transparent 20x20 pixmap. An unknown key gives an empty transparent
    // icon.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QString k = QString::fromLatin1(key);
    const QPen ink(QColor(30, 30, 30), 1.6);
    p.setPen(ink);
    if (k == u"figures") {
        p.setBrush(QColor(60, 110, 200));
        p.drawRect(3, 11, 3, 6);
        p.drawRect(8.5, 6, 3, 11);
        p.drawRect(14, 3, 3, 14);
    } else if (k == u"cursorstats") {
        p.drawLine(10, 2, 10, 18);
        p.setPen(QPen(QColor(200, 40, 40), 1.6));
        p.drawPolyline(QPolygonF({QPointF(2, 14), QPointF(7, 8), QPointF(13, 11), QPointF(18, 4)}));
    } else if (k == u"arrow") {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(5, 16), QPointF(8.5, 12.5), QPointF(11, 18),
                                 QPointF(13, 17), QPointF(10.5, 11.5), QPointF(15, 11.5)}));
    } else if (k == u"cross") {
        p.setPen(QPen(QColor(30, 30, 30), 2.2));
        p.drawLine(4, 4, 16, 16);
        p.drawLine(4, 16, 16, 4);
    } else if (k == u"text") {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
    } else if (k == u"colour") {
        const QColor colours[4] = {QColor(220, 40, 40), QColor(40, 170, 40), QColor(40, 80, 220),
                                   QColor(230, 200, 30)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(2 + (i % 2) * 8.5, 2 + (i / 2) * 8.5, 7, 7));
        }
    } else if (k == u"blank") {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(15);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(3, 17, 17, 3);
    } else if (k == u"clear") {
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(4, 5, 12, 13);
        p.drawLine(2, 5, 18, 5);
        p.drawLine(8, 2, 12, 2);
        p.drawLine(8, 8, 8, 15);
        p.drawLine(12, 8, 12, 15);
    }
    return QIcon(pm);
}

// A box that only shows a figure.
QLineEdit* figureBox(QWidget* parent, const char* name, const QString& text = {}) {
    // The box is read-only and out of the focus chain, so the user can neither type into it nor
    // tab to it.
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The indexes 0..last that hold an annotation; the others have nothing to recolour or blank.
std::vector<int> markIndexesUpTo(const plat::ChartState& s, int last) {
    // Only annotation keys present in the chart are returned, so gaps left by unused indexes are
    // skipped.
    std::vector<int> indexes;
    for (const auto& entry : s.graphAnnotations())
        if (entry.first <= last) indexes.push_back(entry.first);
    return indexes;
}

QComboBox* rateBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // An item's index is its value: rateFromBoxes reads the first box's index as minutes and the
    // second's as seconds.
    for (int k = 0; k < kRateItems; ++k)
        c->addItem(rateItemText(k));
    c->setMaxVisibleItems(15);
    return c;
}

} // namespace

// ---- creation --------------------------------------------------------------------------------

TfrmGraph::TfrmGraph(TfrmMain* owner)
    : QWidget(nullptr)
    , m_main(owner) {
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("Graph"));
    setFont(sansFont(13));
    resize(1218, 795);

    // The data-set panel is built first because Splitter2 takes it later. It starts hidden until
    // showDataSetList is called.
    buildDataSets();

    pnlRight = new QWidget(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto* rightLayout = new QVBoxLayout(pnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, pnlRight);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);
    rightLayout->addWidget(Splitter1);

    pnlGraph = new QWidget(Splitter1);
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    auto* graphLayout = new QVBoxLayout(pnlGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->setSpacing(0);
    // The tool bar, the figures row and the chart stack from top to bottom. The chart's stretch of
    // 1 gives it all spare height.
    buildToolBar();
    graphLayout->addWidget(ToolBar1);
    buildFigures();
    graphLayout->addWidget(pnlGraphStatistic);
    PESGraph1 = new plat::ChartWidget(pnlGraph);
    PESGraph1->setObjectName(QStringLiteral("PESGraph1"));
    graphLayout->addWidget(PESGraph1, 1);
    // Panel12 is a read-out floating over the chart's top-left corner outside the layout.
    // pnlGraphResize keeps it there and raise keeps it above the chart, while mouse events pass
    // through it to the chart.
    Panel12 = new QLabel(pnlGraph);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFixedSize(167, 21);
    Panel12->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel12->setAutoFillBackground(true);
    Panel12->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel12->raise();
    Splitter1->addWidget(pnlGraph);

    buildStatistics();
    Splitter1->addWidget(pnlStatistic);
    // When the splitter resizes, the graph panel takes the change and the statistics panel keeps
    // its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(1);
    Splitter2->addWidget(pnlDataSets);
    Splitter2->addWidget(pnlRight);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // The starting widths 346 and 872 add up to the window's starting width of 1218.
    Splitter2->setSizes({346, 872});
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Splitter2);

    // Resize, move and show events of these two widgets drive pnlGraphResize through eventFilter.
    pnlGraph->installEventFilter(this);
    PESGraph1->installEventFilter(this);

    connect(PESGraph1, &plat::ChartWidget::clicked, this, &TfrmGraph::PESGraph1Click);
    connect(PESGraph1, &plat::ChartWidget::mouseMoved, this, &TfrmGraph::PESGraph1MouseMove);
    connect(PESGraph1, &plat::ChartWidget::annotationHotSpot, this,
            [this](int index, bool dbl) { PESGraph1GraphAnnotHotSpot(dbl, index); });
    connect(PESGraph1, &plat::ChartWidget::zoomedIn, this, &TfrmGraph::PESGraph1ZoomIn);
    connect(PESGraph1, &plat::ChartWidget::customizeDialogClosed, this,
            [this](bool) { PESGraph1CustomizeDlg(); });

    // The chart's design settings the program relies on until InitGraph sets it up.
    plat::ChartState& s = PESGraph1->state();
    s.zoomMode = plat::ZoomMode::HorzPlusVert;
    s.plottingMethod = plat::PlottingMethod::Line;
    s.gridLines = plat::GridLines::YPlusXAxis;
    s.showLegend = true;
    s.legendLocation = plat::LegendLocation::Top;
    s.allowGraphAnnotHotSpots = false;
    s.allowVertLineAnnotHotSpots = false;
    // The chart starts with one subset of four points until data replaces them.
    s.setSubsets(1);
    s.setPoints(4);
    PESGraph1->refresh();

    // FormCreate: the colour dialog starts at the annotation colour of this moment.
    if (TfrmMain* m = main()) m_colorDialogColor = uint32_t(m->AnnoColor) & 0xFFFFFFu;

    if (m_main) {
        // FormActivate runs only when the activated subwindow holds this graph.
        connect(m_main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w && w->widget() == this) FormActivate();
        });
    }
}

TfrmGraph::~TfrmGraph() = default;

TfrmMain* TfrmGraph::main() const {
    // Falls back to the global frmMain when no owner was given or the owner has been destroyed,
    // since the QPointer then reads as null.
    return m_main ? m_main.data() : frmMain.data();
}

bool TfrmGraph::isRealTime() const {
    // The test needs the exact title text. Any other caption is neither kind, so its close asks
    // nothing.
    return windowTitle() == kRealTimeCaption;
}

bool TfrmGraph::isDataLogger() const {
    return windowTitle() == kDataLoggerCaption;
}

void TfrmGraph::buildDataSets() {
    pnlDataSets = new QWidget(this);
    pnlDataSets->setObjectName(QStringLiteral("pnlDataSets"));
    pnlDataSets->setMinimumWidth(120);
    auto* l = new QVBoxLayout(pnlDataSets);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    StaticText1 = new QLabel(QStringLiteral("Data Sets"), pnlDataSets);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFrameShape(QFrame::Panel);
    StaticText1->setFrameShadow(QFrame::Sunken);
    StaticText1->setFont(sansFont(15));
    l->addWidget(StaticText1);

    // One row of six columns. Grid2Click treats a row as a data set only when its DATE cell has
    // text.
    Grid2 = new QTableWidget(1, 6, pnlDataSets);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->setFont(sansFont(15));
    Grid2->verticalHeader()->hide();
    Grid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid2->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid2->viewport()->setCursor(Qt::PointingHandCursor);
    Grid2->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:white}"));
    const char* headers[6] = {"Set", "DATE", "TIME", "Rate", "Nums", "Unit"};
    const int widths[6] = {25, 60, 60, 65, 40, 40};
    QStringList labels;
    for (int c = 0; c < 6; ++c)
        labels << QString::fromLatin1(headers[c]);
    Grid2->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < 6; ++c) {
        Grid2->setColumnWidth(c, widths[c]);
        // Row 1 starts with every cell empty.
        Grid2->setItem(0, c, new QTableWidgetItem(QString()));
    }
    // A click on any cell counts as a click on its row.
    connect(Grid2, &QTableWidget::cellClicked, this, [this](int, int) { Grid2Click(); });
    l->addWidget(Grid2, 1);
    pnlDataSets->hide();
}

void TfrmGraph::buildToolBar() {
    ToolBar1 = new QToolBar(pnlGraph);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->setFixedHeight(31);

    auto action = [this](const char* name, const char* icon, const char* hint) {
        QAction* a = ToolBar1->addAction(glyph(icon), QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(hint));
        return a;
    };
    // Both statistics toggles start checked, matching both panels being visible at the start.
    ToolButton1 = action("ToolButton1", "figures", "Toggle Graph Statistic");
    ToolButton1->setCheckable(true);
    ToolButton1->setChecked(true);
    connect(ToolButton1, &QAction::triggered, this, &TfrmGraph::ToolButton1Click);
    ToolButton2 = action("ToolButton2", "cursorstats", "Toggle Line Cursor Statistic");
    ToolButton2->setCheckable(true);
    ToolButton2->setChecked(true);
    connect(ToolButton2, &QAction::triggered, this, &TfrmGraph::ToolButton2Click);
    ToolBar1->addSeparator();

    // The group is exclusive, so checking one pointer mode unchecks the other two. The arrow is
    // the mode at the start.
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    ToolButton4 = action("ToolButton4", "arrow", "Normal Cursor");
    ToolButton5 = action("ToolButton5", "cross", "Draw A Cross On Graph");
    ToolButton9 = action("ToolButton9", "text", "Text");
    for (QAction* a : {ToolButton4, ToolButton5, ToolButton9}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    ToolButton4->setChecked(true);
    connect(ToolButton4, &QAction::triggered, this, &TfrmGraph::ToolButton4Click);
    connect(ToolButton5, &QAction::triggered, this, &TfrmGraph::ToolButton5Click);
    connect(ToolButton9, &QAction::triggered, this, &TfrmGraph::ToolButton9Click);
    ToolButton15 = action("ToolButton15", "colour", "Set Annotation Color");
    connect(ToolButton15, &QAction::triggered, this, &TfrmGraph::ToolButton15Click);
    ToolButton16 = action("ToolButton16", "blank", "");
    connect(ToolButton16, &QAction::triggered, this, &TfrmGraph::ToolButton16Click);
    ToolBar1->addSeparator();
    tbntSep3 = ToolBar1->addSeparator();
    tbntSep3->setObjectName(QStringLiteral("tbntSep3"));
    tbntClr = action("tbntClr", "clear", "Clear");
    connect(tbntClr, &QAction::triggered, this, &TfrmGraph::tbntClrClick);
    // Only the real-time graph shows them.
    tbntSep3->setVisible(false);
    tbntClr->setVisible(false);

    // Undo Zoom starts disabled because there is no zoom to undo yet.
    UndoZoom = new QPushButton(QStringLiteral("Undo Zoom"), ToolBar1);
    UndoZoom->setObjectName(QStringLiteral("UndoZoom"));
    UndoZoom->setFixedWidth(83);
    UndoZoom->setEnabled(false);
    connect(UndoZoom, &QPushButton::clicked, this, &TfrmGraph::UndoZoomClick);
    ToolBar1->addWidget(UndoZoom);

    chkSplit = new QCheckBox(QStringLiteral("Split"), ToolBar1);
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    chkSplit->setChecked(true);
    // A change made by code (opening a graph file) acts as the user's click does.
    connect(chkSplit, &QCheckBox::toggled, this, &TfrmGraph::chkSplitClick);
    ToolBar1->addWidget(chkSplit);

    Button1 = new QPushButton(QStringLiteral("Graph Option"), ToolBar1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Graph Customization"));
    connect(Button1, &QPushButton::clicked, this, &TfrmGraph::Button1Click);
    ToolBar1->addWidget(Button1);

    btnChangeScale = new QPushButton(QStringLiteral("Y Axis"), ToolBar1);
    btnChangeScale->setObjectName(QStringLiteral("btnChangeScale"));
    btnChangeScale->setToolTip(
        QStringLiteral("set the maximum and minimum extent of the left y axis."));
    connect(btnChangeScale, &QPushButton::clicked, this, &TfrmGraph::btnChangeScaleClick);
    ToolBar1->addWidget(btnChangeScale);

    Button3 = new QPushButton(QStringLiteral("Font"), ToolBar1);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button3, &QPushButton::clicked, this, &TfrmGraph::Button3Click);
    ToolBar1->addWidget(Button3);
}

void TfrmGraph::buildFigures() {
    pnlGraphStatistic = new QWidget(pnlGraph);
    pnlGraphStatistic->setObjectName(QStringLiteral("pnlGraphStatistic"));
    // Every child is placed through layouts, so the panel's height is fixed here and changed only
    // by placeFiguresButton.
    pnlGraphStatistic->setFixedHeight(kFiguresRowHeight);
    auto* rows = new QVBoxLayout(pnlGraphStatistic);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(l);
    m_figuresWrap = new QHBoxLayout;
    m_figuresWrap->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(m_figuresWrap);
    // m_figuresRow holds the figures. m_figuresWrap is the second row that placeFiguresButton may
    // move Button2 into.
    m_figuresRow = l;

    l->addWidget(new QLabel(QStringLiteral("Start Time"), pnlGraphStatistic));
    txtStartTime = figureBox(pnlGraphStatistic, "txtStartTime");
    txtStartTime->setMinimumWidth(150);
    l->addWidget(txtStartTime);
    l->addSpacing(12);
    l->addWidget(new QLabel(QStringLiteral("Sampling\nRate"), pnlGraphStatistic));

    pnlSamplingRate = new QWidget(pnlGraphStatistic);
    pnlSamplingRate->setObjectName(QStringLiteral("pnlSamplingRate"));
    auto* rate = new QHBoxLayout(pnlSamplingRate);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->setSpacing(2);
    ComboBox1 = rateBox(pnlSamplingRate, "ComboBox1");
    ComboBox2 = rateBox(pnlSamplingRate, "ComboBox2");
    rate->addWidget(ComboBox1);
    rate->addWidget(new QLabel(QStringLiteral(":"), pnlSamplingRate));
    rate->addWidget(ComboBox2);
    rate->addWidget(new QLabel(QStringLiteral("mm:ss"), pnlSamplingRate));
    // Only what the user chooses is a change; the creators and the statistics set them by code.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    // The rate boxes start disabled, so no rate can be picked until code enables the panel.
    pnlSamplingRate->setEnabled(false);
    l->addWidget(pnlSamplingRate);
    l->addSpacing(12);

    l->addWidget(new QLabel(QStringLiteral("Data No."), pnlGraphStatistic));
    txtDataNo = figureBox(pnlGraphStatistic, "txtDataNo", QStringLiteral("0"));
    txtDataNo->setMaximumWidth(80);
    l->addWidget(txtDataNo);
    l->addSpacing(12);
    Button2 = new QPushButton(QStringLiteral("Show MAX/MIN on Graph"), pnlGraphStatistic);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &TfrmGraph::Button2Click);
    l->addWidget(Button2);
    // The stretch is the first row's last item, and placeFiguresButton puts Button2 back just
    // before it.
    l->addStretch();
    m_figuresWrap->addStretch();
    // Every resize of the figures panel runs placeFiguresButton through eventFilter.
    pnlGraphStatistic->installEventFilter(this);
}

void TfrmGraph::placeFiguresButton() {
    // The figures take one row; in a window too narrow for it the button goes to a second row
    // below them rather than be squeezed until its caption is cut.
    const bool inFirst = m_figuresRow->indexOf(Button2) >= 0;
    // The button needs its own width, the row spacing before it and the 12 of spacing added after
    // Data No.
    const int buttonRoom = Button2->sizeHint().width() + m_figuresRow->spacing() + 12;
    // While the button sits in the first row, its width is already part of the row's minimum. From
    // the second row it is added, so both cases ask whether the full row fits.
    const int rowNeeds = m_figuresRow->minimumSize().width() + (inFirst ? 0 : buttonRoom);
    // The 12 taken off matches the panel's left and right margins of 6 each.
    const int room = pnlGraphStatistic->contentsRect().width() - 12;
    const bool wrap = rowNeeds > room;
    // Nothing moves when the button is already where the test puts it. This also keeps repeated
    // resizes from moving it back and forth.
    if (wrap == !inFirst) return;
    if (wrap) {
        m_figuresRow->removeWidget(Button2);
        m_figuresWrap->insertWidget(0, Button2);
        pnlGraphStatistic->setFixedHeight(2 * kFiguresRowHeight - 6);
    } else {
        m_figuresWrap->removeWidget(Button2);
        // count() - 1 places the button just before the trailing stretch.
        m_figuresRow->insertWidget(m_figuresRow->count() - 1, Button2);
        pnlGraphStatistic->setFixedHeight(kFiguresRowHeight);
    }
}

void TfrmGraph::buildStatistics() {
    pnlStatistic = new QWidget(Splitter1);
    pnlStatistic->setObjectName(QStringLiteral("pnlStatistic"));
    pnlStatistic->setMinimumHeight(60);
    pnlStatistic->resize(pnlStatistic->width(), 131);
    auto* g = new QGridLayout(pnlStatistic);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(3);
    // These hold pointers to the member pointers, so one loop fills the twelve boxes, with channel
    // c on grid row c.
    QLineEdit** maxes[4] = {&txtT1Max, &txtT2Max, &txtT3Max, &txtT4Max};
    QLineEdit** mins[4] = {&txtT1Min, &txtT2Min, &txtT3Min, &txtT4Min};
    QLineEdit** avgs[4] = {&txtT1Avg, &txtT2Avg, &txtT3Avg, &txtT4Avg};
    for (int c = 0; c < 4; ++c) {
        const QString t = QStringLiteral("T%1").arg(c + 1);
        g->addWidget(new QLabel(t + QStringLiteral(" MAX "), pnlStatistic), c, 0);
        *maxes[c] = figureBox(pnlStatistic, qPrintable(QStringLiteral("txt%1Max").arg(t)));
        g->addWidget(*maxes[c], c, 1);
        g->addWidget(new QLabel(QStringLiteral("MIN"), pnlStatistic), c, 2);
        *mins[c] = figureBox(pnlStatistic, qPrintable(QStringLiteral("txt%1Min").arg(t)));
        g->addWidget(*mins[c], c, 3);
        g->addWidget(new QLabel(QStringLiteral("AVG"), pnlStatistic), c, 4);
        *avgs[c] = figureBox(pnlStatistic, qPrintable(QStringLiteral("txt%1Avg").arg(t)),
                             QStringLiteral("***.* "));
        g->addWidget(*avgs[c], c, 5);
    }
    // The max and min columns get three times the stretch of the average column.
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 3);
    g->setColumnStretch(5, 1);
}

// ---- window events -------------------------------------------------------------------------

void TfrmGraph::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // FormShow runs only on the first show; the read-out is moved back over the chart on every
    // show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    pnlGraphResize();
}

void TfrmGraph::FormShow() {
    // Floating-point exceptions are masked on this platform already.
    ToolButton4->setChecked(true);
    // setChecked does not emit triggered, so the handler is called directly. It sets the arrow
    // pointer and the shared normal mode.
    ToolButton4Click();
}

void TfrmGraph::FormActivate() {
    // An active graph window disables "output to graph"; the table window enables it again when it
    // is activated.
    if (TfrmMain* m = main()) m->btnOutputToGraph->setEnabled(false);
}

void TfrmGraph::FormCloseQuery(bool& canClose) {
    // The message box and the save run modal loops, during which the main window or this window
    // can be destroyed. After each one, the handler returns if either is gone.
    QPointer<TfrmMain> m = main();
    if (!m) return;
    QPointer<TfrmGraph> self(this);
    // A Yes whose save was cancelled or failed is a Cancel: the data would go with the window.
    if (m->LoggerUnsaved && isDataLogger()) {
        const int answer =
            plat::MsgBox(QStringLiteral("Save DataLogger Data ?"),
                         plat::vbYesNoCancel | plat::vbQuestion, QStringLiteral("Confirm"));
        if (answer == plat::vbCancel) {
            canClose = false;
        } else if (answer == plat::vbYes) {
            // The flag is cleared before the save runs and set again only if the save fails.
            m->LoggerUnsaved = false;
            // A saveWindow hook, when set, is used instead of SaveGraphAs.
            const bool saved = graphWindowHooks().saveWindow ? graphWindowHooks().saveWindow(this)
                                                             : SaveGraphAs(PESGraph1);
            if (!m) return;
            if (!saved) m->LoggerUnsaved = true;
            canClose = saved;
        } else {
            canClose = true;
        }
        if (!self || !m) return;
    }
    // The title decides the kind, so a window is never both, and at most one of the two prompts
    // appears.
    if (m->RtUnsaved && isRealTime()) {
        const int answer =
            plat::MsgBox(QStringLiteral("Save Real-Time Graph ?"),
                         plat::vbYesNoCancel | plat::vbQuestion, QStringLiteral("Confirm"));
        if (answer == plat::vbCancel) {
            canClose = false;
        } else if (answer == plat::vbYes) {
            const bool saved = SaveGraphAs(PESGraph1);
            if (!m) return;
            if (saved) m->RtUnsaved = false;
            canClose = saved;
        } else {
            // With No, the real-time data is given up and its unsaved flag is cleared.
            m->RtUnsaved = false;
            canClose = true;
        }
    }
}

void TfrmGraph::FormClose() {
    TfrmMain* m = main();
    if (!m) return;
    // The logger window only drops its unsaved flag and its slot in the main window.
    if (isDataLogger()) {
        m->LoggerUnsaved = false;
        if (m->DataLoggerWindow == this) m->DataLoggerWindow = nullptr;
        return;
    }
    if (isRealTime()) {
        // Closing the real-time graph unchecks its menu item, frees its slot, stops recording and
        // resets the sample count.
        m->menu(QStringLiteral("RealTimeGraph1"))->setChecked(false);
        if (m->RealTimeGraphWindow == this) m->RealTimeGraphWindow = nullptr;
        m->setRunStopEnabled(m->Connected || m->btnRun->isEnabled(), false);
        m->Recording = false;
        m->SampleCount = 0;
    }
}

void TfrmGraph::closeEvent(QCloseEvent* e) {
    // Closing is the default, and FormCloseQuery can only turn it off.
    bool canClose = true;
    QPointer<TfrmGraph> self(this);
    FormCloseQuery(canClose);
    // If the query's modal loops destroyed this window, nothing of it may be touched, including
    // the event's answer.
    if (!self) return;
    if (!canClose) {
        e->ignore();
        return;
    }
    // FormClose runs only when the close goes ahead, so a cancelled close keeps the main window's
    // links to this window.
    FormClose();
    e->accept();
}

void TfrmGraph::showDataSetList(bool show) {
    pnlDataSets->setVisible(show);
}

void TfrmGraph::Grid2Click() {
    const int row = Grid2->currentRow();
    // currentRow is -1 when no row is current.
    if (row < 0) return;
    const QTableWidgetItem* date = Grid2->item(row, 1);
    // A row with no DATE text holds no data set, like the empty row made at construction.
    if (!date || date->text().isEmpty()) return;
    if (graphWindowHooks().showDataSet) graphWindowHooks().showDataSet(row);
}

bool TfrmGraph::eventFilter(QObject* o, QEvent* e) {
    // Panel12 follows the chart when the graph panel resizes, or when the chart moves, resizes or
    // is shown.
    if ((o == pnlGraph && e->type() == QEvent::Resize) ||
        (o == PESGraph1 &&
         (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)))
        pnlGraphResize();
    if (o == pnlGraphStatistic && e->type() == QEvent::Resize) placeFiguresButton();
    // No event is consumed here; each one goes on to its target.
    return QWidget::eventFilter(o, e);
}

void TfrmGraph::pnlGraphResize() {
    // Panel12 and the chart share pnlGraph as parent, so the chart's pos() is the label's target
    // in the same coordinates.
    Panel12->move(PESGraph1->pos());
    Panel12->raise();
}

// ---- statistics ------------------------------------------------------------------------------

void TfrmGraph::setRateBoxes(int seconds) {
    // The rate in seconds is split over the two boxes, and rateFromBoxes puts it back together.
    ComboBox1->setCurrentIndex(rateMinutesIndex(seconds));
    ComboBox2->setCurrentIndex(rateSecondsIndex(seconds));
}

int TfrmGraph::rateFromBoxes() const {
    // For example, indexes 2 and 30 give 150 seconds. A box with no current item reports -1, which
    // counts as 0.
    return std::max(ComboBox1->currentIndex(), 0) * 60 + std::max(ComboBox2->currentIndex(), 0);
}

void TfrmGraph::UpdateStatistics() {
    // All figures come from one statistics pass over the chart's state.
    const GraphStatistics g = computeGraphStatistics(PESGraph1->state());
    // With no points the start-time box is emptied instead of showing a time.
    txtStartTime->setText(g.points > 0 ? dateTimeText(g.startTime) : QString());
    setRateBoxes(g.intervalSeconds);
    txtDataNo->setText(QString::number(g.points));
    const auto maxes = maxBoxes();
    const auto mins = minBoxes();
    const auto avgs = avgBoxes();
    for (size_t c = 0; c < 4; ++c)
        maxes[c]->setText(g.channels[c].maximumText());
    for (size_t c = 0; c < 4; ++c)
        mins[c]->setText(g.channels[c].minimumText());
    for (size_t c = 0; c < 4; ++c)
        avgs[c]->setText(g.channels[c].averageText());
}

void TfrmGraph::ToolButton1Click() {
    pnlGraphStatistic->setVisible(ToolButton1->isChecked());
    // The chart's corner moves once the layout has run.
    if (pnlGraph->layout()) pnlGraph->layout()->activate();
    // Once the layout has run, the read-out is moved to the chart's new corner.
    pnlGraphResize();
}

void TfrmGraph::ToolButton2Click() {
    const bool down = ToolButton2->isChecked();
    pnlStatistic->setVisible(down);
    // The line-cursor toggle also shows or hides the chart's vertical line annotations, not only
    // the statistics panel.
    PESGraph1->state().showVertLineAnnotations = down;
    PESGraph1->refresh();
}

void TfrmGraph::Button2Click() {
    plat::TableAnnotation& t = PESGraph1->state().table;
    // There are 15 rows of two columns. Rows 0..2 hold start time, sampling and count. Then come
    // three rows per channel: 3..5 for T1 and so on up to row 14 for T4's average.
    t.setSize(15, 2);
    t.show = true;
    auto row = [&t](int r, const char* label, const QString& text) {
        t.setText(r, 0, QString::fromLatin1(label));
        t.setText(r, 1, text);
    };
    row(0, "Start Time:", txtStartTime->text());
    // The sampling row reads minutes text, ':' and seconds text, taken from the boxes as shown.
    row(1, "Sampling:", ComboBox1->currentText() + u':' + ComboBox2->currentText());
    row(2, "Data No:", txtDataNo->text());
    const char* labels[4][3] = {{"T1 MAX:", "T1 MIN:", "T1 AVG:"},
                                {"T2 MAX:", "T2 MIN:", "T2 AVG:"},
                                {"T3 MAX:", "T3 MIN:", "T3 AVG:"},
                                {"T4 MAX:", "T4 MIN:", "T4 AVG:"}};
    const auto maxes = maxBoxes();
    const auto mins = minBoxes();
    const auto avgs = avgBoxes();
    for (int c = 0; c < 4; ++c) {
        row(3 + 3 * c, labels[c][0], maxes[size_t(c)]->text());
        row(4 + 3 * c, labels[c][1], mins[size_t(c)]->text());
        row(5 + 3 * c, labels[c][2], avgs[size_t(c)]->text());
    }
    // The value column is red on every row, while the labels keep the table's default colour.
    for (int r = 0; r < 15; ++r)
        t.setColor(r, 1, QColor(255, 0, 0, 255));
    // Inside the plotting area at 550, 50 from its top-left corner; the user can move it.
    t.x = 550;
    t.y = 50;
    t.movable = true;
    t.backColor = QColor(255, 255, 255, 129);
    t.headerRows = 0;
    t.headerColumn = false;
    t.border = plat::TableBorder::Inset;
    t.textSize = 60;
    PESGraph1->refresh();
}

void TfrmGraph::Button3Click() {
    // The dialog lives on the stack with the main window as parent.
    QFontDialog dialog(main());
    QFont start(QStringLiteral("Tahoma"));
    start.setPixelSize(13);
    dialog.setCurrentFont(
        pnlGraphStatistic->font().family() == start.family() ? pnlGraphStatistic->font() : start);
    QPointer<TfrmGraph> self(this);
    const int rc = runModal(dialog);
    // Nothing changes if the window was destroyed during the dialog or the dialog was cancelled.
    if (!self || rc != QDialog::Accepted) return;
    const QFont f = dialog.currentFont();
    pnlGraphStatistic->setFont(f);
    pnlStatistic->setFont(f);
}

// ---- annotations and pointer modes -----------------------------------------------------------

void TfrmGraph::setPointerMode(plat::ChartPointer pointer, int mode) {
    // The mode is stored in the shared graphUnit state, so it steers clicks in every graph window,
    // while the pointer shape is set on this chart only.
    PESGraph1->setPointer(pointer);
    graphUnit().AnnotMode = mode;
}

void TfrmGraph::ToolButton4Click() {
    setPointerMode(plat::ChartPointer::Arrow, kAnnotNormal);
}

void TfrmGraph::ToolButton5Click() {
    setPointerMode(plat::ChartPointer::Cross, kAnnotCross);
}

void TfrmGraph::ToolButton9Click() {
    setPointerMode(plat::ChartPointer::Text, kAnnotText);
}

void TfrmGraph::PESGraph1Click(QPoint, double x, double y, bool insidePlot) {
    GraphUnitState& u = graphUnit();
    // In normal mode clicks place nothing.
    if (u.AnnotMode == kAnnotNormal) return;
    // The cross pointer's hot spot is the middle of its cross and the text pointer's the middle
    // of its beam, so the mark goes where the click was, without an offset.
    if (!insidePlot) return;
    TfrmMain* m = main();
    const QColor colour =
        visibleMarkColour(m ? uint32_t(m->AnnoColor) : 0u, PESGraph1->state().graphBackColor);
    // Marks that came with a graph file or the template keep theirs.
    u.LastAnnot = std::max(u.LastAnnot, highestAnnotationIndex(PESGraph1->state()));
    if (u.AnnotMode == kAnnotCross) {
        // A new index is one above the highest in use. On a chart whose highest mark is 4, the
        // next cross gets index 5.
        ++u.LastAnnot;
        PESGraph1->state().setGraphAnnotation(
            u.LastAnnot, {plat::AnnotationType::Cross, x, y, QString(), colour});
    } else if (u.AnnotMode == kAnnotText) {
        QPointer<TfrmGraph> self(this);
        TfrmAnnoEdit dialog(main());
        const int rc = runModal(dialog);
        // If the window went away during the dialog, neither its chart nor the dialog's result is
        // used.
        if (!self) return;
        if (rc == QDialog::Accepted) {
            // The dialog let window messages through: another window may have placed a mark.
            u.LastAnnot = std::max(u.LastAnnot, highestAnnotationIndex(PESGraph1->state()));
            ++u.LastAnnot;
            PESGraph1->state().setGraphAnnotation(
                u.LastAnnot, {plat::AnnotationType::None, x, y, dialog.Edit1->text(), colour});
        }
    }
    // The chart is refreshed even when the text dialog was cancelled.
    PESGraph1->refresh();
}

void TfrmGraph::PESGraph1GraphAnnotHotSpot(bool doubleClick, int index) {
    // Single clicks do nothing. A double click blanks the mark by setting type None and empty
    // text, and its index stays used.
    if (!doubleClick) return;
    plat::ChartState& s = PESGraph1->state();
    s.setGraphAnnotationType(index, plat::AnnotationType::None);
    s.setGraphAnnotationText(index, QString());
    PESGraph1->refresh();
}

void TfrmGraph::ToolButton15Click() {
    GraphUnitState& u = graphUnit();
    plat::ColourRequest request;
    // The dialog opens at the colour last chosen in this window. The custom colours are shared by
    // all graph windows.
    request.initial = m_colorDialogColor;
    request.custom = u.customColours;
    request.owner = main();
    QPointer<TfrmGraph> self(this);
    const std::optional<plat::ColourAnswer> answer = plat::ChooseColor(request);
    if (!self || !answer) return;
    // Only the 24-bit RGB part of the answer is kept.
    const uint32_t chosen = answer->colour & 0xFFFFFFu;
    u.customColours = answer->custom;
    m_colorDialogColor = chosen;
    plat::ChartState& s = PESGraph1->state();
    u.LastAnnot = std::max(u.LastAnnot, highestAnnotationIndex(s));
    const QColor colour = visibleMarkColour(chosen, s.graphBackColor);
    // Every existing mark up to LastAnnot is recoloured, not only new ones.
    for (int i : markIndexesUpTo(s, u.LastAnnot))
        s.setGraphAnnotationColor(i, colour);
    // The choice also becomes the main window's annotation colour, which new marks in every graph
    // window start from.
    if (TfrmMain* m = main()) m->AnnoColor = int(chosen);
    PESGraph1->refresh();
}

void TfrmGraph::ToolButton16Click() {
    plat::ChartState& s = PESGraph1->state();
    GraphUnitState& u = graphUnit();
    u.LastAnnot = std::max(u.LastAnnot, highestAnnotationIndex(s));
    // Only texts are cleared and types stay, so crosses remain while text marks disappear.
    for (int i : markIndexesUpTo(s, u.LastAnnot))
        s.setGraphAnnotationText(i, QString());
    PESGraph1->refresh();
}

void TfrmGraph::PESGraph1MouseMove(QPoint, double x, double y, bool insidePlot) {
    // The read-out always reads axis 0, wherever the pointer is.
    if (!insidePlot) return;
    // The read-out shows the reading text, then '@', then the time text.
    Panel12->setText(readingText(y) + u'@' + timeText(x));
}

void TfrmGraph::enableMarksForLayout() {
    // Only the cross and text tools follow this test; the arrow tool stays enabled in every
    // layout.
    const bool whole = axisZeroTakesWholeHeight(PESGraph1->state());
    ToolButton5->setEnabled(whole);
    ToolButton9->setEnabled(whole);
}

} // namespace kavex
