#pragma once

// The started program with its table window, for the extremes, highlight, search and save
// prompt tests: rows are written as the recorder and the set loaders write them.

#include "support/velmora_fixture.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QMap>
#include <QStringList>

class TableTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // No language file: the windows keep their built-in captions; messages get their texts
        // below.
        QFile::remove(root + "/program/1033.txt");
        velmora::main_proc();
        velmora::Module1.lang_entry(1422) = QStringLiteral("This row number is not in the table.");
        velmora::Module1.lang_entry(1423) =
            QStringLiteral(" This data set has not been saved. Save it now?");
        grid = &*velmora::forms::FmGrid;
        g = grid->MSFlexGrid1;
    }

    // Presence of T1..T4; the differences are present where both of their channels are.
    static void channels(bool t1, bool t2, bool t3, bool t4) {
        auto flag = [](bool on) { return on ? velmora::kTrue : velmora::kFalse; };
        velmora::Module1State& m = velmora::Module1;
        m.ch_on = {flag(t1), flag(t2), flag(t3), flag(t4)};
        m.diff12_on = flag(t1 && t2);
        m.diff34_on = flag(t3 && t4);
    }

    // A row of the shown set: time and T1..T4, T1-T2, T3-T4 (missing cells "OFF").
    void writeRow(int r, const QString& time, const QStringList& values) {
        g->setTextMatrix(r, 0, QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 1, QStringLiteral("2024/05/01"));
        g->setTextMatrix(r, 2, time);
        for (int i = 0; i < 6; ++i)
            g->setTextMatrix(r, 3 + i, i < values.size() ? values[i] : QStringLiteral("OFF"));
        g->setTextMatrix(r, 9, QString::fromUtf8("\u00B0C"));
    }

    static QString timeOf(int r) {
        return QStringLiteral("10:%1:%2")
            .arg(r / 60, 2, 10, QLatin1Char('0'))
            .arg(r % 60, 2, 10, QLatin1Char('0'));
    }

    // One recorded row as real-time recording does it: into the last row, the extremes, then
    // the next empty row.
    void record(const QStringList& values) {
        const int r = g->Rows() - 1;
        writeRow(r, timeOf(r), values);
        grid->max_min();
        g->setRows(r + 2);
    }

    // A whole set put into an emptied grid, as the set loaders leave it (without the
    // extremes).
    void fillTable(const QList<QStringList>& rows) {
        g->setRows(1);
        g->setRows(2);
        for (const QStringList& values : rows) {
            const int r = g->Rows() - 1;
            writeRow(r, timeOf(r), values);
            g->setRows(r + 2);
        }
    }
    // A set of n rows whose T1 is `fill` except the given rows.
    void fillT1(int n, const QString& fill, const QMap<int, QString>& special = {}) {
        QList<QStringList> rows;
        for (int r = 1; r <= n; ++r)
            rows.append({special.value(r, fill)});
        fillTable(rows);
    }

    QString max(int n) const { return grid->Label20[size_t(n)]->Caption(); }
    QString min(int n) const { return grid->Label21[size_t(n)]->Caption(); }
    QString maxRow(int n) const { return grid->rowLabel(n, 0)->Caption(); }
    QString minRow(int n) const { return grid->rowLabel(n, 1)->Caption(); }

    velmora::FmGrid* grid = nullptr;
    plat::VbFlexGrid* g = nullptr;
};
