// The real file dialog behind the dialogs service, driven offscreen: Qt's own dialog with the
// program's type names, patterns in both cases, the chosen type's extension added to a bare
// name, the overwrite question, and the chosen type reported back.
#include "platform/dialogs.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

plat::FileDialogRequest dataRequest(plat::FileDialogRequest::Mode mode, const QString& folder) {
    plat::FileDialogRequest r;
    r.mode = mode;
    r.title = mode == plat::FileDialogRequest::Save ? "Save File" : "Open File";
    r.filters = {{"Text File(*.txt)", "*.txt"}, {"Excel File(*.xls)", "*.xls"}};
    r.filterIndex = 1;
    r.defaultSuffix = "txt";
    r.folder = folder;
    r.overwritePrompt = mode == plat::FileDialogRequest::Save;
    return r;
}

// Closes whatever dialog is still up after a while, so that a step that did not work fails
// the test instead of hanging it. It lives as long as the test, and so do the pollers it owns:
// none of them can fire into a later test with references to this one's locals. The limit is
// generous, since a loaded machine (or a sanitizer build) takes seconds to show the dialog.
class Watchdog {
public:
    QObject* owner() { return &m_owner; }

    Watchdog() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
                    box->reject();
                }
                if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
                    ADD_FAILURE() << "the file dialog stayed open";
                    dlg->reject();
                }
            }
        });
        m_timer.start(60000);
    }

private:
    QObject m_owner;
    QTimer m_timer;
};

// Runs `act` on the file dialog once it is up (polling, since exec() blocks the caller).
void whenDialogShows(Watchdog& dog, const std::function<void(QFileDialog&)>& act) {
    auto* timer = new QTimer(dog.owner());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            if (!dlg || !dlg->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(*dlg);
            return;
        }
    });
    timer->start();
}

// Chooses type `index` as a user does, which tells the dialog through filterSelected.
void chooseType(QFileDialog& dlg, int index) {
    auto* combo = dlg.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(combo->itemText(index));
}

void typeName(QFileDialog& dlg, const QString& name) {
    auto* edit = dlg.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

TEST(FileDialog, SaveShowsTheTypesAndAddsTheChosenTypesExtension) {
    Watchdog dog;
    const QString folder = testing_support::freshDir("filedialog");
    plat::QtDialogs qt;
    plat::FileDialogRequest r = dataRequest(plat::FileDialogRequest::Save, folder);
    r.defaultName = "Oven_001";
    QStringList filters, comboTexts;
    QString typed, title;
    whenDialogShows(dog, [&](QFileDialog& dlg) {
        title = dlg.windowTitle();
        filters = dlg.nameFilters();
        auto* combo = dlg.findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; combo && i < combo->count(); ++i)
            comboTexts << combo->itemText(i);
        typed = dlg.findChild<QLineEdit*>("fileNameEdit")->text();
        EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(folder).canonicalPath());
        EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
        chooseType(dlg, 1);
        typeName(dlg, "report");
        static_cast<QDialog&>(dlg).accept();
    });
    const auto a = qt.chooseFile(r);
    EXPECT_EQ(title, "Save File");
    EXPECT_EQ(filters,
              QStringList({"Text File(*.txt) (*.txt *.TXT)", "Excel File(*.xls) (*.xls *.XLS)"}));
    EXPECT_EQ(comboTexts, QStringList({"Text File(*.txt)", "Excel File(*.xls)"}));
    EXPECT_EQ(typed, "Oven_001");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->filterIndex, 2);
    EXPECT_EQ(a->path, folder + "/report.xls");
}

TEST(FileDialog, ANameWithItsOwnExtensionKeepsIt) {
    Watchdog dog;
    const QString folder = testing_support::freshDir("filedialog");
    plat::QtDialogs qt;
    whenDialogShows(dog, [](QFileDialog& dlg) {
        typeName(dlg, "data.xls");
        static_cast<QDialog&>(dlg).accept();
    });
    const auto a = qt.chooseFile(dataRequest(plat::FileDialogRequest::Save, folder));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->filterIndex, 1) << "the text type stays chosen";
    EXPECT_EQ(a->path, folder + "/data.xls");
}

TEST(FileDialog, ReplacingAnExistingFileIsAskedFirst) {
    Watchdog dog;
    const QString folder = testing_support::freshDir("filedialog");
    QFile f(folder + "/old.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    plat::QtDialogs qt;
    bool asked = false;
    whenDialogShows(dog, [&asked, &dog](QFileDialog& dlg) {
        // The question comes up inside accept(); answer it once it shows.
        auto* poll = new QTimer(dog.owner());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [&asked, poll] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    poll->stop();
                    asked = true;
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
        });
        poll->start();
        typeName(dlg, "old");
        static_cast<QDialog&>(dlg).accept();
    });
    const auto a = qt.chooseFile(dataRequest(plat::FileDialogRequest::Save, folder));
    EXPECT_TRUE(asked);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->path, folder + "/old.txt");
}

TEST(FileDialog, OpenReportsTheTypeAndCancelGivesNothing) {
    Watchdog dog;
    const QString folder = testing_support::freshDir("filedialog");
    QFile f(folder + "/sheet.xls");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    plat::QtDialogs qt;
    whenDialogShows(dog, [](QFileDialog& dlg) {
        EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
        chooseType(dlg, 1);
        typeName(dlg, "sheet.xls");
        static_cast<QDialog&>(dlg).accept();
    });
    const auto a = qt.chooseFile(dataRequest(plat::FileDialogRequest::Open, folder));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->filterIndex, 2);
    EXPECT_EQ(a->path, folder + "/sheet.xls");

    whenDialogShows(dog, [](QFileDialog& dlg) { dlg.reject(); });
    EXPECT_FALSE(qt.chooseFile(dataRequest(plat::FileDialogRequest::Open, folder)).has_value());
}

TEST(FileDialog, ScriptedAnswersAreRecordedAndUnscriptedOnesCancel) {
    plat::ScriptedDialogs scripted;
    QStringList unscripted;
    scripted.onUnscripted = [&unscripted](const QString& text) { unscripted << text; };
    scripted.answerFile(plat::FileDialogAnswer{"/tmp/x.txt", 2});
    scripted.answerFile(std::nullopt);
    EXPECT_EQ(scripted.pendingFileAnswers(), 2u);
    plat::setDialogs(&scripted);
    const auto r = dataRequest(plat::FileDialogRequest::Save, "/tmp");
    const auto first = plat::ChooseFile(r);
    const auto second = plat::ChooseFile(r);
    const auto third = plat::ChooseFile(r);
    plat::setDialogs(nullptr);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path, "/tmp/x.txt");
    EXPECT_EQ(first->filterIndex, 2);
    EXPECT_FALSE(second.has_value());
    EXPECT_FALSE(third.has_value());
    EXPECT_EQ(unscripted, QStringList({"file dialog: Save File"}));
    EXPECT_EQ(scripted.fileShown.size(), 3u);
    EXPECT_EQ(scripted.fileShown[0].title, "Save File");
    EXPECT_EQ(scripted.pendingFileAnswers(), 0u);
}

} // namespace
