// The Window menu's four arrangements of the child windows, and the main window's resize
// handler: a minimum size in the normal state, and the default arrangement in whatever inner
// size the main window has.

#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

namespace velmora {

namespace {

constexpr double kDesignWidth = 12000;
constexpr double kDesignHeight = 8850;
constexpr double kReadingColumn = 4040;
constexpr double kGraphHeight = 4575;

// A value a table leaves as it was.
constexpr double kKept = -1;

struct Place {
    double left, top, width, height;
};

// Writes a child's geometry in the order Top, Left, Height, Width (or Left, Top, Height, Width),
// leaving out kept values; each write runs the child's own resize handler.
void write(plat::VbForm& f, const Place& p, bool leftFirst = false) {
    auto top = [&] {
        if (p.top != kKept) f.setTop(p.top);
    };
    auto left = [&] {
        if (p.left != kKept) f.setLeft(p.left);
    };
    if (leftFirst) {
        left();
        top();
    } else {
        top();
        left();
    }
    if (p.height != kKept) f.setHeight(p.height);
    if (p.width != kKept) f.setWidth(p.width);
}

bool wideTable() {
    return Module1.work_mode == kModeLogger || Module1.work_mode == kModeFile;
}

// The default arrangement in an inner area of W x H twips at the ratios w and h. The Window
// command and the resize handler both lay it out, so that the reading window always meets the
// table's own size rule at W - 4040 w and reaches the bottom of the work area, whatever size
// the window system gave the main window.
struct DefaultPlaces {
    Place reading, table, graph, review;
};

DefaultPlaces defaultPlaces(double W, double H, double w, double h) {
    const double column = kReadingColumn * w;
    const double graphHeight = kGraphHeight * h;
    return {{W - column, 0, column, H},
            {0, graphHeight, wideTable() ? W : W - column, H - graphHeight},
            {0, 0, W - column, graphHeight},
            {0, 0, W, graphHeight}};
}

void redrawRealTimeGraph() {
    frmGraph& g = *forms::frmGraph;
    g.RE_display();
    g.data();
}

} // namespace

void MainFm::arrange(const char* mark, int kind) {
    for (const char* name : {"mncascade", "mnhorizontal", "mnvertical", "mnArr_icons"})
        if (plat::VbMenu* m = menu(QLatin1String(name))) m->setChecked(qstrcmp(name, mark) == 0);
    setWindowState_(plat::vbNormal);
    setLeft(-60);
    setTop(-60);
    setWidth(kDesignWidth);
    setHeight(kDesignHeight);
    const double h = Height() / kDesignHeight;
    const double w = Width() / kDesignWidth;
    h_ratio = float(h);
    w_ratio = float(w);
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    const double tableWidth = wideTable() ? W : W - kReadingColumn * w;

    FmGrid& table = *forms::FmGrid;
    frmGraph& graph = *forms::frmGraph;
    frmgraph2& review = *forms::frmgraph2;
    FmMo& reading = *forms::FmMo;
    auto place = [](plat::VbForm& f, const Place& p, bool activate) {
        if (activate && f.Visible()) f.SetFocus();
        f.setWindowState_(plat::vbNormal);
        write(f, p);
    };

    if (kind == kDefault) {
        const DefaultPlaces d = defaultPlaces(W, H, w, h);
        place(graph, d.graph, false);
        redrawRealTimeGraph();
        if (review.Visible()) place(review, d.review, false);
        place(table, d.table, false);
        place(reading, d.reading, false);
        return;
    }

    // Cascade, Horizontal and Vertical activate the visible windows one after the other.
    const double tableHeight = H - (kind == kVertical ? 4800 : kGraphHeight) * h;
    place(table, {0, 0, tableWidth, tableHeight}, true);
    if (graph.Visible()) {
        const Place p =
            kind == kCascade ? Place{1000 * w, 1500 * h, W - kReadingColumn * w, kGraphHeight * h}
            : kind == kHorizontal ? Place{0, 1400 * h, W - kReadingColumn * w, kKept}
                                  : Place{2400 * w, 0, W - kReadingColumn * w, kGraphHeight * h};
        place(graph, p, true);
        redrawRealTimeGraph();
    }
    if (review.Visible()) {
        const Place p = kind == kCascade      ? Place{0, 1500 * h, W, kGraphHeight * h}
                        : kind == kHorizontal ? Place{0, 1400 * h, W, kGraphHeight * h}
                                              : Place{2400 * w, 0, W - 2400 * w, kGraphHeight * h};
        place(review, p, true);
    }
    const Place p = kind == kCascade      ? Place{7600 * w, 2800 * h, kReadingColumn * w, H}
                    : kind == kHorizontal ? Place{0, 2800 * h, kReadingColumn * w, H}
                                          : Place{7780 * w, 0, kReadingColumn * w, H};
    place(reading, p, true);
}

void MainFm::mncascade_Click() {
    arrange("mncascade", kCascade);
}

void MainFm::mnhorizontal_Click() {
    arrange("mnhorizontal", kHorizontal);
}

void MainFm::mnvertical_Click() {
    arrange("mnvertical", kVertical);
}

void MainFm::mnArr_icons_Click() {
    arrange("mnArr_icons", kDefault);
}

void MainFm::Form_Resize() {
    if (WindowState() == plat::vbMinimized) return;
    // The minimum holds for the window a user sees; until it is shown its load gives the size.
    if (WindowState() == plat::vbNormal && Visible()) {
        // The writes do not run this handler again (a handler never re-enters itself), so both
        // sides are put in order here and the children laid out below in the size they make.
        if (Width() < kDesignWidth) setWidth(kDesignWidth);
        if (Height() < kDesignHeight) setHeight(kDesignHeight);
    }
    const double h = Height() / kDesignHeight;
    const double w = Width() / kDesignWidth;
    h_ratio = float(h);
    w_ratio = float(w);
    const double W = ScaleWidth();
    const double H = ScaleHeight();

    // A minimized child stays where it is; a maximized one is placed and maximized again.
    auto lay = [](plat::VbForm* f, const Place& p, bool leftFirst) {
        if (!f || f->WindowState() == plat::vbMinimized) return;
        const bool maximized = f->WindowState() == plat::vbMaximized;
        if (maximized) f->setWindowState_(plat::vbNormal);
        write(*f, p, leftFirst);
        if (maximized) f->setWindowState_(plat::vbMaximized);
    };
    // Children that were never loaded have nothing to lay out yet; their loads place them.
    const DefaultPlaces d = defaultPlaces(W, H, w, h);
    lay(forms::FmMo.peek(), d.reading, true);
    lay(forms::FmGrid.peek(), d.table, false);
    if (frmGraph* g = forms::frmGraph.peek()) {
        lay(g, d.graph, false);
        g->RE_display();
        if (g->Visible()) g->data();
    }
    lay(forms::frmgraph2.peek(), d.review, false);
}

} // namespace velmora
