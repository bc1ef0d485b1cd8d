// The link set-up from the meter's first reply, fed byte by byte through a pseudo-terminal.

#include "platform/mscomm.h"
#include "pty_peer.h"
#include "support/velmora_fixture.h"
#include "velmora/link/frames.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

using namespace velmora;

namespace {

// Each test starts with the main form loaded and its serial port open on the slave side of a
// pseudo-terminal. Bytes the peer sends reach the port's input buffer, and bytes the program
// writes can be read back from the peer.
class LinkSetup : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ASSERT_TRUE(peer.ok());
        // Points the port list at the pseudo-terminal's slave before start-up runs; TearDown
        // removes it again so later tests do not see it.
        qputenv("METER_PORTS", peer.slavePath().toLocal8Bit());
        main_proc();
        // Keeps the MSComm that start-up made, or creates one, then opens port 1; every test
        // relies on the port being open.
        main().MSComm1 = main().MSComm1 ? main().MSComm1 : new plat::MSComm;
        main().MSComm1->CommPort = 1;
        ASSERT_EQ(main().MSComm1->setPortOpen(true), plat::OpenResult::Ok);
    }
    void TearDown() override {
        // The port is closed only while the main form still exists, since main() dereferences it.
        if (forms::MainFm.peek() && main().MSComm1) main().MSComm1->setPortOpen(false);
        qunsetenv("METER_PORTS");
        VelmoraTest::TearDown();
    }
    static MainFm& main() { return *forms::MainFm; }

    // Sends bytes and waits (real time) until the port's reader has them all.
    void meterSays(const QByteArray& bytes) {
        // Counting from the current buffer size lets a test send in several parts; after two
        // seconds of real time the assert fails instead of hanging.
        const int before = main().MSComm1->InBufferCount();
        peer.send(bytes);
        QElapsedTimer t;
        t.start();
        while (main().MSComm1->InBufferCount() < before + bytes.size() && t.elapsed() < 2000)
            QThread::msleep(2);
        ASSERT_EQ(main().MSComm1->InBufferCount(), before + bytes.size());
    }

    // n is 0-based, so panel 0 is FrmD_1.
    static bool panelShown(int n) { return forms::FrmD_n(n)->Visible(); }
    static bool viewEnabled(const char* name) {
        return forms::MainFm->menu(QLatin1String(name))->Enabled();
    }

    PtyPeer peer;
};

// Types K, J, T, E (0, 1, 2, 3), and status 0x36, which gives code "11" and type_max 6.
const QByteArray kStatusKJTE = hexBytes("AA B2 01 10 32 36 00 01 AB");

// Builds a 25-byte reading frame: start byte, command, one byte, the five configuration bytes
// passed in, four identical records and the end byte.
QByteArray readingFrame(const char* config) {
    // Bytes 3..7 as given, four records of 25.5 C, end byte.
    return hexBytes("AA B1 01") + hexBytes(config) + hexBytes("55 02 00 00").repeated(4) +
           hexBytes("AB");
}

TEST_F(LinkSetup, StatusReplyLinksAllFourChannelsAndIsAnswered) {
    meterSays(kStatusKJTE);
    // Interval_rec reads the buffered reply and runs the set-up; a status reply is answered with
    // the five-byte answer frame checked last.
    main().Interval_rec();

    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.cfg_ready, kTrue);
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(Module1.common_type, "0");
    EXPECT_EQ(Module1.ch_code, "11");
    EXPECT_EQ(Module1.type_max, 6);
    EXPECT_EQ(Module1.meter_status, 0x36);
    EXPECT_EQ(Module1.ch_on, (std::array<int16_t, 4>{kTrue, kTrue, kTrue, kTrue}));
    EXPECT_EQ(Module1.diff12_on, kTrue);
    EXPECT_EQ(Module1.diff34_on, kTrue);
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(panelShown(n)) << n;
        EXPECT_TRUE(forms::FrmD_n(n)->Command1[1]->Enabled()) << n;
        EXPECT_TRUE(forms::FrmD_n(n)->Command2[1]->Enabled()) << n;
    }
    EXPECT_TRUE(forms::frmB->Visible());
    EXPECT_TRUE(forms::FrmB_2->Visible());
    for (const char* item : {"mnVieT1", "mnVieT2", "mnVieT3", "mnVieT4", "mnVieT1T2", "mnVieT3T4"})
        EXPECT_TRUE(viewEnabled(item)) << item;
    EXPECT_TRUE(forms::MainFm->menu("mnVieAll")->Checked());
    // T2's type label shows J for type 1.
    EXPECT_EQ(forms::FrmD_2->Text1[1]->Text(), "J");
    EXPECT_EQ(peer.received(5), frames::answerFrame());
}

// Every channel code, with and without the common type: which channels, differences, panels,
// View items, limit boxes and type buttons the set-up leaves.
TEST_F(LinkSetup, ChannelCodeDecidesChannelsPanelsViewItemsAndBoxes) {
    struct Case {
        uint8_t status;
        int channels;
        bool diff12, diff34;
        bool commonType;
    };
    // In each status byte, bits 5 and 4 pick the code, bit 6 the common type, and the low nibble 6
    // is type_max; 0x56 is code "01" with the common type.
    const Case cases[] = {
        {0x06, 1, false, false, false}, {0x16, 2, true, false, false},
        {0x26, 3, true, false, false},  {0x36, 4, true, true, false},
        {0x56, 2, true, false, true},   {0x76, 4, true, true, true},
    };
    const char* singles[6] = {"mnVieT1", "mnVieT2", "mnVieT3", "mnVieT4", "mnVieT1T2", "mnVieT3T4"};
    fmOption& o = *forms::fmOption;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << int(c.status));
        // Entries 0..3 are T1..T4, and 4 and 5 are the two difference views, in the same order as
        // singles.
        const bool present[6] = {true,     c.channels >= 2, c.channels >= 3, c.channels >= 4,
                                 c.diff12, c.diff34};
        // Everything set the other way first; absent channels' type buttons as the set-up
        // would set a present one's, to show they are left alone.
        Module1.linked = kFalse;
        for (const char* name : singles) {
            main().menu(QLatin1String(name))->setEnabled(true);
            main().menu(QLatin1String(name))->setChecked(true);
        }
        main().menu("mnVieAll")->setEnabled(false);
        main().menu("mnVieAll")->setChecked(false);
        for (int n = 0; n < 4; ++n) {
            forms::FrmD_n(n)->setVisible_(!present[n]);
            // T1 starts disabled though it should end enabled; present channels start opposite to
            // the expected !commonType, and absent ones start at it already.
            const bool buttons = n == 0 ? false : present[n] ? c.commonType : !c.commonType;
            forms::FrmD_n(n)->Command1[1]->setEnabled_(buttons);
            forms::FrmD_n(n)->Command2[1]->setEnabled_(buttons);
            for (int i = 0; i < 2; ++i)
                o.limitBox(n, i)->setEnabled_(true);
        }
        forms::frmB->setVisible_(!c.diff12);
        forms::FrmB_2->setVisible_(!c.diff34);

        // Both type bytes are 00, so every channel is type 0 and passes the range check whichever
        // channels are present.
        meterSays(hexBytes("AA B2 01 00 00") + char(c.status) + hexBytes("00 01 AB"));
        main().Interval_rec();
        ASSERT_EQ(Module1.linked, kTrue);

        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(Module1.ch_on[size_t(n)], present[n] ? kTrue : kFalse);
            EXPECT_EQ(panelShown(n), present[n]);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(o.limitBox(n, i)->Enabled(), present[n]);
            // T1 follows type_max (6 here); the others the common type, and only when present.
            const bool buttons = n == 0 || !c.commonType;
            EXPECT_EQ(forms::FrmD_n(n)->Command1[1]->Enabled(), buttons);
            EXPECT_EQ(forms::FrmD_n(n)->Command2[1]->Enabled(), buttons);
        }
        EXPECT_EQ(Module1.diff12_on, c.diff12 ? kTrue : kFalse);
        EXPECT_EQ(Module1.diff34_on, c.diff34 ? kTrue : kFalse);
        EXPECT_EQ(forms::frmB->Visible(), c.diff12);
        EXPECT_EQ(forms::FrmB_2->Visible(), c.diff34);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(singles[i]);
            EXPECT_EQ(viewEnabled(singles[i]), present[i]);
            // The enabled items lose their marks; the disabled ones keep theirs.
            EXPECT_EQ(main().menu(QLatin1String(singles[i]))->Checked(), !present[i]);
        }
        EXPECT_TRUE(viewEnabled("mnVieAll"));
        EXPECT_TRUE(main().menu("mnVieAll")->Checked());
        EXPECT_EQ(Module1.common_type, c.commonType ? "1" : "0");
    }
}

TEST_F(LinkSetup, WellEndedReadingFrameLinksWithoutAnAnswer) {
    meterSays(readingFrame("10 32 36 01 00"));
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.ch_code, "11");
    // A reading frame is not answered: nothing reaches the peer within the wait.
    EXPECT_EQ(peer.received(1, 150), QByteArray());
}

TEST_F(LinkSetup, CommonTypeWithOneChannel) {
    // Buttons of absent channels are left as they were.
    forms::FrmD_3->Command1[1]->setEnabled_(false);
    forms::FrmD_4->Command1[1]->setEnabled_(true);
    // Status 0x46: common type set, code "00", type_max 6.
    meterSays(hexBytes("AA B2 01 00 00 46 00 01 AB"));
    main().Interval_rec();

    EXPECT_EQ(Module1.common_type, "1");
    EXPECT_EQ(Module1.ch_code, "00");
    EXPECT_EQ(Module1.type_max, 6);
    EXPECT_TRUE(panelShown(0));
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(panelShown(n)) << n;
    EXPECT_FALSE(forms::frmB->Visible());
    EXPECT_FALSE(forms::FrmB_2->Visible());
    // T1's button follows type_max, which is not zero here, even with the common type.
    EXPECT_TRUE(forms::FrmD_1->Command1[1]->Enabled());
    EXPECT_FALSE(forms::FrmD_3->Command1[1]->Enabled());
    EXPECT_TRUE(forms::FrmD_4->Command1[1]->Enabled());
    fmOption& o = *forms::fmOption;
    // Text3..Text5 are the limit boxes of T2..T4, disabled while those channels are absent; T1's
    // Text2 stays enabled.
    for (auto* boxes : {&o.Text3, &o.Text4, &o.Text5})
        for (plat::VbTextBox* b : *boxes)
            EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(o.Text2[0]->Enabled());
    EXPECT_TRUE(viewEnabled("mnVieT1"));
    EXPECT_FALSE(viewEnabled("mnVieT2"));
    EXPECT_FALSE(viewEnabled("mnVieT3T4"));

    // Close gives every limit box back and closes the port.
    main().mnclose_Click();
    for (auto* boxes : {&o.Text3, &o.Text4, &o.Text5})
        for (plat::VbTextBox* b : *boxes)
            EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(main().MSComm1->PortOpen());
    EXPECT_EQ(Module1.linked, kFalse);
}

// Status 0x30 has a low nibble of 0, so type_max is 0 and T1's type buttons are disabled.
TEST_F(LinkSetup, TypeMaxZeroLocksTheFirstChannelsType) {
    meterSays(hexBytes("AA B2 01 00 00 30 00 01 AB"));
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_FALSE(forms::FrmD_1->Command1[1]->Enabled());
    EXPECT_FALSE(forms::FrmD_1->Command2[1]->Enabled());
}

TEST_F(LinkSetup, LimitsAreResetToTheFullRangeInEachChannelsUnit) {
    // Text1[5] and Text1[3] are a panel's high and low limits, and Text1[2] its unit label; the
    // unit is read from that label, then both limits are overwritten with the type's range in that
    // unit.
    forms::FrmD_1->Text1[5]->setText_("100");
    forms::FrmD_1->Text1[3]->setText_("10");
    forms::FrmD_2->Text1[2]->setText_(deg_label(1));   // T2 in Fahrenheit
    forms::FrmD_3->Text1[2]->setText_(deg_label(2));   // T3 in kelvin
    meterSays(hexBytes("AA B2 01 00 40 36 00 01 AB")); // K, K, K, R
    main().Interval_rec();

    // Type byte 0x40 puts type 4 in T4's nibble and 0 in the others, so T2 gets the K range in
    // Fahrenheit and T3 in kelvin.
    EXPECT_EQ(Module1.ch_unit, (std::array<int16_t, 4>{0, 1, 2, 0}));
    EXPECT_EQ(forms::FrmD_1->Text1[5]->Text(), "1372.0");
    EXPECT_EQ(forms::FrmD_1->Text1[3]->Text(), "-200.0");
    EXPECT_EQ(forms::FrmD_2->Text1[5]->Text(), "2501.6");
    EXPECT_EQ(forms::FrmD_2->Text1[3]->Text(), "-328.0");
    EXPECT_EQ(forms::FrmD_3->Text1[3]->Text(), "73.1");
    EXPECT_EQ(forms::FrmD_4->Text1[1]->Text(), "R");
    // fmOption's Text2 holds T1's high then low limit and Text4 T3's, shown with one decimal.
    EXPECT_EQ(forms::fmOption->Text2[0]->Text(), "1372.0");
    EXPECT_EQ(forms::fmOption->Text2[1]->Text(), "-200.0");
    EXPECT_EQ(forms::fmOption->Text4[1]->Text(), "73.1");
}

// Code "10" leaves T4 absent, so its Fahrenheit label is not read and its range_hi of 55 survives.
TEST_F(LinkSetup, AbsentChannelKeepsItsUnitAndRange) {
    forms::FrmD_4->Text1[2]->setText_(deg_label(1));
    Module1.range_hi[3] = 55;
    meterSays(hexBytes("AA B2 01 00 00 26 00 01 AB")); // code "10": T1..T3
    main().Interval_rec();
    EXPECT_EQ(Module1.ch_unit[3], 0);
    EXPECT_FLOAT_EQ(Module1.range_hi[3], 55);
    EXPECT_TRUE(panelShown(2));
    EXPECT_FALSE(panelShown(3));
    EXPECT_TRUE(forms::frmB->Visible());
    EXPECT_FALSE(forms::FrmB_2->Visible());
}

// Replies that change nothing: the search goes on as if the port were silent.
TEST_F(LinkSetup, RefusedRepliesChangeNothing) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    // Type byte 0x39 gives T3, which is present under code "11", type 9, which has no range; an
    // acknowledge frame carries no configuration.
    const Case cases[] = {
        {"status ending in 0xAC", "AA B2 01 10 32 36 00 01 AC"},
        {"start byte last", "12 34 56 78 9A BC DE F0 AA"},
        {"no start byte", "12 34 56 78 9A BC DE F0 11"},
        {"unknown command", "AA C1 01 10 32 36 00 01 AB"},
        {"present channel with type 9", "AA B2 01 10 39 36 00 01 AB"},
        {"acknowledge frame", "AA BB 01 00 AB 00 00 00 00"},
    };
    // Each case starts unlinked, with an empty code and an emptied input buffer, so any change
    // would come from that reply alone.
    for (const Case& c : cases) {
        Module1.linked = kFalse;
        Module1.ch_code.clear();
        main().MSComm1->setInBufferCount(0);
        meterSays(hexBytes(c.bytes));
        main().Interval_rec();
        EXPECT_EQ(Module1.linked, kFalse) << c.name;
        EXPECT_TRUE(Module1.ch_code.isEmpty()) << c.name;
    }
    // None of these replies is answered.
    EXPECT_EQ(peer.received(1, 150), QByteArray()); // no answer frame went out
}

TEST_F(LinkSetup, GarbageBeforeTheStartIsSkipped) {
    // Three bytes come before the start byte and are passed over.
    meterSays(hexBytes("00 FF 12") + kStatusKJTE);
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kTrue);
}

TEST_F(LinkSetup, AbsentChannelsMayCarryAnyTypeNibble) {
    meterSays(hexBytes("AA B2 01 F0 FF 06 00 01 AB")); // code "00", T2..T4 nibbles 15
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kTrue);
    // Absent channels' types are stored as they came.
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{0, 15, 15, 15}));
}

// Status 0x3F has low nibble 15; type_max stops at 6 while meter_status keeps the whole byte.
TEST_F(LinkSetup, TypeMaxAboveSixIsClamped) {
    meterSays(hexBytes("AA B2 01 00 00 3F 00 01 AB"));
    main().Interval_rec();
    EXPECT_EQ(Module1.type_max, 6);
    EXPECT_EQ(Module1.meter_status, 0x3F);
}

TEST_F(LinkSetup, BadlyEndedReadingFrameThenAWholeOne) {
    QByteArray bad = readingFrame("00 00 06 01 00");
    // Byte 24 is the end byte, so the first frame ends badly; the set-up reads on and links from
    // the second, whose code "11" differs from the first frame's "00".
    bad[24] = char(0x00);
    meterSays(bad + readingFrame("10 32 36 01 00"));
    Module1.linked = kFalse;
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kTrue);
    EXPECT_EQ(Module1.cfg_ready, kTrue);
    EXPECT_EQ(Module1.ch_code, "11"); // the second frame's configuration
}

TEST_F(LinkSetup, BadlyEndedReadingFrameFollowedByNothingClearsTheFlags) {
    Module1.linked = kTrue;
    Module1.cfg_ready = kTrue;
    QByteArray bad = readingFrame("10 32 36 01 00");
    bad[24] = char(0x00);
    meterSays(bad);
    // Time is read from the fixture's clock; the set-up spends between 1100 and 1300 ticks before
    // giving up and clearing both flags.
    const uint32_t start = clock.ticks();
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(Module1.cfg_ready, kFalse);
    const uint32_t spent = clock.ticks() - start;
    EXPECT_GE(spent, 1100u);
    EXPECT_LE(spent, 1300u);
}

TEST_F(LinkSetup, ReadingFrameCutAfterItsCommandCountsAsBadlyEnded) {
    Module1.linked = kTrue;
    Module1.cfg_ready = kTrue;
    // Seven garbage bytes, then AA B1 with no tail: nothing after the command clears the flags
    // just as a bad end byte does.
    meterSays(hexBytes("01 02 03 04 05 06 07 AA B1"));
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(Module1.cfg_ready, kFalse);
}

// Close chosen while the set-up looks for the start byte: the reply is left alone, nothing is
// answered, and Close runs once the set-up has returned.
TEST_F(LinkSetup, CloseWhileLookingForTheStartByteEndsWithoutALink) {
    // Close returns work_mode to idle, so the mode shows when Close has really run.
    Module1.work_mode = kModeRealTime;
    // Posted at the end of the first 50 ms wait: it runs at the first byte of the search.
    clock.at(clock.ticks() + 50,
             [] { QTimer::singleShot(0, [] { forms::MainFm->mnclose_Click(); }); });
    // Two garbage bytes come before the status reply; once Close has run, the search does not go
    // on to link or answer.
    meterSays(hexBytes("00 11") + kStatusKJTE);
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_TRUE(Module1.ch_code.isEmpty());
    EXPECT_EQ(Module1.work_mode, kModeRealTime); // not yet
    EXPECT_EQ(peer.received(1, 150), QByteArray());
    // Processing the pending events lets the deferred Close run: idle mode and a closed port.
    QCoreApplication::processEvents();
    EXPECT_EQ(Module1.work_mode, kModeIdle);
    EXPECT_FALSE(main().MSComm1->PortOpen());
}

// The five sending routines, byte for byte on the line.
TEST_F(LinkSetup, SendingRoutinesWriteTheirFrames) {
    Module1.ch_type = {0, 1, 2, 3}; // K, J, T, E
    Module1.meter_status = 0x36;
    // The main form's Text1[0] and Text1[1] are minutes and seconds, stored as rate_min 2 and
    // rate_sec 30.
    main().Text1[0]->setText_("2"); // 2 min 30 s
    main().Text1[1]->setText_("30");
    main().SetInt_checks1();
    main().SetInt_checks();
    main().SetInt_checks2();
    main().SetInt_An1();
    main().Smode1();
    // In call order: fixed configuration, rate configuration, request, answer and logger request.
    const QByteArray expected =
        hexBytes("AA B3 01 10 32 00 01 00 AB") + hexBytes("AA B3 01 10 32 00 30 02 AB") +
        hexBytes("AA B4 01 10 AB") + hexBytes("AA BA 01 31 AB") + hexBytes("AA C5 10 AB");
    EXPECT_EQ(peer.received(int(expected.size())), expected);
    EXPECT_EQ(Module1.type_byte12, 0x10);
    EXPECT_EQ(Module1.type_byte34, 0x32);
    EXPECT_EQ(Module1.rate_min, 2);
    EXPECT_EQ(Module1.rate_sec, 30);

    // A closed port takes nothing and tells nothing; the logger request opens it first.
    main().MSComm1->setPortOpen(false);
    main().SetInt_checks1();
    main().SetInt_checks();
    main().SetInt_checks2();
    main().SetInt_An1();
    // None of the four calls made with the port closed reaches the peer.
    EXPECT_EQ(peer.received(int(expected.size()) + 1, 150), expected);
    main().Smode1();
    // Smode1 reopens the port, and its four-byte frame follows the earlier ones.
    EXPECT_TRUE(main().MSComm1->PortOpen());
    EXPECT_EQ(peer.received(int(expected.size()) + 4), expected + hexBytes("AA C5 10 AB"));
}

TEST_F(LinkSetup, EndlessBadFramesAreReparsedOnlyThreeTimes) {
    QByteArray bad = readingFrame("10 32 36 01 00");
    bad[24] = char(0x00);
    // Each copy has its end byte zeroed, so none of the six frames can link.
    meterSays(bad.repeated(6));
    main().Interval_rec();
    EXPECT_EQ(Module1.linked, kFalse);
    EXPECT_EQ(Module1.cfg_ready, kFalse);
    // The first frame and three re-parses used four frames; two are left.
    EXPECT_EQ(main().MSComm1->InBufferCount(), 2 * 25);
}

TEST_F(LinkSetup, RangeRoutinesFollowTypeAndUnit) {
    Module1.ch_type[2] = 4; // R
    Module1.ch_unit[2] = 2; // kelvin
    // SE_TYPT3 sets T3's range from ch_type[2] and ch_unit[2]; type 4 in kelvin gives the same
    // 273.2 to 2040.2 as rangeOf(4, 2).
    main().SE_TYPT3();
    EXPECT_FLOAT_EQ(Module1.range_lo[2], 273.2f);
    EXPECT_FLOAT_EQ(Module1.range_hi[2], 2040.2f);
    Module1.ch_type[2] = 9; // no such type: the range stays
    main().SE_TYPT3();
    EXPECT_FLOAT_EQ(Module1.range_hi[2], 2040.2f);
}

} // namespace
