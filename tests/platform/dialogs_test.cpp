#include "platform/dialogs.h"

#include "support/test_support.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using plat::ScriptedDialogs;

// Installs a ScriptedDialogs whose unscripted boxes fail the test, and restores the default.
class ScriptedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        script.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unscripted box: " << text.toStdString();
        };
        plat::setDialogs(&script);
    }
    void TearDown() override {
        plat::setDialogs(nullptr);
        EXPECT_EQ(script.pendingAnswers(), 0u) << "scripted answers left over";
    }
    ScriptedDialogs script;
};

TEST_F(ScriptedFixture, RecordsBoxesAndAnswersInOrder) {
    script.answer(plat::vbNo);
    script.answerInput(QString("12.5"));
    script.answer(plat::vbYes);
    script.answerInput(std::nullopt);
    script.answerInput(QString()); // OK on an emptied box

    EXPECT_EQ(plat::MsgBox("Save changes?", plat::vbYesNo | plat::vbQuestion, "Save File!"),
              plat::vbNo);
    EXPECT_EQ(plat::InputBox("Rate", "Set", "10", 1200, 900), "12.5");
    EXPECT_EQ(plat::MsgBox("Overwrite?", plat::vbYesNoCancel | plat::vbDefaultButton2, "T"),
              plat::vbYes);
    EXPECT_EQ(plat::InputBox("Name", "Set", "abc"), "") << "Cancel gives an empty string";
    EXPECT_EQ(plat::InputBox("Name", "Set", "abc"), "");

    ASSERT_EQ(script.shown.size(), 5u);
    const auto& m0 = script.shown[0];
    EXPECT_EQ(m0.kind, ScriptedDialogs::Shown::Message);
    EXPECT_EQ(m0.text, "Save changes?");
    EXPECT_EQ(m0.title, "Save File!");
    EXPECT_EQ(m0.style, plat::vbYesNo | plat::vbQuestion);
    const auto& i1 = script.shown[1];
    EXPECT_EQ(i1.kind, ScriptedDialogs::Shown::Input);
    EXPECT_EQ(i1.text, "Rate");
    EXPECT_EQ(i1.title, "Set");
    EXPECT_EQ(i1.defaultText, "10");
    EXPECT_EQ(script.shown[2].style, plat::vbYesNoCancel | plat::vbDefaultButton2);
}

TEST_F(ScriptedFixture, EmptyTitleShowsTheApplicationTitle) {
    const QString saved = plat::applicationTitle();
    plat::setApplicationTitle("Velmora Test");
    script.answer(plat::vbOK);
    script.answerInput(QString("x"));
    plat::MsgBox("hello");
    plat::InputBox("prompt");
    plat::setApplicationTitle(saved);

    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[0].title, "Velmora Test");
    EXPECT_EQ(script.shown[1].title, "Velmora Test");
}

TEST(ScriptedDialogs, UnscriptedBoxIsReportedAndDismissed) {
    struct Case {
        int style;
        int expected;
    };
    // Icon and default-button bits must not change which answer a dismissed box gives.
    const Case cases[] = {
        {plat::vbOKOnly | plat::vbInformation, plat::vbOK},
        {plat::vbOKCancel, plat::vbCancel},
        {plat::vbAbortRetryIgnore | plat::vbCritical | plat::vbDefaultButton3, plat::vbAbort},
        {plat::vbYesNoCancel | plat::vbDefaultButton2, plat::vbCancel},
        {plat::vbYesNo | plat::vbQuestion | plat::vbDefaultButton2, plat::vbNo},
        {plat::vbRetryCancel | plat::vbExclamation, plat::vbCancel},
    };
    ScriptedDialogs script;
    QStringList reported;
    script.onUnscripted = [&](const QString& text) { reported << text; };
    for (const Case& c : cases) {
        EXPECT_EQ(script.message({QString::number(c.style), c.style, "t"}), c.expected)
            << "style " << c.style;
    }
    EXPECT_EQ(script.input({"prompt", "t", "default"}), std::nullopt);
    EXPECT_EQ(reported.size(), std::size(cases) + 1);
    EXPECT_EQ(reported.last(), "prompt");
    EXPECT_EQ(script.shown.size(), std::size(cases) + 1);
}

TEST(ScriptedDialogs, AnswerThatIsNotAButtonOfTheBoxIsReported) {
    ScriptedDialogs script;
    std::vector<std::pair<QString, int>> mismatches;
    script.onMismatch = [&](const QString& text, int a) { mismatches.push_back({text, a}); };
    script.answer(plat::vbOK);  // but the box asks Yes/No
    script.answer(plat::vbYes); // fine
    EXPECT_EQ(script.message({"Delete?", plat::vbYesNo, "t"}), plat::vbOK);
    EXPECT_EQ(script.message({"Delete?", plat::vbYesNo, "t"}), plat::vbYes);
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].first, "Delete?");
    EXPECT_EQ(mismatches[0].second, plat::vbOK);
}

// ---- the Qt boxes, offscreen ----

template <class Box> struct ModalWatch {
    std::function<void(Box*)> act;
    QPointer<Box> box; // the box act was given
    int tries = 0;
    bool finished = false;
};

template <class Box> void pollModal(std::shared_ptr<ModalWatch<Box>> w) {
    if (w->finished) return;
    if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
        w->finished = true;
        w->box = box;
        w->act(box);
    } else if (++w->tries < 200) {
        QTimer::singleShot(10, [w] { pollModal(w); });
    } else {
        w->finished = true;
        ADD_FAILURE() << "no modal box appeared";
    }
}

// Runs act on the modal box as soon as it is up. A watchdog rejects that same box if it is
// still open after a few seconds (an assertion in act returned before closing it), so a test
// fails instead of hanging; it never touches a box of a later test.
template <class Box> void whenModal(std::function<void(Box*)> act) {
    auto w = std::make_shared<ModalWatch<Box>>();
    w->act = std::move(act);
    QTimer::singleShot(0, [w] { pollModal(w); });
    QTimer::singleShot(5000, [w] {
        if (w->box && w->box->isVisible()) {
            ADD_FAILURE() << "box left open";
            w->box->reject();
        }
    });
}

TEST(QtDialogs, MessageBoxShowsStyleAndMapsTheCloseBox) {
    struct Case {
        int style;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        int closed; // answer when the window is closed without a button
    };
    const Case cases[] = {
        {plat::vbOKOnly, QMessageBox::NoIcon, QMessageBox::Ok, plat::vbOK},
        {plat::vbOKCancel | plat::vbInformation | plat::vbDefaultButton2, QMessageBox::Information,
         QMessageBox::Cancel, plat::vbCancel},
        {plat::vbYesNo | plat::vbQuestion | plat::vbDefaultButton2, QMessageBox::Question,
         QMessageBox::No, plat::vbNo},
        {plat::vbYesNoCancel | plat::vbExclamation, QMessageBox::Warning, QMessageBox::Yes,
         plat::vbCancel},
        {plat::vbAbortRetryIgnore | plat::vbCritical | plat::vbDefaultButton3,
         QMessageBox::Critical, QMessageBox::Ignore, plat::vbAbort},
        {plat::vbRetryCancel | plat::vbDefaultButton3, QMessageBox::NoIcon, QMessageBox::Retry,
         plat::vbCancel},
    };
    plat::QtDialogs qt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        whenModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Title");
            EXPECT_EQ(box->text(), "a <b>bold</b> & b");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.icon);
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            box->close();
        });
        EXPECT_EQ(qt.message({"a <b>bold</b> & b", c.style, "Title"}), c.closed);
    }
}

TEST(QtDialogs, MessageBoxReturnsTheClickedButton) {
    plat::QtDialogs qt;
    whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(qt.message({"Save?", plat::vbYesNoCancel, "t"}), plat::vbNo);
    whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Retry)->click(); });
    EXPECT_EQ(qt.message({"Again?", plat::vbAbortRetryIgnore, "t"}), plat::vbRetry);
}

// A box asked while a splash that stays on top is up opens above it, not hidden behind it; with
// no such window the box is an ordinary one.
TEST(QtDialogs, MessageBoxStaysAboveASplash) {
    plat::QtDialogs qt;
    bool onTop = true;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
    });
    qt.message({"No splash", plat::vbOKOnly, "t"});
    EXPECT_FALSE(onTop);

    QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.show();
    whenModal<QMessageBox>([&](QMessageBox* box) {
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
    });
    qt.message({"Can not find the template", plat::vbOKOnly, "t"});
    EXPECT_TRUE(onTop);
}

TEST(QtDialogs, InputBoxGivesTextOnOkAndEmptyOnCancel) {
    plat::QtDialogs qt;
    plat::setDialogs(&qt);
    whenModal<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->labelText(), "Rate");
        EXPECT_EQ(d->textValue(), "10");
        EXPECT_EQ(d->windowTitle(), "Set");
        EXPECT_EQ(d->pos(), QPoint(80, 60)); // 1200 x 900 twips
        d->setTextValue("12.5");
        d->accept();
    });
    EXPECT_EQ(plat::InputBox("Rate", "Set", "10", 1200, 900), "12.5");
    whenModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(plat::InputBox("Rate", "Set", "10"), "");
    plat::setDialogs(nullptr);
}

// What a title bar needs for `title`: its advance in a bold title font, and 100 px for the
// window icon and the three title buttons.
int titleNeed(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 100;
}

// A box is as wide as its title needs; one whose text needs more keeps the size Qt gives it, and
// the room for the title costs no height.
TEST(QtDialogs, BoxesAreAsWideAsTheirTitlesNeed) {
    struct Case {
        bool input;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {false, "\u4E0B\u8F09\u5B8C\u6210\u3002", "Velmora"},
        {false, "No Connection", "Kavex"},
        {false, "The settings could not be saved to the file /home/user/.config/kavex.ini.",
         "Kavex"},
        {true, "DataFile", "Modify DataFile name"},
        {true, "The name of the set as the list and the log will show it:", "Set"},
    };
    plat::QtDialogs qt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString title = QString::fromUtf8(c.title);
        // The same box as Qt sizes it by itself.
        QSize plain;
        if (c.input) {
            QInputDialog d;
            d.setWindowTitle(title);
            d.setLabelText(text);
            d.show();
            plain = d.size();
        } else {
            QMessageBox b(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
            b.setTextFormat(Qt::PlainText);
            b.show();
            plain = b.size();
        }
        QSize shown;
        whenModal<QDialog>([&](QDialog* d) {
            shown = d->size();
            d->reject();
        });
        if (c.input)
            qt.input({text, title, {}});
        else
            qt.message({text, plat::vbOKOnly, title});
        if (plain.width() >= titleNeed(title))
            EXPECT_EQ(shown.width(), plain.width());
        else
            EXPECT_GE(shown.width(), titleNeed(title));
        EXPECT_EQ(shown.height(), plain.height());
    }
}

} // namespace
