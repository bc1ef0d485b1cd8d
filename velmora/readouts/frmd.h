#pragma once

// A channel panel (T1..T4): the big reading and its small boxes.

#include "platform/controls.h"
#include "platform/relayout.h"
#include "platform/vbform.h"
#include "velmora/settings/colour_box.h"

#include <array>
#include <cstdint>

class QMdiArea;

namespace velmora {

// The texts that a big reading's size always leaves room for ('0' stands for any digit): the
// widest readings of the ranges, signed, and the overload and off texts.
QStringList readingSizingTexts();

class FrmD : public plat::VbForm {
    Q_OBJECT
public:
    FrmD(int channel, QMdiArea* panelArea);
    int channel() const { return m_channel; }

    // The big reading; it shrinks its font rather than cut a sign or a digit.
    plat::FitLabel* Label1 = nullptr;
    // Limit and Rel indicators.
    plat::FitLabel* Label4 = nullptr;
    plat::FitLabel* Label6 = nullptr;
    // Alarm overlay.
    plat::FitLabel* Label7 = nullptr;
    // The display area behind the reading and its indicators (the options window colours it).
    ColourBox* Picture2 = nullptr;
    // The rows of small boxes at the right, each a picture box holding its caption, value box
    // and arrow pair: 0 AVG, 1 Type, 2 Unit, 3 Limit, 4 Rel, 5 Hi, 6 Low. Captions by the same
    // index (none for Limit and Rel, whose buttons name them).
    std::array<ColourBox*, 7> Picture1{};
    std::array<plat::FitLabel*, 7> Label2{};
    // 0 AVG, 1 Type, 2 unit, 3 Low, 4 Rel, 5 Hi.
    std::array<plat::VbTextBox*, 6> Text1{};
    // Hidden sum and count of the average.
    plat::VbTextBox* Text8 = nullptr;
    plat::VbTextBox* Text3 = nullptr;
    // Limit and Rel buttons.
    plat::VbCommandButton* Command11 = nullptr;
    plat::VbCommandButton* Command12 = nullptr;
    // Arrow buttons, up (Command1) and down (Command2): 0 unit, 1 type, 2 Rel, 3 Hi, 4 Low.
    std::array<plat::VbCommandButton*, 5> Command1{};
    std::array<plat::VbCommandButton*, 5> Command2{};
    // The borderless frame of each arrow pair (same index), at the right end of its row.
    std::array<plat::VbFrame*, 5> Frame1{};

    // Reference client size of the re-layout (twips); 0 until the load has finished.
    float last_w = 0;
    float last_h = 0;
    // The fonts the re-layout caps, at the load's size, to take back when the panel shrinks.
    plat::DesignFonts design_fonts;
    // Each caption's share of its row's width in the design.
    std::array<double, 7> caption_share{};
    // The Hi and Low rows' design places, as shares of the span from the Hi row's left edge to
    // the Low row's right edge: the Hi row's width and the Low row's left edge.
    double hi_row_share = 0;
    double low_row_left_share = 0;
    // Scales the panel's controls from the reference to the panel's present client size and
    // applies the fixed rules of the rows (panel_layout.cpp). Only the panel's own resize
    // handler calls it, with the panel itself.
    static void resize_panel(FrmD& form);

    // Shows the channel's type letter and resets its range and limits (frmd_type.cpp).
    void settype();
    // The channel's range into the Hi and Low boxes and the options window's limit boxes.
    void hi_lo();

    // ---- readings ----
    // Converts raw_reading into shown_reading (unit, Rel offset, range check); every decoded
    // frame runs it. The numbered names are those the program calls on each panel; all act on
    // this panel's own channel.
    void VIEW();
    void T1_VIEW() { VIEW(); }
    void T2_VIEW() { VIEW(); }
    void T3_VIEW() { VIEW(); }
    void T4_VIEW() { VIEW(); }
    // One recorded row into the running average (after the row's limit check).
    void avg();
    // The limit check of the reading label: overlay and alarm flag (Limit mode only).
    void Beep_T();
    void Beep_T1() { Beep_T(); }
    void Beep_T2() { Beep_T(); }
    void Beep_T3() { Beep_T(); }
    void Beep_T4() { Beep_T(); }

    // Limit mode is on while its indicator is shown, Rel mode likewise.
    bool limitMode() const { return Label4->Visible(); }
    bool relMode() const { return Label6->Visible(); }
    // The back colour the Limit and Rel buttons show (light green on, grey off).
    uint32_t Command11_BackColor() const { return m_modeBack[0]; }
    uint32_t Command12_BackColor() const { return m_modeBack[1]; }

    // ---- handlers ----
    // Arrow buttons up and down: 0 unit (all four channels), 1 type, 2 Rel, 3 Hi, 4 Low.
    void Command1_Click(int index);
    void Command2_Click(int index);
    // Limit and Rel buttons; each switches the other mode off first.
    void Command11_Click();
    void Command12_Click();
    // The value boxes 0..5: key filter, check on leaving (3 Low, 4 Rel, 5 Hi) and the right
    // button (button 2), which shows the main window's blank menu instead of an edit menu.
    void Text1_KeyPress(int index, int& keyAscii);
    void Text1_LostFocus(int index);
    void Text1_MouseDown(int index, int button, int shift, float x, float y);

    // Each value box's font as large as the layout wants it but no larger than shows the
    // box's widest values whole (panel_layout.cpp).
    void fitValueBoxes();
    // The Hi and Low captions as wide as their texts need, their boxes after them, and the
    // border between the two rows where the Hi row needs a few pixels of the Low row
    // (panel_layout.cpp).
    void fitLimitCaptions();
    // The Limit and Rel buttons' fonts, at most what their contents rectangles hold.
    void fitModeButtons();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // Nothing while the reading window is minimized; otherwise resize_panel.
    void Form_Resize() override;

private:
    void wireHandlers();
    void step(int index, bool up);
    void stepUnit(bool up);
    void stepType(bool up);
    void setModeButtonBack(int which, uint32_t colour);
    void showOverlay(uint32_t colour);
    void hideOverlay();

    int m_channel;
    // 0 Limit, 1 Rel.
    std::array<uint32_t, 2> m_modeBack{0x00C0C0C0, 0x00C0C0C0};
};

} // namespace velmora
