#include "velmora/readouts/frmd.h"

#include "platform/vbfmt.h"
#include "velmora/settings/colour_box.h"

#include "velmora/readouts/frmb.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

namespace velmora {

namespace {
constexpr uint32_t kGrey = 0x00C0C0C0;
}

namespace {
constexpr uint32_t kReadingGreen = 0x0000C000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kWindowColour = 0x80000005;

QFont designFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The rows of small boxes at the right of a channel panel (twips in the panel's client of
// 3825 x 855): a caption (or the Limit or Rel button) at the row's left edge, the value box
// right after it, and where the value can be stepped the arrow pair flush with the right edge.
// Neighbouring rows leave a pixel between them, and the right column a pixel before the
// panel's edge, so that rounding to pixels never cuts a row.
struct Row {
    double left, top, width;
    const char* caption; // nullptr: no caption label
    const char* tag;
    double leading; // width of the caption or button at the left
    int box;        // Text1 index, -1 none
    int arrows;     // Command1/Command2/Frame1 index, -1 none
};
constexpr double kDesignWidth = 3825;
constexpr double kDesignHeight = 855;
constexpr double kRowHeight = 200;
constexpr std::array<Row, 7> kRows = {{
    {1740, 0, 1020, "AVG", "1160", 420, 0, -1},
    {1740, 215, 2070, "Type", "1162", 420, 1, 1},
    {2775, 0, 1035, "Unit", "1161", 420, 2, 0},
    {1740, 430, 690, nullptr, nullptr, 690, -1, -1},
    {2445, 430, 1365, nullptr, nullptr, 500, 4, 2},
    {1740, 645, 960, "Hi", "1165", 210, 5, 3},
    {2715, 645, 1095, "Low", "1166", 330, 3, 4},
}};
// The arrow frames, and the arrows in them, as the short arrangement of the re-layout places
// them: the frame as high as its row, each arrow half of it.
constexpr double kFrameWidth = 200;
constexpr double kArrowHeight = kRowHeight / 2;
} // namespace

QStringList readingSizingTexts() {
    // Six characters hold every reading of the ranges in every unit ("-200.0", "2501.6");
    // longer ones (a Rel difference) shrink the font further while they are shown.
    return {QStringLiteral("-000.0"),
            QStringLiteral("0000.0"),
            kOverHigh,
            kOverLow,
            kChannelOff,
            kNoReading};
}

FrmD::FrmD(int channel, QMdiArea* panelArea)
    : plat::VbForm(QStringLiteral("FrmD_%1").arg(channel + 1), panelArea)
    , m_channel(channel) {
    setCaption(QStringLiteral("T%1 Reading").arg(channel + 1));
    setToolWindow();
    QWidget* c = client();
    const QFont small = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    // Display area at the left: the big reading, its alarm overlay and the two indicators.
    Picture2 = new ColourBox(c, 0);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameStyle(QFrame::NoFrame);
    Picture2->Move(0, 0, 1740, kDesignHeight);
    Label1 = new plat::FitLabel(Picture2, kNoReading);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(designFont(QStringLiteral("Times New Roman"), 27.75, true));
    Label1->setForeColor(kReadingGreen);
    Label1->setBackColor(0);
    // The reading keeps clear of the indicators below it.
    Label1->Move(0, 0, 1710, 600);
    Label7 = new plat::FitLabel(Picture2);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7->setFont(Label1->font());
    Label7->setForeColor(kWhite);
    Label7->setBackStyle(0);
    Label7->Move(0, 0, 1710, 600);
    Label7->setVisible_(false);
    for (plat::FitLabel* reading : {Label1, Label7})
        reading->setSizingTexts(readingSizingTexts());
    Label6 = new plat::FitLabel(Picture2, QStringLiteral("Rel"));
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTag(QStringLiteral("1168"));
    Label6->Move(240, 600, 615, 225);
    Label4 = new plat::FitLabel(Picture2, QStringLiteral("Limit"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setTag(QStringLiteral("1167"));
    Label4->Move(960, 600, 720, 225);
    for (plat::VbLabel* indicator : {Label6, Label4}) {
        indicator->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75, true));
        indicator->setForeColor(kWhite);
        indicator->setBackColor(0);
        indicator->setVisible_(false);
    }

    // The substitute of the design's narrow sans serif is wider; condensed faces keep a whole
    // range end ("1372.0", "-200.0") inside the limit boxes beside their arrow frames, and the
    // captions inside theirs.
    QFont values = small;
    values.setBold(false);
    values.setStretch(QFont::Condensed);
    static const char* design[6] = {"--", "", "", "0", "0", "0"};
    QFont captions = small;
    captions.setStretch(QFont::SemiCondensed);

    // Rows: each a picture box with its caption or button, its value box and its arrow pair.
    for (size_t r = 0; r < kRows.size(); ++r) {
        const Row& row = kRows[r];
        auto* pic = new ColourBox(c, kWindowColour);
        pic->setObjectName(QStringLiteral("Picture1_%1").arg(r));
        pic->setFrameStyle(QFrame::NoFrame);
        pic->Move(row.left, row.top, row.width, kRowHeight);
        Picture1[r] = pic;
        if (row.caption) {
            auto* caption = new plat::FitLabel(pic, QString::fromLatin1(row.caption));
            caption->setObjectName(QStringLiteral("Label2_%1").arg(r));
            caption->setTag(QString::fromLatin1(row.tag));
            caption->setFont(captions);
            caption->setBackColor(0x00C0C0C0);
            caption->setAlignment(Qt::AlignCenter);
            caption->Move(0, 0, row.leading, kRowHeight);
            Label2[r] = caption;
            caption_share[r] = double(row.leading) / double(row.width);
        } else {
            const bool limit = r == 3;
            auto* button = new plat::VbCommandButton(pic, limit ? QStringLiteral("Limit")
                                                                : QStringLiteral("Rel"));
            button->setObjectName(limit ? QStringLiteral("Command11")
                                        : QStringLiteral("Command12"));
            button->setTag(limit ? QStringLiteral("1163") : QStringLiteral("1164"));
            button->setFont(small);
            button->setFlat(false);
            button->Move(0, 0, row.leading, kRowHeight);
            (limit ? Command11 : Command12) = button;
        }
        double right = row.width;
        if (row.arrows >= 0) {
            const auto a = size_t(row.arrows);
            right -= kFrameWidth;
            auto* frame = new plat::VbFrame(pic);
            frame->setObjectName(QStringLiteral("Frame1_%1").arg(a));
            frame->setBorderStyle(0);
            frame->Move(right, 0, kFrameWidth, kRowHeight);
            Frame1[a] = frame;
            Command2[a] = new plat::VbCommandButton(frame, QStringLiteral("\u25BE"));
            Command2[a]->setObjectName(QStringLiteral("Command2_%1").arg(a));
            Command2[a]->Move(0, kRowHeight - kArrowHeight, kFrameWidth, kArrowHeight);
            Command1[a] = new plat::VbCommandButton(frame, QStringLiteral("\u25B4"));
            Command1[a]->setObjectName(QStringLiteral("Command1_%1").arg(a));
            Command1[a]->Move(0, 0, kFrameWidth, kArrowHeight);
            for (plat::VbCommandButton* b : {Command1[a], Command2[a]}) {
                b->setFont(designFont(QStringLiteral("DejaVu Sans"), 5.5, false));
                b->setStyleSheet(QStringLiteral("padding: 0px; margin: 0px;"));
            }
        }
        if (row.box >= 0) {
            const int i = row.box;
            auto* box = new plat::VbTextBox(pic, QString::fromLatin1(design[i]));
            box->setObjectName(QStringLiteral("Text1_%1").arg(i));
            box->setFrame(false);
            box->setTextMargins(0, 0, 0, 0);
            box->setFont(values);
            box->setAlignment(i <= 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            box->setLocked(i <= 2);
            box->Move(row.leading, 0, right - row.leading, kRowHeight);
            Text1[size_t(i)] = box;
        }
    }
    const double span = kRows[6].left + kRows[6].width - kRows[5].left;
    hi_row_share = kRows[5].width / span;
    low_row_left_share = (kRows[6].left - kRows[5].left) / span;
    // The average's state, below the visible area.
    Text8 = new plat::VbTextBox(c);
    Text8->setVisible_(false);
    Text3 = new plat::VbTextBox(c);
    Text3->setVisible_(false);
    Text8->Move(1740, 1200, 600, 285);
    Text3->Move(2400, 1200, 600, 285);
    // The design client area of 3825 x 855 twips inside the small title bar and the border.
    Move(0, 0, kDesignWidth + 2 * kBorderTwips, kDesignHeight + captionTwips() + 2 * kBorderTwips);
    wireHandlers();
}

void FrmD::wireHandlers() {
    for (int i = 0; i < 5; ++i) {
        Command1[size_t(i)]->onClick = [this, i] { Command1_Click(i); };
        Command2[size_t(i)]->onClick = [this, i] { Command2_Click(i); };
    }
    Command11->onClick = [this] { Command11_Click(); };
    Command12->onClick = [this] { Command12_Click(); };
    for (int i = 0; i < 6; ++i) {
        plat::VbTextBox* box = Text1[size_t(i)];
        box->onKeyPress = [this, i](int& key) { Text1_KeyPress(i, key); };
        box->onLostFocus = [this, i] { Text1_LostFocus(i); };
        box->onRightClick = [this, i] { Text1_MouseDown(i, 2, 0, 0, 0); };
    }
}

void FrmD::setModeButtonBack(int which, uint32_t colour) {
    plat::VbCommandButton* button = which == 0 ? Command11 : Command12;
    m_modeBack[size_t(which)] = colour;
    QPalette p = button->palette();
    p.setColor(QPalette::Button, plat::vbColor(colour));
    button->setPalette(p);
}

void FrmD::Form_Load() {
    // Reading font and colours come from the options window.
    fmOption& options = *forms::fmOption;
    QFont reading = Label1->font();
    reading.setFamily(options.Combo1[0]->Text());
    double size = 0;
    if (vb::ToDouble(options.Combo1[1]->Text(), size) && size > 0) reading.setPointSizeF(size);
    Label1->setFont(reading);
    QFont overlay = Label7->font();
    overlay.setFamily(reading.family());
    overlay.setPointSizeF(reading.pointSizeF());
    Label7->setFont(overlay);
    Label1->setForeColor(options.Picture12->BackColor());
    const uint32_t back = options.Picture13->BackColor();
    Label1->setBackColor(back);
    Label4->setBackColor(back);
    Label6->setBackColor(back);
    Picture2->setBackColor(back);

    Text1[2]->setText_(deg_label(0));
    Module1.ch_unit[m_channel] = 0;
    Text8->setText_(QStringLiteral("0"));
    Text3->setText_(kNoAverage);
    setModeButtonBack(0, kGrey);
    setModeButtonBack(1, kGrey);
    Module1.alarm[m_channel] = kFalse;
    std::vector<QWidget*> capped = {Command11, Command12, Text8, Text3};
    for (size_t i : {0, 1, 2, 5, 6})
        capped.push_back(Label2[i]);
    for (plat::VbTextBox* box : Text1)
        capped.push_back(box);
    design_fonts.record(capped, kDesignHeight);
    // The captions and buttons as a re-layout at this size leaves them.
    fitLimitCaptions();
    fitModeButtons();
    // Last: from now on every change of size lays the controls out again.
    last_w = float(kDesignWidth);
    last_h = float(kDesignHeight);
}

void FrmD::Form_QueryUnload(int& cancel, int unloadMode) {
    const int own = m_channel;
    const int pairItem = m_channel < 2 ? 4 : 5;
    auto& diff = m_channel < 2 ? forms::frmB : forms::FrmB_2;
    if (unloadMode == plat::vbFormControlMenu) {
        if (viewMark(own)) {
            Hide();
            setViewMark(own, false);
            setViewMark(pairItem, false);
            if (frmB* d = diff.peek()) d->Hide();
        } else if (viewAllMark()) {
            recheckViewAfterClose(own);
            Hide();
            if (frmB* d = diff.peek()) d->Hide();
        }
        cancel = 1; // a user never destroys a panel
    } else if (viewMark(own)) {
        setViewMark(own, false);
        setViewMark(pairItem, false);
        diff.unload(unloadMode);
    } else if (viewAllMark()) {
        recheckViewAfterClose(own);
        diff.unload(unloadMode);
    }
    focusMainWindow();
}

} // namespace velmora
