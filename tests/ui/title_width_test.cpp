// Message boxes and input boxes as the programs raise them on a user's command are at least as
// wide as their titles need in a title bar: the title in a bold title font beside the window
// icon and three title buttons. The boxes here are the ones whose text alone would leave them
// narrower: one-line Chinese messages under the program's name, and short texts under longer
// fixed titles. The small dialogs the programs build themselves are held to the same width.
#include "install/fminstall.h"
#include "install/launcher.h"
#include "kavex/files/graphscope.h"
#include "kavex/files/tableopensave.h"
#include "kavex/graph/annoedit.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/modal.h"
#include "kavex/graph/realtime.h"
#include "kavex/graph/setupscale.h"
#include "kavex/link/frmpanel.h"
#include "kavex/logger/frmerr.h"
#include "kavex/main/frmabout.h"
#include "kavex/main/frmmain.h"
#include "platform/inistore.h"
#include "platform/mscomm.h"
#include "platform/vbfile.h"
#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/logger_window.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// What the title bar needs for `title`: its advance in a bold title font, and 100 px for the
// window icon and the three title buttons.
int titleNeed(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 100;
}

// Every message box and input box as Qt shows it, measured while it is up and then closed; the
// program gets the scripted answer.
class MeasuredBoxes : public plat::ScriptedDialogs {
public:
    struct Box {
        QString title;
        QString text;
        int width = 0;
    };
    std::vector<Box> measured;

    MeasuredBoxes() {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            m_poll.stop();
            measured.push_back({box->windowTitle(), m_text, box->width()});
            box->reject();
        });
    }

    int message(const plat::MessageRequest& r) override {
        show(r.text, [&] { m_qt.message(r); });
        return ScriptedDialogs::message(r);
    }
    std::optional<QString> input(const plat::InputRequest& r) override {
        show(r.prompt, [&] { m_qt.input(r); });
        return ScriptedDialogs::input(r);
    }

private:
    void show(const QString& text, const std::function<void()>& box) {
        m_text = text;
        const std::size_t before = measured.size();
        m_poll.start();
        box();
        m_poll.stop();
        if (measured.size() == before) ADD_FAILURE() << "no box came up for " << text.toStdString();
    }

    plat::QtDialogs m_qt;
    QTimer m_poll;
    QString m_text;
};

class TitleWidthTest;

struct Case {
    const char* name;
    // The box the command raises, by title and text (or prompt).
    const char* title;
    const char* text;
    std::function<void(TitleWidthTest&)> run;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TitleWidthTest : public VelmoraTest {
public:
    using VelmoraTest::root;

    void SetUp() override {
        VelmoraTest::SetUp();
        boxes.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected box: " << text.toStdString();
        };
        plat::setDialogs(&boxes);
    }
    void TearDown() override {
        if (velmora::forms::MainFm.peek() && velmora::forms::MainFm->MSComm1)
            velmora::forms::MainFm->MSComm1->setPortOpen(false);
        plat::FileCloseAll();
        delete kavexMain.data();
        kavex::setModalRunner({});
        kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
        qunsetenv("METER_PORTS");
        plat::setApplicationTitle({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VelmoraTest::TearDown();
    }

    // Velmora started in a shipped language.
    void startVelmora(const char* language) {
        ASSERT_TRUE(useShippedLanguageFiles()) << "the build copies velmora/lang beside the tests";
        plat::SaveSetting("regtest", "Velmora", "Lang_English", language);
        velmora::main_proc();
    }

    // Velmora started in a shipped language, with a real-time set listed and selected.
    void startVelmoraWithASet(const char* language) {
        startVelmora(language);
        velmora::Module1.work_mode = velmora::kModeRealTime;
        velmora::forms::FmGrid->Show();
        ASSERT_TRUE(velmora::forms::FmGrid->data_set());
        plat::FileClose(velmora::Module1.log_file_no);
    }

    // File > Save picture in a shipped language, with a recorded set, to its "saved" message.
    void savePictureIn(const char* language) {
        startVelmoraWithASet(language);
        boxes.answerFile(plat::FileDialogAnswer{root + "/graph.bmp", 1});
        boxes.answer(plat::vbOK);
        velmora::forms::MainFm->mnsaveBmp_Click();
    }

    // Velmora's logger download in a shipped language from the simulated meter, to its end.
    void downloadFromTheMeter(const char* language) {
        plat::setClock(nullptr);
        startVelmora(language);
        metersim::MeterSim meter;
        metersim::LoggerSet set;
        set.types = {metersim::TypeK, metersim::TypeK, metersim::TypeK, metersim::TypeK};
        set.status = metersim::statusByte(1, false, 6);
        set.start = QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0));
        set.records = {{metersim::Reading::value(25.3), {}, {}, {}}};
        meter.setLoggerSets({set});
        ASSERT_TRUE(meter.start());
        qputenv("METER_PORTS", meter.devicePath().toLocal8Bit());
        boxes.answer(plat::vbOK);
        velmora::forms::MainFm->mnDataLoin_Click();
    }

    // Kavex's main window started without a meter, under the program's own title.
    kavex::TfrmMain& startKavex() {
        plat::setApplicationTitle(QStringLiteral("Kavex"));
        QDir().mkpath(root + "/docs");
        kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
        qputenv("METER_PORTS", "");
        boxes.answerEvery(QStringLiteral("Can not fine the file "), plat::vbOK);
        kavexMain = new kavex::TfrmMain();
        kavexMain->resize(1000, 700);
        kavexMain->show();
        kavexMain->FormShow();
        kavexMain->MainTimer->setEnabled(false);
        QCoreApplication::processEvents();
        return *kavexMain;
    }

    MeasuredBoxes boxes;
    QPointer<kavex::TfrmMain> kavexMain;
};

class TitleWidth : public TitleWidthTest, public ::testing::WithParamInterface<Case> {};

const Case kCases[] = {
    {"RenameOfARealTimeSet", "Modify DataFile name", "DataFile",
     [](TitleWidthTest& t) {
         t.startVelmoraWithASet("1028");
         // The title, then the name; both left as they were.
         t.boxes.answerInput(std::nullopt);
         t.boxes.answerInput(std::nullopt);
         QTest::mousePress(velmora::forms::FmGrid->List1->viewport(), Qt::RightButton, {},
                           QPoint(5, 5));
     }},
    {"FileSavedInTraditionalChinese", "Velmora",
     "\xE6\xAA\x94\xE6\xA1\x88\xE5\xB7\xB2\xE5\x84\xB2"
     "\xE5\xAD\x98\xE3\x80\x82",
     [](TitleWidthTest& t) { t.savePictureIn("1028"); }},
    {"FileSavedInSimplifiedChinese", "Velmora",
     "\xE6\x96\x87\xE4\xBB\xB6\xE5\xB7\xB2\xE4\xBF\x9D"
     "\xE5\xAD\x98\xE3\x80\x82",
     [](TitleWidthTest& t) { t.savePictureIn("2052"); }},
    {"DownloadCompleteInTraditionalChinese", "Velmora",
     "\xE4\xB8\x8B\xE8\xBC\x89\xE5\xAE\x8C\xE6\x88\x90\xE3\x80\x82",
     [](TitleWidthTest& t) { t.downloadFromTheMeter("1028"); }},
    {"DownloadCompleteInSimplifiedChinese", "Velmora",
     "\xE4\xB8\x8B\xE8\xBD\xBD\xE5\xAE\x8C\xE6\x88\x90\xE3\x80\x82",
     [](TitleWidthTest& t) { t.downloadFromTheMeter("2052"); }},
    {"PrinterSetUpWithoutAPrinter", "Set up printer", nullptr,
     [](TitleWidthTest& t) {
         t.startVelmora("2052");
         t.boxes.answer(plat::vbOK);
         velmora::forms::MainFm->mnprinter_setup_Click();
     }},
    {"KavexMaxMinKeyWithoutALink", "Kavex", "No Connection",
     [](TitleWidthTest& t) {
         kavex::TfrmMain& frm = t.startKavex();
         ASSERT_FALSE(frm.Connected);
         ASSERT_TRUE(frm.PanelForm);
         QWidget* key = frm.PanelForm->btnMMA;
         QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
         t.boxes.answer(plat::vbOK);
         QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
     }},
    {"KavexInvalidScale", "Kavex", "x is invalid.",
     [](TitleWidthTest& t) {
         kavex::TfrmMain& frm = t.startKavex();
         kavex::TfrmGraph* graph = kavex::asGraphWindow(frm.RealTimeGraphWindow);
         ASSERT_TRUE(graph);
         kavex::setModalRunner([](QDialog& d) {
             auto* scale = qobject_cast<kavex::TfrmSetupScale*>(&d);
             if (!scale) return int(QDialog::Rejected);
             scale->edtT1Min->setText(QStringLiteral("x"));
             return int(QDialog::Accepted);
         });
         t.boxes.answer(plat::vbOK);
         graph->btnChangeScale->click();
     }},
    {"LauncherInstall", "Velmora  Install", nullptr,
     [](TitleWidthTest& t) {
         install::FmInstall window(t.root + "/medium");
         window.show();
         t.boxes.answer(plat::vbOK);
         window.Command1(install::FmInstall::kInstall)->click();
     }},
};

TEST_P(TitleWidth, EveryBoxIsAsWideAsItsTitleNeeds) {
    const Case& c = GetParam();
    c.run(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(boxes.pendingAnswers(), 0u);
    bool seen = false;
    for (const MeasuredBoxes::Box& box : boxes.measured) {
        SCOPED_TRACE(box.title.toStdString() + ": " + box.text.toStdString());
        EXPECT_GE(box.width, titleNeed(box.title));
        if (box.title == QString::fromUtf8(c.title) &&
            (!c.text || box.text == QString::fromUtf8(c.text)))
            seen = true;
    }
    EXPECT_TRUE(seen) << "the command raised no box \"" << c.title << "\"";
}

INSTANTIATE_TEST_SUITE_P(Boxes, TitleWidth, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The small dialogs of a fixed size that the programs build themselves, without a message box
// or an input box, are wider than their titles need: Velmora's in Chinese, Kavex's as its
// commands set them up.
TEST_F(TitleWidthTest, SmallDialogsAreAsWideAsTheirTitlesNeed) {
    startVelmora("1028");
    std::vector<QWidget*> dialogs = {&*velmora::forms::FmSecomport, &*velmora::forms::Fm_datalogger,
                                     &*velmora::forms::FmLoading, &*velmora::forms::frmAbout};
    kavex::TfrmMain& frm = startKavex();
    std::vector<std::unique_ptr<QDialog>> kavexDialogs;
    kavexDialogs.emplace_back(new kavex::TfrmErr(&frm));
    kavexDialogs.emplace_back(new kavex::TfrmOpenSave(&frm));
    kavexDialogs.emplace_back(new kavex::TfrmAnnoEdit(&frm));
    kavexDialogs.emplace_back(new kavex::TfrmSetupRealTime(&frm));
    kavexDialogs.emplace_back(new kavex::TfrmSetupScale(&frm));
    kavexDialogs.emplace_back(new kavex::TfrmAbout(&frm));
    const std::pair<const char*, bool> ranges[] = {{"Save File", true}, {"Print Range", false}};
    for (const auto& [caption, units] : ranges) {
        auto* scope = new kavex::TfrmScope(&frm);
        scope->configureRange(QString::fromLatin1(caption), 500, units);
        kavexDialogs.emplace_back(scope);
    }
    for (const char* caption : {"Saving Progress", "Data Retriving Progress"}) {
        auto* scope = new kavex::TfrmScope(&frm);
        scope->configureProgress(QString::fromLatin1(caption), QStringLiteral("saving....."), true,
                                 true);
        kavexDialogs.emplace_back(scope);
    }
    for (const auto& d : kavexDialogs)
        dialogs.push_back(d.get());
    for (QWidget* d : dialogs) {
        d->show();
        QCoreApplication::processEvents();
        EXPECT_GE(d->width(), titleNeed(d->windowTitle())) << d->windowTitle().toStdString();
        d->hide();
    }
}

} // namespace
