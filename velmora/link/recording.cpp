// Row recording: one table row per slot of the recording interval, with the readout panels,
// the difference panels, the extremes, the limit checks, the log and the graph in step.

#include "velmora/link/recording.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/flexgrid.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QTime>
#include <cmath>

namespace velmora {

namespace recording {

QString nextRowTime(const QString& previous, int32_t intervalMs) {
    const QTime t = QTime::fromString(previous.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) return {};
    const int64_t step = std::llround(double(intervalMs) / 1000.0);
    int64_t seconds = t.second() + step;
    int64_t minutes = t.minute() + seconds / 60;
    const int64_t hours = (t.hour() + minutes / 60) % 24;
    seconds %= 60;
    minutes %= 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString differenceText(const QString& a, const QString& b, const QString& previous) {
    if (a == kOverHigh || a == kOverLow) return a;
    if (!vb::IsNumeric(a)) return previous;
    if (b == kOverHigh) return kOverLow;
    if (b == kOverLow) return kOverHigh;
    // Readings of one frame are always numbers or overloads; anything else changes nothing.
    if (!vb::IsNumeric(b)) return previous;
    return vb::FormatDouble(vb::Val(a) - vb::Val(b), QStringLiteral("####0.0"));
}

namespace {
std::optional<uint32_t> g_dueAt;
} // namespace

DueAt::DueAt(uint32_t ticks)
    : previous_(g_dueAt) {
    g_dueAt = ticks;
}

DueAt::~DueAt() {
    g_dueAt = previous_;
}

uint32_t slotClock() {
    return g_dueAt ? *g_dueAt : plat::GetTickCount();
}

} // namespace recording

namespace {

constexpr int32_t kLastRecord = 9999;

QString typeLetter(int n) {
    const int16_t type = Module1.ch_type[size_t(n)];
    if (type < 0 || type >= int16_t(Module1.type_letters.size())) return {};
    return Module1.type_letters[size_t(type)];
}

// One row into the panels, the grid, the log, the extremes, the limit checks and the graph.
// False when the row could not be logged: it is then taken out of the table again before
// anything was drawn, so that every row shown is also in the log.
bool recordRow(MainFm& main, const QString& timeText) {
    Module1State& m = Module1;
    std::array<FrmD*, 4> panels{};
    for (int n = 0; n < 4; ++n) {
        panels[size_t(n)] = &*forms::FrmD_n(n);
        panels[size_t(n)]->Label1->setCaption(m.ch_on[size_t(n)] ? m.shown_reading[size_t(n)]
                                                                 : QString());
    }
    frmB& d12 = *forms::frmB;
    frmB& d34 = *forms::FrmB_2;
    if (m.ch_on[0] && m.ch_on[1])
        d12.Label1->setCaption(recording::differenceText(m.shown_reading[0], m.shown_reading[1],
                                                         d12.Label1->Caption()));
    if (m.ch_on[2] && m.ch_on[3])
        d34.Label1->setCaption(recording::differenceText(m.shown_reading[2], m.shown_reading[3],
                                                         d34.Label1->Caption()));
    if (m.diff12_on == kTrue) {
        d12.Text1[0]->setText_(panels[0]->Label1->Caption());
        d12.Text1[1]->setText_(d12.Label1->Caption());
        d12.Text1[2]->setText_(panels[1]->Label1->Caption());
    }
    if (m.diff34_on == kTrue) {
        d34.Text1[0]->setText_(panels[2]->Label1->Caption());
        d34.Text1[1]->setText_(d34.Label1->Caption());
        d34.Text1[2]->setText_(panels[3]->Label1->Caption());
    }

    FmGrid& table = *forms::FmGrid;
    plat::VbFlexGrid& grid = *table.MSFlexGrid1;
    if (grid.Rows() > 5) grid.setTopRow(grid.Rows() - 4);
    for (plat::VbLabel* letter : table.Label7)
        letter->setCaption(QString());

    const int r = m.rec_no;
    grid.setTextMatrix(r, 0, vb::FormatDouble(r, QStringLiteral("0000")));
    grid.setTextMatrix(r, 1, vb::ShortDate(plat::clock().now().date()));
    grid.setTextMatrix(r, 2, timeText);
    for (int n = 0; n < 4; ++n) {
        if (m.ch_on[size_t(n)]) {
            grid.setTextMatrix(r, 3 + n, panels[size_t(n)]->Label1->Caption());
            table.Label7[size_t(n)]->setCaption(typeLetter(n));
        } else {
            grid.setTextMatrix(r, 3 + n, kChannelOff);
        }
    }
    grid.setTextMatrix(r, 7, m.ch_on[0] && m.ch_on[1] ? d12.Label1->Caption() : kChannelOff);
    grid.setTextMatrix(r, 8, m.ch_on[2] && m.ch_on[3] ? d34.Label1->Caption() : kChannelOff);
    grid.setTextMatrix(r, 9, panels[0]->Text1[2]->Text());

    // Logged before the extremes, the alarms and the graph take the row in, which read the
    // grid only and leave the row's cells as they are.
    if (!main.mnstop->Checked() && !table.rec()) {
        for (int c = 0; c < 10; ++c)
            grid.setTextMatrix(r, c, QString());
        return false;
    }
    table.max_min();
    for (int n = 0; n < 4; ++n) {
        if (!m.ch_on[size_t(n)]) continue;
        panels[size_t(n)]->Beep_T();
        panels[size_t(n)]->avg();
    }
    forms::frmGraph->data_all();

    grid.setRows(grid.Rows() + 1);
    grid.setRow(grid.Row() + 1);
    grid.setCol(0);
    return true;
}

// A row that cannot be logged ends the run at once: the rows recorded so far stay in the table
// and in the log, and the user learns why no more are kept.
void stopForLog(MainFm& main) {
    FmGrid& table = *forms::FmGrid;
    const plat::WriteError error = table.log_error;
    const QString path = table.log_path;
    // Closed here, so that Stop does not report the same log again.
    plat::FileClose(Module1.log_file_no);
    main.mnstop_Click();
    Module1.msg_text = files::log_failure_text(files::kRunStoppedId, error, path);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
}

// Milliseconds from the last slot to `ticks`, negative when `ticks` lies before it (a frame
// that arrived before the slot was written is judged by its arrival).
int64_t sinceSlot(uint32_t ticks) {
    return int32_t(ticks - uint32_t(Module1.slot_tick));
}

} // namespace

void MainFm::REC_mode0() {
    Module1State& m = Module1;
    for (;;) {
        // Outside a run (a Stop during one of the tick's waits) there is no row to write.
        if (m.rec_no < 1) return;
        const uint32_t now = recording::slotClock();
        const uint32_t interval = uint32_t(std::max<int32_t>(m.rec_interval, 1));
        const bool due = sinceSlot(now) >= int64_t(interval) || m.rec_no == 1;
        if (!due) return;
        if (m.rec_no == 1) {
            bool anyReading = false;
            for (const QString& s : m.shown_reading)
                anyReading = anyReading || !s.isEmpty();
            if (!anyReading) return;
            m.slot_tick = int32_t(now);
        } else {
            if (m.silent_ticks > 10) return;
            m.slot_tick = int32_t(uint32_t(m.slot_tick) + interval);
        }

        QString timeText;
        if (m.rec_no == 1 || m.clock_first_row == kTrue) {
            timeText = plat::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
            m.clock_first_row = kFalse;
        } else {
            timeText = recording::nextRowTime(
                forms::FmGrid->MSFlexGrid1->TextMatrix(m.rec_no - 1, 2), m.rec_interval);
        }
        if (!recordRow(*this, timeText)) {
            stopForLog(*this);
            return;
        }

        if (m.rec_no < kLastRecord) {
            ++m.rec_no;
        } else {
            // The set is full: a new one starts with a fresh search and an empty table.
            mnstop_Click();
            m.wait_ms(300);
            mnrun_Click();
        }
        if (m.rec_no < 1 || sinceSlot(recording::slotClock()) < int64_t(interval)) return;
    }
}

} // namespace velmora
