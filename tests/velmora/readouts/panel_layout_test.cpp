// The readout panels' re-layout: the state after load, the tall and wide arrangements of the
// channel panels, the font caps, a minimized reading window, FrmB_2's first pass, and pictures
// of the reading window at the main window's design size and larger. Set
// VELMORA_SCREENSHOT_DIR to keep the pictures.
#include "platform/relayout.h"
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/colour_box.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionButton>

using namespace velmora;

namespace {

// Twips of a panel's frame besides its client area.
double frameWidth() {
    return 2 * plat::VbForm::kBorderTwips;
}
double frameHeight(const plat::VbForm& f) {
    return f.captionTwips() + 2 * plat::VbForm::kBorderTwips;
}

// Gives a panel this client size, as the reading window does through its outer size.
void setClient(plat::VbForm& f, double width, double height) {
    f.Move(f.Left(), f.Top(), width + frameWidth(), height + frameHeight(f));
}

// The row of each arrow frame, by Frame1 index.
constexpr int kRowOfFrame[5] = {2, 1, 4, 5, 6};

class PanelLayout : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        const QString shipped = QCoreApplication::applicationDirPath() + "/1033.txt";
        if (QFileInfo::exists(shipped)) {
            QFile::remove(root + "/program/1033.txt");
            QFile::copy(shipped, root + "/program/1033.txt");
        }
        main_proc();
    }

    struct Place {
        QWidget* w;
        double left, top, width, height, font;
    };
    static std::vector<Place> places(plat::VbForm& f) {
        std::vector<Place> out;
        for (QWidget* w : plat::layoutControls(f.client()))
            out.push_back({w, plat::leftTwips(w), plat::topTwips(w), plat::widthTwips(w),
                           plat::heightTwips(w), plat::fontSizeOf(w)});
        return out;
    }
};

TEST_F(PanelLayout, AtTheDesignSizeOnlyTheFixedRulesApplyAndChangeNothing) {
    // A panel straight from its load, at its design client area of 3825 x 855.
    FrmD p(0, forms::FmMo->panelArea());
    p.load();
    ASSERT_EQ(p.last_w, 3825);
    ASSERT_EQ(p.last_h, 855);
    ASSERT_DOUBLE_EQ(p.ScaleWidth(), 3825);
    ASSERT_DOUBLE_EQ(p.ScaleHeight(), 855);
    const std::vector<Place> before = places(p);
    FrmD::resize_panel(p);
    const std::vector<Place> after = places(p);
    ASSERT_EQ(before.size(), after.size());
    // Unchanged but for the last bit of single precision (v / 855 x 855 need not be v).
    for (size_t i = 0; i < before.size(); ++i) {
        const std::string name = before[i].w->objectName().toStdString();
        EXPECT_FLOAT_EQ(float(after[i].left), float(before[i].left)) << name;
        EXPECT_FLOAT_EQ(float(after[i].top), float(before[i].top)) << name;
        EXPECT_FLOAT_EQ(float(after[i].width), float(before[i].width)) << name;
        EXPECT_FLOAT_EQ(float(after[i].height), float(before[i].height)) << name;
        EXPECT_FLOAT_EQ(float(after[i].font), float(before[i].font)) << name;
    }
    // What the fixed rules hold: frames 200 wide, flush right and as high as their rows; the
    // arrows as wide as their frames, each half of the row; the Limit and Rel buttons as high as
    // their rows; the Rel, Hi and Low boxes up to the frames.
    for (int k = 0; k < 5; ++k) {
        const plat::VbFrame* f = p.Frame1[size_t(k)];
        const ColourBox* row = p.Picture1[size_t(kRowOfFrame[k])];
        EXPECT_EQ(f->parentWidget(), row) << k;
        EXPECT_EQ(p.Command1[size_t(k)]->parentWidget(), f) << k;
        EXPECT_EQ(p.Command2[size_t(k)]->parentWidget(), f) << k;
        EXPECT_DOUBLE_EQ(f->Width(), 200) << k;
        EXPECT_DOUBLE_EQ(f->Height(), row->Height()) << k;
        EXPECT_DOUBLE_EQ(f->Left() + f->Width(), row->Width()) << k;
        EXPECT_DOUBLE_EQ(f->Top(), 0) << k;
        EXPECT_DOUBLE_EQ(p.Command1[size_t(k)]->Top(), 0) << k;
        EXPECT_DOUBLE_EQ(p.Command2[size_t(k)]->Top(), 100) << k;
        EXPECT_DOUBLE_EQ(p.Command2[size_t(k)]->Width(), 200) << k;
        EXPECT_DOUBLE_EQ(p.Command2[size_t(k)]->Height(), 100) << k;
    }
    EXPECT_DOUBLE_EQ(p.Command11->Height(), p.Picture1[3]->Height());
    EXPECT_DOUBLE_EQ(p.Command12->Height(), p.Picture1[4]->Height());
    EXPECT_DOUBLE_EQ(p.Text1[5]->Left() + p.Text1[5]->Width(), p.Frame1[3]->Left());
    EXPECT_DOUBLE_EQ(p.Text1[3]->Left() + p.Text1[3]->Width(), p.Frame1[4]->Left());
    EXPECT_DOUBLE_EQ(p.Text1[4]->Left() + p.Text1[4]->Width(), p.Frame1[2]->Left());
}

TEST_F(PanelLayout, RowsHoldTheirControls) {
    const FrmD& p = *forms::FrmD_2;
    const std::pair<const QWidget*, int> held[] = {
        {p.Label2[0], 0}, {p.Text1[0], 0},  {p.Label2[1], 1}, {p.Text1[1], 1}, {p.Label2[2], 2},
        {p.Text1[2], 2},  {p.Command11, 3}, {p.Command12, 4}, {p.Text1[4], 4}, {p.Label2[5], 5},
        {p.Text1[5], 5},  {p.Label2[6], 6}, {p.Text1[3], 6},
    };
    for (const auto& [w, row] : held)
        EXPECT_EQ(w->parentWidget(), p.Picture1[size_t(row)]) << w->objectName().toStdString();
    EXPECT_EQ(p.Label2[3], nullptr);
    EXPECT_EQ(p.Label2[4], nullptr);
    for (const QWidget* w :
         {static_cast<const QWidget*>(p.Label1), static_cast<const QWidget*>(p.Label4),
          static_cast<const QWidget*>(p.Label6), static_cast<const QWidget*>(p.Label7)})
        EXPECT_EQ(w->parentWidget(), p.Picture2);
}

TEST_F(PanelLayout, ReadingWindowSizesStartThePasses) {
    // The reading window gave every panel its own size after the load stored the reference,
    // so each panel has been laid out once and holds its present client size.
    for (int n = 0; n < 4; ++n) {
        const FrmD& p = *forms::FrmD_n(n);
        EXPECT_FLOAT_EQ(p.last_w, float(p.ScaleWidth())) << n;
        EXPECT_FLOAT_EQ(p.last_h, float(p.ScaleHeight())) << n;
        EXPECT_NEAR(p.Picture1[5]->Top() / 645, p.ScaleHeight() / 855, 1e-6) << n;
    }
    const frmB& d = *forms::frmB;
    EXPECT_FLOAT_EQ(d.last_w, float(d.ScaleWidth() / 1.003584));
    EXPECT_FLOAT_EQ(forms::FrmB_2->last_w, float(forms::FrmB_2->ScaleWidth()));
}

TEST_F(PanelLayout, TallArrangementFrom1425) {
    FrmD& p = *forms::FrmD_3;
    const double width = p.ScaleWidth();
    // Each arrow pair fills its frame, which fills its row: halves below the threshold, the
    // design's arrow height at the top and bottom above it.
    const auto expectArrows = [&](double arrowHeight, const char* at) {
        for (int k = 0; k < 5; ++k) {
            const plat::VbFrame* f = p.Frame1[size_t(k)];
            const double rowHeight = p.Picture1[size_t(kRowOfFrame[k])]->Height();
            const double h = arrowHeight > 0 ? arrowHeight : rowHeight / 2;
            EXPECT_NEAR(f->Height(), rowHeight, 1e-3) << at << k;
            EXPECT_NEAR(f->Top(), 0, 1e-3) << at << k;
            EXPECT_NEAR(p.Command1[size_t(k)]->Top(), 0, 1e-3) << at << k;
            EXPECT_NEAR(p.Command1[size_t(k)]->Height(), h, 1e-3) << at << k;
            EXPECT_NEAR(p.Command2[size_t(k)]->Top(), rowHeight - h, 1e-3) << at << k;
            EXPECT_NEAR(p.Command2[size_t(k)]->Height(), h, 1e-3) << at << k;
        }
    };
    setClient(p, width, 1424);
    expectArrows(0, "short ");
    setClient(p, width, 1425);
    expectArrows(135, "tall ");
    setClient(p, width, 1000);
    expectArrows(0, "short again ");
}

TEST_F(PanelLayout, ValueBoxesReachTheirArrowFramesAtAnyWidth) {
    FrmD& p = *forms::FrmD_1;
    const double height = p.ScaleHeight();
    struct Fill {
        const plat::VbTextBox* box;
        const ColourBox* row;
        const QWidget* leading;
        size_t arrows;
    };
    const Fill fills[] = {{p.Text1[4], p.Picture1[4], p.Command12, 2},
                          {p.Text1[3], p.Picture1[6], p.Label2[6], 4},
                          {p.Text1[5], p.Picture1[5], p.Label2[5], 3}};
    for (double width : {3000.0, 4200.0, 4201.0, 6000.0}) {
        setClient(p, width, height);
        for (const Fill& f : fills) {
            EXPECT_NEAR(f.box->Width(), f.row->Width() - 200 - plat::widthTwips(f.leading), 1e-3)
                << width << " " << f.box->objectName().toStdString();
            EXPECT_NEAR(p.Frame1[f.arrows]->Left(), f.box->Left() + f.box->Width(), 1e-3)
                << width << " " << f.box->objectName().toStdString();
        }
    }
}

TEST_F(PanelLayout, FontsStopAt12ExceptTheReadingAndIndicators) {
    FrmD& p = *forms::FrmD_2;
    const double reading = plat::fontSizeOf(p.Label1);
    const double indicator = plat::fontSizeOf(p.Label4);
    const double arrows = plat::fontSizeOf(p.Command1[0]);
    const double ratio = 3;
    setClient(p, p.ScaleWidth(), p.ScaleHeight() * ratio);
    EXPECT_NEAR(plat::fontSizeOf(p.Label1), reading * ratio, 1e-3);
    EXPECT_NEAR(plat::fontSizeOf(p.Label4), indicator * ratio, 1e-3);
    EXPECT_GT(plat::fontSizeOf(p.Label4), 12);
    // The Limit and Rel buttons stop at 12, or lower where the button, as wide as before, has
    // no room for its caption at 12.
    for (const QPushButton* w : {p.Command11, p.Command12}) {
        EXPECT_LE(plat::fontSizeOf(w), 12) << w->objectName().toStdString();
        EXPECT_GT(plat::fontSizeOf(w), 8.25) << w->objectName().toStdString();
        QStyleOptionButton opt;
        opt.initFrom(w);
        const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
        EXPECT_LE(QFontMetricsF(w->font()).horizontalAdvance(w->text()), room.width())
            << w->objectName().toStdString();
    }
    // The value boxes stop at 12 too, or lower where the panel's width leaves no room for a
    // whole value at 12.
    for (const plat::VbTextBox* box : p.Text1) {
        EXPECT_LE(plat::fontSizeOf(box), 12) << box->objectName().toStdString();
        EXPECT_GT(plat::fontSizeOf(box), 8.25) << box->objectName().toStdString();
    }
    EXPECT_EQ(plat::fontSizeOf(p.Text1[1]), 12);
    for (size_t i : {0, 1, 2})
        EXPECT_EQ(plat::fontSizeOf(p.Label2[i]), 12) << i;
    // Hi and Low, which share their rows with the limit boxes, are one pair at one size, at most
    // 12.
    EXPECT_LE(plat::fontSizeOf(p.Label2[5]), 12);
    EXPECT_EQ(p.Label2[5]->shownFont().pointSizeF(), p.Label2[6]->shownFont().pointSizeF());
    // The arrows are command buttons, which the channel panels leave alone.
    EXPECT_EQ(plat::fontSizeOf(p.Command1[0]), arrows);

    // Difference panels: captions and boxes capped too, the reading not.
    frmB& d = *forms::frmB;
    const double diffReading = plat::fontSizeOf(d.Label1);
    setClient(d, d.ScaleWidth(), d.ScaleHeight() * ratio);
    EXPECT_NEAR(plat::fontSizeOf(d.Label1), diffReading * ratio, 1e-3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plat::fontSizeOf(d.Label2[i]), 12) << i;
        EXPECT_LE(plat::fontSizeOf(d.Text1[i]), 12) << i;
    }
}

TEST_F(PanelLayout, MinimizedReadingWindowFreezesThePanels) {
    FrmD& p = *forms::FrmD_4;
    FmMo& mo = *forms::FmMo;
    const double height = p.ScaleHeight();
    const double rowTop = p.Picture1[5]->Top();
    const float reference = p.last_h;

    mo.setWindowState_(plat::vbMinimized);
    setClient(p, p.ScaleWidth(), height * 2);
    EXPECT_DOUBLE_EQ(p.Picture1[5]->Top(), rowTop);
    EXPECT_EQ(p.last_h, reference);

    // Restored, the reading window gives the panel its slot again; the reference still holds.
    mo.setWindowState_(plat::vbNormal);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), height);
    EXPECT_NEAR(p.Picture1[5]->Top(), rowTop, 1e-3);
    // The next change scales from the kept reference in one step.
    setClient(p, p.ScaleWidth(), height * 1.5);
    EXPECT_NEAR(p.Picture1[5]->Top(), rowTop * 1.5, 1e-3);
}

TEST_F(PanelLayout, FrmB2FirstPassScalesFromTheOtherPanelsWidth) {
    // Both difference panels start from 3811.339 across; FrmB_2 measures in twips, so its
    // design width of 3825 twips met a reference 13.661 short of it. Its first pass scaled its
    // horizontal values by 3825 / 3811.339 beyond the real change of width.
    frmB fresh(1, forms::FmMo->panelArea());
    fresh.load();
    ASSERT_DOUBLE_EQ(fresh.ScaleWidth(), 3825);
    const double designLeft = fresh.Picture1[0]->Left();
    const double designTop = fresh.Picture1[2]->Top();
    setClient(fresh, 3800, 700);
    const double realChange = 3800.0 / 3825.0;
    EXPECT_NEAR(fresh.Picture1[0]->Left() / designLeft / realChange, 3825 / 3811.339, 1e-6);
    EXPECT_NEAR(fresh.Picture1[2]->Top() / designTop, 700.0 / 630.0, 1e-6);

    // frmB measures in its own units, so the same change scales it by the real change only.
    frmB twin(0, forms::FmMo->panelArea());
    twin.load();
    const double twinLeft = twin.Picture1[0]->Left();
    setClient(twin, 3800, 700);
    EXPECT_NEAR(twin.Picture1[0]->Left() / twinLeft, realChange, 1e-6);
}

// Every caption, button text and value box text of a panel fits its control: readable and not
// cut.
void expectTextsFit(const plat::VbForm& panel, const char* size) {
    for (QWidget* w : plat::layoutControls(panel.client())) {
        if (!plat::ownVisible(w)) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            text = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        if (text.isEmpty() || w->objectName() == "Label1") continue;
        // The arrows are clipped by their frames by design; their glyphs stay inside.
        if (w->objectName().startsWith("Command1_") || w->objectName().startsWith("Command2_"))
            continue;
        // A caption that fits itself is drawn in its shown font, inside the part of it that
        // its row shows.
        const auto* fit = qobject_cast<plat::FitLabel*>(w);
        const QFontMetrics fm(fit ? fit->shownFont() : w->font());
        // A text box keeps a margin of two pixels each side and scrolls a longer text.
        const int room = fit                           ? fit->textRoom().width()
                         : qobject_cast<QLineEdit*>(w) ? w->width() - 4
                                                       : w->width();
        EXPECT_LE(fm.horizontalAdvance(text), room)
            << size << " " << panel.name().toStdString() << " " << w->objectName().toStdString()
            << " '" << text.toStdString() << "'";
        EXPECT_LE(fm.ascent() + fm.descent() - 2, w->height())
            << size << " " << panel.name().toStdString() << " " << w->objectName().toStdString();
    }
}

TEST_F(PanelLayout, PicturesAtTheDesignSizeAndLarger) {
    MainFm& main = *forms::MainFm;
    main.mnVieAll_Click();
    FmMo& mo = *forms::FmMo;
    ASSERT_TRUE(mo.Visible());
    for (int n = 0; n < 4; ++n) {
        FrmD& p = *forms::FrmD_n(n);
        p.settype();
        p.Label1->setCaption(QStringLiteral("%1.5").arg(20 + n));
        p.Text1[0]->setText_(QStringLiteral("1234.5"));
        p.Text1[5]->setText_(QStringLiteral("1372.0"));
        p.Text1[3]->setText_(QStringLiteral("-200.0"));
        p.Text1[4]->setText_(QStringLiteral("-12.5"));
    }
    struct Size {
        const char* name;
        double width, height; // main window, twips
    };
    const Size sizes[] = {{"design", 12000, 8850}, {"larger", 18000, 13275}};
    for (const Size& s : sizes) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, s.width, s.height);
        QCoreApplication::processEvents();
        for (int n = 0; n < 4; ++n) {
            const FrmD& p = *forms::FrmD_n(n);
            // All four lines of small boxes lie inside the panel's client area.
            for (const ColourBox* row : p.Picture1) {
                const QRect r = row->geometry();
                EXPECT_GE(r.top(), 0) << s.name << " " << n;
                EXPECT_LE(r.bottom(), p.client()->height() - 1)
                    << s.name << " " << n << " " << row->objectName().toStdString();
                EXPECT_LE(r.right(), p.client()->width() - 1)
                    << s.name << " " << n << " " << row->objectName().toStdString();
            }
            expectTextsFit(p, s.name);
        }
        for (const frmB* d : {&*forms::frmB, &*forms::FrmB_2})
            expectTextsFit(*d, s.name);
        // The last panel's client area lies inside the reading window.
        QWidget* last = forms::FrmB_2->client();
        const QPoint bottom = last->mapTo(mo.panelArea(), QPoint(0, last->height() - 1));
        EXPECT_LE(bottom.y(), mo.panelArea()->viewport()->height()) << s.name;

        const QImage shot = mo.subWindow()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/readouts-%1.png").arg(s.name));
    }
    // The larger window has larger panels and larger small texts.
    EXPECT_GT(forms::FrmD_1->ScaleHeight(), 855 * 1.4);
    EXPECT_GT(plat::fontSizeOf(forms::FrmD_1->Label2[0]), 8.25 * 1.4);
}

} // namespace
