/*
 * Sets up a started program for the data-file tests. SetUp writes a message-text file whose ids
 * carry the class's message constants, moves into a private current folder under root, runs
 * main_proc and then keeps pointers to the started main window, table form, grid, options form and
 * review graph. The helpers put a DataTable into the grid the way a loader leaves it, read the
 * grid, the set list and the shown message boxes back, and queue answers for the scripted file
 * dialogs. TearDown closes the program's file handles before it restores the previous folder.
 */
#pragma once

// The started program for the Save data and Open commands: message texts, a private current
// folder, sets put into the table as the loaders leave them, and the scripted file dialogs.

#include "platform/vbfile.h"
#include "support/velmora_fixture.h"
#include "velmora/files/data_files.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_sets.h"

#include <QDir>
#include <QStringList>

// Base of the Save and Open tests; the form pointers below stay null until SetUp has run
// main_proc.
class FilesTest : public VelmoraTest {
protected:
    // Expected message texts: SetUp writes each one under its id, so the tests compare shown boxes
    // against these same strings.
    static inline const QString kCannotRead = QStringLiteral("The file cannot be read.");
    static inline const QString kSelectSet = QStringLiteral("Select a set first.");
    static inline const QString kSaved = QStringLiteral("The file has been saved.");
    static inline const QString kDegC = QString::fromUtf8("\xC2\xB0"
                                                          "C");
    // Why a file or a log could not be written, and what that meant.
    static inline const QString kDiskFull = QStringLiteral("Disk full:");
    static inline const QString kNotRegular = QStringLiteral("Not a regular file:");
    static inline const QString kCannotCreate = QStringLiteral("Cannot create:");
    static inline const QString kRunStopped = QStringLiteral("The run stopped.");
    static inline const QString kOpenNeedsLog = QStringLiteral("Not opened without its log.");
    static inline const QString kOpenNotLogged = QStringLiteral("Shown, but not in the log.");

    void SetUp() override {
        VelmoraTest::SetUp();
        // Each entry is id;text; followed by CRLF, the same shape the 2052 language file in the
        // Open tests is written in.
        QByteArray texts = "1001;&File;\r\n";
        // Id and text pairs; 1423 has no constant and is given only here.
        const std::pair<int, QString> ids[] = {
            {1401, kCannotRead},    {1402, kSelectSet},
            {1403, kSaved},         {1429, kDiskFull},
            {1430, kNotRegular},    {1431, kCannotCreate},
            {1435, kRunStopped},    {1437, kOpenNeedsLog},
            {1438, kOpenNotLogged}, {1423, QStringLiteral(" Save it now?")}};
        for (const auto& [id, text] : ids)
            texts += QByteArray::number(id) + ";" + text.toUtf8() + ";\r\n";
        // Written before main_proc runs, so the started program finds these texts when it loads
        // the 1033 file.
        writeFile(root + "/program/1033.txt", texts);
        // Kept so TearDown can go back to it; the tests write and open their files under cwd.
        previousFolder = QDir::currentPath();
        cwd = root + "/cwd";
        QDir().mkpath(cwd);
        QDir::setCurrent(cwd);
        // The forms are read from velmora::forms only after this call.
        velmora::main_proc();
        main = &*velmora::forms::MainFm;
        grid = &*velmora::forms::FmGrid;
        // The flex grid of the table form, which most helpers below read or fill.
        g = grid->MSFlexGrid1;
        options = &*velmora::forms::fmOption;
        review = &*velmora::forms::frmgraph2;
    }

    void TearDown() override {
        // The program's open file handles are closed before the folder changes back, so the next
        // test starts with none left from this one.
        plat::FileCloseAll();
        QDir::setCurrent(previousFolder);
        VelmoraTest::TearDown();
    }

    // A data row: NO, date, time, T1..T4, T1-T2, T3-T4 ("OFF" where not given), unit.
    static velmora::files::GridRow row(int no, const QString& time, const QStringList& values) {
        velmora::files::GridRow r;
        r[0] = QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
        r[1] = QStringLiteral("2024/03/05");
        r[2] = time;
        for (int i = 0; i < 6; ++i)
            r[size_t(3 + i)] = i < values.size() ? values[i] : QStringLiteral("OFF");
        r[9] = kDegC;
        return r;
    }
    // The hour is fixed at 14: i 75 gives 14:01:15, and i 3600 wraps to 14:00:00 again.
    static QString timeOf(int i) {
        return QStringLiteral("14:%1:%2")
            .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(i % 60, 2, 10, QLatin1Char('0'));
    }
    // n rows of T1 (K) and T2 (J), T3 and T4 off.
    static velmora::files::DataTable twoChannelSet(int n) {
        velmora::files::DataTable t;
        for (int i = 1; i <= n; ++i)
            t.rows.push_back(row(i, timeOf(i),
                                 {QString::number(20 + i % 7) + ".5", QString::number(i % 5) + ".0",
                                  "OFF", "OFF", "1.5", "OFF"}));
        t.letters = {"K", "J", "", ""};
        return t;
    }

    // The set in the table as a loader leaves it: its rows, letters, channels and extremes.
    void showSet(const velmora::files::DataTable& t) {
        // Setting one row first drops the earlier data rows. Rows plus two then gives header row
        // 0, data rows 1..n and one spare last row, which is why the readers below stop at Rows-2.
        g->setRows(1);
        g->setRows(int(t.rows.size()) + 2);
        for (int r = 0; r < int(t.rows.size()); ++r)
            for (int c = 0; c < 10; ++c)
                g->setTextMatrix(r + 1, c, t.rows[size_t(r)][size_t(c)]);
        // A channel counts as on unless its row 1 cell reads OFF; with an empty set, row 1 is the
        // blank spare row, so every channel counts as on.
        for (int k = 0; k < 4; ++k) {
            grid->Label7[size_t(k)]->setCaption(t.letters[size_t(k)]);
            velmora::Module1.ch_on[size_t(k)] =
                g->TextMatrix(1, 3 + k) == "OFF" ? velmora::kFalse : velmora::kTrue;
        }
        // Works the extreme labels out from the grid, so it runs only after every cell and channel
        // flag is set.
        grid->max_min12();
    }

    // Cells of column c over data rows 1..Rows-2, without the header and the spare row.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 1; r <= g->Rows() - 2; ++r)
            cells << g->TextMatrix(r, c);
        return cells;
    }
    // All ten columns of each data row, in the same GridRow shape that row() builds, so whole sets
    // compare in one step.
    QList<velmora::files::GridRow> tableRows() const {
        QList<velmora::files::GridRow> rows;
        for (int r = 1; r <= g->Rows() - 2; ++r) {
            velmora::files::GridRow row;
            for (int c = 0; c < 10; ++c)
                row[size_t(c)] = g->TextMatrix(r, c);
            rows << row;
        }
        return rows;
    }
    // Items of the set list in list order.
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < grid->List1->ListCount(); ++i)
            items << grid->List1->List(i);
        return items;
    }
    // Texts of the message boxes shown so far.
    QStringList messages() const {
        // File dialogs and any other kinds of shown box are left out.
        QStringList texts;
        for (const auto& s : dialogs.shown)
            if (s.kind == plat::ScriptedDialogs::Shown::Message) texts << s.text;
        return texts;
    }
    // A missing or unreadable file reads as the text <missing>, so a before-and-after comparison
    // still works when the file is absent.
    static QByteArray readBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The text is split on CRLF and the empty piece after the final CRLF is dropped, so three
    // records give three lines. An empty log gives an empty list, while an absent one gives the
    // single line <no log>.
    static QStringList logLines(int mode) {
        QFile f(velmora::sets::mode_log_path(mode));
        if (!f.open(QIODevice::ReadOnly)) return {"<no log>"};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // The next file dialog returns `path` with file type `type` (1 text, 2 spreadsheet).
    void chooseFile(const QString& path, int type) {
        dialogs.answerFile(plat::FileDialogAnswer{path, type});
    }

    // Pointers into the started program's globals, taken by address in SetUp; the fixture does not
    // own them.
    velmora::MainFm* main = nullptr;
    velmora::FmGrid* grid = nullptr;
    plat::VbFlexGrid* g = nullptr;
    velmora::fmOption* options = nullptr;
    velmora::frmgraph2* review = nullptr;
    // The private current folder under root; every test saves and opens its files here.
    QString cwd;
    QString previousFolder;
};
