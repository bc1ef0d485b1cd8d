// The launcher window: its layout, what each button does on a scratch medium, the copy of the
// language files when it closes, and the four-button replace question as Qt shows it. Set
// VELMORA_SCREENSHOT_DIR to keep a picture of the window.

#include "install/fminstall.h"
#include "install_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

using namespace install;

namespace {

class Launcher : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        window = std::make_unique<FmInstall>(medium);
    }
    void TearDown() override {
        window.reset();
        InstallTest::TearDown();
    }

    void click(int index) {
        QPushButton* b = window->Command1(index);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    std::unique_ptr<FmInstall> window;
};

// Runs `act` on the modal message box as soon as it is up, from the box's own event loop.
void onModalBox(std::function<void(QMessageBox*)> act) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, tries, poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *poll = nullptr; // the poll holds itself until it is done
            act(box);
        } else if (++*tries < 300) {
            QTimer::singleShot(10, *poll);
        } else {
            *poll = nullptr;
            ADD_FAILURE() << "no message box appeared";
        }
    };
    QTimer::singleShot(0, *poll);
}

// Qt's message boxes, with the file dialog answered as the user would.
class QtBoxesChosenFile : public plat::QtDialogs {
public:
    std::optional<plat::FileDialogAnswer> chooseFile(const plat::FileDialogRequest&) override {
        return chosen;
    }
    std::optional<plat::FileDialogAnswer> chosen;
};

// A message box as Qt showed it: its text, and the font and width its label gave the text.
struct SeenBox {
    QString text;
    QFont font;
    int width;
};

// Notes `left` boxes in turn into `seen`, answering each with OK. The list is shared, so a box
// that never comes leaves no poll behind that writes where nothing is.
void noteBoxes(std::shared_ptr<std::vector<SeenBox>> seen, int left) {
    onModalBox([seen, left](QMessageBox* box) {
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen->push_back({label->text(), label->font(), label->contentsRect().width()});
        if (left > 1) noteBoxes(seen, left - 1);
        box->accept();
    });
}

// The message boxes that `ask` brings up, `count` of them.
std::vector<SeenBox> seenBoxes(int count, const std::function<void()>& ask) {
    auto seen = std::make_shared<std::vector<SeenBox>>();
    noteBoxes(seen, count);
    ask();
    return *seen;
}

// The first width at which one of `names` breaks across two lines of a box's text, laid out as
// the box's label lays out word-wrapped text, in its font: the width the box gave it, then any
// other a box may have. -1 when none does. A non-breaking hyphen in the text reads as a hyphen.
int widthBreakingAName(const SeenBox& box, const QStringList& names) {
    const QString plain = QString(box.text).replace(QChar(0x2011), QLatin1Char('-'));
    std::vector<int> widths{box.width};
    for (int w = 200; w <= 1000; w += 2)
        widths.push_back(w);
    for (int w : widths) {
        QTextDocument doc;
        doc.setDefaultFont(box.font);
        doc.setDocumentMargin(0);
        doc.setPlainText(box.text);
        doc.setTextWidth(w);
        doc.size(); // lays it out
        for (const QString& name : names) {
            const int at = int(plain.indexOf(name));
            const QTextBlock block = doc.findBlock(at);
            const QTextLayout* layout = block.layout();
            const int first = layout->lineForTextPosition(at - block.position()).lineNumber();
            const int last =
                layout->lineForTextPosition(at - block.position() + int(name.size()) - 1)
                    .lineNumber();
            if (first != last) return w;
        }
    }
    return -1;
}

// Each of `names` is in every box's text and stays whole on one line at every width.
void expectNamesWhole(const std::vector<SeenBox>& boxes, const QStringList& names) {
    for (const SeenBox& box : boxes) {
        const QString plain = QString(box.text).replace(QChar(0x2011), QLatin1Char('-'));
        bool all = true;
        for (const QString& name : names)
            if (!plain.contains(name)) {
                ADD_FAILURE() << name.toStdString() << " is not in\n" << box.text.toStdString();
                all = false;
            }
        if (!all) continue;
        EXPECT_EQ(widthBreakingAName(box, names), -1) << "a name breaks in\n"
                                                      << box.text.toStdString();
    }
}

} // namespace

TEST_F(Launcher, WindowKeepsItsLayout) {
    EXPECT_EQ(window->windowTitle(), "Velmora  Install");
    EXPECT_EQ(window->size(), QSize(525, 365));
    struct Row {
        int index;
        const char* caption;
        int top; // pixels: twips / 15
    };
    const Row rows[] = {{0, "Install Velmora", 24},
                        {1, "USB Driver Install", 112},
                        {3, "User's Manual", 200},
                        {2, "Help", 280}};
    for (const Row& r : rows) {
        QPushButton* b = window->Command1(r.index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), r.caption);
        EXPECT_EQ(b->geometry(), QRect(67, r.top, 387, 63)) << r.caption;
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 21.75);
        EXPECT_TRUE(b->font().bold());
        EXPECT_TRUE(b->styleSheet().contains("rgb(0, 192, 192)"));
    }
    EXPECT_EQ(window->Command1(4), nullptr);
    EXPECT_EQ(window->Command1(-1), nullptr);
    // Tab order: Install, USB driver, Help, manual.
    EXPECT_EQ(window->Command1(0)->nextInFocusChain(), window->Command1(1));
    EXPECT_EQ(window->Command1(1)->nextInFocusChain(), window->Command1(2));
    EXPECT_EQ(window->Command1(2)->nextInFocusChain(), window->Command1(3));
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(Launcher, ScreenshotShowsFourButtonsOverTheMainWindowPicture) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage shot = window->grab().toImage();
    // A button face in its teal, and the picture between the buttons.
    EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(0, 192, 192));
    EXPECT_NE(QColor(shot.pixel(30, 150)), QColor(0, 192, 192));
    EXPECT_NE(QColor(shot.pixel(30, 150)), window->palette().color(QPalette::Window));
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/install_launcher.png");
    dialogs.onUnscripted = {}; // closing with no language folder asks nothing
}

TEST_F(Launcher, SetupAndDriverButtonsExplainLinuxInsteadOfStartingWindowsPrograms) {
    writeFile(medium + "/XP_Win7/setup.exe", "MZ");
    writeFile(medium + "/USB driver/PL2303_DriverInstaller.exe", "MZ");
    dialogs.answer(plat::vbOK);
    dialogs.answer(plat::vbOK);
    dialogs.answer(plat::vbOK);
    click(FmInstall::kInstall);
    click(FmInstall::kDriver);
    click(FmInstall::kInstall); // any number of times
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].text, setupMessage(dest));
    EXPECT_TRUE(dialogs.shown[0].text.contains(dest));
    EXPECT_EQ(dialogs.shown[1].text, driverMessage(dialoutState()));
    for (const auto& box : dialogs.shown) {
        EXPECT_EQ(box.style, plat::vbInformation);
        EXPECT_EQ(box.title, "Velmora  Install");
    }
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(Launcher, TheDriverBoxNeverBreaksADevicePath) {
    plat::QtDialogs qt;
    plat::setDialogs(&qt);
    // The box as the button shows it for this machine's user, then for every other state.
    const std::vector<SeenBox> seen = seenBoxes(5, [this] {
        click(FmInstall::kDriver);
        for (Dialout state :
             {Dialout::Member, Dialout::NeedsNewLogin, Dialout::NotMember, Dialout::Root})
            plat::MsgBox(driverMessage(state), plat::vbInformation, kCaption);
    });
    plat::setDialogs(&dialogs);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].text, driverMessage(dialoutState()));
    expectNamesWhole(seen, {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0")});
}

TEST_F(Launcher, HelpOpensTheMediumsHelpFileAndF1ThenShowsItAgain) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->Command1(0), Qt::Key_F1);
    EXPECT_TRUE(desktop.opened.empty()) << "no help file before Help is pressed";

    writeFile(medium + "/help.chm", "ITSF");
    click(FmInstall::kHelp);
    EXPECT_EQ(window->helpFile(), medium + "/help.chm");
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(medium + "/help.chm"));

    QTest::keyClick(window->Command1(0), Qt::Key_F1);
    EXPECT_EQ(desktop.opened.size(), 2u);
    EXPECT_TRUE(dialogs.shown.empty());
    dialogs.onUnscripted = {};
}

TEST_F(Launcher, HelpThatIsMissingOrCannotBeShownSaysSo) {
    dialogs.answer(plat::vbOK);
    click(FmInstall::kHelp);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, helpFailedMessage(medium + "/help.chm", true, true));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbExclamation);
    EXPECT_TRUE(desktop.opened.empty());

    writeFile(medium + "/help.chm", "ITSF");
    desktop.openSucceeds = false;
    dialogs.answer(plat::vbOK);
    click(FmInstall::kHelp);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text,
              helpFailedMessage(medium + "/help.chm", false, desktopOpenerFound()));
    EXPECT_EQ(desktop.opened.size(), 1u);
}

TEST_F(Launcher, ManualDialogStartsInTheManualFolderAndOpensThePick) {
    writeFile(medium + "/User Manual/Velmora.pdf", "%PDF");
    dialogs.answerFile(plat::FileDialogAnswer{medium + "/User Manual/Velmora.pdf", 1});
    dialogs.answerFile(std::nullopt);
    dialogs.answerFile(plat::FileDialogAnswer{QString(), 1});
    click(FmInstall::kManual);
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    const plat::FileDialogRequest& r = dialogs.fileShown[0];
    EXPECT_EQ(r.mode, plat::FileDialogRequest::Open);
    EXPECT_EQ(r.title, "Open File");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, "Adobe PDF Files(*.pdf)");
    EXPECT_EQ(r.filters[0].patterns, "*.pdf");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.folder, medium + "/User Manual/");
    EXPECT_EQ(r.owner, window.get());
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(medium + "/User Manual/Velmora.pdf"));

    // Cancelled, or nothing chosen: nothing opens and nothing is said.
    click(FmInstall::kManual);
    click(FmInstall::kManual);
    EXPECT_EQ(dialogs.fileShown.size(), 3u);
    EXPECT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Launcher, ManualWithoutFilesInItsFolderStartsOnTheMediumAndReportsAViewerFailure) {
    QDir().mkpath(medium + "/User Manual");
    dialogs.answerFile(plat::FileDialogAnswer{medium + "/manual.pdf", 1});
    desktop.openSucceeds = false;
    dialogs.answer(plat::vbOK);
    click(FmInstall::kManual);
    ASSERT_EQ(dialogs.fileShown.size(), 1u);
    EXPECT_EQ(dialogs.fileShown[0].folder, medium + "/");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              manualFailedMessage(medium + "/manual.pdf", desktopOpenerFound()));
}

// A viewer that cannot be started is reported by what is missing: without xdg-open the user
// learns which package brings it; with it, the desktop has no viewer for the file.
TEST_F(Launcher, AViewerFailureWithoutXdgOpenNamesThePackageToInstall) {
    // PATH is put back however the test ends.
    struct RestorePath {
        ~RestorePath() { qputenv("PATH", path); }
        QByteArray path = qgetenv("PATH");
    } restorePath;
    const QString tools = testing_support::freshDir("tools");
    qputenv("PATH", tools.toLocal8Bit());
    writeFile(medium + "/User Manual/Velmora.pdf", "%PDF");
    writeFile(medium + "/help.chm", "ITSF");
    desktop.openSucceeds = false;
    auto failures = [&] {
        dialogs.shown.clear();
        dialogs.answerFile(plat::FileDialogAnswer{medium + "/User Manual/Velmora.pdf", 1});
        dialogs.answer(plat::vbOK);
        dialogs.answer(plat::vbOK);
        click(FmInstall::kManual);
        click(FmInstall::kHelp);
        QStringList texts;
        for (const auto& r : dialogs.shown)
            texts << r.text;
        return texts;
    };

    const QStringList without = failures();
    ASSERT_EQ(without.size(), 2);
    for (const QString& text : without) {
        const QString read = QString(text).replace(QChar(0x2011), QLatin1Char('-'));
        EXPECT_TRUE(read.contains("xdg-open") && read.contains("\"xdg-utils\""))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("\n    sudo apt-get install xdg-utils")) << text.toStdString();
        EXPECT_FALSE(text.contains("No program to show")) << text.toStdString();
    }
    EXPECT_TRUE(without[0].startsWith("The manual could not be opened:\n" + medium +
                                      "/User Manual/Velmora.pdf\n\n"));

    // Qt's boxes wrap the text: the program's and the package's names and the command stay
    // whole on their lines.
    QtBoxesChosenFile qt;
    qt.chosen = plat::FileDialogAnswer{medium + "/User Manual/Velmora.pdf", 1};
    plat::setDialogs(&qt);
    const std::vector<SeenBox> boxes = seenBoxes(2, [this] {
        click(FmInstall::kManual);
        click(FmInstall::kHelp);
    });
    plat::setDialogs(&dialogs);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, without[0]);
    EXPECT_EQ(boxes[1].text, without[1]);
    expectNamesWhole(boxes, {QStringLiteral("xdg-open"), QStringLiteral("xdg-utils"),
                             QStringLiteral("sudo apt-get install xdg-utils")});

    writeFile(tools + "/xdg-open", "#!/bin/sh\nexit 3\n");
    QFile::setPermissions(tools + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList with = failures();
    ASSERT_EQ(with.size(), 2);
    EXPECT_TRUE(with[0].endsWith("\n\nNo program to show PDF files was found."))
        << with[0].toStdString();
    EXPECT_TRUE(with[1].endsWith("\n\nNo program to show it was found.")) << with[1].toStdString();
}

// Boxes asked while none of the launcher's windows is active (the manual's message after the
// file dialog, the questions as the window closes) carry the launcher's icon all the same.
TEST_F(Launcher, EveryBoxShowsTheLaunchersIcon) {
    QApplication::setWindowIcon(QIcon()); // as a fresh program starts
    window = std::make_unique<FmInstall>(medium);
    const QImage icon = window->windowIcon().pixmap(16).toImage();
    ASSERT_FALSE(icon.isNull());
    QList<QImage> drawn;
    // Notes the icon of each of `count` boxes in turn and answers it.
    std::function<void(int, int)> capture = [&](int answer, int count) {
        onModalBox([&drawn, &capture, answer, count](QMessageBox* box) {
            drawn << (box->windowHandle() ? box->windowHandle()->icon().pixmap(16).toImage()
                                          : QImage());
            if (count > 1) capture(answer, count - 1);
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) == answer) b->click();
        });
    };
    QtBoxesChosenFile qt;
    plat::setDialogs(&qt);

    qt.chosen = plat::FileDialogAnswer{medium + "/manual.pdf", 1};
    desktop.openSucceeds = false;
    capture(QMessageBox::Ok, 1);
    click(FmInstall::kManual);

    writeFile(medium + "/Language/1028.txt", "new");
    writeFile(medium + "/Language/2052.txt", "new");
    writeFile(dest + "/1028.txt", "old");
    writeFile(dest + "/2052.txt", "old");
    capture(QMessageBox::No, 2);
    window->CopyLanguageFiles();
    plat::setDialogs(&dialogs);

    ASSERT_EQ(drawn.size(), 3);
    for (int i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], icon) << "box " << i;
}

TEST_F(Launcher, ClosingCopiesTheLanguageFilesAskingWithFourButtons) {
    writeFile(medium + "/Language/1033.txt", "new en");
    writeFile(medium + "/Language/extra/1031.txt", "de");
    writeFile(dest + "/1033.txt", "old en");
    window->show();
    dialogs.answer(plat::vbYesToAll);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, replaceQuestion("1033.txt", dest));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbYesNoToAll | plat::vbQuestion);
    EXPECT_EQ(readFile(dest + "/1033.txt"), "new en");
    EXPECT_EQ(readFile(dest + "/1031.txt"), "de");

    // Closing again (the launcher started anew) asks about each file once more.
    auto second = std::make_unique<FmInstall>(medium);
    second->show();
    dialogs.answer(plat::vbNo);
    dialogs.answer(plat::vbNo);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

TEST_F(Launcher, ClosingTellsAboutFilesThatCouldNotBeCopiedAndStillCloses) {
    writeFile(medium + "/Language/1033.txt", "en");
    writeFile(data + "/Language", "a file where Velmora's language folder should be");
    window->show();
    dialogs.answer(plat::vbOK);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, copyFailedMessage({medium + "/Language/1033.txt"}, dest));
    EXPECT_EQ(dialogs.shown[0].style, plat::vbExclamation);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Launcher, ClosingWithAnUnknownDestinationCopiesNothingAndAsksNothing) {
    writeFile(medium + "/Language/1033.txt", "en");
    plat::Paths::setDataDir("velmora", "relative/data");
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

namespace {
// Closes the window again while the replace question of the first close is up.
class CloseDuringQuestion : public plat::ScriptedDialogs {
public:
    int message(const plat::MessageRequest& r) override {
        if (target && !nestedTried) {
            nestedTried = true;
            target->close();
        }
        return plat::ScriptedDialogs::message(r);
    }
    QPointer<QWidget> target;
    bool nestedTried = false;
};
} // namespace

TEST_F(Launcher, ASecondCloseDuringTheQuestionNeitherCopiesTwiceNorStopsTheFirst) {
    writeFile(medium + "/Language/1033.txt", "new");
    writeFile(dest + "/1033.txt", "old");
    CloseDuringQuestion boxes;
    boxes.target = window.get();
    boxes.answer(plat::vbYes);
    plat::setDialogs(&boxes);
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.nestedTried);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(readFile(dest + "/1033.txt"), "new");
}

TEST(FourButtonQuestion, QtBoxOffersYesYesToAllNoNoToAll) {
    EXPECT_EQ(plat::msgButtons(plat::vbYesNoToAll | plat::vbQuestion),
              (std::vector<int>{plat::vbYes, plat::vbYesToAll, plat::vbNo, plat::vbNoToAll}));
    EXPECT_EQ(plat::msgDismissResult(plat::vbYesNoToAll), plat::vbNo);

    plat::QtDialogs qt;
    QMessageBox::StandardButtons offered;
    int count = 0;
    onModalBox([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) {
            offered |= box->standardButton(b);
            ++count;
        }
        box->button(QMessageBox::YesToAll)->click();
    });
    EXPECT_EQ(qt.message({"Replace?", plat::vbYesNoToAll | plat::vbQuestion, "t"}),
              plat::vbYesToAll);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(offered,
              QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);

    onModalBox([](QMessageBox* box) { box->button(QMessageBox::NoToAll)->click(); });
    EXPECT_EQ(qt.message({"Replace?", plat::vbYesNoToAll, "t"}), plat::vbNoToAll);

    onModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(qt.message({"Replace?", plat::vbYesNoToAll, "t"}), plat::vbNo);
}
