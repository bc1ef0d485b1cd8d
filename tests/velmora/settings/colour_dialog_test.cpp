// The colour dialog service that the options window's swatches use: the scripted answers of the
// tests and Qt's dialog, whose process-wide custom colours must not carry our own.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "support/test_support.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fills every slot of a custom colour set with a distinct value counting up from base; for
// example, base 0x100 gives 0x100, 0x101, 0x102 and so on, one per slot.
plat::CustomColours numbered(uint32_t base) {
    plat::CustomColours c{};
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = base + uint32_t(i);
    return c;
}

// Queued answers are used in order. The first call gets blue with the offered customs handed back,
// the second gets the edited set, and the third cancels. A fourth call, with nothing queued,
// cancels and calls onUnscripted once. Every call, the unscripted one included, is recorded in
// shown with the colour and custom colours it was offered.
TEST(ScriptedColourDialog, AnswersInOrderAndRecordsWhatWasOffered) {
    plat::ScriptedDialogs script;
    std::vector<QString> unscripted;
    script.onUnscripted = [&](const QString& text) { unscripted.push_back(text); };
    // Installs the script as the service that plat::ChooseColor goes through; the test ends by
    // installing nullptr, so later tests do not reach this script.
    plat::setDialogs(&script);

    const plat::CustomColours offered = numbered(0x100);
    const plat::CustomColours edited = numbered(0x200);
    script.answerColour(0x0000FF);
    script.answerColour(0x00FF00, edited);
    script.answerColour(std::nullopt, edited);
    EXPECT_EQ(script.pendingAnswers(), 3u);

    plat::ColourRequest r;
    r.custom = offered;
    r.initial = 0x123;
    const auto a = plat::ChooseColor(r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->colour, 0x0000FFu);
    EXPECT_EQ(a->custom, offered) << "untouched unless the script edits them";
    const auto b = plat::ChooseColor(r);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->custom, edited);
    EXPECT_FALSE(plat::ChooseColor(r)) << "Cancel";
    EXPECT_TRUE(unscripted.empty());
    EXPECT_FALSE(plat::ChooseColor(r)) << "nothing scripted: Cancel, reported";
    EXPECT_EQ(unscripted.size(), 1u);

    ASSERT_EQ(script.shown.size(), 4u);
    EXPECT_EQ(script.shown[0].kind, plat::ScriptedDialogs::Shown::Colour);
    EXPECT_EQ(script.shown[0].initialColour, 0x123u);
    EXPECT_EQ(script.shown[0].customColours, offered);
    plat::setDialogs(nullptr);
}

// A Dialogs subclass that overrides only message and input still answers chooseColour, with an
// empty optional, which callers read as Cancel.
TEST(ScriptedColourDialog, AServiceWithoutAColourDialogAnswersCancel) {
    struct MessagesOnly : plat::Dialogs {
        int message(const plat::MessageRequest&) override { return plat::vbOK; }
        std::optional<QString> input(const plat::InputRequest&) override { return {}; }
    } service;
    EXPECT_FALSE(service.chooseColour({}));
}

// Fills Qt's sixteen process-wide custom colour slots with a known pattern, so a test can check
// afterwards that QtDialogs put them back as they were.
class QtColourDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, QColor(200, 100, i));
    }
    static bool qtCustomColoursUntouched() {
        for (int i = 0; i < 16; ++i)
            if (QColorDialog::customColor(i) != QColor(200, 100, i)) return false;
        return true;
    }
    // Runs `user` on the dialog once it shows.
    static void whenShown(std::function<void(QColorDialog*)> user) {
        // The zero-delay timer fires once the modal dialog's event loop runs, so the visible
        // dialog can be found among the top-level widgets; if none is visible, the test records a
        // failure.
        QTimer::singleShot(0, [user] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) {
                    user(d);
                    return;
                }
            ADD_FAILURE() << "no colour dialog shown";
        });
    }
};

// While the dialog is open, Qt's slots hold the requested colours, so slot 3 holds 0x304050 + 3.
// The answers come back as 0xBBGGRR values: RGB(10, 20, 30) becomes 0x1E140A and the user's slot
// 7, RGB(1, 2, 3), becomes 0x030201.
TEST_F(QtColourDialog, OffersOurCustomColoursAndGivesBackTheUsersChoice) {
    plat::QtDialogs qt;
    plat::ColourRequest r;
    r.custom = numbered(0x304050);
    r.initial = 0;
    bool checked = false;
    whenShown([&](QColorDialog* d) {
        checked = true;
        EXPECT_TRUE(d->testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(d->currentColor(), QColor(Qt::black));
        EXPECT_EQ(QColorDialog::customColor(3), plat::vbColor(0x304053));
        // The user defines a custom colour and picks a colour.
        QColorDialog::setCustomColor(7, QColor(1, 2, 3));
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    const auto a = qt.chooseColour(r);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->colour, 0x1E140Au);
    EXPECT_EQ(a->custom[7], 0x030201u);
    EXPECT_EQ(a->custom[3], 0x304053u);
    EXPECT_TRUE(qtCustomColoursUntouched()) << "Qt would save ours at exit";
}

// On reject nothing is returned, and the slot the user changed while the dialog was open is still
// restored to the fixture's pattern.
TEST_F(QtColourDialog, CancelGivesNothingAndRestoresQtsColours) {
    plat::QtDialogs qt;
    plat::ColourRequest r;
    r.custom = numbered(0x10);
    whenShown([](QColorDialog* d) {
        QColorDialog::setCustomColor(0, QColor(9, 9, 9));
        d->reject();
    });
    EXPECT_FALSE(qt.chooseColour(r));
    EXPECT_TRUE(qtCustomColoursUntouched());
}

} // namespace
