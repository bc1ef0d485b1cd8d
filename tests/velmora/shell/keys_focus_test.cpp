// Keys of the main window: Ctrl+X ends the program from the main window, and the boxes with a
// key filter let no Ctrl chord change them.

#include "platform/controls.h"
#include "support/velmora_fixture.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

using namespace velmora;

namespace {

// `startShown` runs `main_proc`, activates the main form and waits until it is active, so the key
// clicks that follow reach it.
class KeysAndFocus : public VelmoraTest {
protected:
    MainFm& startShown() {
        main_proc();
        MainFm& main = *forms::MainFm;
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        return main;
    }

    // Ctrl+X as the keyboard delivers it: to whatever holds the focus.
    static void pressCtrlX(QWidget* fallback) {
        // The chord goes to the focus widget when there is one, so a box holding the focus gets
        // the chord first, as it would from a real keyboard.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : fallback, Qt::Key_X, Qt::ControlModifier);
    }
};

// At start no line edit holds the focus, so Ctrl+X reaches the main window and requests
// termination. `Text1[0]` still reading "0" shows that nothing was cut.
TEST_F(KeysAndFocus, NoBoxHoldsTheFocusAtStartAndCtrlXExits) {
    MainFm& main = startShown();
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr)
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(main.Text1[0]->Text(), "0");
    pressCtrlX(&main);
    EXPECT_TRUE(plat::terminationRequested());
    EXPECT_EQ(main.Text1[0]->Text(), "0");
}

// Clicking the centre of the MDI viewport after clicking `Text1[1]` takes the focus out of the
// box. Ctrl+X then ends the program, and the box keeps its "1".
TEST_F(KeysAndFocus, AClickOnTheWorkAreaTakesTheFocusOutOfABox) {
    MainFm& main = startShown();
    QTest::mouseClick(main.Text1[1], Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), main.Text1[1]);
    auto* area = main.findChild<QMdiArea*>(QStringLiteral("MainFm_mdi"));
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->viewport()->rect().center());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    pressCtrlX(&main);
    EXPECT_TRUE(plat::terminationRequested());
    EXPECT_EQ(main.Text1[1]->Text(), "1");
}

// Each box gets cut, copy, paste and undo chords in both their Ctrl and their Insert/Delete forms.
// An unchanged text shows that cut, paste and undo did nothing, and the clipboard still holding
// "7" shows that copy did nothing.
TEST_F(KeysAndFocus, FilteredBoxesDiscardCutCopyAndPaste) {
    main_proc();
    struct Case {
        const char* name;
        plat::VbTextBox* box;
        const char* text;
    };
    const Case cases[] = {
        {"reading panel Hi", forms::FrmD_1->Text1[5], "100"},
        {"table search", forms::FmGrid->Text1, "12"},
        {"options Hi limit", forms::fmOption->limitBox(0, 0), "100"},
        {"options port number", forms::fmOption->Text1, "12"},
        {"graph bottom value", forms::frmGraph->Text1[3], "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.box, nullptr);
        c.box->setEnabled_(true); // the port and bottom-value boxes start disabled
        c.box->setText_(QString::fromLatin1(c.text));
        // Selecting all the text gives cut and copy something to act on, so a chord that got
        // through would show.
        c.box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("7"));
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } chords[] = {{Qt::Key_X, Qt::ControlModifier},      {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier},      {Qt::Key_Delete, Qt::ShiftModifier},
                      {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
                      {Qt::Key_Z, Qt::ControlModifier}};
        for (const auto& chord : chords) {
            QTest::keyClick(c.box, chord.key, chord.modifiers);
            EXPECT_EQ(c.box->Text(), QString::fromLatin1(c.text)) << chord.key;
            EXPECT_EQ(QApplication::clipboard()->text(), "7") << chord.key;
        }
        // Typing still works after the chords.
        c.box->setText_(QString());
        QTest::keyClicks(c.box, QStringLiteral("12"));
        EXPECT_EQ(c.box->Text(), "12");
    }
    // None of the Ctrl+X chords sent to the boxes reached the main window's exit.
    EXPECT_FALSE(plat::terminationRequested());
}

} // namespace
