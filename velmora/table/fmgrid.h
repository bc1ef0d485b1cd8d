#pragma once

// The table window: the grid that holds the shown data set, and the list of data sets.

#include "platform/controls.h"
#include "platform/flexgrid.h"
#include "platform/safefile.h"
#include "platform/vbform.h"

#include <array>
#include <vector>

class QMdiArea;

namespace velmora {

// The grid's header texts, column by column.
extern const std::array<QString, 10> kGridHeaders;
// Column widths in twips for a window whose inner width is col_ratio times its design width:
// the fixed widths below 1.1, otherwise the scaled ones.
std::array<int, 10> grid_col_widths(float col_ratio);

class FmGrid : public plat::VbForm {
    Q_OBJECT
public:
    explicit FmGrid(QMdiArea* area);

    // The grid that holds the shown set: row 0 the header, data rows 1..Rows-2, the last row
    // empty for the next record.
    plat::VbFlexGrid* MSFlexGrid1 = nullptr;
    // The left panel: the set list, one max/min row per channel (Picture1 0..3) and the
    // search row (Picture1 4).
    QWidget* Picture2 = nullptr;
    std::array<QWidget*, 5> Picture1{};
    // Heading of the set list.
    plat::VbLabel* Label6 = nullptr;
    // The set list.
    plat::VbListBox* List1 = nullptr;
    // Channel names "T1".."T4" of the max/min rows.
    std::array<plat::VbLabel*, 4> Label1{};
    // "Max" and "Min" of each channel; the fore colour is the highlight state (white = off).
    std::array<plat::VbLabel*, 4> Label2{};
    std::array<plat::VbLabel*, 4> Label3{};
    // Maximum and minimum of T1..T4 of the shown set.
    std::array<plat::VbLabel*, 4> Label20{};
    std::array<plat::VbLabel*, 4> Label21{};
    // "Search" and the row number to search (at most four digits).
    plat::VbLabel* Label4 = nullptr;
    plat::VbTextBox* Text1 = nullptr;
    // Hidden: type letter of T1..T4 of the shown set, empty for a channel that is off.
    std::array<plat::VbLabel*, 4> Label7{};

    // The window's inner width relative to its design inner width (1 at the design size).
    float col_ratio = 1;
    // The main window's outer height / 8850 and width / 12000, as of the last layout.
    float h_ratio = 1;
    float w_ratio = 1;

    // Sets the grid up from the table settings of the options window.
    void msfl_set();
    // The table font of the options window for every cell: the chosen size times col_ratio, or
    // the largest below it at which the widest date, time, reading and difference fit their
    // columns. The set-up and the layout give the same size for the same window.
    void applyTableFont();
    // Recomputes col_ratio and puts the left panel, the grid and its column widths in place for
    // the window's present size.
    void place_grid();
    // Lets digits and Backspace through, nothing else.
    static void Text1_KeyPress(int& keyAscii);
    // Offers to save every listed real-time or logger set that has no saved file.
    void re_AutoSave();

    // Sizes the font of the Max and Min words and values down from the panel's font until
    // each whole text fits its label, measured with the font really in use; every change of
    // a caption or of the layout calls it.
    void fitCaptions();

    // Width the window takes in the current work mode (see Form_Resize).
    double modeWidth() const;
    // The whole layout of the window, from fixed design numbers and col_ratio: in its normal
    // state the window first takes its size from the main window, then the left panel, the
    // list, the max/min rows, the search row and the grid are placed for the client width.
    // Only the window's own resize handler calls it, with the window itself.
    static void ResizeAll(FmGrid& form);

    // ---- Running extremes, their highlight, the row search and the save prompt
    // (fmgrid_extremes.cpp, fmgrid_search.cpp, fmgrid_autosave.cpp; the rules without widgets
    // in fmgrid_rules.h) ----

    // Hidden value holders. Label9 (T1) .. Label12 (T4): the grid rows of the channel's
    // maximum (0) and minimum (1), as decimal text. Text3 (T1) .. Text6 (T4): the Time cells
    // of those rows, as sav_minmax leaves them for the Save command.
    std::array<plat::VbLabel*, 2> Label9 = hiddenLabels(client(), 9);
    std::array<plat::VbLabel*, 2> Label10 = hiddenLabels(client(), 10);
    std::array<plat::VbLabel*, 2> Label11 = hiddenLabels(client(), 11);
    std::array<plat::VbLabel*, 2> Label12 = hiddenLabels(client(), 12);
    std::array<plat::VbTextBox*, 2> Text3 = hiddenBoxes(client(), 3);
    std::array<plat::VbTextBox*, 2> Text4 = hiddenBoxes(client(), 4);
    std::array<plat::VbTextBox*, 2> Text5 = hiddenBoxes(client(), 5);
    std::array<plat::VbTextBox*, 2> Text6 = hiddenBoxes(client(), 6);
    // The row label (Label9..Label12) and the time box (Text3..Text6) of channel 0..3; index 0
    // the maximum, 1 the minimum.
    plat::VbLabel* rowLabel(int channel, int index) const;
    plat::VbTextBox* timeBox(int channel, int index) const;

    // Takes the newest row into the extremes: the recorder has just written the grid's last
    // row and not yet added the next empty one (2 rows for a set's first record).
    void max_min();
    // Computes the extremes afresh over every data row (after a set was loaded or opened).
    void max_min12();
    // Switch the maximum (Label2) or minimum (Label3) highlight of channel `index` 0..3.
    void Label2_Click(int index);
    void Label3_Click(int index);
    // Copies the Time cells of each present channel's maximum and minimum rows into
    // Text3..Text6, and empties the boxes of absent channels.
    void sav_minmax();
    // Selects the row typed into Text1, turns the mode's graph to its page and marks it there.
    void Label4_Click();
    // In real time a Max, Min or Search click runs View All while the reading window shows
    // (which hides it when View All was checked) and notes that the next Run shows it again.
    void hideReadingForTable();

    static std::array<plat::VbLabel*, 2> hiddenLabels(QWidget* parent, int number);
    static std::array<plat::VbTextBox*, 2> hiddenBoxes(QWidget* parent, int number);
    // ---- end of the extremes, search and save prompt block ----

    // ---- Data sets, mode logs, the set list and the set loaders (fmgrid_sets.cpp,
    // fmgrid_load.cpp; the log formats and rules without widgets in fmgrid_sets.h and
    // fmgrid_logs.cpp) ----

    // The name whose records a loader reads from the mode's log; kept between loads.
    QString set_key;
    // Full path of the mode log last opened, read or deleted.
    QString log_path;
    // Days of the months January (0) .. December (11); the logger loader sets February for the
    // year of the set it decodes.
    std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    // Why the last opening of a mode log or append to it failed (log_path names the file);
    // nothing failed after one that worked.
    plat::WriteError log_error;

    // Starts a new real-time set: opens mode0.log for appending as log_file_no, lists the
    // set's title and name, selects the name without loading it and sets set_name. False when
    // the log could not be opened: then nothing is listed, since no row could be kept.
    bool data_set();
    // Open mode1.log (download) or mode2.log (opened file) for appending as a new log_file_no;
    // false when it could not be opened.
    bool DATA_SET1();
    bool DATA_SET2();
    // Deletes the log of the current work mode (in another mode the log last used), if any.
    void Exist_LOG();
    // Appends the log record of the grid's current row, unless Stop carries its mark. False
    // when it could not be written; the log then holds no part of it.
    bool rec();
    // Appends the log records of every data row under set_name in one write: all of them or,
    // on a failure (false), none.
    bool rec_DataLog();
    // A click in the set list (also a selection made by code): loads the selected set by the
    // work mode, unless list_lock is set.
    void List1_Click();
    // A mouse press on the set list; the right button (2) renames the selected set.
    void List1_MouseDown(int button, int shift, float x, float y);
    // Removes the selected real-time set from the list and clears the table and the panels.
    void del_list();
    // Clears the table and the panels and keeps the list.
    void clean_fm();
    // Loads the selected logger set from mode1.log.
    void load_DataLog();
    // Loads the selected real-time or opened-file set from mode0.log or mode2.log.
    void load_set();
    // Enables again what load_set disabled.
    void enable_fm();
    // ---- end of the data sets block ----

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // Nothing while this window or the main window is minimized; otherwise ResizeAll.
    void Form_Resize() override;

private:
    // The hidden value holders that lie out of sight, and the Left each had before the first
    // layout; each layout puts them at that Left times col_ratio.
    std::vector<QWidget*> outOfSightHolders() const;
    std::vector<double> m_holderLeft;
};

} // namespace velmora
