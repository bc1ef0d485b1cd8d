/*
 * Builds a modal, tabbed editor over a ChartState and turns the edited widgets back into a
 * ChartState. The constructor creates only the pages whose flag is set and keeps a pointer to each
 * editor it makes. result() starts from the stored state and overwrites only the fields of pages
 * that exist, which it detects by checking which of those pointers are non-null. ChartColorButton
 * holds one colour, shows it as a swatch plus hex text, and serves both the subset colours and the
 * chart colours. runChartCustomizeDialog ties the steps together: it calls exec(), then result()
 * on OK.
 */
#include "platform/chart/chartcustomize.h"

#include "platform/chart/chartwidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace plat {

// ---- ChartColorButton -------------------------------------------------------------------------

ChartColorButton::ChartColorButton(const QColor& color, QWidget* parent)
    : QPushButton(parent) {
    // setColor runs here so the swatch and text are in place before the first paint; the
    // colorChanged it emits has no receivers yet at this point.
    setColor(color);
    connect(this, &QPushButton::clicked, this, &ChartColorButton::choose);
}

void ChartColorButton::setColor(const QColor& color) {
    color_ = color;
    // An invalid colour, such as a default-constructed QColor, gets a transparent swatch and the
    // text "-". A valid one shows as upper-case #AARRGGBB, so opaque red reads #FFFF0000.
    QPixmap swatch(32, 14);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
    setText(color.isValid() ? color.name(QColor::HexArgb).toUpper() : QStringLiteral("-"));
    // Emitted on every call, even when the new colour equals the old one.
    emit colorChanged(color_);
}

void ChartColorButton::choose() {
    // Qt keeps 16 custom colours. They are copied out before the dialog can change them and
    // written back after it closes, whatever the user chose.
    std::array<QColor, 16> saved;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        saved[size_t(i)] = QColorDialog::customColor(i);
    // getColor blocks until the dialog closes and returns an invalid QColor on cancel, which
    // leaves the button's colour unchanged below.
    const QColor chosen =
        QColorDialog::getColor(color_, this, QString(),
                               QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, saved[size_t(i)]);
    if (chosen.isValid()) setColor(chosen);
}

// ---- ChartCustomizeDialog ---------------------------------------------------------------------

namespace {

// Out-of-range stored indices are clamped: a value of 7 with four items selects the fourth, and a
// negative value selects the first. Items must be listed in the order of the enumeration they
// stand for, because the index is cast to and from it.
QComboBox* combo(const QString& name, const QStringList& items, int current) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(std::clamp(current, 0, int(items.size()) - 1));
    return c;
}

ChartColorButton* colorButton(const QString& name, const QColor& color) {
    auto* b = new ChartColorButton(color);
    b->setObjectName(name);
    return b;
}

// The spin box clamps values outside 4 to 72 points, shows one decimal, and steps by 0.5.
QDoubleSpinBox* sizeBox(const QString& name, double value) {
    auto* s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setRange(4.0, 72.0);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setValue(value);
    return s;
}

QFontComboBox* familyBox(const QString& name, const QString& family) {
    auto* f = new QFontComboBox;
    f->setObjectName(name);
    // Keep a stored family the system lacks: fontconfig substitutes it when drawing.
    f->setEditable(true);
    // On an editable box this sets the edit text, so the stored name is shown even when no list
    // entry matches it.
    f->setCurrentText(family);
    return f;
}

} // namespace

ChartCustomizeDialog::ChartCustomizeDialog(const ChartState& state, unsigned pages, QWidget* parent)
    : QDialog(parent)
    , state_(state) {
    setWindowTitle(tr("Graph Customization"));
    setModal(true);
    // A pages value with none of the known flags, such as 0, is treated as every page rather than
    // producing an empty dialog.
    if ((pages & CustomizeAllPages) == 0) pages = CustomizeAllPages;
    tabs_ = new QTabWidget;

    // Each page below exists only when its flag is set. Otherwise its editor pointers stay null,
    // and result() then leaves those fields as they were.
    if (pages & CustomizeTitles) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        mainTitle_ = new QLineEdit(state.mainTitle);
        mainTitle_->setObjectName(QStringLiteral("mainTitle"));
        subTitle_ = new QLineEdit(state.subTitle);
        subTitle_->setObjectName(QStringLiteral("subTitle"));
        xAxisLabel_ = new QLineEdit(state.xAxisLabel);
        xAxisLabel_->setObjectName(QStringLiteral("xAxisLabel"));
        form->addRow(tr("Main title"), mainTitle_);
        form->addRow(tr("Subtitle"), subTitle_);
        form->addRow(tr("X axis label"), xAxisLabel_);
        // axisRows_ fixes how many Y label editors exist, and result() writes back exactly that
        // many.
        axisRows_ = state.axisCount();
        for (int a = 0; a < axisRows_; ++a) {
            auto* e = new QLineEdit(state.yAxis(a).label);
            e->setObjectName(QStringLiteral("yAxisLabel%1").arg(a));
            yAxisLabels_.push_back(e);
            form->addRow(tr("Y axis %1 label").arg(a + 1), e);
        }
        showLegend_ = new QCheckBox(tr("Show legend"));
        showLegend_->setObjectName(QStringLiteral("showLegend"));
        showLegend_->setChecked(state.showLegend);
        legendLocation_ =
            combo(QStringLiteral("legendLocation"),
                  {tr("Top"), tr("Bottom"), tr("Left"), tr("Right")}, int(state.legendLocation));
        form->addRow(showLegend_);
        form->addRow(tr("Legend location"), legendLocation_);
        tabs_->addTab(page, tr("Titles"));
    }

    if (pages & CustomizeStyle) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        plottingMethod_ =
            combo(QStringLiteral("plottingMethod"),
                  {tr("Line"), tr("Points"), tr("Points plus line")}, int(state.plottingMethod));
        lineWidth_ = new QSpinBox;
        lineWidth_->setObjectName(QStringLiteral("lineWidth"));
        lineWidth_->setRange(1, 10);
        lineWidth_->setValue(std::clamp(state.lineWidth, 1, 10));
        gridLines_ = combo(QStringLiteral("gridLines"),
                           {tr("None"), tr("Y axis"), tr("X axis"), tr("Y and X axis")},
                           int(state.gridLines));
        gridStyle_ = combo(QStringLiteral("gridStyle"),
                           {tr("Thin solid"), tr("Thick solid"), tr("Dotted"), tr("Dashed")},
                           int(state.gridStyle));
        showAnnotations_ = new QCheckBox(tr("Show graph annotations"));
        showAnnotations_->setObjectName(QStringLiteral("showGraphAnnotations"));
        showAnnotations_->setChecked(state.showGraphAnnotations);
        form->addRow(tr("Plotting method"), plottingMethod_);
        form->addRow(tr("Line width"), lineWidth_);
        form->addRow(tr("Grid lines"), gridLines_);
        form->addRow(tr("Grid style"), gridStyle_);
        form->addRow(showAnnotations_);
        tabs_->addTab(page, tr("Style"));
    }

    if (pages & CustomizeSubsets) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        // The labels and colours set up for more subsets than the chart holds are offered too.
        subsetRows_ = std::min(32, std::max({state.subsets(), state.subsetLabelsCount(), 1}));
        // The row count above, worked: 3 subsets with 5 stored labels gives 5 rows, an empty chart
        // with no labels still gives 1, and anything above 32 is cut to 32.
        for (int i = 0; i < subsetRows_; ++i) {
            auto* label = new QLineEdit(state.subsetLabel(i));
            label->setObjectName(QStringLiteral("subsetLabel%1").arg(i));
            auto* color = colorButton(QStringLiteral("subsetColor%1").arg(i), state.subsetColor(i));
            grid->addWidget(new QLabel(tr("Subset %1").arg(i + 1)), i, 0);
            grid->addWidget(label, i, 1);
            grid->addWidget(color, i, 2);
            subsetLabels_.push_back(label);
            subsetColors_.push_back(color);
        }
        // Stretching the row after the last one keeps the subset rows packed at the top when the
        // tab is taller than they are.
        grid->setRowStretch(subsetRows_, 1);
        tabs_->addTab(page, tr("Subsets"));
    }

    if (pages & CustomizeFonts) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        titleFamily_ = familyBox(QStringLiteral("titleFontFamily"), state.titleFont.family);
        titleSize_ = sizeBox(QStringLiteral("titleFontSize"), state.titleFont.pointSize);
        labelFamily_ = familyBox(QStringLiteral("labelFontFamily"), state.labelFont.family);
        labelSize_ = sizeBox(QStringLiteral("labelFontSize"), state.labelFont.pointSize);
        // These snapshots of what the family boxes show right after setup are the baseline
        // result() compares against for the family fields.
        titleFamilyShown_ = titleFamily_->currentText();
        labelFamilyShown_ = labelFamily_->currentText();
        form->addRow(tr("Title font"), titleFamily_);
        form->addRow(tr("Title size"), titleSize_);
        form->addRow(tr("Label font"), labelFamily_);
        form->addRow(tr("Label size"), labelSize_);
        tabs_->addTab(page, tr("Fonts"));
    }

    if (pages & CustomizeColours) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        // result() writes these four chart colours back unconditionally, unlike subset colours.
        desk_ = colorButton(QStringLiteral("deskColor"), state.deskColor);
        graphBack_ = colorButton(QStringLiteral("graphBackColor"), state.graphBackColor);
        graphFore_ = colorButton(QStringLiteral("graphForeColor"), state.graphForeColor);
        text_ = colorButton(QStringLiteral("textColor"), state.textColor);
        form->addRow(tr("Desk"), desk_);
        form->addRow(tr("Graph background"), graphBack_);
        form->addRow(tr("Graph foreground (grid)"), graphFore_);
        form->addRow(tr("Text"), text_);
        tabs_->addTab(page, tr("Colours"));
    }

    // OK and Cancel map to accept() and reject(), so exec() returns Accepted only through OK.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// Tab texts come in the order pages were added: Titles, Style, Subsets, Fonts, Colours, skipping
// any page not shown.
QStringList ChartCustomizeDialog::pageTitles() const {
    QStringList titles;
    for (int i = 0; i < tabs_->count(); ++i)
        titles << tabs_->tabText(i);
    return titles;
}

// Starting from the constructor's copy means fields without an editor, and those on pages not
// shown, pass through unchanged.
ChartState ChartCustomizeDialog::result() const {
    ChartState s = state_;
    if (mainTitle_) {
        s.mainTitle = mainTitle_->text();
        s.subTitle = subTitle_->text();
        s.xAxisLabel = xAxisLabel_->text();
        for (int a = 0; a < axisRows_; ++a)
            s.setYAxisLabel(a, yAxisLabels_[size_t(a)]->text());
        s.showLegend = showLegend_->isChecked();
        s.legendLocation = LegendLocation(legendLocation_->currentIndex());
    }
    if (plottingMethod_) {
        s.plottingMethod = PlottingMethod(plottingMethod_->currentIndex());
        s.lineWidth = lineWidth_->value();
        s.gridLines = GridLines(gridLines_->currentIndex());
        s.gridStyle = GridStyle(gridStyle_->currentIndex());
        s.showGraphAnnotations = showAnnotations_->isChecked();
    }
    for (int i = 0; i < subsetRows_; ++i) {
        // Untouched entries stay unset, so the state does not grow with every dialog.
        if (subsetLabels_[size_t(i)]->text() != state_.subsetLabel(i))
            s.setSubsetLabel(i, subsetLabels_[size_t(i)]->text());
        // Colours are compared through chartSameColor, and a subset colour is stored only when
        // they differ.
        if (!chartSameColor(subsetColors_[size_t(i)]->color(), state_.subsetColor(i)))
            s.setSubsetColor(i, subsetColors_[size_t(i)]->color());
    }
    if (titleFamily_) {
        // The spin boxes show one decimal: an untouched size keeps its stored value.
        // The box may show a substitute for a family the system lacks: only an edit counts.
        if (titleFamily_->currentText() != titleFamilyShown_)
            s.titleFont.family = titleFamily_->currentText();
        // Worked: a stored 12.34 is shown as 12.3, and round(123.4) / 10 is also 12.3, so an
        // untouched box keeps 12.34. Changing the box to 13 stores 13.
        if (titleSize_->value() != std::round(state_.titleFont.pointSize * 10) / 10)
            s.titleFont.pointSize = titleSize_->value();
        if (labelFamily_->currentText() != labelFamilyShown_)
            s.labelFont.family = labelFamily_->currentText();
        if (labelSize_->value() != std::round(state_.labelFont.pointSize * 10) / 10)
            s.labelFont.pointSize = labelSize_->value();
    }
    if (desk_) {
        s.deskColor = desk_->color();
        s.graphBackColor = graphBack_->color();
        s.graphForeColor = graphFore_->color();
        s.textColor = text_->color();
    }
    return s;
}

// The state is changed only on OK; on Cancel or closing the dialog it is left exactly as given.
bool runChartCustomizeDialog(ChartState& state, unsigned pages, QWidget* parent) {
    ChartCustomizeDialog dialog(state, pages, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    state = dialog.result();
    return true;
}

} // namespace plat
