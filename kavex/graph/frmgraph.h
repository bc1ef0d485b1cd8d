#pragma once

// TfrmGraph: the one window class of every chart of Kavex, an MDI child of the main window.
// Its caption tells its use: "Real-Time Graph" (at most one; the Clear button and the sampling
// rate boxes work, closing it ends a recording), "DataLogger" (at most one; shows the data-set
// list) or anything else (an opened graph file or a table turned into a graph).
//
// Above the chart: the tool bar and the general figures (start time, sampling rate, point
// count); below it the MAX/MIN/AVG boxes of T1..T4; over the chart's top-left corner the
// read-out of the value and time under the mouse. The chart is a plat::ChartWidget; handlers
// change its state() and call refresh(), the program's "chart refresh".
//
// The pointer mode (normal, cross, text) and the index of the last annotation are shared by all
// graph windows of the program: a mode chosen in one window applies to clicks in every window.

#include "platform/chart/chartwidget.h"
#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolBar;

namespace kavex {

class TfrmMain;
class TfrmGraph;

inline constexpr int kAnnotNormal = -99; // a click on the chart does nothing
inline constexpr int kAnnotText = 0;     // a click asks for a text and places it
inline constexpr int kAnnotCross = 2;    // a click places a cross
// The first annotation placed gets this index + 1.
inline constexpr int kFirstLastAnnot = 3;

// State of the graph unit, one for all graph windows.
struct GraphUnitState {
    int AnnotMode = kAnnotNormal;
    int LastAnnot = kFirstLastAnnot;
    // The colour dialog's 16 custom colours for this run.
    plat::CustomColours customColours{};
};
GraphUnitState& graphUnit();
// Back to the start values (tests; the program starts with them).
void resetGraphUnit();

// Calls into areas written later (logger download and data sets, the main window's Save command
// for a given window). Until an area sets its hook the default does the least the graph window
// relies on.
struct GraphWindowHooks {
    // The main window's Save command run for this window (the data-logger window's close
    // question); true when a file was saved. Default: save its chart through SaveGraphAs.
    std::function<bool(TfrmGraph*)> saveWindow;
    // Loads logger data set `index` (0-based) into the data-logger chart. Default: nothing.
    std::function<void(int index)> showDataSet;
};
GraphWindowHooks& graphWindowHooks();

class TfrmGraph : public QWidget {
    Q_OBJECT
public:
    static const QString kRealTimeCaption;   // "Real-Time Graph"
    static const QString kDataLoggerCaption; // "DataLogger"

    // FormCreate runs here. The caption is "Graph" until the creator sets it.
    explicit TfrmGraph(TfrmMain* owner);
    ~TfrmGraph() override;

    bool isRealTime() const;
    bool isDataLogger() const;

    // ---- controls ----
    QWidget* pnlDataSets = nullptr; // the data-set list, shown only by the data-logger use
    QLabel* StaticText1 = nullptr;  // "Data Sets"
    // One row per data set (the logger area fills it). The header row of the design is the
    // table's horizontal header, so design row r is table row r - 1.
    QTableWidget* Grid2 = nullptr;
    QSplitter* Splitter2 = nullptr; // list | right part
    QSplitter* Splitter1 = nullptr; // graph part / statistics panel
    QWidget* pnlRight = nullptr;
    QWidget* pnlGraph = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr;  // "Toggle Graph Statistic", down
    QAction* ToolButton2 = nullptr;  // "Toggle Line Cursor Statistic", down
    QAction* ToolButton4 = nullptr;  // "Normal Cursor", down
    QAction* ToolButton5 = nullptr;  // "Draw A Cross On Graph"
    QAction* ToolButton9 = nullptr;  // "Text"
    QAction* ToolButton15 = nullptr; // "Set Annotation Color"
    QAction* ToolButton16 = nullptr; // blanks the mark texts
    QAction* tbntSep3 = nullptr;     // divider before Clear, hidden with it
    QAction* tbntClr = nullptr;      // "Clear", hidden but in the real-time graph
    QPushButton* UndoZoom = nullptr;
    QCheckBox* chkSplit = nullptr;
    QPushButton* Button1 = nullptr;        // "Graph Option"
    QPushButton* btnChangeScale = nullptr; // "Y Axis"
    QPushButton* Button3 = nullptr;        // "Font"

    QWidget* pnlGraphStatistic = nullptr;
    QLineEdit* txtStartTime = nullptr;
    QWidget* pnlSamplingRate = nullptr; // disabled but in the real-time graph
    QComboBox* ComboBox1 = nullptr;     // minutes "00".."60"
    QComboBox* ComboBox2 = nullptr;     // seconds "00".."60"
    QLineEdit* txtDataNo = nullptr;
    QPushButton* Button2 = nullptr; // "Show MAX/MIN on Graph"

    plat::ChartWidget* PESGraph1 = nullptr;
    QLabel* Panel12 = nullptr; // value and time under the mouse

    QWidget* pnlStatistic = nullptr;
    QLineEdit* txtT1Max = nullptr;
    QLineEdit* txtT2Max = nullptr;
    QLineEdit* txtT3Max = nullptr;
    QLineEdit* txtT4Max = nullptr;
    QLineEdit* txtT1Min = nullptr;
    QLineEdit* txtT2Min = nullptr;
    QLineEdit* txtT3Min = nullptr;
    QLineEdit* txtT4Min = nullptr;
    QLineEdit* txtT1Avg = nullptr;
    QLineEdit* txtT2Avg = nullptr;
    QLineEdit* txtT3Avg = nullptr;
    QLineEdit* txtT4Avg = nullptr;
    std::array<QLineEdit*, 4> maxBoxes() const { return {txtT1Max, txtT2Max, txtT3Max, txtT4Max}; }
    std::array<QLineEdit*, 4> minBoxes() const { return {txtT1Min, txtT2Min, txtT3Min, txtT4Min}; }
    std::array<QLineEdit*, 4> avgBoxes() const { return {txtT1Avg, txtT2Avg, txtT3Avg, txtT4Avg}; }

    // The colour the annotation-colour dialog opens at: AnnoColor when the window was made,
    // then the colour last chosen in it (0x00BBGGRR).
    uint32_t colorDialogColor() const { return m_colorDialogColor; }

    // ---- window events ----
    void FormShow();
    // Disables the main window's "Output Tabular to graph".
    void FormActivate();
    // The close questions; canClose false keeps the window open. A Yes whose save was
    // cancelled or failed keeps it open too, with its flag still set.
    void FormCloseQuery(bool& canClose);
    // Clears the main window's references and flags for this window.
    void FormClose();
    // Loads the data set of the selected row of the list.
    void Grid2Click();
    // Keeps the read-out over the chart's top-left corner.
    void pnlGraphResize();

    // ---- statistics (figures and MAX/MIN table) ----
    void UpdateStatistics();
    void ToolButton1Click();
    void ToolButton2Click();
    void Button2Click();
    void Button3Click();

    // ---- annotations and pointer modes ----
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton9Click();
    void PESGraph1Click(QPoint pixel, double x, double y, bool insidePlot);
    void PESGraph1GraphAnnotHotSpot(bool doubleClick, int index);
    void ToolButton15Click();
    void ToolButton16Click();
    void PESGraph1MouseMove(QPoint pixel, double x, double y, bool insidePlot);

    // ---- scales, split axes, zoom, clearing, chart options ----
    void chkSplitClick();
    void UndoZoomClick();
    void PESGraph1ZoomIn();
    void tbntClrClick();
    void ClearGraph();
    // A user's choice in either rate box.
    void ComboBox1Change();
    void Button1Click();
    void PESGraph1CustomizeDlg();
    void btnChangeScaleClick();

    // ---- for the creators ----
    // Shows `seconds` in the rate boxes without running their change handler.
    void setRateBoxes(int seconds);
    // The rate the boxes show (an empty box counts as 0).
    int rateFromBoxes() const;
    // Enables the cross and text buttons when axis 0 takes the whole height, else disables them.
    void enableMarksForLayout();

    // The data-set list is shown (data-logger use) or hidden.
    void showDataSetList(bool show);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TfrmMain* main() const;
    void buildToolBar();
    void buildFigures();
    // Button2 in the figures' row, or in a second row when the window is too narrow for it.
    void placeFiguresButton();
    static constexpr int kFiguresRowHeight = 40;
    QHBoxLayout* m_figuresRow = nullptr;
    QHBoxLayout* m_figuresWrap = nullptr;
    void buildStatistics();
    void buildDataSets();
    void setPointerMode(plat::ChartPointer pointer, int mode);

    QPointer<TfrmMain> m_main;
    uint32_t m_colorDialogColor = 0;
    bool m_shown = false;
};

// The graph window behind a widget (a window reference of the main window), or nullptr.
TfrmGraph* asGraphWindow(QWidget* w);

} // namespace kavex
