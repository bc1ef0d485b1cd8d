#include "velmora/table/fmgrid.h"

#include "platform/relayout.h"

#include "velmora/settings/colour_box.h"

#include "platform/vbfmt.h"

#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

namespace {
constexpr double kGraphAreaHeight = 4575; // at the main window's design height 8850
constexpr double kReadingColumn = 4040;   // at the main window's design width 12000
// The window measures across in its own units: its design inner width of 7665 twips spans
// 8874.104 of them. Down it measures in twips.
constexpr double kTwipsPerUnit = 0.8637492;
constexpr float kDesignUnits = 8874.104f;
constexpr double kPanelUnits = 2330; // the left panel, and the grid's left edge
// The left panel, in twips: the list title, the four max/min rows and the search row, whose
// heights together leave the rest of the panel to the list.
constexpr double kTitleHeight = 200;
constexpr double kRowHeight = 285;
constexpr double kSearchRowHeight = 255;
constexpr double kRowsHeight = 1425;
constexpr double kPanelFontSize = 8;
// The search box inside its row.
constexpr double kSearchBoxLeft = 680;
constexpr double kSearchBoxTop = 20;

// The list's title is drawn 2150 twips wide at the design size, wider than the panel that
// holds it; it keeps to the panel.
double titleWidth(double panelWidth, double ratio) {
    return std::min(2150 * ratio, panelWidth);
}
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kHighlight = 0x8000000D; // system highlight colour
constexpr uint32_t kChannelBack = 0xFFFF80;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kCentred = 4; // the grid's centre-centre alignment

constexpr std::array<int, 10> kFixedWidths = {450, 940, 700, 520, 520, 520, 520, 560, 560, 360};
constexpr std::array<int, 10> kScaledWidths = {430, 900, 680, 480, 480, 480, 480, 520, 520, 360};

QFont labelFont(const QString& family, bool bold, bool black = false) {
    QFont f(family);
    f.setPointSizeF(8.25);
    if (black)
        f.setWeight(QFont::Black);
    else if (bold)
        f.setBold(true);
    return f;
}

// The largest size, at most `points` and in quarter points, at which `font` passes `fits`.
double largestFitting(QFont font, double points,
                      const std::function<bool(const QFontMetricsF&)>& fits) {
    constexpr double kSmallest = 1;
    double size = points;
    font.setPointSizeF(size);
    while (size > kSmallest && !fits(QFontMetricsF(font))) {
        size = std::max(kSmallest, size - 0.25);
        font.setPointSizeF(size);
    }
    return size;
}

void setPointSize(QWidget& w, double size) {
    QFont f = w.font();
    f.setPointSizeF(size);
    if (w.font() != f) w.setFont(f);
}

// The size at which each of `texts` fits inside the label's frame and margins.
double fittingLabelSize(const plat::VbLabel& l, const QStringList& texts, double points) {
    const QRect box = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
    return largestFitting(l.font(), points, [&](const QFontMetricsF& m) {
        for (const QString& text : texts)
            if (!text.isEmpty() &&
                (m.horizontalAdvance(text) > box.width() || m.height() > box.height()))
                return false;
        return true;
    });
}

void fitLabel(plat::VbLabel& l, double points) {
    setPointSize(l, fittingLabelSize(l, {l.text()}, points));
}

// The same for a borderless text box and the widest text it takes. The box keeps a margin of
// its own around the line (one pixel above and below, two beside).
void fitBox(QLineEdit& box, const QString& widest, double points) {
    const QRect inner = box.contentsRect().adjusted(2, 1, -2, -1);
    setPointSize(box, largestFitting(box.font(), points, [&](const QFontMetricsF& m) {
                     return m.horizontalAdvance(widest) <= inner.width() &&
                            m.height() <= inner.height();
                 }));
}

// The set list's font, at most `points`, so that the longest name the program gives a set
// shows whole beside the list's scroll bar.
void fitList(QListWidget& list, const QString& widest, double points) {
    const QStyle* style = list.style();
    const int itemMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int room = list.width() - 2 * list.frameWidth() -
                     style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) -
                     2 * itemMargin;
    setPointSize(list, largestFitting(list.font(), points, [&](const QFontMetricsF& m) {
                     return m.horizontalAdvance(widest) <= room;
                 }));
}

// The widest texts each column of the table takes: record numbers up to 9999, dates, times,
// readings of up to four digits or three and a sign, differences of up to four digits and a
// sign, and the units.
const std::vector<QStringList>& widestCells() {
    static const std::vector<QStringList> widest = [] {
        const QStringList reading = {QStringLiteral("0000.0"), QStringLiteral("-000.0")};
        const QStringList difference = {QStringLiteral("-0000.0")};
        return std::vector<QStringList>{{QStringLiteral("0000")},
                                        {QStringLiteral("0000/00/00")},
                                        {QStringLiteral("00:00:00")},
                                        reading,
                                        reading,
                                        reading,
                                        reading,
                                        difference,
                                        difference,
                                        {QString::fromUtf8("\u00B0C"), QString::fromUtf8("\u00B0F"),
                                         QString::fromUtf8("\u00B0K")}};
    }();
    return widest;
}

plat::VbLabel* label(QWidget* parent, const QString& name, const QString& caption,
                     const QString& tag = {}) {
    auto* l = new plat::VbLabel(parent, caption);
    l->setObjectName(name);
    if (!tag.isEmpty()) l->setTag(tag);
    return l;
}
} // namespace

const std::array<QString, 10> kGridHeaders = {QStringLiteral("NO"),    QStringLiteral("Date"),
                                              QStringLiteral("Time"),  QStringLiteral("T1"),
                                              QStringLiteral("T2"),    QStringLiteral("T3"),
                                              QStringLiteral("T4"),    QStringLiteral("T1-T2"),
                                              QStringLiteral("T3-T4"), QStringLiteral("Unit")};

std::array<int, 10> grid_col_widths(float col_ratio) {
    if (!(col_ratio >= 1.1f)) return kFixedWidths; // NaN too
    std::array<int, 10> widths{};
    for (size_t c = 0; c < widths.size(); ++c) {
        // Single precision and halves to even, as the width property rounds.
        const float w = float(kScaledWidths[c]) * col_ratio;
        widths[c] = w < 2e9f ? int(std::nearbyint(w)) : kScaledWidths[c];
    }
    return widths;
}

FmGrid::FmGrid(QMdiArea* area)
    : plat::VbForm(QStringLiteral("FmGrid"), area) {
    setCaption(tr("Tabular"));
    plat::setTagOf(this, QStringLiteral("1052"));
    QWidget* c = client();

    // The left panel (twips inside it).
    Picture2 = new QWidget(c);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    plat::moveTwips(Picture2, 0, 0, 2013, 2370);
    Label6 = label(Picture2, QStringLiteral("Label6"), QStringLiteral("Data File"),
                   QStringLiteral("1130"));
    Label6->setAlignment(Qt::AlignCenter);
    Label6->Move(0, 0, titleWidth(plat::widthTwips(Picture2), 1), kTitleHeight);
    List1 = new plat::VbListBox(Picture2);
    List1->setObjectName(QStringLiteral("List1"));
    List1->Move(0, 200, 1980, 760);
    List1->onClick = [this] { List1_Click(); };
    List1->onRightPress = [this] { List1_MouseDown(2, 0, 0, 0); };

    constexpr std::array<double, 4> rowTops = {960, 1240, 1530, 1820};
    const QFont heavy = labelFont(QStringLiteral("Arial Black"), false, true);
    const QFont bold = labelFont(QStringLiteral("MS Sans Serif"), true);
    for (int i = 0; i < 4; ++i) {
        const auto n = size_t(i);
        QWidget* row = Picture1[n] = new QWidget(Picture2);
        row->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        plat::moveTwips(row, 0, rowTops[n], 1980, 285);

        Label1[n] =
            label(row, QStringLiteral("Label1_%1").arg(i), QStringLiteral("T%1").arg(i + 1));
        Label1[n]->setBackColor(kChannelBack);
        Label1[n]->setFont(heavy);
        Label1[n]->setAlignment(Qt::AlignCenter);
        Label1[n]->Move(0, 0, 260, 260);

        Label2[n] = label(row, QStringLiteral("Label2_%1").arg(i), QStringLiteral("Max"),
                          QStringLiteral("1131"));
        Label3[n] = label(row, QStringLiteral("Label3_%1").arg(i), QStringLiteral("Min"),
                          QStringLiteral("1132"));
        for (plat::VbLabel* l : {Label2[n], Label3[n]}) {
            l->setForeColor(kWhite);
            l->setBackColor(kHighlight);
            l->setFont(bold);
            l->setAlignment(Qt::AlignCenter);
        }
        Label2[n]->Move(260, 10, 380, 235);
        Label3[n]->Move(1110, 10, 380, 235);
        Label2[n]->onClick = [this, i] { Label2_Click(i); };
        Label3[n]->onClick = [this, i] { Label3_Click(i); };

        Label20[n] = label(row, QStringLiteral("Label20_%1").arg(i), {});
        Label21[n] = label(row, QStringLiteral("Label21_%1").arg(i), {});
        for (plat::VbLabel* l : {Label20[n], Label21[n]})
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label20[n]->Move(630, 10, 460, 240);
        Label21[n]->Move(1500, 10, 440, 240);

        // Value holders that the user never sees.
        Label7[n] = label(c, QStringLiteral("Label7_%1").arg(i), {});
        Label7[n]->setVisible_(false);
    }

    QWidget* search = Picture1[4] = new QWidget(Picture2);
    search->setObjectName(QStringLiteral("Picture1_4"));
    plat::moveTwips(search, 0, 2100, 1980, 255);
    Label4 =
        label(search, QStringLiteral("Label4"), QStringLiteral("Search"), QStringLiteral("1139"));
    Label4->setBackColor(kGreen);
    Label4->setFont(heavy);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label4->Move(0, -10, 660, 255);
    Label4->onClick = [this] { Label4_Click(); };
    Text1 = new plat::VbTextBox(search);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(4);
    Text1->setFrame(false);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFont(bold);
    Text1->Move(kSearchBoxLeft, kSearchBoxTop, 800, kSearchRowHeight - kSearchBoxTop);
    Text1->onKeyPress = [](int& key) { Text1_KeyPress(key); };
    // The empty menu in place of the edit menu, so nothing is pasted past the key filter.
    Text1->onRightClick = [] {
        if (MainFm* main = forms::MainFm.peek()) main->PopupMenu(QStringLiteral("Mblank"));
    };

    MSFlexGrid1 = new plat::VbFlexGrid(c);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The window is narrow at its design size: the scroll bar would cover the Unit column.
    MSFlexGrid1->setColumnsFitView(true);
}

void FmGrid::Text1_KeyPress(int& keyAscii) {
    if ((keyAscii < '0' || keyAscii > '9') && keyAscii != 8) keyAscii = 0;
}

void FmGrid::fitCaptions() {
    for (const auto* labels : {&Label2, &Label3})
        for (plat::VbLabel* l : *labels)
            fitLabel(*l, kPanelFontSize);
    // The maximum and minimum values share one size, the one at which the widest of them fits
    // every box, so that "1234.5" is not drawn smaller than "25.3" beside it.
    QStringList shown;
    for (const auto* labels : {&Label20, &Label21})
        for (const plat::VbLabel* l : *labels)
            shown << l->text();
    double values = kPanelFontSize;
    for (const auto* labels : {&Label20, &Label21})
        for (const plat::VbLabel* l : *labels)
            values = std::min(values, fittingLabelSize(*l, shown, kPanelFontSize));
    for (const auto* labels : {&Label20, &Label21})
        for (plat::VbLabel* l : *labels)
            setPointSize(*l, values);
    fitLabel(*Label6, kPanelFontSize);
    fitBox(*Text1, QStringLiteral("9999"), kPanelFontSize);
    fitList(*List1, QStringLiteral("000_00000000_000000"), kPanelFontSize);
}

void FmGrid::applyTableFont() {
    plat::VbFlexGrid& grid = *MSFlexGrid1;
    const fmOption& options = *forms::fmOption;
    grid.setFontName(options.Combo2[0]->Text());
    // The chosen size grows and shrinks with the window, as the columns do; the set-up and every
    // later layout pass give the same size, so it never depends on which of them ran last.
    const double ratio = col_ratio > 0 ? double(col_ratio) : 1.0;
    const double wanted = vb::Val(options.Combo2[1]->Text()) * ratio;
    grid.setFontSize(grid.fittingFontSize(wanted, widestCells()));
}

double FmGrid::modeWidth() const {
    const MainFm& main = *forms::MainFm;
    bool running = main.mnrun && main.mnrun->Checked();
    if ((Module1.work_mode == kModeLogger || Module1.work_mode == kModeFile) && !running)
        return main.ScaleWidth();
    return main.ScaleWidth() - kReadingColumn * main.Width() / 12000.0;
}

void FmGrid::Form_Load() {
    const MainFm& main = *forms::MainFm;
    double top = kGraphAreaHeight * main.Height() / 8850.0;
    Move(0, top, modeWidth(), main.ScaleHeight() - top);
    msfl_set();
    Module1.type_letters = {"K", "J", "T", "E", "R", "S", "N"};
    std::copy(kMonthDays.begin(), kMonthDays.end(), month_days.begin());
    Module1.list_lock = kFalse;
}

void FmGrid::msfl_set() {
    plat::VbFlexGrid& grid = *MSFlexGrid1;
    // Rows beyond the empty last row go; row 1 keeps its text (callers empty it themselves).
    grid.setCols(10);
    grid.setRows(2);
    place_grid();

    // The grid's colours, lines and font come from the options window.
    fmOption& options = *forms::fmOption;
    if (options.Check3[0]->Value() == 1) {
        // The last ticked style wins; none ticked leaves the style as it was.
        for (int style = 1; style <= 3; ++style)
            if (options.Check3[size_t(style)]->Value() == 1) grid.setGridLines(style);
    } else {
        grid.setGridLines(0);
    }
    grid.setBackColor(options.Check4->Value() == 1 ? options.Picture8->BackColor() : 0xFFFFFFu);
    applyTableFont();

    for (int c = 0; c < 10; ++c)
        grid.setColAlignment(c, kCentred);
    // The header texts are the same in every language and always 8 points.
    for (int c = 0; c < 10; ++c) {
        grid.setTextMatrix(0, c, kGridHeaders[size_t(c)]);
        grid.setRow(0);
        grid.setCol(c);
        grid.setCellFontSize(8);
    }
    grid.setRow(1);
    grid.setCol(0);
}

void FmGrid::place_grid() {
    const QSizeF client(ScaleWidth(), ScaleHeight());
    const double inner = client.width();
    col_ratio = float(inner / kTwipsPerUnit) / kDesignUnits;
    if (!std::isfinite(col_ratio) || col_ratio < 0) col_ratio = 0;
    // The panel takes its share of the width, and the grid the rest, to the window's edges.
    const double panel = kPanelUnits * double(col_ratio) * kTwipsPerUnit;
    plat::moveTwips(Picture2, 0, 0, panel, std::max(0.0, client.height()));
    MSFlexGrid1->Move(panel, 0, std::max(0.0, inner - panel), std::max(0.0, client.height()));
    const std::array<int, 10> widths = grid_col_widths(col_ratio);
    for (int c = 0; c < 10 && c < MSFlexGrid1->Cols(); ++c)
        MSFlexGrid1->setColWidth(c, widths[size_t(c)]);
}

void FmGrid::Form_QueryUnload(int& cancel, int unloadMode) {
    MainFm& main = *forms::MainFm;
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        if (auto* m = main.menu(QStringLiteral("mntab"))) m->setChecked(false);
        cancel = 1;
        return;
    }
    re_AutoSave();
    if (auto* m = main.menu(QStringLiteral("mntab"))) m->setChecked(false);
}

void FmGrid::Form_Resize() {
    if (WindowState() == plat::vbMinimized || !forms::MainFm.isLoaded()) return;
    const MainFm& main = *forms::MainFm;
    if (main.WindowState() == plat::vbMinimized) return;
    ResizeAll(*this);
}

std::vector<QWidget*> FmGrid::outOfSightHolders() const {
    std::vector<QWidget*> holders(Label7.begin(), Label7.end());
    for (const auto* labels : {&Label9, &Label10, &Label11, &Label12})
        holders.insert(holders.end(), labels->begin(), labels->end());
    for (const auto* boxes : {&Text3, &Text4, &Text5, &Text6})
        holders.insert(holders.end(), boxes->begin(), boxes->end());
    return holders;
}

void FmGrid::ResizeAll(FmGrid& form) {
    const MainFm& main = *forms::MainFm;
    form.h_ratio = float(main.Height() / 8850.0);
    form.w_ratio = float(main.Width() / 12000.0);
    // The user cannot size the window in its normal state: the main window decides. Writing
    // the size runs this handler again from inside, which the form's re-entry guard skips;
    // the rest of this pass sees the new size.
    if (form.WindowState() == plat::vbNormal)
        form.Move(form.Left(), form.Top(), form.modeWidth(),
                  main.ScaleHeight() - kGraphAreaHeight * double(form.h_ratio));

    // The panel, the grid and its columns for the client width.
    form.place_grid();
    const double r = double(form.col_ratio);
    form.applyTableFont();

    // Inside the left panel everything measures in twips; widths follow col_ratio.
    const auto place = [](QWidget* w, double left, double top, double width, double height) {
        plat::moveTwips(w, left, top, width, height);
        plat::setFontSizeOf(w, kPanelFontSize);
    };
    place(form.Label6, 0, 0, titleWidth(plat::widthTwips(form.Picture2), r), kTitleHeight);
    // The list takes what the title and the five rows leave. A window too low for the rows
    // gets an empty list rather than a negative height, which would keep the old one.
    const double listHeight =
        std::max(0.0, plat::heightTwips(form.Picture2) - kTitleHeight - kRowsHeight);
    place(form.List1, 0, kTitleHeight, 1980 * r, listHeight);
    for (size_t i = 0; i < 4; ++i) {
        plat::moveTwips(form.Picture1[i], 0, plat::topTwips(form.Picture1[i]), 1980 * r,
                        kRowHeight);
        place(form.Label1[i], 0, 0, 260 * r, 260);
        place(form.Label2[i], 260 * r, 10, 380 * r, 235);
        place(form.Label3[i], 1110 * r, 10, 380 * r, 235);
        place(form.Label20[i], 630 * r, 10, 460 * r, 240);
        place(form.Label21[i], 1500 * r, 10, 440 * r, 240);
    }
    // The four max/min rows and the search row stacked under the list.
    const double firstRow = plat::heightTwips(form.List1) + plat::heightTwips(form.Label6);
    for (size_t k = 0; k < 5; ++k)
        plat::moveTwips(form.Picture1[k], plat::leftTwips(form.Picture1[k]),
                        firstRow + double(k) * plat::heightTwips(form.Picture1[0]),
                        plat::widthTwips(form.Picture1[k]), plat::heightTwips(form.Picture1[k]));
    plat::moveTwips(form.Picture1[4], 0, plat::topTwips(form.Picture1[4]), 1980 * r,
                    kSearchRowHeight);
    place(form.Label4, 0, -10, 660 * r, 255);
    // The box ends with its row, so that its lower edge is not cut off.
    place(form.Text1, kSearchBoxLeft * r, kSearchBoxTop, 800 * r, kSearchRowHeight - kSearchBoxTop);
    form.fitCaptions();

    // Out of sight to the right of the client area, whatever its width.
    const std::vector<QWidget*> holders = form.outOfSightHolders();
    if (form.m_holderLeft.size() != holders.size()) {
        form.m_holderLeft.clear();
        for (const QWidget* w : holders)
            form.m_holderLeft.push_back(plat::leftTwips(w));
    }
    for (size_t i = 0; i < holders.size(); ++i)
        plat::moveTwips(holders[i], form.m_holderLeft[i] * r, plat::topTwips(holders[i]),
                        plat::widthTwips(holders[i]), plat::heightTwips(holders[i]));
}

} // namespace velmora
