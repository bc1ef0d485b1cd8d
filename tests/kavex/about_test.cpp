// The version block, the component that writes its FileVersion into a label, the About box and
// the start-up splash.

#include "kavex/main/frmabout.h"
#include "kavex/main/versioninfo.h"

#include "kavex_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace kavex;

// Only the string table keyed by the first translation is read, its key being the language then
// the code page as four hex digits each (950 is 0x03B6). In `two` the first translation is
// 0409/1252, so only "040904E4" counts: the FileVersion under "040403B6" is ignored, and the
// result stays empty until 040904E4 gets one.
TEST(KavexVersion, FileVersionComesFromTheFirstTranslationOnly) {
    EXPECT_EQ(readFileVersion(programVersionBlock()), "4.4.0.0");
    EXPECT_EQ(fileVersionKey(0x0404, 950), "\\StringFileInfo\\040403B6\\FileVersion");
    EXPECT_EQ(fileVersionKey(0x0409, 0x04E4), "\\StringFileInfo\\040904E4\\FileVersion");

    EXPECT_EQ(readFileVersion(std::nullopt), ""); // no block in the program file
    VersionBlock none;
    EXPECT_EQ(readFileVersion(none), ""); // no translation

    VersionBlock two;
    two.translations = {{0x0409, 1252}, {0x0404, 950}};
    two.stringTables["040904E4"]["ProductVersion"] = "1.0";
    two.stringTables["040403B6"]["FileVersion"] = "9.9.9.9";
    EXPECT_EQ(readFileVersion(two), "");
    two.stringTables["040904E4"]["FileVersion"] = "1.2.3.4";
    EXPECT_EQ(readFileVersion(two), "1.2.3.4");
}

// Binding a label writes the version at once unless designing, where a placeholder shows until
// Loaded. A component built with no version block writes empty text.
TEST(KavexVersion, LabelBindingWritesAtOnceAndLetsGoOfRemovedLabels) {
    QLabel label("design text");
    TVersionInfo info(nullptr);
    info.setFileVersionLabel(&label);
    EXPECT_EQ(label.text(), "4.4.0.0");
    EXPECT_EQ(info.FileVersionLabel(), &label);

    QLabel other;
    TVersionInfo designing(nullptr);
    designing.setDesigning(true);
    designing.setFileVersionLabel(&other);
    EXPECT_EQ(other.text(), "#File Version#");
    designing.Loaded();
    EXPECT_EQ(other.text(), "4.4.0.0");

    TVersionInfo empty(nullptr, std::nullopt);
    auto* doomed = new QLabel("x");
    empty.setFileVersionLabel(doomed);
    EXPECT_EQ(doomed->text(), "");
    // Once the bound label is deleted, the component reports no label, and its later Loaded writes
    // nothing.
    delete doomed;
    EXPECT_EQ(empty.FileVersionLabel(), nullptr);
    empty.Loaded(); // writes nothing, touches nothing

    // After unbinding with null, Loaded leaves the former label's text alone.
    info.setFileVersionLabel(nullptr);
    label.setText("kept");
    info.Loaded();
    EXPECT_EQ(label.text(), "kept");
}

TEST(KavexAbout, FormShowsTitleAndVersion) {
    auto* about = new TfrmAbout(nullptr);
    EXPECT_EQ(about->Label3->text(), "Four Channel Thermometer Software");
    EXPECT_EQ(about->Label1->text(), "Version:");
    EXPECT_EQ(about->Label2->text(), "4.4.0.0");
    EXPECT_EQ(about->size(), QSize(311, 95));
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    QPointer<TfrmAbout> guard = about;
    about->show();
    // The button schedules the form's deletion; sending the posted DeferredDelete events destroys
    // it, which the QPointer shows as null.
    about->BitBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(KavexTest, EachHelpAboutIsANewFormFreedWhenItCloses) {
    startProgram();
    QList<QPointer<TfrmAbout>> seen;
    for (int i = 0; i < 2; ++i) {
        // Queued before the click: the menu item runs the box modally, so this fires inside that
        // loop and finds the box as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(frm->about_box, box);
            EXPECT_FALSE(box->BitBtn1->isHidden());
            seen.append(box);
            box->BitBtn1->click();
        });
        frm->menu("About1")->click();
        // The form clears about_box once the modal box returns; both boxes are gone after the
        // posted deletions are sent.
        EXPECT_FALSE(frm->about_box);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0]);
    EXPECT_FALSE(seen[1]);
}

// The splash hides its button and is kept in frmAbout; startProgram clears frmAbout and schedules
// the splash's deletion.
TEST_F(KavexTest, SplashStaysUntilTheStartIsDone) {
    TfrmAbout* splash = TfrmAbout::showSplash();
    QPointer<TfrmAbout> guard = splash;
    EXPECT_EQ(frmAbout, splash);
    EXPECT_TRUE(splash->BitBtn1->isHidden());
    EXPECT_TRUE(splash->isVisible());
    startProgram();
    EXPECT_FALSE(frmAbout);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(KavexTest, SplashClosedByTheUserIsNotClosedAgain) {
    TfrmAbout* splash = TfrmAbout::showSplash();
    QPointer<TfrmAbout> guard = splash;
    // Closing it directly clears frmAbout and deletes it, so startProgram later has nothing to
    // close.
    splash->close();
    EXPECT_FALSE(frmAbout);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    startProgram(); // finds no splash to close
    EXPECT_FALSE(frmAbout);
}
