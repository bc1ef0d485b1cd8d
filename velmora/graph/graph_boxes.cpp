// The boxes beside the plot: the page, the records a division, the bottom value and the units
// a division, with their key filter, their change rules (which correct the box in place and
// redraw), the spin buttons, the Auto boxes and the curve boxes.
//
// A rule that writes its own box runs again, nested, on the new text before it goes on, and
// then continues with the box's new text; every rule below relies on that.

#include "platform/flexgrid.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/graph/graph_rules.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <cmath>

namespace velmora {

namespace {

constexpr int kBackspace = 8;
constexpr double kBottomLimit = 9999;

// A number with an optional leading sign, as the boxes take it.
bool isNumber(const QString& text) {
    return vb::IsNumericStrict(text);
}

// The whole part of a value as box text.
QString wholeText(double v) {
    return QString::number(static_cast<long long>(std::trunc(v)));
}

} // namespace

int GraphWindow::gridRows() {
    return forms::FmGrid->MSFlexGrid1->Rows();
}

int GraphWindow::lastPage() const {
    return graph::last_page(gridRows(), boxValue(2));
}

void GraphWindow::setBox(int index, const QString& text) {
    Text1[size_t(index)]->setText_(text);
}

// ---- typing and the right button ----

void GraphWindow::Text1_KeyPress(int index, int& keyAscii) {
    if (keyAscii == kBackspace) return;
    if (keyAscii >= '0' && keyAscii <= '9') return;
    if (keyAscii == '-' && index == 3) return;
    keyAscii = 0;
}

void GraphWindow::Text1_MouseDown(int index, int button) {
    Q_UNUSED(index);
    // No edit menu on the boxes: the empty menu takes its place.
    if (button != plat::vbRightButton) return;
    if (MainFm* main = forms::MainFm.peek()) main->PopupMenu(QStringLiteral("Mblank"));
}

// ---- change rules ----

void GraphWindow::Text1_Change(int index) {
    // While the table holds no data row the boxes keep whatever they are given.
    if (gridRows() < 3) return;
    switch (index) {
    case 0:
        pageRule();
        break;
    case 2:
        intervalRule();
        break;
    case 3:
        bottomRule();
        break;
    case 4:
        unitsRule();
        break;
    default:
        break;
    }
}

void GraphWindow::pageRule() {
    if (!isNumber(Text1[0]->Text())) {
        setBox(0, QStringLiteral("1"));
        return;
    }
    double v = boxValue(0);
    if (v < 1)
        setBox(0, QStringLiteral("1"));
    else if (v > graph::kMaxPage)
        setBox(0, QString::number(graph::kMaxPage));
    const int last = lastPage();
    if (isRealTime()) {
        if (boxValue(0) >= last) setBox(0, QString::number(last));
    } else {
        setBox(0, wholeText(boxValue(0)));
        if (boxValue(0) > last) setBox(0, QString::number(last));
    }
    RE_display();
    int16_t page = 0;
    if (!vb::CInt(boxValue(0), page)) return;
    const bool hasData = graph::page_rows(page, float(boxValue(2))).first <= gridRows() - 2;
    if (!hasData) return;
    if (isRealTime()) {
        if (Module1.scale_busy == 0) static_cast<frmGraph*>(this)->data_auto();
    } else {
        data();
    }
}

void GraphWindow::intervalRule() {
    if (isNumber(Text1[2]->Text())) {
        const double v = boxValue(2);
        if (v < 1)
            setBox(2, QStringLiteral("1"));
        else if (v > graph::kMaxRecordsPerDivision)
            setBox(2, QString::number(graph::kMaxRecordsPerDivision));
    } else {
        setBox(2, QStringLiteral("1"));
    }
    if (!isRealTime()) {
        // Page 1 first, so that the last page is always a change that draws.
        setBox(0, QStringLiteral("0"));
        setBox(0, QString::number(lastPage()));
        return;
    }
    setBox(0, QString::number(lastPage()));
    if (Module1.scale_busy != 0) return;
    forms::MainFm->Tick_text();
    RE_display();
    static_cast<frmGraph*>(this)->data_auto();
}

void GraphWindow::bottomRule() {
    Module1State& m = Module1;
    if (vb::Trim(Text1[3]->Text()).isEmpty()) setBox(3, QStringLiteral("0"));

    auto clamp = [this] {
        const double v = boxValue(3);
        if (v < -kBottomLimit)
            setBox(3, QString::number(-kBottomLimit));
        else if (v > kBottomLimit)
            setBox(3, QString::number(kBottomLimit));
    };
    auto autoSteps = [this, &m] {
        if (Check3[1]->Value() != 1) return;
        float v = float(boxValue(3));
        const float below = m.extent_min - m.y_div;
        if (below < v) setBox(3, wholeText(below));
        v = float(boxValue(3));
        if (v > m.extent_max) {
            // Real time keeps two divisions under the maximum, the review graph one.
            const float divisions = isRealTime() ? 2.0f : 1.0f;
            setBox(3, wholeText(m.extent_max - divisions * m.y_div));
            setBox(4, QStringLiteral("1"));
        }
    };

    if (!isRealTime()) {
        if (isNumber(Text1[3]->Text())) {
            clamp();
            autoSteps();
        } else {
            setBox(3, QStringLiteral("0"));
        }
        return;
    }

    if (isNumber(Text1[3]->Text())) {
        autoSteps();
        clamp();
        m.y_bottom = graph::round32(boxValue(3));
    } else {
        // A lone "-" stays, so that digits can follow it.
        m.y_bottom = 0;
    }
    m.y_top = graph::round32(double(m.y_div) * 25 + m.y_bottom);
    if (m.scale_busy != 0) return;
    RE_display();
    static_cast<frmGraph*>(this)->data_auto();
}

void GraphWindow::unitsRule() {
    Module1State& m = Module1;
    if (isNumber(Text1[4]->Text()) && Check3[0]->Value() == 1) {
        const float u = float(boxValue(4));
        const float b = float(boxValue(3));
        if (float(m.extent_max + m.y_div) > float(u * 25 + b))
            setBox(4, QString::number(static_cast<long long>(std::trunc((m.extent_max - b) / 25)) +
                                      1));
    }
    if (isNumber(Text1[4]->Text())) {
        if (boxValue(4) <= 0) setBox(4, QStringLiteral("1"));
        if (isRealTime()) m.y_div = float(boxValue(4));
    } else {
        setBox(4, QStringLiteral("1"));
        if (isRealTime()) m.y_div = 1;
    }
    if (!isRealTime()) return;
    m.y_top = graph::round32(double(m.y_div) * 25 + m.y_bottom);
    if (m.scale_busy != 0) return;
    RE_display();
    static_cast<frmGraph*>(this)->data_auto();
}

// ---- spin buttons ----

void GraphWindow::Command1_Click(int index) {
    const double v = boxValue(index);
    switch (index) {
    case 0: {
        const int last = graph::last_page(gridRows(), boxValue(2));
        if (v >= last) return;
        setBox(0, wholeText(v + 1));
        if (boxValue(0) >= graph::kMaxPage) setBox(0, QString::number(graph::kMaxPage));
        break;
    }
    case 2:
        setBox(2, wholeText(v + 1));
        if (boxValue(2) >= graph::kMaxRecordsPerDivision)
            setBox(2, QString::number(graph::kMaxRecordsPerDivision));
        break;
    case 3:
    case 4:
        setBox(index, vb::CStrDouble(v + 1));
        break;
    default:
        break;
    }
}

void GraphWindow::Command3_Click(int index) {
    const double v = boxValue(index);
    switch (index) {
    case 0:
        if (v > 1)
            setBox(0, wholeText(v - 1));
        else
            setBox(0, QStringLiteral("1"));
        break;
    case 2:
        setBox(2, wholeText(v - 1));
        if (boxValue(2) < 1) setBox(2, QStringLiteral("1"));
        break;
    case 3:
        setBox(3, vb::CStrDouble(v - 1));
        break;
    case 4:
        setBox(4, vb::CStrDouble(v - 1));
        if (boxValue(4) <= 1) setBox(4, QStringLiteral("1"));
        break;
    default:
        break;
    }
}

// ---- Auto and curve boxes ----

void GraphWindow::Check3_Click(int index) {
    const int box = index == 0 ? 4 : 3;
    const bool autoOn = Check3[size_t(index)]->Value() == 1;
    setBoxLocked(box, autoOn);
    if (!autoOn || !isRealTime()) return;
    forms::MainFm->Tick_text();
    RE_display();
    static_cast<frmGraph*>(this)->data_auto();
}

void GraphWindow::Check2_Click(int index) {
    // The option is the curve's switch; the graph follows at its next plot.
    plat::VbCheckBox* option = forms::fmOption->Check2[size_t(index + 2)];
    const int want = Check2[size_t(index)]->Value() == 1 ? 1 : 0;
    if (option->Value() != want) option->setValue(want);
}

} // namespace velmora
