// Graph files and the text export through the program's commands: SaveGraphAs with the save
// dialog, the graph file written and read back (LoadGraphFile, and opened into a new window),
// the range dialog of the export with its unit and Cancel, the progress window's Cancel, and the
// failures that are reported.

#include "kavex/files/graphscope.h"
#include "kgraph_fixture.h"
#include "platform/chart/chartfile.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using kavex::TfrmGraph;
using kavex::TfrmScope;

namespace {

double at(int h, int m, int s) {
    return kavex::toTDateTime(QDateTime(QDate(2026, 3, 14), QTime(h, m, s)));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class KGraphFiles : public KGraphTest {
protected:
    // A graph of 100 points of which the first `filled` carry readings, with a mark and split
    // axes.
    TfrmGraph* sampleGraph(int filled = 40) {
        TfrmGraph* g = newGraph("Run 1", 100);
        plat::ChartState& s = g->PESGraph1->state();
        for (int p = 0; p < filled; ++p) {
            s.setX(-1, p, at(10, 0, 0) + p * 2 / 86400.0);
            s.setY(0, p, 20.0 + p * 0.1);
            s.setY(1, p, -5.0);
            s.setY(2, p, p == 3 ? 1370.1 : 1370.0);
            s.setY(3, p, 9999.0);
        }
        s.setGraphAnnotation(4, {plat::AnnotationType::Cross, at(10, 0, 20), 25.0, "", Qt::red});
        g->PESGraph1->refresh();
        return g;
    }

    void chooseFile(const QString& path, int filterIndex = 1) {
        dialogs.answerFile(plat::FileDialogAnswer{path, filterIndex});
    }

    // The range dialog answered with OK: all points, or from..to; Fahrenheit when asked.
    void answerRange(std::optional<std::pair<QString, QString>> fromTo = std::nullopt,
                     bool fahrenheit = false) {
        answerForm<TfrmScope>([=](TfrmScope& d) {
            EXPECT_EQ(d.windowTitle(), "Save File");
            EXPECT_FALSE(d.GroupBox1->isHidden());
            EXPECT_FALSE(d.RadioButton1->isHidden());
            EXPECT_TRUE(d.Progress1->isHidden());
            if (fromTo) {
                d.radNo->setChecked(true);
                d.edtSelFrom->setText(fromTo->first);
                d.edtSelTo->setText(fromTo->second);
            }
            if (fahrenheit) d.RadioButton2Click();
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(KGraphFiles, AGraphFileRoundTripsThroughSaveAsAndOpen) {
    startProgram();
    TfrmGraph* g = sampleGraph();
    const QString path = root + "/docs/Kavex/run1.GHF";
    chooseFile(path);
    ASSERT_TRUE(kavex::SaveGraphAs(g->PESGraph1));
    // As the system's dialog did, the saved file's folder becomes the current one.
    EXPECT_EQ(QDir::currentPath(), QDir(root + "/docs/Kavex").canonicalPath());

    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    const plat::FileDialogRequest& r = dialogs.fileShown[0];
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Save);
    ASSERT_EQ(r.filters.size(), 3u); // "." is the decimal separator: the .csv type is offered
    EXPECT_EQ(r.filters[0].name, "Graph file(*.ghf,only for Kavex)");
    EXPECT_EQ(r.filters[2].patterns, "*.CSV");
    EXPECT_EQ(r.defaultSuffix, "GHF");
    EXPECT_EQ(r.folder, frm->DocumentsFolder);
    EXPECT_TRUE(r.overwritePrompt);

    // Exactly the length and the block.
    const QByteArray bytes = readAll(path);
    ASSERT_GE(bytes.size(), 4);
    const quint32 n = quint8(bytes[0]) | quint8(bytes[1]) << 8 | quint8(bytes[2]) << 16 |
                      quint32(quint8(bytes[3])) << 24;
    EXPECT_EQ(qsizetype(n) + 4, bytes.size());

    // Read back into another chart: equal to the saved one.
    TfrmGraph* other = newGraph("Other", 3);
    ASSERT_TRUE(kavex::LoadGraphFile(other->PESGraph1, path));
    EXPECT_TRUE(other->PESGraph1->state() == g->PESGraph1->state());

    // Opened into a new window: caption, figures, split set to match its axes.
    TfrmGraph* opened = kavex::OpenGraphFileWindow(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->windowTitle(), QDir::toNativeSeparators(path));
    EXPECT_TRUE(opened->PESGraph1->state() == g->PESGraph1->state());
    EXPECT_TRUE(opened->chkSplit->isChecked()); // four stacked axes
    EXPECT_FALSE(opened->ToolButton5->isEnabled());
    EXPECT_EQ(opened->txtDataNo->text(), "100");
    EXPECT_EQ(opened->txtT2Avg->text(), "-5.000");
    EXPECT_EQ(frm->childFrameOf(opened)->pos(), QPoint(0, 0));

    // The next save starts from the name and type chosen last.
    dialogs.answerFile(std::nullopt);
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_EQ(dialogs.fileShown.back().defaultName, "run1.GHF");
    EXPECT_EQ(dialogs.fileShown.back().filterIndex, 1);
}

TEST_F(KGraphFiles, AveragesOfLongFilesKeepTheirThirdDecimal) {
    // A single-precision running sum drifts: 25.3 over 50,000 points averaged 25.299.
    startProgram();
    struct Case {
        int points;
        float value;
        const char* average;
    };
    for (const Case c : {Case{50'000, 25.3f, "25.300"}, Case{4, 25.3f, "25.300"}}) {
        plat::ChartState s;
        s.setSubsets(4);
        s.setPoints(c.points);
        for (int p = 0; p < c.points; ++p) {
            s.setX(-1, p, at(10, 0, 0) + p * 2 / 86400.0);
            s.setY(-1, p, c.value);
        }
        const QString path = root + QStringLiteral("/docs/long%1.ghf").arg(c.points);
        ASSERT_EQ(plat::saveGraphFile(path, s), plat::GraphFileStatus::Ok);
        TfrmGraph* opened = kavex::OpenGraphFileWindow(path);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->txtDataNo->text(), QString::number(c.points));
        EXPECT_EQ(opened->txtT1Avg->text(), c.average) << c.points;
        EXPECT_EQ(opened->txtT4Avg->text(), c.average) << c.points;
    }
}

TEST_F(KGraphFiles, OpeningAOneAxisGraphUnticksSplitAndAllowsMarks) {
    startProgram();
    TfrmGraph* g = sampleGraph();
    g->chkSplit->setChecked(false);
    const QString path = root + "/docs/flat.ghf";
    ASSERT_TRUE(kavex::SaveGraphFile(g->PESGraph1, path));
    TfrmGraph* opened = kavex::OpenGraphFileWindow(path);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->chkSplit->isChecked());
    EXPECT_EQ(opened->PESGraph1->state().axisCount(), 1);
    EXPECT_TRUE(opened->ToolButton5->isEnabled());
    EXPECT_TRUE(opened->PESGraph1->state().allowGraphAnnotHotSpots);
}

TEST_F(KGraphFiles, AFileThatCannotBeReadIsReportedAndChangesNothing) {
    startProgram();
    TfrmGraph* g = sampleGraph();
    const plat::ChartState before = g->PESGraph1->state();
    const QString shortFile = root + "/docs/short.ghf";
    QFile f(shortFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xff\x00\x00\x00KVXG", 8)); // claims 255 bytes, holds 4
    f.close();
    dialogs.answer(plat::vbOK);
    EXPECT_FALSE(kavex::LoadGraphFile(g->PESGraph1, shortFile));
    EXPECT_TRUE(dialogs.shown.back().text.contains("short.ghf"));
    EXPECT_TRUE(g->PESGraph1->state() == before);

    const int windows = int(frm->mdiArea()->subWindowList().size());
    dialogs.answer(plat::vbOK);
    EXPECT_FALSE(kavex::OpenGraphFileWindow(root + "/docs/missing.ghf"));
    EXPECT_EQ(frm->mdiArea()->subWindowList().size(), windows);

    // A file that cannot be created.
    dialogs.answer(plat::vbOK);
    EXPECT_FALSE(kavex::SaveGraphFile(g->PESGraph1, root + "/no/such/folder/x.ghf"));
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

TEST_F(KGraphFiles, TextExportOfTheFilledPoints) {
    startProgram();
    TfrmGraph* g = sampleGraph(40);
    const QString txt = root + "/docs/run1.txt";
    chooseFile(txt, 2);
    answerRange();
    kavex::SaveGraphAs(g->PESGraph1);
    const QByteArray text = readAll(txt);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 41); // 40 lines, all ending in CR LF
    EXPECT_EQ(lines[0], "2026/03/14\t10:00:00\t20.0\t-5.0\t1370.0\tOL\r");
    EXPECT_EQ(lines[3], "2026/03/14\t10:00:06\t20.3\t-5.0\tOL\tOL\r");
    EXPECT_EQ(lines[39].left(20), "2026/03/14\t10:01:18\t");

    // Comma-separated by the name alone, points 5 down to 2, in Fahrenheit (the meter's unit).
    frm->CF_Degree = 0;
    const QString csv = root + "/docs/run1.csv";
    chooseFile(csv, 1);
    answerForm<TfrmScope>([](TfrmScope& d) {
        EXPECT_TRUE(d.RadioButton2->isChecked()); // opens at the meter's unit
        EXPECT_EQ(d.edtSelFrom->text(), "1");
        EXPECT_EQ(d.edtSelTo->text(), "100");
        EXPECT_TRUE(d.radAll->isChecked());
        d.radNo->setChecked(true);
        d.edtSelFrom->setText("5");
        d.edtSelTo->setText("2");
        return int(QDialog::Accepted);
    });
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_EQ(readAll(csv), "2026/03/14,10:00:02,20.1,-5.0,1370.0,OL\r\n"
                            "2026/03/14,10:00:04,20.2,-5.0,1370.0,OL\r\n"
                            "2026/03/14,10:00:06,20.3,-5.0,1370.1,OL\r\n"
                            "2026/03/14,10:00:08,20.4,-5.0,1370.0,OL\r\n");
}

TEST_F(KGraphFiles, RangeDialogCancelAndInvalidNumbersWriteNothing) {
    startProgram();
    TfrmGraph* g = sampleGraph();
    const QString txt = root + "/docs/none.txt";
    chooseFile(txt);
    cancelForm<TfrmScope>();
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_FALSE(QFile::exists(txt));

    chooseFile(txt);
    answerRange(std::make_pair(QString("1"), QString("12,5")));
    dialogs.answer(plat::vbOK);
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_EQ(dialogs.shown.back().text, "invalid integer");
    EXPECT_FALSE(QFile::exists(txt));

    // More than one point beyond the last: nothing written, said so.
    chooseFile(txt);
    answerRange(std::make_pair(QString("150"), QString("300")));
    dialogs.answer(plat::vbOK);
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_FALSE(QFile::exists(txt));

    // 0 to 0: an empty file.
    chooseFile(txt);
    answerRange(std::make_pair(QString("0"), QString("0")));
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_TRUE(QFile::exists(txt));
    EXPECT_TRUE(readAll(txt).isEmpty());

    // A name of another kind writes nothing and says so.
    chooseFile(root + "/docs/run1.dat");
    dialogs.answer(plat::vbOK);
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_FALSE(QFile::exists(root + "/docs/run1.dat"));
    EXPECT_TRUE(dialogs.shown.back().text.startsWith("Nothing was saved"));

    // A cancelled save dialog does nothing at all.
    const size_t boxes = dialogs.shown.size();
    dialogs.answerFile(std::nullopt);
    kavex::SaveGraphAs(g->PESGraph1);
    EXPECT_EQ(dialogs.shown.size(), boxes);
}

TEST_F(KGraphFiles, CancelInTheProgressWindowKeepsTheLinesWritten) {
    startProgram();
    TfrmGraph* g = newGraph("Long run", 5000);
    plat::ChartState& s = g->PESGraph1->state();
    for (int p = 0; p < 5000; ++p) {
        s.setX(-1, p, at(10, 0, 0) + p / 86400.0);
        s.setY(-1, p, 21.0);
    }
    // The progress window's Cancel, pressed as soon as window messages get through.
    QTimer::singleShot(0, frm, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* scope = qobject_cast<TfrmScope*>(w))
                if (scope->windowTitle() == "Saving Progress" && scope->isVisible()) {
                    EXPECT_FALSE(scope->RadioButton1->isVisible());
                    EXPECT_TRUE(scope->Progress1->Value() > 0);
                    scope->BitBtn2->click();
                }
    });
    const QString txt = root + "/docs/long.txt";
    answerRange();
    // The export did not run to its end, so it does not count as a save; what it wrote stays.
    EXPECT_FALSE(kavex::ExportGraphText(g->PESGraph1, txt, u'\t'));
    const qsizetype lines = readAll(txt).count('\n');
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 5000);
    // The progress window is gone afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmScope*>(w) && w->isVisible());
}

TEST_F(KGraphFiles, TheScopeDialogsUnitsExcludeEachOther) {
    TfrmScope d;
    d.configureRange("Save File", 12, true);
    EXPECT_TRUE(d.celsius());
    d.RadioButton2->click();
    EXPECT_FALSE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.celsius());
    d.RadioButton1->click();
    EXPECT_FALSE(d.RadioButton2->isChecked());
    EXPECT_EQ(d.edtSelTo->text(), "12");
    // The table's range dialog has no unit choice.
    TfrmScope t;
    t.configureRange("Save File", 3, false);
    EXPECT_TRUE(t.RadioButton1->isHidden());
    TfrmScope p;
    p.configureProgress("Open Progress", "0", false, true);
    EXPECT_TRUE(p.GroupBox1->isHidden());
    EXPECT_TRUE(p.Progress1->isHidden());
    EXPECT_EQ(p.SText1->text(), "0");
    EXPECT_FALSE(p.BitBtn2->isHidden());
}
