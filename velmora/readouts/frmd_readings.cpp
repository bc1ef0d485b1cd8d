// A channel panel's readings: conversion, average, the limit check with its overlay and alarm
// flag, the Limit and Rel modes, and the checks of the typed Hi, Low and Rel values.

#include "platform/dialogs.h"
#include "velmora/readouts/frmd.h"
#include "velmora/readouts/readouts_logic.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

namespace velmora {

namespace {
constexpr uint32_t kModeOn = 0x00C0FFC0;
constexpr uint32_t kModeOff = 0x00C0C0C0;
constexpr int kNotANumberId = 1419;

enum Box : int { kAvgBox = 0, kLowBox = 3, kRelBox = 4, kHiBox = 5 };

void notANumber() {
    Module1.msg_text = Module1.lang_text(kNotANumberId);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly, kAppTitle);
}

bool beepVoice() {
    return forms::fmOption->Check1->Value() == 1;
}
} // namespace

void FrmD::VIEW() {
    Module1State& m = Module1;
    const size_t n = size_t(m_channel);
    const int unit = m.ch_unit[n];
    // Only the three units of the Unit box have a conversion; anything else is shown as decoded.
    if (unit < 0 || unit >= int(m.conv_scale.size())) {
        m.shown_reading[n] = m.raw_reading[n];
        return;
    }
    m.shown_reading[n] = readouts::shownReading(
        m.raw_reading[n], m.conv_scale[size_t(unit)], m.conv_offset[size_t(unit)], relMode(),
        Text1[kRelBox]->Text(), m.range_hi[n], m.range_lo[n]);
}

void FrmD::avg() {
    const size_t n = size_t(m_channel);
    const readouts::Average before{Text1[kAvgBox]->Text(), Text8->Text(), Text3->Text()};
    const readouts::Average after = readouts::addToAverage(before, Module1.shown_reading[n],
                                                           Label1->Caption(), Module1.ch_unit[n]);
    // The count is written before the average, as the division needs it.
    Text3->setText_(after.count);
    Text8->setText_(after.sum);
    Text1[kAvgBox]->setText_(after.avg);
}

void FrmD::showOverlay(uint32_t colour) {
    Label7->setVisible_(true);
    Label7->setCaption(Label1->Caption());
    Label7->setBackStyle(1);
    Label7->setBackColor(colour);
}

void FrmD::hideOverlay() {
    Label7->setVisible_(false);
    Label7->setCaption(QString());
    Label7->setBackStyle(0);
}

void FrmD::Beep_T() {
    int16_t& alarm = Module1.alarm[size_t(m_channel)];
    if (!limitMode()) {
        alarm = kFalse;
        return;
    }
    hideOverlay();
    const readouts::LimitCheck check = readouts::checkReading(
        Label1->Caption(), Text1[kHiBox]->Text(), Text1[kLowBox]->Text(), beepVoice());
    const fmOption& options = *forms::fmOption;
    if (check.overlay == readouts::Overlay::Hi) showOverlay(options.Picture10->BackColor());
    if (check.overlay == readouts::Overlay::Low) showOverlay(options.Picture11->BackColor());
    alarm = check.alarm ? kTrue : kFalse;
}

void FrmD::Command11_Click() {
    if (limitMode()) {
        Label4->setVisible_(false);
        setModeButtonBack(0, kModeOff);
        hideOverlay();
        Module1.alarm[size_t(m_channel)] = kFalse;
        return;
    }
    if (relMode()) Command12_Click();
    Label4->setVisible_(true);
    Label4->setBackColor(forms::fmOption->Picture13->BackColor());
    setModeButtonBack(0, kModeOn);
    Beep_T();
}

void FrmD::Command12_Click() {
    if (relMode()) {
        Label6->setVisible_(false);
        setModeButtonBack(1, kModeOff);
        return;
    }
    if (limitMode()) Command11_Click();
    Label6->setVisible_(true);
    setModeButtonBack(1, kModeOn);
    Label6->setBackColor(forms::fmOption->Picture13->BackColor());
}

void FrmD::Text1_LostFocus(int index) {
    const size_t n = size_t(m_channel);
    const float hi = Module1.range_hi[n];
    const float lo = Module1.range_lo[n];
    readouts::EntryCheck check;
    int copyIndex = -1;
    switch (index) {
    case kHiBox:
        check = readouts::checkHiEntry(Text1[kHiBox]->Text(), Text1[kLowBox]->Text(), hi, lo);
        copyIndex = 0;
        break;
    case kLowBox:
        check = readouts::checkLowEntry(Text1[kLowBox]->Text(), Text1[kHiBox]->Text(), hi, lo);
        copyIndex = 1;
        break;
    case kRelBox:
        check = readouts::checkRelEntry(Text1[kRelBox]->Text(), hi, lo);
        break;
    default:
        return; // the locked AVG, Type and Unit boxes
    }
    if (check.complain) notANumber();
    Text1[size_t(index)]->setText_(check.text);
    if (check.copy && copyIndex >= 0)
        if (plat::VbTextBox* copy = forms::fmOption->limitBox(m_channel, copyIndex))
            copy->setText_(check.text);
}

void FrmD::Text1_KeyPress(int index, int& keyAscii) {
    Q_UNUSED(index);
    if (!readouts::boxKeyAllowed(keyAscii)) keyAscii = 0;
}

void FrmD::Text1_MouseDown(int index, int button, int shift, float x, float y) {
    Q_UNUSED(index);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // The blank menu stands in for the box's own edit menu; the box itself stays enabled, so
    // that an edit in progress is not checked merely because the menu opened.
    if (button != 2) return;
    if (MainFm* main = forms::MainFm.peek()) main->PopupMenu(QStringLiteral("Mblank"));
}

} // namespace velmora
