// The graph window's scale and layout handlers: the "Split" switch, zoom and its undo, the clear
// command and the sampling-rate boxes of the real-time graph, the chart's customisation dialog
// with the template question, and the Y-axis dialog.

#include "kavex/files/graphfiles.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/modal.h"
#include "kavex/graph/setupscale.h"
#include "kavex/main/frmmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kavex {

void TfrmGraph::chkSplitClick() {
    plat::ChartState& s = PESGraph1->state();
    if (chkSplit->isChecked()) {
        applySplitAxes(s, true);
        // Marks are placed on axis 0's scale, which no longer spans the plotting area.
        ToolButton5->setEnabled(false);
        ToolButton9->setEnabled(false);
        ToolButton4->setChecked(true);
        ToolButton4Click();
    } else {
        applySplitAxes(s, false);
        ToolButton5->setEnabled(true);
        ToolButton9->setEnabled(true);
    }
    PESGraph1->refresh();
    PESGraph1->reinitAndReset();
}

void TfrmGraph::PESGraph1ZoomIn() {
    UndoZoom->setEnabled(true);
}

void TfrmGraph::UndoZoomClick() {
    PESGraph1->clearZoom();
    PESGraph1->refresh();
    UndoZoom->setEnabled(false);
}

void TfrmGraph::tbntClrClick() {
    QPointer<TfrmGraph> self(this);
    const int answer = plat::MsgBox(QStringLiteral("Save Real-Time Graph ?"),
                                    plat::vbYesNo | plat::vbQuestion, QStringLiteral("Confirm"));
    if (!self) return;
    if (answer == plat::vbYes) {
        // There is no Cancel to answer: a save that did not happen keeps the graph.
        const bool saved = SaveGraphAs(PESGraph1);
        if (!self || !saved) return;
    }
    PESGraph1->clearZoom();
    UndoZoom->setEnabled(false);
    ClearGraph();
}

void TfrmGraph::ClearGraph() {
    plat::ChartState& s = PESGraph1->state();
    s.resetData();
    txtDataNo->clear();
    for (QLineEdit* e : maxBoxes())
        e->clear();
    for (QLineEdit* e : minBoxes())
        e->clear();
    for (QLineEdit* e : avgBoxes())
        e->clear();
    if (TfrmMain* m = main()) m->SampleCount = 0;
    GraphUnitState& u = graphUnit();
    // The marks move to the time 0, out of any plotted range.
    for (int i = kFirstLastAnnot; i <= u.LastAnnot; ++i) {
        s.setGraphAnnotationX(i, 0.0);
        s.setGraphAnnotationY(i, 0.0);
    }
    u.LastAnnot = kFirstLastAnnot;
    PESGraph1->refresh();
}

void TfrmGraph::ComboBox1Change() {
    TfrmMain* m = main();
    if (!m) return;
    int r = rateFromBoxes();
    if (r == m->RealTimeRate) return;
    if (r == 0) {
        // The smallest rate is 2 seconds.
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(2);
        r = 2;
    }
    int answer = 0;
    if (m->Recording || m->SampleCount != 0) {
        QPointer<TfrmGraph> self(this);
        answer = plat::MsgBox(
            QStringLiteral("Sampling Rate is being changed and it is recording Real-Time data or "
                           "there are data in Real_Time graph.") +
                QStringLiteral("If you want to make new sampling rate effective,it have to reset "
                               "the graph.\n") +
                QStringLiteral("Do you want to save the Real-Time graph ?"),
            plat::vbYesNoCancel | plat::vbQuestion, QStringLiteral("Confirm"));
        if (!self) return;
        if (answer == plat::vbCancel) {
            setRateBoxes(m->RealTimeRate);
            return;
        }
    }
    // The save comes before anything changes: a Yes whose save was cancelled or failed is a
    // Cancel, and the recording goes on as it was.
    if (answer == plat::vbYes) {
        QPointer<TfrmGraph> self(this);
        QPointer<TfrmMain> main(m);
        TfrmGraph* rt = asGraphWindow(m->RealTimeGraphWindow);
        const bool saved = rt && SaveGraphAs(rt->PESGraph1);
        if (!self || !main) return;
        if (!saved) {
            setRateBoxes(m->RealTimeRate);
            return;
        }
    }
    m->RealTimeRate = r;
    m->Recording = false;
    if (TfrmGraph* rt = asGraphWindow(m->RealTimeGraphWindow)) rt->tbntClr->setEnabled(true);
    m->setRunStopEnabled(true, false);
    ClearGraph();
    PESGraph1->state().lineGapThreshold = 1e20;
    m->XSpan = double(m->RealTimeRate) * 100.0 / 86400.0;
    PESGraph1->setFocus();
}

void TfrmGraph::Button1Click() {
    plat::ChartState& s = PESGraph1->state();
    const double minX = s.manualMinX;
    const double maxX = s.manualMaxX;
    QPointer<TfrmGraph> self(this);
    PESGraph1->customize();
    if (!self) return;
    // The dialog may have changed the scales; the time span and one common Y range come back.
    s.xScaleControl = plat::ScaleControl::ManualMinAndMax;
    s.manualMinX = minX;
    s.manualMaxX = maxX;
    const float lo = float(s.yAxis(0).manualMin);
    const float hi = float(s.yAxis(0).manualMax);
    for (int i = 0; i < s.subsets(); ++i) {
        s.setManualScaleControlY(i, plat::ScaleControl::ManualMinAndMax);
        s.setManualMinY(i, lo);
        s.setManualMaxY(i, hi);
    }
    PESGraph1->clearZoom();
    UndoZoom->setEnabled(false);
    PESGraph1->refresh();
}

void TfrmGraph::PESGraph1CustomizeDlg() {
    if (!PESGraph1->lastCustomizeAccepted()) return;
    QPointer<TfrmGraph> self(this);
    const int answer = plat::MsgBox(QStringLiteral("Do you want to save the changes ?"),
                                    plat::vbYesNo | plat::vbQuestion, QStringLiteral("Confirm"));
    if (!self) return;
    if (answer == plat::vbYes) SaveGraphTemplate(PESGraph1);
}

void TfrmGraph::btnChangeScaleClick() {
    plat::ChartState& s = PESGraph1->state();
    TfrmSetupScale dialog(main());
    const auto mins = dialog.minBoxes();
    const auto maxs = dialog.maxBoxes();
    const auto titles = dialog.titleBoxes();
    for (int i = 0; i < 4; ++i) {
        const plat::YAxisSettings a = s.yAxis(i);
        mins[size_t(i)]->setText(QString::number(truncatedLimit(a.manualMin)));
        maxs[size_t(i)]->setText(QString::number(truncatedLimit(a.manualMax)));
        titles[size_t(i)]->setText(s.subsetLabel(i));
    }
    QPointer<TfrmGraph> self(this);
    const int rc = runModal(dialog);
    if (!self || rc != QDialog::Accepted) return;

    // The titles are taken even when a number is not.
    for (int i = 0; i < 4; ++i)
        s.setSubsetLabel(i, titles[size_t(i)]->text());
    std::array<QString, 4> minTexts, maxTexts;
    for (size_t i = 0; i < 4; ++i) {
        minTexts[i] = mins[i]->text();
        maxTexts[i] = maxs[i]->text();
    }
    const ScaleInput in = parseScaleInput(minTexts, maxTexts);
    if (!in.valid) {
        PESGraph1->refresh();
        plat::MsgBox(scaleInvalidMessage(in));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        s.setManualMinY(i, in.minimum[size_t(i)]);
        s.setManualMaxY(i, in.maximum[size_t(i)]);
    }
    PESGraph1->refresh();
    if (dialog.chkSave->isChecked()) SaveGraphTemplate(PESGraph1);
}

} // namespace kavex
