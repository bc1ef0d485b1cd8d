// The print dialog of the dialog service: the scripted answers tests give, and the settings
// carried between the printer object's codes and a Qt printer.
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;

namespace {

PrintRequest sampleRequest() {
    PrintRequest r;
    r.flags = PD_HIDEPRINTTOFILE | PD_NOPAGENUMS;
    r.current.printer = {"Laser", "drv", "lp0"};
    r.current.orientation = vbPRORLandscape;
    r.current.copies = 4;
    r.printers = {{"Laser", "drv", "lp0"}, {"Ink", "drv2", "usb"}};
    r.fromPage = 1;
    r.toPage = 20;
    r.minPage = 1;
    r.maxPage = 999;
    r.copies = 0;
    return r;
}

TEST(ScriptedPrintDialog, AConfirmedDialogAnswersWithWhatItOpenedWithAndTheScriptsChanges) {
    ScriptedDialogs d;
    d.answerPrint();
    d.answerPrint([](PrintAnswer& a) {
        a.copies = 3;
        a.chosen.printer.deviceName = "Ink";
        a.chosen.paperSize = vbPRPSLetter;
    });
    d.cancelPrint();
    EXPECT_EQ(d.pendingPrintAnswers(), 3u);

    const PrintRequest r = sampleRequest();
    const std::optional<PrintAnswer> plain = d.printDialog(r);
    ASSERT_TRUE(plain);
    // Opened with 0 copies, the dialog shows and answers 1.
    EXPECT_EQ(plain->copies, 1);
    EXPECT_EQ(plain->chosen.copies, 1);
    EXPECT_EQ(plain->chosen.printer, r.current.printer);
    EXPECT_EQ(plain->chosen.orientation, vbPRORLandscape);
    EXPECT_EQ(plain->fromPage, 1);
    EXPECT_EQ(plain->toPage, 20);
    EXPECT_EQ(plain->maxPage, 999);

    const std::optional<PrintAnswer> edited = d.printDialog(r);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->copies, 3);
    EXPECT_EQ(edited->chosen.printer.deviceName, "Ink");
    EXPECT_EQ(edited->chosen.paperSize, vbPRPSLetter);

    EXPECT_FALSE(d.printDialog(r));
    EXPECT_EQ(d.pendingPrintAnswers(), 0u);
    ASSERT_EQ(d.printShown.size(), 3u);
    EXPECT_EQ(d.printShown[0].flags, r.flags);
    EXPECT_EQ(d.printShown[0].printers, r.printers);
}

TEST(ScriptedPrintDialog, AnUnscriptedDialogIsReportedAndCancelled) {
    ScriptedDialogs d;
    QStringList reported;
    d.onUnscripted = [&](const QString& text) { reported << text; };
    EXPECT_FALSE(d.printDialog(sampleRequest()));
    EXPECT_EQ(reported, QStringList{"print dialog"});
}

TEST(ScriptedPrintDialog, AServiceWithoutAPrintDialogCancels) {
    struct MessagesOnly : Dialogs {
        int message(const MessageRequest&) override { return vbOK; }
        std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    } d;
    EXPECT_FALSE(d.printDialog(sampleRequest()));
}

// The codes go into a Qt printer and come back unchanged; the copy count of the Qt printer stays
// 1, since every copy is printed as a document of its own. (The PDF printer used here prints
// one-sided only, so duplex is left out.)
TEST(PrinterSettingsCodes, SurviveTheWayThroughAQtPrinter) {
    PrinterSettings s;
    s.printer = {"Laser", "drv", "lp0"};
    s.copies = 5;
    s.printQuality = 600;
    const struct {
        int paper, orientation, colour, bin;
    } cases[] = {
        {vbPRPSA4, vbPRORPortrait, vbPRCMColor, vbPRBNAuto},
        {vbPRPSLetter, vbPRORLandscape, vbPRCMMonochrome, vbPRBNManual},
        {vbPRPSA3, vbPRORPortrait, vbPRCMColor, 14},
        {vbPRPSEnvDL, vbPRORLandscape, vbPRCMColor, 2},
    };
    for (const auto& c : cases) {
        s.paperSize = c.paper;
        s.orientation = c.orientation;
        s.colorMode = c.colour;
        s.paperBin = c.bin;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        applyToQPrinter(printer, s);
        EXPECT_EQ(printer.copyCount(), 1);
        PrinterSettings back = settingsFromQPrinter(printer, s);
        back.copies = s.copies; // the dialog's count, not the Qt printer's
        EXPECT_EQ(back.paperSize, s.paperSize);
        EXPECT_EQ(back.orientation, s.orientation);
        EXPECT_EQ(back.colorMode, s.colorMode);
        EXPECT_EQ(back.paperBin, s.paperBin);
        EXPECT_TRUE(back == s) << "paper " << c.paper;
    }
}

} // namespace

namespace {

// Qt's dialogs, closed by a timer once they are up: the print dialog offers none of the choices
// the flags take away and answers with the printer's settings; the set-up variant is Qt's page
// set-up dialog.
TEST(QtPrintDialog, ShowsWithoutTheChoicesTheFlagsTakeAwayAndReadsTheAnswerBack) {
    QtDialogs d;
    PrintRequest r = sampleRequest();
    r.flags = PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION;
    r.copies = 2;
    r.current.paperSize = vbPRPSA5;
    QString shown;
    QAbstractPrintDialog::PrintDialogOptions options;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            shown = QStringLiteral("print");
            options = dlg->options();
            dlg->accept();
        }
    });
    const std::optional<PrintAnswer> a = d.printDialog(r);
    EXPECT_EQ(shown, "print");
    EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintToFile));
    EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(options.testFlag(QAbstractPrintDialog::PrintSelection));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->copies, 2);
    EXPECT_EQ(a->chosen.paperSize, vbPRPSA5);
    EXPECT_EQ(a->chosen.orientation, vbPRORLandscape);
    EXPECT_EQ(a->toPage, 20);

    r.flags = PD_PRINTSETUP;
    shown.clear();
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget())) {
            shown = QStringLiteral("setup");
            dlg->reject();
        }
    });
    EXPECT_FALSE(d.printDialog(r));
    EXPECT_EQ(shown, "setup");
}

} // namespace
