#pragma once

// The Kavex fixture for the logger windows: a private data folder, the graph unit at its start
// values, the program's own forms (the download's error dialog) answered from a queue, and
// helpers to read the DataLogger window.

#include "kavex/files/datasets.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/logger/datalogger.h"
#include "kavex/logger/download.h"
#include "kavex/logger/frmerr.h"
#include "kavex/logger/frmsetup.h"
#include "kavex_fixture.h"
#include "logger_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <deque>

class LoggerTest : public KavexTest {
protected:
    void SetUp() override {
        KavexTest::SetUp();
        plat::Paths::setDataDir(QStringLiteral("kavex"), root + "/data");
        kavex::resetGraphUnit();
        kavex::setModalRunner([this](QDialog& d) {
            ++formsShown;
            if (forms.empty()) {
                ADD_FAILURE() << "unscripted form \"" << d.windowTitle().toStdString() << "\"";
                return int(QDialog::Rejected);
            }
            auto f = std::move(forms.front());
            forms.pop_front();
            return f(d);
        });
    }

    void TearDown() override {
        delete frm;
        frm = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kavex::setModalRunner({});
        EXPECT_TRUE(forms.empty()) << forms.size() << " form answers left";
        KavexTest::TearDown();
    }

    // The next error dialog is handed to `answer`, which looks at it and returns its result.
    void answerError(std::function<int(kavex::TfrmErr&)> answer) {
        forms.push_back([answer](QDialog& d) {
            auto* e = qobject_cast<kavex::TfrmErr*>(&d);
            if (!e) {
                ADD_FAILURE() << "unexpected form " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            return answer(*e);
        });
    }

    kavex::TfrmGraph* logger() const {
        return frm ? kavex::asGraphWindow(frm->DataLoggerWindow) : nullptr;
    }

    // The data-set list as texts, one row per set.
    QStringList gridRows() const {
        QStringList out;
        kavex::TfrmGraph* g = logger();
        if (!g) return out;
        for (int r = 0; r < g->Grid2->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->Grid2->columnCount(); ++c) {
                const QTableWidgetItem* item = g->Grid2->item(r, c);
                cells << (item ? item->text() : QString());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    QByteArray workingCopy() const {
        QFile f(kavex::workingCopyPath(frm->DocumentsFolder));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    std::deque<std::function<int(QDialog&)>> forms;
    int formsShown = 0;
};
