#pragma once

// The chart's customisation dialog: titles, style, subsets, fonts and colours of a ChartState.
// ChartWidget::customize() runs it; it is public so that tests can fill it in without exec().
//
// Editors carry object names for tests: "mainTitle", "subTitle", "xAxisLabel", "yAxisLabel<a>",
// "showLegend", "legendLocation" (Titles page); "plottingMethod", "lineWidth", "gridLines",
// "gridStyle", "showGraphAnnotations" (Style); "subsetLabel<i>", "subsetColor<i>" (Subsets);
// "titleFontFamily", "titleFontSize", "labelFontFamily", "labelFontSize" (Fonts); "deskColor",
// "graphBackColor", "graphForeColor", "textColor" (Colours).

#include "platform/chart/chartstate.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace plat {

// A push button showing a colour; a click opens Qt's colour dialog (with alpha). Qt's custom
// colours are process-wide and saved at exit, so they are put back as they were afterwards.
class ChartColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ChartColorButton(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

private:
    QColor color_;
    void choose();
};

class ChartCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    // `pages`: ChartCustomizePage flags (chartwidget.h); none given shows every page.
    ChartCustomizeDialog(const ChartState& state, unsigned pages, QWidget* parent = nullptr);

    // The state given, with the dialog's values.
    ChartState result() const;
    // The page titles shown, in order.
    QStringList pageTitles() const;

private:
    ChartState state_;
    int subsetRows_ = 0;
    int axisRows_ = 0;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* mainTitle_ = nullptr;
    QLineEdit* subTitle_ = nullptr;
    QLineEdit* xAxisLabel_ = nullptr;
    std::vector<QLineEdit*> yAxisLabels_;
    QCheckBox* showLegend_ = nullptr;
    QComboBox* legendLocation_ = nullptr;
    QComboBox* plottingMethod_ = nullptr;
    QSpinBox* lineWidth_ = nullptr;
    QComboBox* gridLines_ = nullptr;
    QComboBox* gridStyle_ = nullptr;
    QCheckBox* showAnnotations_ = nullptr;
    std::vector<QLineEdit*> subsetLabels_;
    std::vector<ChartColorButton*> subsetColors_;
    QFontComboBox* titleFamily_ = nullptr;
    QString titleFamilyShown_;
    QString labelFamilyShown_;
    QDoubleSpinBox* titleSize_ = nullptr;
    QFontComboBox* labelFamily_ = nullptr;
    QDoubleSpinBox* labelSize_ = nullptr;
    ChartColorButton* desk_ = nullptr;
    ChartColorButton* graphBack_ = nullptr;
    ChartColorButton* graphFore_ = nullptr;
    ChartColorButton* text_ = nullptr;
};

// Shows the dialog modally on `state`; on OK the state takes the dialog's values. Returns
// whether OK was chosen.
bool runChartCustomizeDialog(ChartState& state, unsigned pages, QWidget* parent);

} // namespace plat
