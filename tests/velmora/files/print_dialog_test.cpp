// The print-dialog class: its members, the dialog it asks for, and how a confirmed or cancelled
// dialog leaves the printer object and the program's windows.
#include "../../platform/printer_pdf.h"
#include "platform/controls.h"
#include "support/velmora_fixture.h"
#include "velmora/files/print_dialog.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

using namespace velmora;

namespace {

// Passes the print dialog on to the scripted answers and runs a probe while it is up.
class ProbedDialogs : public plat::ScriptedDialogs {
public:
    std::function<void()> whileUp;
    std::optional<plat::PrintAnswer> printDialog(const plat::PrintRequest& r) override {
        if (whileUp) whileUp();
        return ScriptedDialogs::printDialog(r);
    }
};

class PrintDialogClass : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // Copies the base fixture's handler for unscripted dialogs before installing the probe, so
        // an unscripted print dialog is handled as it would be without the probe.
        probed.onUnscripted = dialogs.onUnscripted;
        plat::setDialogs(&probed);
        // Every test starts from these three printers, with the printer reset onto the first of
        // them ("Office Laser").
        plat::PrinterService::instance().setInstalledPrinters(kPrinters);
        plat::Printer().reset();
    }
    void TearDown() override {
        // Undoes the printer list set in SetUp and resets the printer again before the base
        // fixture tears down.
        plat::PrinterService::instance().setInstalledPrinters(std::nullopt);
        plat::Printer().reset();
        VelmoraTest::TearDown();
    }

    // The commands' set-up.
    static void commandSetUp(cPrnDlg& d) {
        // The four flags are ORed together by dialogFlags: 0 | 0x100000 | 8 | 4 gives the 0x10000C
        // the print commands ask for.
        d.setPrintFlag(1, 0);
        d.setPrintFlag(2, 0x100000);
        d.setPrintFlag(3, 8);
        d.setPrintFlag(4, 4);
        d.setMinPage(1);
        d.setMaxPage(999);
        d.setFromPage(1);
        d.setToPage(20);
    }

    // Three printers, looked up by name when a dialog is confirmed.
    const QList<plat::PrinterIdentity> kPrinters = {
        {"Office Laser", "laserdrv", "lp0"},
        // Longer than the 31 characters a device name once had room for.
        {"Second Floor Colour Laser Printer MFP", "colourdrv", "usb1"},
        {"Label", "labeldrv", "usb2"},
    };
    ProbedDialogs probed;
};

TEST_F(PrintDialogClass, ANewInstanceHasPages1To9999AndNothingElse) {
    cPrnDlg d;
    EXPECT_EQ(d.MinPage(), 1);
    EXPECT_EQ(d.MaxPage(), 9999);
    EXPECT_EQ(d.Copies(), 0);
    EXPECT_EQ(d.FromPage(), 0);
    EXPECT_EQ(d.ToPage(), 0);
    EXPECT_EQ(d.Style(), 0);
    // Every one of the kFlagCount slots starts at zero.
    for (int i = 0; i < cPrnDlg::kFlagCount; ++i)
        EXPECT_EQ(d.PrintFlag(i), 0);
    EXPECT_EQ(d.dialogFlags(), 0u);
}

// Only slots 0 to 20 are stored; 21 and -1 return false and read back as 0, so dialogFlags ORs
// just 1 and 2, giving 3.
TEST_F(PrintDialogClass, FlagIndexesOutside0To20AreRefused) {
    cPrnDlg d;
    EXPECT_TRUE(d.setPrintFlag(0, 1));
    EXPECT_TRUE(d.setPrintFlag(20, 2));
    EXPECT_FALSE(d.setPrintFlag(21, 4));
    EXPECT_FALSE(d.setPrintFlag(-1, 8));
    EXPECT_EQ(d.PrintFlag(21), 0);
    EXPECT_EQ(d.PrintFlag(-1), 0);
    EXPECT_EQ(d.dialogFlags(), 3u);
}

TEST_F(PrintDialogClass, TheCommandsFlagsGiveThePrintDialogAndStyle1ThePageSetUp) {
    cPrnDlg d;
    commandSetUp(d);
    EXPECT_EQ(d.dialogFlags(), 0x10000Cu);
    probed.cancelPrint();
    EXPECT_FALSE(d.ShowPrinterDialog());
    // Style 1 drops the stored flags and asks for PD_PRINTSETUP alone.
    d.setStyle(1);
    EXPECT_EQ(d.dialogFlags(), uint32_t(plat::PD_PRINTSETUP));
    probed.cancelPrint();
    EXPECT_FALSE(d.ShowPrinterDialog());

    ASSERT_EQ(probed.printShown.size(), 2u);
    // The first request carries the page range and flags that were set, copies 0 because none were
    // set, no owner because no parent was given, and the printer's current settings and installed
    // list.
    const plat::PrintRequest& r = probed.printShown[0];
    EXPECT_EQ(r.flags, 0x10000Cu);
    EXPECT_EQ(r.minPage, 1);
    EXPECT_EQ(r.maxPage, 999);
    EXPECT_EQ(r.fromPage, 1);
    EXPECT_EQ(r.toPage, 20);
    EXPECT_EQ(r.copies, 0);
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(r.current, plat::Printer().settings());
    EXPECT_EQ(r.printers, kPrinters);
    EXPECT_EQ(probed.printShown[1].flags, uint32_t(plat::PD_PRINTSETUP));
}

// A cancelled dialog keeps the copies and page members as set and leaves the printer's settings
// equal to the snapshot.
TEST_F(PrintDialogClass, CancellingChangesNeitherTheMembersNorThePrinter) {
    plat::VbPrinter& p = plat::Printer();
    p.setOrientation(plat::vbPRORLandscape);
    const plat::PrinterSettings before = p.settings();
    cPrnDlg d;
    commandSetUp(d);
    d.setCopies(2);
    probed.cancelPrint();
    EXPECT_FALSE(d.ShowPrinterDialog());
    EXPECT_EQ(d.Copies(), 2);
    EXPECT_EQ(d.FromPage(), 1);
    EXPECT_EQ(d.ToPage(), 20);
    EXPECT_EQ(d.MaxPage(), 999);
    EXPECT_EQ(p.settings(), before);
}

// Whatever printer the dialog names, the chosen settings go onto the printer object; it becomes
// another printer only when an installed one has that name (whole, in any case).
TEST_F(PrintDialogClass, ConfirmingAppliesTheChoicesToThePrinterItNames) {
    // Names match whole and case-insensitively: "LABEL" finds "Label", and "Nowhere" matches
    // nothing, so the printer stays "Office Laser".
    struct Case {
        const char* chosen;
        const char* expected;
    } const cases[] = {
        {"Office Laser", "Office Laser"},
        {"LABEL", "Label"},
        {"second floor colour laser printer mfp", "Second Floor Colour Laser Printer MFP"},
        {"Nowhere", "Office Laser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        plat::Printer().reset();
        ASSERT_EQ(plat::Printer().DeviceName(), "Office Laser");
        cPrnDlg d;
        commandSetUp(d);
        probed.answerPrint([&](plat::PrintAnswer& a) {
            // Only the device name is given; driver and port come from the installed printer that
            // matches.
            a.chosen.printer = {c.chosen, {}, {}};
            a.chosen.copies = 3;
            a.chosen.duplex = plat::vbPRDPVertical;
            a.chosen.orientation = plat::vbPRORLandscape;
            a.chosen.paperSize = plat::vbPRPSLetter;
            a.chosen.printQuality = 300;
            a.chosen.colorMode = plat::vbPRCMMonochrome;
            a.chosen.paperBin = plat::vbPRBNManual;
            a.copies = 3;
        });
        ASSERT_TRUE(d.ShowPrinterDialog());
        const plat::VbPrinter& p = plat::Printer();
        EXPECT_EQ(p.DeviceName(), c.expected);
        EXPECT_EQ(p.Copies(), 3);
        EXPECT_EQ(p.Duplex(), plat::vbPRDPVertical);
        EXPECT_EQ(p.Orientation(), plat::vbPRORLandscape);
        EXPECT_EQ(p.PaperSize(), plat::vbPRPSLetter);
        EXPECT_EQ(p.PrintQuality(), 300);
        EXPECT_EQ(p.ColorMode(), plat::vbPRCMMonochrome);
        EXPECT_EQ(p.PaperBin(), plat::vbPRBNManual);
        EXPECT_EQ(d.Copies(), 3);
        EXPECT_EQ(d.FromPage(), 1);
        EXPECT_EQ(d.ToPage(), 20);
    }
    // The printer found keeps its own driver and port.
    EXPECT_EQ(plat::Printer().DriverName(), "laserdrv");
}

TEST_F(PrintDialogClass, ASettingThePrinterRefusesIsSkippedAndTheOthersApply) {
    plat::VbPrinter& p = plat::Printer();
    cPrnDlg d;
    commandSetUp(d);
    probed.answerPrint([](plat::PrintAnswer& a) {
        // Paper 256 and duplex 9 are skipped, so those keep the reset values (A4 and simplex)
        // while orientation, colour and copies still apply.
        a.chosen.paperSize = 256; // no such paper
        a.chosen.duplex = 9;      // no such duplex
        a.chosen.orientation = plat::vbPRORLandscape;
        a.chosen.colorMode = plat::vbPRCMMonochrome;
        a.copies = 2;
        a.chosen.copies = 2;
    });
    ASSERT_TRUE(d.ShowPrinterDialog());
    EXPECT_EQ(p.PaperSize(), plat::vbPRPSA4);
    EXPECT_EQ(p.Duplex(), plat::vbPRDPSimplex);
    EXPECT_EQ(p.Orientation(), plat::vbPRORLandscape);
    EXPECT_EQ(p.ColorMode(), plat::vbPRCMMonochrome);
    EXPECT_EQ(p.Copies(), 2);
    EXPECT_EQ(d.Copies(), 2);
}

// While the dialog is up every visible, enabled window is disabled; afterwards exactly those are
// enabled again, so a hidden or disabled window keeps its state. With an owner nothing is
// disabled.
TEST_F(PrintDialogClass, WindowsAreDisabledWhileTheDialogIsUpAndRestoredAfterwards) {
    QFile::remove(root + "/program/1033.txt");
    main_proc();
    MainFm& main = *forms::MainFm;
    FmGrid& table = *forms::FmGrid;
    main.Show();
    table.Show();
    // One window disabled and one hidden before any dialog, to show that the restore step leaves
    // them as they were.
    table.setEnabled(false); // disabled before
    forms::frmGraph->Hide(); // hidden before
    forms::frmgraph2->Show();
    ASSERT_TRUE(plat::ownEnabled(&*forms::frmgraph2));

    struct State {
        bool main, table, graph, graph2;
    };
    std::vector<State> seen;
    // At each dialog, records whether the four windows are enabled, seen from inside the dialog
    // call.
    probed.whileUp = [&] {
        seen.push_back({plat::ownEnabled(&main), plat::ownEnabled(&table),
                        plat::ownEnabled(&*forms::frmGraph), plat::ownEnabled(&*forms::frmgraph2)});
    };
    cPrnDlg d;
    probed.answerPrint();
    EXPECT_TRUE(d.ShowPrinterDialog());
    probed.cancelPrint();
    EXPECT_FALSE(d.ShowPrinterDialog());
    // The third dialog has main as its owner, so no window is disabled for it.
    d.setParent(&main);
    probed.answerPrint();
    EXPECT_TRUE(d.ShowPrinterDialog());

    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(seen[size_t(i)].main);
        EXPECT_FALSE(seen[size_t(i)].table);
        EXPECT_TRUE(seen[size_t(i)].graph); // hidden: left alone
        EXPECT_FALSE(seen[size_t(i)].graph2);
    }
    EXPECT_TRUE(seen[2].main);
    EXPECT_TRUE(seen[2].graph2);
    EXPECT_EQ(probed.printShown[2].owner, &main);

    // Afterwards only the windows disabled for the dialog are enabled again; the table, disabled
    // beforehand, stays disabled.
    EXPECT_TRUE(plat::ownEnabled(&main));
    EXPECT_FALSE(plat::ownEnabled(&table));
    EXPECT_TRUE(plat::ownEnabled(&*forms::frmGraph));
    EXPECT_TRUE(plat::ownEnabled(&*forms::frmgraph2));
}

} // namespace
