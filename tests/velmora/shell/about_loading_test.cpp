// The About box and the progress dialog. Set VELMORA_SCREENSHOT_DIR to keep pictures of both.
#include "support/velmora_fixture.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/language.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace velmora;

namespace {

// The four texts the About box takes from the language table, gathered so one load can be compared
// field by field.
struct AboutTexts {
    QString language, version, ok, sysInfo;
};

// Reads the texts in the struct's field order: language, version, OK and System Info.
AboutTexts textsOf(frmAbout& box) {
    return {box.Label1->text(), box.lblVersion->text(), box.cmdOK->text(), box.cmdSysInfo->text()};
}

// Entries 1303 to 1306 feed language, OK, System Info and version in that order; with prefix
// "first", entry 1304 becomes "first-ok". A distinct prefix per round shows which load read the
// table.
void fillAboutTexts(const QString& prefix) {
    Module1.lang_entry(1303) = prefix + "-language";
    Module1.lang_entry(1304) = prefix + "-ok";
    Module1.lang_entry(1305) = prefix + "-sysinfo";
    Module1.lang_entry(1306) = prefix + "-version";
}

// sendEvent delivers the press synchronously and with no release, so the widget's key handling has
// already run when this returns.
void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Every shown label and button lies inside its window and is wide enough for its text.
void expectNothingClipped(plat::VbForm& form) {
    // findChildren walks all descendants, and mapTo places nested ones in client coordinates so
    // each can be checked against the client rectangle.
    QWidget* client = form.client();
    for (QWidget* w : client->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client->rect().contains(r))
            << w->objectName().toStdString() << " lies outside the window";
        // Only labels and buttons are held to their size hint, since for them the hint is the
        // width their text needs.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width())
                << w->objectName().toStdString() << " cuts its text";
        }
    }
}

// The grab runs on every call, so the window must paint even when no directory is set; the file is
// written only when the variable is set.
void keepScreenshot(QWidget& w, const QString& name) {
    QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/" + name);
}

} // namespace

// ---- About box ----

TEST_F(VelmoraTest, AboutTakesTheLanguageTextsAtEveryLoad) {
    // The entries are filled before the box is first dereferenced, so the load itself reads them.
    fillAboutTexts("first");
    {
        frmAbout& box = *forms::frmAbout;
        const AboutTexts t = textsOf(box);
        EXPECT_EQ(t.language, "first-language");
        EXPECT_EQ(t.version, "first-version");
        EXPECT_EQ(t.ok, "first-ok");
        EXPECT_EQ(t.sysInfo, "first-sysinfo");
        box.Show();
        // Closing destroys the box, so the next dereference loads a new one that must read the
        // "second" texts.
        box.close(); // the close box destroys the box
    }
    EXPECT_FALSE(forms::frmAbout.isLoaded());
    // Lets events pending from the close run before the box is loaded again.
    QCoreApplication::processEvents();

    fillAboutTexts("second");
    {
        frmAbout& box = *forms::frmAbout;
        EXPECT_EQ(textsOf(box).ok, "second-ok");
        EXPECT_EQ(textsOf(box).language, "second-language");
        box.Show();
        // OK unloads the box as well, as the next check shows.
        box.cmdOK->click();
    }
    EXPECT_FALSE(forms::frmAbout.isLoaded());

    // This round is never shown: loading alone must take the new texts.
    fillAboutTexts("third");
    EXPECT_EQ(textsOf(*forms::frmAbout).version, "third-version");
    EXPECT_EQ(textsOf(*forms::frmAbout).sysInfo, "third-sysinfo");
}

TEST_F(VelmoraTest, AboutFixedTextsAndTheDesktopLanguage) {
    // A chosen language other than the desktop's must not show up as the system id.
    Module1.lang_id = Module1.system_lang_id() == 1028 ? 1041 : 1028;
    // Entry 1052 is changed so the checks below show the caption and title do not follow it.
    Module1.lang_entry(1052) = "something else";
    frmAbout& box = *forms::frmAbout;
    EXPECT_EQ(box.Caption(), "About Velmora");
    EXPECT_EQ(box.lblTitle->text(), "Velmora");
    EXPECT_EQ(box.Label3->text(), "1.0.16");
    EXPECT_EQ(box.Label2->text(), QString::number(Module1.system_lang_id()));
}

TEST_F(VelmoraTest, AboutWithoutLanguageTextsKeepsItsDesignTexts) {
    // A language file that lacks these lines must not leave blank buttons.
    const AboutTexts t = textsOf(*forms::frmAbout);
    EXPECT_EQ(t.language, "System Default Language ID: ");
    EXPECT_EQ(t.version, "Version :");
    EXPECT_EQ(t.ok, "OK");
    EXPECT_EQ(t.sysInfo, "&System Info...");
}

TEST_F(VelmoraTest, AboutTagsCarryTheTextIdsForTheLanguageStep) {
    // At this load the entries are still empty, so the texts are the design texts until
    // apply_language replaces them.
    frmAbout& box = *forms::frmAbout; // loaded before the language is chosen, as at start-up
    fillAboutTexts("zh");
    // apply_language looks up each text by the id in the control's tag; the fixed texts below
    // carry none and stay unchanged.
    apply_language(&box);
    const AboutTexts t = textsOf(box);
    EXPECT_EQ(t.language, "zh-language");
    EXPECT_EQ(t.version, "zh-version");
    EXPECT_EQ(t.ok, "zh-ok");
    EXPECT_EQ(t.sysInfo, "zh-sysinfo");
    // Fixed texts are no text ids.
    EXPECT_EQ(box.Caption(), "About Velmora");
    EXPECT_EQ(box.Label3->text(), "1.0.16");
    EXPECT_EQ(box.lblTitle->text(), "Velmora");
    EXPECT_FALSE(box.lblDescription->Visible());
    EXPECT_FALSE(box.lblDisclaimer->Visible());
}

TEST_F(VelmoraTest, AboutSystemInfoSaysItIsUnavailable) {
    // The OK answer is queued before the click so the scripted message box returns at once.
    dialogs.answer(plat::vbOK);
    frmAbout& box = *forms::frmAbout;
    box.cmdSysInfo->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "System Information Is Unavailable At This Time");
    EXPECT_EQ(dialogs.shown[0].title, "Velmora");
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly);
    EXPECT_TRUE(forms::frmAbout.isLoaded()); // the box stays up
}

TEST_F(VelmoraTest, AboutKeys) {
    struct Case {
        const char* name;
        int key;
        QWidget* (*target)(frmAbout&);
        bool closes;
    };
    // Each case names the widget that receives the key and whether the key must unload the box.
    const Case cases[] = {
        {"Escape anywhere", Qt::Key_Escape, [](frmAbout& b) -> QWidget* { return b.Label2; }, true},
        {"Escape on System Info", Qt::Key_Escape,
         [](frmAbout& b) -> QWidget* { return b.cmdSysInfo; }, true},
        {"Enter anywhere", Qt::Key_Return, [](frmAbout& b) -> QWidget* { return b.Label1; }, true},
        {"keypad Enter on OK", Qt::Key_Enter, [](frmAbout& b) -> QWidget* { return b.cmdOK; },
         true},
        // Enter presses the focused button, not OK.
        {"Enter on System Info", Qt::Key_Return,
         [](frmAbout& b) -> QWidget* { return b.cmdSysInfo; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case that keeps the box open shows the System Info message, so only it needs an
        // answer queued.
        if (!c.closes) dialogs.answer(plat::vbOK);
        frmAbout& box = *forms::frmAbout;
        box.Show();
        pressKey(c.target(box), c.key);
        // A closing key shows no message box; Enter on System Info shows exactly one.
        EXPECT_EQ(!forms::frmAbout.isLoaded(), c.closes);
        EXPECT_EQ(dialogs.shown.size(), c.closes ? 0u : 1u);
        dialogs.shown.clear();
        // Unloads explicitly so every case starts from a fresh load; for closing cases the box is
        // already gone.
        forms::frmAbout.unload();
        QCoreApplication::processEvents();
    }
}

TEST_F(VelmoraTest, AboutShowModalReturnsWhenClosed) {
    fillAboutTexts("modal");
    // Round 0 closes through OK, round 1 through the close box; both must end the modal loop.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool wasModal = false, wasShown = false;
        QPoint centre;
        // Stack timers, so that none outlives this round.
        QTimer user;
        user.setSingleShot(true);
        QObject::connect(&user, &QTimer::timeout, [&] {
            // peek gives the box without loading one; if there is none the timer does nothing.
            frmAbout* box = forms::frmAbout.peek();
            if (!box) return;
            wasModal = box->isModal();
            wasShown = box->isVisible();
            centre = box->geometry().center();
            if (round == 0)
                box->cmdOK->click();
            else
                box->close();
        });
        // A zero timeout fires only once ShowModal has entered its loop, so the box is up and
        // modal when it is inspected.
        user.start(0);
        // Safety net: a loop that did not end would hang the test run.
        bool rescued = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            // After 3 seconds the box is destroyed, which ends the loop and marks the round as
            // failed through rescued.
            forms::frmAbout.destroy(); // ends the loop even if closing does not
        });
        rescue.start(3000);
        forms::frmAbout->ShowModal();
        EXPECT_FALSE(rescued);
        EXPECT_TRUE(wasModal);
        EXPECT_TRUE(wasShown);
        // With a screen available, the box's centre must lie within 4 pixels of the available
        // area's centre, measured as a Manhattan length.
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const QPoint d = centre - s->availableGeometry().center();
            EXPECT_LE(d.manhattanLength(), 4);
        }
        EXPECT_FALSE(forms::frmAbout.isLoaded());
        QCoreApplication::processEvents();
    }
}

TEST_F(VelmoraTest, AboutLooksTidy) {
    // Chinese texts replace the English ones to check that the layout still fits its labels and
    // buttons.
    Module1.lang_entry(1303) = QString::fromUtf8("系統預設語言 ID：");
    Module1.lang_entry(1304) = QString::fromUtf8("確定");
    Module1.lang_entry(1305) = QString::fromUtf8("系統資訊(&S)...");
    Module1.lang_entry(1306) = QString::fromUtf8("版本：");
    frmAbout& zh = *forms::frmAbout;
    zh.Show();
    QCoreApplication::processEvents();
    expectNothingClipped(zh);
    keepScreenshot(zh, "frmabout_zh.png");
    forms::frmAbout.unload();
    QCoreApplication::processEvents();

    // Resetting Module1 clears the entries, so the second load uses the design texts and the
    // window size can be checked against 5730 by 3555 twips.
    Module1 = Module1State{};
    frmAbout& en = *forms::frmAbout;
    en.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(en.width(), plat::twipsToPx(5730));
    EXPECT_EQ(en.height(), plat::twipsToPx(3555));
    expectNothingClipped(en);
    keepScreenshot(en, "frmabout.png");
}

// ---- Progress dialog ----

TEST_F(VelmoraTest, LoadingTakesItsLabelFromTheLanguageTable) {
    // Entry 1300 sets both the label and Module1.msg_text.
    Module1.lang_entry(1300) = "Reading .....";
    FmLoading& dlg = *forms::FmLoading;
    EXPECT_EQ(dlg.Caption(), "Data Loading");
    EXPECT_EQ(dlg.Label1->text(), "Reading .....");
    EXPECT_EQ(Module1.msg_text, "Reading .....");
    forms::FmLoading.unload();

    // With the entry empty, the reloaded dialog keeps its design label and msg_text becomes empty.
    Module1.lang_entry(1300).clear();
    EXPECT_EQ(forms::FmLoading->Label1->text(), "Loading .......");
    EXPECT_EQ(Module1.msg_text, "");
}

TEST_F(VelmoraTest, LoadingUserCloseOnlyHidesIt) {
    FmLoading* dlg = &*forms::FmLoading;
    ASSERT_TRUE(dlg->ProgressBar1->setMax(10));
    dlg->Show();
    ASSERT_TRUE(dlg->isVisible());

    // The close box only hides the dialog: peek still returns the same object and it counts as
    // loaded.
    dlg->close(); // the close box
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->Visible());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(forms::FmLoading.peek(), dlg);
    EXPECT_TRUE(forms::FmLoading.isLoaded());

    // The caller goes on updating the hidden dialog and unloads it at the end.
    EXPECT_TRUE(forms::FmLoading->ProgressBar1->setValue(10));
    EXPECT_EQ(dlg->ProgressBar1->Value(), 10);
    // QPointer turns null once the object is deleted; delivering the posted DeferredDelete events
    // shows that unload really frees the dialog.
    QPointer<FmLoading> watch(dlg);
    EXPECT_TRUE(forms::FmLoading.unload());
    EXPECT_EQ(forms::FmLoading.peek(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(VelmoraTest, LoadingProgressBarRefusesBadValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum Op { Min, Max, Value };
    struct Step {
        Op op;
        double arg;
        bool ok;
        double min, max, value; // state afterwards
    };
    // Starts at 0..100, value 0.
    const Step steps[] = {
        {Value, 100, true, 0, 100, 100},   {Value, 100.5, false, 0, 100, 100},
        {Value, -1, false, 0, 100, 100},   {Value, nan, false, 0, 100, 100},
        {Max, 0, false, 0, 100, 100},      {Max, -5, false, 0, 100, 100},
        {Max, inf, false, 0, 100, 100},    {Max, 40, true, 0, 40, 40}, // the value follows
        {Min, 40, false, 0, 40, 40},       {Min, 41, false, 0, 40, 40},
        {Min, 10, true, 10, 40, 40},       {Value, 9, false, 10, 40, 40},
        {Value, 10, true, 10, 40, 10},     {Max, 1000, true, 10, 1000, 10},
        {Value, 505, true, 10, 1000, 505}, {Min, 600, true, 600, 1000, 600},
    };
    FmLoading& dlg = *forms::FmLoading;
    plat::VbProgressBar* bar = dlg.ProgressBar1;
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Value(), 0);
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        const bool ok = s.op == Min   ? bar->setMin(s.arg)
                        : s.op == Max ? bar->setMax(s.arg)
                                      : bar->setValue(s.arg);
        EXPECT_EQ(ok, s.ok);
        EXPECT_EQ(bar->Min(), s.min);
        EXPECT_EQ(bar->Max(), s.max);
        EXPECT_EQ(bar->Value(), s.value);
        // The drawn bar shows the same fraction.
        const double f = (s.value - s.min) / (s.max - s.min);
        EXPECT_NEAR(double(bar->bar()->value() - bar->bar()->minimum()) /
                        (bar->bar()->maximum() - bar->bar()->minimum()),
                    f, 1e-4);
    }
}

TEST_F(VelmoraTest, LoadingLooksTidy) {
    FmLoading& dlg = *forms::FmLoading;
    dlg.ProgressBar1->setMax(200);
    dlg.ProgressBar1->setValue(130);
    dlg.Show();
    QCoreApplication::processEvents();
    // The dialog's design size is 6225 by 1725 twips, converted to pixels by twipsToPx.
    EXPECT_EQ(dlg.width(), plat::twipsToPx(6225));
    EXPECT_EQ(dlg.height(), plat::twipsToPx(1725));
    expectNothingClipped(dlg);
    // Refresh comes before the grab so the picture shows the bar at 130 of 200.
    dlg.Refresh();
    keepScreenshot(dlg, "fmloading.png");
}
