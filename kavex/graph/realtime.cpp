/*
 * Builds the real-time set-up dialog and carries out the main window's recording commands:
 * creating the graph window, Run, Stop and plotting each sample. btnRunClick creates or reuses the
 * real-time graph and offers to save samples already there. It then runs TfrmSetupRealTime through
 * runModal and, on Start, resets the chart, SampleCount and the shared realTimeExtremes before
 * setting Recording. AddRealTimeSample writes each sample at index SampleCount into subsets 0..3,
 * updates the extremes and their boxes, and calls stopRecording itself once the last chart point
 * is filled. stopRecording, also reached from btnStopClick, waits for TimerBusy only when called
 * from outside the poll tick, then trims the chart and fills the average boxes.
 */
#include "kavex/graph/realtime.h"

#include "kavex/files/graphfiles.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/graphtext.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/main/frmmain.h"
#include "platform/clock.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavex {

// One function-local instance is shared by btnRunClick, which resets it by assigning a fresh
// RealTimeExtremes, and AddRealTimeSample, which compares each reading against it.
RealTimeExtremes& realTimeExtremes() {
    static RealTimeExtremes e;
    return e;
}

// ---- the set-up dialog -----------------------------------------------------------------------

namespace {

// Each box gets kRateItems entries; ComboBox1Change uses the selected index itself as the count,
// so the text of an entry never enters the arithmetic.
QComboBox* rateBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int k = 0; k < kRateItems; ++k)
        c->addItem(rateItemText(k));
    c->setMaxVisibleItems(15);
    return c;
}

} // namespace

TfrmSetupRealTime::TfrmSetupRealTime(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSetupRealTime"));
    setWindowTitle(QStringLiteral("Real-Time Setup"));
    resize(402, 175);
    auto* g = new QGridLayout(this);

    g->addWidget(new QLabel(QStringLiteral("Real-Time data no to be recorded"), this), 0, 0);
    edtRealTimeNo = new QLineEdit(this);
    edtRealTimeNo->setObjectName(QStringLiteral("edtRealTimeNo"));
    // Each 9 accepts an optional digit, so the text may be shorter than five digits or blank; both
    // readers parse it with parseWholeNumber and treat failure as invalid.
    edtRealTimeNo->setInputMask(QStringLiteral("99999"));
    edtRealTimeNo->setAlignment(Qt::AlignRight);
    edtRealTimeNo->setMaximumWidth(80);
    g->addWidget(edtRealTimeNo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("(Adjust the number to meet your need)"), this), 1, 0, 1,
                 3);

    g->addWidget(new QLabel(QStringLiteral("Real -Time Sampling Rate"), this), 2, 0);
    auto* rate = new QHBoxLayout;
    ComboBox1 = rateBox(this, "ComboBox1");
    ComboBox2 = rateBox(this, "ComboBox2");
    rate->addWidget(ComboBox1);
    rate->addWidget(new QLabel(QStringLiteral(":"), this));
    rate->addWidget(ComboBox2);
    rate->addWidget(new QLabel(QStringLiteral("mm:ss"), this));
    rate->addStretch();
    g->addLayout(rate, 2, 1, 1, 2);
    // Only activated (a user's choice) is connected, so setCurrentIndex from btnRunClick never
    // recomputes the period; that is why btnRunClick fills edtPeriod itself.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });

    g->addWidget(new QLabel(QStringLiteral("Recording Period"), this), 3, 0);
    // Inside a disabled panel, so that it cannot be edited.
    auto* periodPanel = new QWidget(this);
    auto* pl = new QHBoxLayout(periodPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    edtPeriod = new QLineEdit(periodPanel);
    edtPeriod->setObjectName(QStringLiteral("edtPeriod"));
    edtPeriod->setMaximumWidth(80);
    pl->addWidget(edtPeriod);
    // Disabling the panel disables the line edit inside it, so the period shows but takes no
    // input.
    periodPanel->setEnabled(false);
    g->addWidget(periodPanel, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("HH:MM:SS"), this), 3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    g->addLayout(buttons, 4, 0, 1, 3);
    connect(btnStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetupRealTime::ComboBox1Change() {
    // A rate of 00:00 is not allowed; with both boxes at 0 (or with no selection, index -1) the
    // boxes become 00 and 02, giving a rate of 2.
    if (ComboBox1->currentIndex() <= 0 && ComboBox2->currentIndex() <= 0) {
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(2);
    }
    int n = 0;
    // An empty or unparsable count still updates the period, computed for zero points.
    if (!parseWholeNumber(edtRealTimeNo->text(), n)) n = 0;
    // Minutes index times 60 plus seconds index, e.g. 1 and 30 give a rate of 90.
    const int rate = ComboBox1->currentIndex() * 60 + ComboBox2->currentIndex();
    edtPeriod->setText(samplingPeriodText(rate, n));
}

// ---- the main window's recording commands ----------------------------------------------------

namespace {

double nowDays() {
    return toTDateTime(plat::clock().now());
}

// nowDays returns day numbers, so one second is 1/86400 of a unit; 110 * kSecond is 110 seconds.
constexpr double kSecond = 1.0 / 86400.0;

// Stop. From inside the poll tick (the last point filled) there is nothing to wait for: the tick
// that holds TimerBusy is our own caller.
void stopRecording(TfrmMain& m, bool insidePollTick) {
    // From a button, this busy-waits in 10 ms sleeps for TimerBusy to clear, for at most
    // kStopWaitMs; it gives up after that and stops anyway.
    if (!insidePollTick) {
        const uint32_t start = plat::GetTickCount();
        while (m.TimerBusy && plat::ticksSince(start) < uint32_t(kStopWaitMs))
            plat::Sleep(10);
    }
    m.Recording = false;
    m.setRunStopEnabled(true, false);
    TfrmGraph* g = asGraphWindow(m.RealTimeGraphWindow);
    if (!g) return;
    if (QMdiSubWindow* sub = m.childFrameOf(g)) sub->showNormal();
    g->tbntClr->setEnabled(true);
    const double t = nowDays();

    plat::ChartState& s = g->PESGraph1->state();
    // Trims the chart to the samples taken, e.g. 100 points and SampleCount 40 give last 39 and 40
    // points. Subset 3's last point is read before the resize and written back after it.
    if (s.points() > m.SampleCount) {
        const int last = m.SampleCount - 1;
        const double keptX = s.x(3, last);
        const float keptY = s.y(3, last);
        s.setPoints(std::max(m.SampleCount, 0));
        if (last >= 0) {
            s.setX(3, last, keptX);
            s.setY(3, last, keptY);
        }
        g->PESGraph1->refresh();
    }
    // The X axis ends at the moment of the stop.
    s.manualMaxX = t;

    const auto avgs = g->avgBoxes();
    // Each subset's average covers only its first SampleCount points whose readings pass
    // isValidReading; only subsets 0..3 have a box, and a subset with no valid reading shows
    // "****".
    for (int i = 0; i < s.subsets(); ++i) {
        double sum = 0.0;
        int count = 0;
        for (int p = 0; p < m.SampleCount; ++p) {
            const float v = s.y(i, p);
            if (isValidReading(v)) {
                sum += v;
                ++count;
            }
        }
        if (i < 4)
            avgs[size_t(i)]->setText(count > 0 ? averageText(sum / count) : QStringLiteral("****"));
    }
    g->PESGraph1->refresh();
}

} // namespace

void TfrmMain::CreateRealTimeGraph() {
    auto* g = new TfrmGraph(this);
    g->setWindowTitle(TfrmGraph::kRealTimeCaption);
    QMdiSubWindow* sub = addChild(g);
    sub->setObjectName(QStringLiteral("RealTimeGraphFrame"));
    RealTimeGraphWindow = g;
    menu(QStringLiteral("RealTimeGraph1"))->setChecked(true);
    g->tbntSep3->setVisible(true);
    g->tbntClr->setVisible(true);

    // If the window is gone after InitGraph, the rest of the set-up is skipped.
    QPointer<TfrmGraph> window(g);
    const double now = nowDays();
    // The initial X range runs from now to 110 seconds later.
    InitGraph(g->PESGraph1, 4, 50.0f, -10.0f, now + 110.0 * kSecond, now, 100);
    if (!window) return;
    g->enableMarksForLayout();
    g->PESGraph1->state().lineGapThreshold = 1e20;
    g->pnlSamplingRate->setEnabled(true);
    g->setRateBoxes(RealTimeRate);

    // Clamps the frame to the viewport within fixed bounds, e.g. a 1600x900 viewport gives
    // 1230x830 and a 350x250 one still gives 400x300.
    const QSize area = mdiArea()->viewport()->size();
    sub->resize(std::max(std::min(area.width(), 1230), 400),
                std::max(std::min(area.height(), 830), 300));
    sub->show();
    // Places the frame at the top of the area, keeping its x, and keepInside then adjusts the
    // position.
    sub->move(sub->x(), 0);
    keepInside(sub);
}

void TfrmMain::setRealTimeClearEnabled(bool enabled) {
    if (TfrmGraph* g = asGraphWindow(RealTimeGraphWindow)) g->tbntClr->setEnabled(enabled);
}

// Nothing happens without a connection. The first Run creates the graph. Later Runs with samples
// present or a recording under way ask Yes/No/Cancel, and No discards the samples unsaved.
void TfrmMain::btnRunClick() {
    if (!Connected) return;
    if (!RealTimeGraphWindow) {
        CreateRealTimeGraph();
    } else {
        if (QMdiSubWindow* sub = childFrameOf(RealTimeGraphWindow)) sub->showNormal();
        if (Recording || SampleCount != 0) {
            const int answer = plat::MsgBox(
                QStringLiteral("There are datas in Real_Time graph ,it have to reset the "
                               "graph.\n") +
                    QStringLiteral("Do you want to save the Real-Time graph ?"),
                plat::vbYesNoCancel | plat::vbQuestion, QStringLiteral("Confirm"));
            if (answer == plat::vbCancel) return;
            // A Yes whose save was cancelled or failed is a Cancel: the samples stay.
            if (answer == plat::vbYes) {
                // The main window is checked after the save so that nothing runs on it once it has
                // been destroyed.
                QPointer<TfrmMain> self(this);
                TfrmGraph* g = asGraphWindow(RealTimeGraphWindow);
                const bool saved = g && SaveGraphAs(g->PESGraph1);
                if (!self || !saved) return;
            }
        }
    }
    // Held as a QPointer and checked again after the modal dialog, since the graph window can
    // close while the dialog runs.
    QPointer<TfrmGraph> g = asGraphWindow(RealTimeGraphWindow);
    if (!g) return;

    TfrmSetupRealTime dialog(this);
    // The dialog starts from the graph's rate boxes and the last Data_No, and its period comes
    // from the stored RealTimeRate.
    dialog.ComboBox1->setCurrentIndex(g->ComboBox1->currentIndex());
    dialog.ComboBox2->setCurrentIndex(g->ComboBox2->currentIndex());
    dialog.edtRealTimeNo->setText(QString::number(Data_No));
    dialog.edtPeriod->setText(recordingPeriodText(RealTimeRate, Data_No));
    const int rc = runModal(dialog);
    if (rc != QDialog::Accepted || !g) return;

    const QString text = dialog.edtRealTimeNo->text().trimmed();
    int n = 0;
    // A recording of no points would stop at its first sample with nothing to show; the rate
    // boxes keep the rate of the graph's samples until a run really starts.
    if (!parseWholeNumber(text, n) || n < 1) {
        plat::MsgBox(text + QStringLiteral(" is not valid.\n"));
        return;
    }
    g->ComboBox1->setCurrentIndex(dialog.ComboBox1->currentIndex());
    g->ComboBox2->setCurrentIndex(dialog.ComboBox2->currentIndex());
    Data_No = n;
    RealTimeRate = g->rateFromBoxes();

    plat::ChartState& s = g->PESGraph1->state();
    // The chart is capped at kChartMaxPoints, so a larger count records only that many samples
    // before AddRealTimeSample stops it.
    s.setPoints(std::min(n, plat::kChartMaxPoints));
    // Every point of an earlier recording goes, not only the first few.
    s.resetData();
    SampleCount = 0;
    // The sentinels of ±9999 let the first sample set both the maximum and the minimum of each
    // channel.
    realTimeExtremes() = RealTimeExtremes{};
    for (QLineEdit* e : g->maxBoxes())
        e->clear();
    for (QLineEdit* e : g->minBoxes())
        e->clear();
    for (QLineEdit* e : g->avgBoxes())
        e->clear();

    const double t = nowDays();
    g->txtStartTime->setText(dateTimeText(t));
    s.manualMinX = t;
    // The first X window spans 100 seconds; AddRealTimeSample extends it as samples pass its end.
    s.manualMaxX = t + 100.0 * kSecond;
    g->PESGraph1->refresh();

    // Clear stays off during a recording; stopRecording turns it back on.
    g->tbntClr->setEnabled(false);
    Recording = true;
    setRunStopEnabled(false, true);
}

void TfrmMain::btnStopClick() {
    stopRecording(*this, false);
}

void TfrmMain::AddRealTimeSample(float t1, float t2, float t3, float t4, double time) {
    TfrmGraph* g = asGraphWindow(RealTimeGraphWindow);
    if (!g) return;
    plat::ChartState& s = g->PESGraph1->state();
    // When a sample lies past the axis end, the end moves to the sample time plus XSpan.
    if (s.manualMaxX < time) s.manualMaxX = time + XSpan;
    const std::array<float, 4> readings{t1, t2, t3, t4};
    for (int i = 0; i < 4; ++i) {
        // All four channels share the sample time as X at index SampleCount, which must be below
        // points() on entry.
        s.setX(i, SampleCount, time);
        s.setY(i, SampleCount, readings[size_t(i)]);
    }
    RealTimeExtremes& e = realTimeExtremes();
    const auto maxes = g->maxBoxes();
    const auto mins = g->minBoxes();
    for (size_t c = 0; c < 4; ++c) {
        const float v = readings[c];
        // Strict comparisons mean a reading equal to the extreme keeps the earlier moment in the
        // box.
        if (v > e.RealTimeMax[c]) {
            e.RealTimeMax[c] = v;
            maxes[c]->setText(extremeText(v, time));
        }
        if (v < e.RealTimeMin[c]) {
            e.RealTimeMin[c] = v;
            mins[c]->setText(extremeText(v, time));
        }
    }
    g->PESGraph1->refresh();
    ++SampleCount;
    g->txtDataNo->setText(QString::number(SampleCount));
    // With 100 points, the 100th sample makes SampleCount 100 > 99 and the recording stops from
    // inside the poll tick, without waiting on TimerBusy.
    if (SampleCount > s.points() - 1) stopRecording(*this, true);
}

} // namespace kavex
