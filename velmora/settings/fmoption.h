#pragma once

// The options window. Its controls are the program's live settings: the other windows read
// them whenever they draw, connect or record, so a control's value is the setting in force,
// stored or not. It loads hidden at start-up (reading every stored setting), OK stores and
// applies, Cancel and the close box only hide it; it lives until the program ends.

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/vbform.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/settings_store.h"

#include <QGroupBox>
#include <QTabWidget>
#include <array>
#include <cstdint>

namespace plat {
struct WriteError;
}

class QButtonGroup;

namespace velmora {

class fmOption : public plat::VbForm {
    Q_OBJECT
public:
    fmOption();

    // ---- the window ----
    // Tabs: 0 readouts, 1 graph, 2 table, 3 COM port, 4 limits (captions: text 1100 + tab).
    QTabWidget* SSTab1 = nullptr;
    plat::VbCommandButton* Command1 = nullptr; // OK
    plat::VbCommandButton* Command2 = nullptr; // Cancel

    // ---- tab 0: readouts ----
    std::array<plat::VbComboBox*, 2> Combo1{}; // 0 font name, 1 size
    std::array<plat::VbCheckBox*, 4> Check7{}; // bold, italic, underline, strikethrough
    ColourBox* Picture12 = nullptr;            // reading text colour
    ColourBox* Picture13 = nullptr;            // reading back colour
    ColourBox* Picture10 = nullptr;            // reading colour above Hi
    ColourBox* Picture11 = nullptr;            // reading colour below Low
    plat::VbCheckBox* Check1 = nullptr;        // beep while a limit is exceeded
    plat::VbCommandButton* Command5 = nullptr; // defaults of the tab

    // ---- tab 1: graph ----
    std::array<plat::VbComboBox*, 3> Combo3{}; // 0 title font, 1 title size, 2 curve width
    // 0 new sets take the main title, 1 show the main title, 2 show the sub title.
    std::array<plat::VbCheckBox*, 3> Check8{};
    std::array<plat::VbTextBox*, 2> Text6{}; // 0 main title (19 characters), 1 sub title
    // Line switches and their colours: 0 crosshair cursor, 1 grid, 2..5 T1..T4, 6 T1-T2,
    // 7 T3-T4, 8 plot back colour, 10..13 Hi lines T1..T4, 14..17 Low lines T1..T4. There is
    // no element 9 (nullptr).
    std::array<plat::VbCheckBox*, 18> Check2{};
    std::array<ColourBox*, 18> Picture2{};
    plat::VbCheckBox* Check9 = nullptr; // "Tick scale line size": stored only
    plat::VbCommandButton* Command4 = nullptr;

    // ---- tab 2: table ----
    std::array<plat::VbComboBox*, 2> Combo2{}; // 0 font name, 1 size
    // 0 grid lines on; 1 flat, 2 inset, 3 raised (at most one of them ticked).
    std::array<plat::VbCheckBox*, 4> Check3{};
    plat::VbCheckBox* Check4 = nullptr; // the grid takes the row colour Picture8 (else white)
    plat::VbCheckBox* Check5 = nullptr; // the max colour may be changed
    plat::VbCheckBox* Check6 = nullptr; // the min colour may be changed
    ColourBox* Picture8 = nullptr;      // row back colour
    ColourBox* Picture1 = nullptr;      // colour of the maxima
    ColourBox* Picture3 = nullptr;      // colour of the minima
    plat::VbCommandButton* Command3 = nullptr;

    // ---- tab 3: COM port ----
    // 0 scan the serial ports, 1 use the chosen port (exactly one of them ticked).
    std::array<plat::VbCheckBox*, 2> Check10{};
    // COM 1 .. COM 7, and 7 "COM " with the number in Text1 (8..16, at most 3 digits).
    std::array<plat::VbOptionButton*, 8> Option1{};
    plat::VbTextBox* Text1 = nullptr;
    plat::VbCommandButton* Command6 = nullptr;

    // ---- tab 4: limits, never stored ----
    // Per channel T1..T4: index 0 Hi, 1 Low, in the channel's unit.
    std::array<plat::VbTextBox*, 2> Text2{};
    std::array<plat::VbTextBox*, 2> Text3{};
    std::array<plat::VbTextBox*, 2> Text4{};
    std::array<plat::VbTextBox*, 2> Text5{};
    plat::VbCommandButton* Command7 = nullptr;
    // The limit box of channel 0..3, index 0 Hi or 1 Low (Text2 .. Text5).
    plat::VbTextBox* limitBox(int channel, int index) const;

    // ---- captions (language ids in their tags) ----
    std::array<QGroupBox*, 4> Frame1{}; // 0 readout display, 1 table font, 2 titles, 3 port
    QGroupBox* Frame2 = nullptr;        // table grid
    std::array<QGroupBox*, 2> Frame3{}; // 0 readout limit colours, 1 graph lines
    std::array<QGroupBox*, 4> Frame4{}; // limits of T1..T4
    std::array<plat::VbLabel*, 11> Label2{};
    plat::VbLabel* Label4 = nullptr;
    plat::VbLabel* Label9 = nullptr;
    std::array<plat::VbLabel*, 2> Label5{};
    std::array<plat::VbLabel*, 8> Label1{};

    // ---- own state for the run, never stored ----
    // The 16 custom colours that every swatch's colour dialog offers and keeps.
    plat::CustomColours custom_colours{};
    // Set by the table tab's default button; the next OK re-applies the table settings.
    int16_t table_defaults_pending = 0;

    // ---- routines other windows call ----
    // The readout font to the six panels, while the reading window is visible.
    void moni_set();
    // Repaint of the table's channel cells after the grid's back colour changed.
    void refresh_table_back();
    // Paint the cells of the channels' maxima (minima) in the max (min) colour.
    void mark_table_max();
    void mark_table_min();
    // The chosen fixed port as port_index (the port search and OK derive it this way).
    int16_t chosenPortIndex() const;

    // ---- handlers (run by the user's action and by code that changes a control) ----
    void Command1_Click(); // OK
    void Command2_Click(); // Cancel
    void Command3_Click(); // defaults of the table tab
    void Command4_Click(); // ... graph tab
    void Command5_Click(); // ... readout tab
    void Command6_Click(); // ... COM port tab
    void Command7_Click(); // ... limits tab
    void Picture1_Click();
    void Picture2_Click(int index);
    void Picture3_Click();
    void Picture8_Click();
    void Picture10_Click();
    void Picture11_Click();
    void Picture12_Click();
    void Picture13_Click();
    void Check2_Click(int index);
    void Check3_Click(int index);
    void Check4_Click();
    void Check8_Click(int index);
    void Check10_Click(int index);
    void Option1_Click(int index);
    void Text1_KeyPress(int& keyAscii);
    void Text1_LostFocus();
    // Limit box of channel 0..3 (Text2 .. Text5), index 0 Hi, 1 Low.
    void limit_KeyPress(int channel, int index, int& keyAscii);
    void limit_LostFocus(int channel, int index);

    // Reads every stored setting into its control (the load does this once).
    void read_settings();
    // Stores every setting, as OK does first; false when a value could not be written, and
    // *error then says why the first of them was not.
    bool save_settings(plat::WriteError* error = nullptr);
    // The text OK stores for `key` from the control's present value.
    QString storedText(const SettingKey& key) const;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    void buildReadoutTab(QWidget* page);
    void buildGraphTab(QWidget* page);
    void buildTableTab(QWidget* page);
    void buildPortTab(QWidget* page);
    void buildLimitTab(QWidget* page);
    void wireHandlers();
    void fillFontLists();

    // The colour dialog for a swatch; the chosen colour, or nullopt on Cancel. The custom
    // colours come back in `custom`, for the caller to keep or drop.
    std::optional<uint32_t> askColour(plat::CustomColours& custom);
    // The plain-swatch flow: open, take an accepted colour and the custom colours.
    bool chooseInto(ColourBox* swatch);
    void applyReadoutForeColour();
    void applyReadoutBackColour();
    void applyGridStyle(int style);
    void applyTableFont();
    void setGridLinesFromBoxes();
    // The grid's back colour: the row colour while Check4 is ticked, else white.
    void applyRowColour();
    void redrawGraphs();
    // Whether the table holds no data (the T1 cell of row 1 is empty).
    bool tableFirstCellEmpty();
    void showMessage(int id);

    // Values of the store into the controls, one key at a time.
    void readKey(const SettingKey& key, const QString& value);
    plat::VbCheckBox* checkOf(const SettingKey& key) const;
    ColourBox* swatchOf(const SettingKey& key) const;
    plat::VbComboBox* comboOf(const SettingKey& key) const;

    QButtonGroup* m_ports = nullptr;
};

} // namespace velmora
