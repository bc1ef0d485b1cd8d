/*
 * Sets up the table tests: it writes a text file under the program folder, starts the program
 * through main_proc, keeps pointers to the main, table and options forms, and hooks a
 * DisableCounter onto the set list so that each disabling adds one to loads. The helpers write and
 * read mode logs at the path the sets code gives for each mode. They build records through
 * log_record_line, fill the list without loading, and read the table's columns. TearDown closes
 * every open file before the base teardown runs.
 */
#pragma once

// A started Velmora with its table window, small mode logs written by the test, and a count of
// the set loads (every load disables the set list while it runs).

#include "platform/vbfile.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QEvent>
#include <QStringList>

// Counts the times a widget is disabled.
class DisableCounter : public QObject {
public:
    explicit DisableCounter(int& count)
        : m_count(count) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only a change that leaves the widget itself disabled is counted, and returning false
        // lets the event go on to the list.
        if (e->type() == QEvent::EnabledChange && !plat::ownEnabled(static_cast<QWidget*>(o)))
            ++m_count;
        return false;
    }

private:
    // This refers to the fixture's loads counter, so the filter must not outlive the fixture that
    // owns it.
    int& m_count;
};

class DataSetsTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        writeFile(root + "/program/1033.txt",
                  "1001;&File;\r\n1052;Tabular;\r\n1401;No data in this set.;\r\n");
        velmora::main_proc();
        main = &*velmora::forms::MainFm;
        grid = &*velmora::forms::FmGrid;
        g = grid->MSFlexGrid1;
        options = &*velmora::forms::fmOption;
        grid->List1->installEventFilter(&m_watch);
    }

    void TearDown() override {
        plat::FileCloseAll();
        VelmoraTest::TearDown();
    }

    static QString logPath(int mode) { return velmora::sets::mode_log_path(mode); }

    void writeLog(int mode, const QStringList& lines) {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += l.toUtf8() + "\r\n";
        writeFile(logPath(mode), bytes);
    }

    static QStringList readLog(int mode) {
        QFile f(logPath(mode));
        // A log that is missing or cannot be opened reads as no lines.
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // For example, "a\r\nb\r\n" splits into "a", "b" and "", which leaves two lines.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // A mode 0 / mode 2 record: T1..T4 with their letters, the differences "OFF".
    static QString record(const QString& name, int no, const QString& t1, const QString& l1,
                          const QString& t2 = "OFF", const QString& l2 = "",
                          const QString& t3 = "OFF", const QString& l3 = "",
                          const QString& t4 = "OFF", const QString& l4 = "") {
        velmora::sets::LogRecord r;
        r.set_name = name;
        // With no = 1 the cells are "0001" and "14:01:00". With no = 61 the minute wraps to 01 as
        // well, so tests that need another time replace that text.
        r.cells = {QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0')),
                   "2024/03/05",
                   QStringLiteral("14:%1:00").arg(no % 60, 2, 10, QLatin1Char('0')),
                   t1,
                   t2,
                   t3,
                   t4,
                   "OFF",
                   "OFF",
                   QString(QChar(0x00B0)) + "C"};
        r.letters = {l1, l2, l3, l4};
        return velmora::sets::log_record_line(r);
    }

    // Title/name pairs (modes 0 and 1) or names (mode 2), added without loading anything.
    void listItems(const QStringList& items) {
        for (const QString& item : items)
            grid->List1->AddItem(item);
    }

    // Selects an item as a click does.
    void click(int index) { grid->List1->setListIndex(index); }

    QStringList column(int c) const {
        QStringList cells;
        // Row 0 is the header and the last row stays empty, so a grid of 4 rows yields rows 1 and
        // 2.
        for (int r = 1; r <= g->Rows() - 2; ++r)
            cells << g->TextMatrix(r, c);
        return cells;
    }

    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < grid->List1->ListCount(); ++i)
            items << grid->List1->List(i);
        return items;
    }

    velmora::MainFm* main = nullptr;
    velmora::FmGrid* grid = nullptr;
    plat::VbFlexGrid* g = nullptr;
    velmora::fmOption* options = nullptr;
    int loads = 0;

private:
    // This member is declared after loads so that loads is already built when the counter binds to
    // it.
    DisableCounter m_watch{loads};
};
