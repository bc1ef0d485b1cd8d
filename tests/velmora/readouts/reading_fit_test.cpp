// The panels show every reading and caption whole: in each language, at the main window's design
// size and larger, and in reading windows that the user makes small, wide or tall, no sign,
// digit or letter is cut. Set VELMORA_SCREENSHOT_DIR to keep pictures of the reading window.
#include "platform/inistore.h"
#include "platform/relayout.h"
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

class ReadingFit : public VelmoraTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        if (!useShippedLanguageFiles()) GTEST_SKIP() << "no shipped files";
        plat::SaveSetting("regtest", "Velmora", "Lang_English", GetParam());
        main_proc();
        forms::MainFm->mnVieAll_Click();
        QCoreApplication::processEvents();
    }

    static std::vector<plat::FitLabel*> readings() {
        std::vector<plat::FitLabel*> out;
        for (int n = 0; n < 4; ++n)
            out.push_back(forms::FrmD_n(n)->Label1);
        out.push_back(forms::frmB->Label1);
        out.push_back(forms::FrmB_2->Label1);
        return out;
    }

    static std::vector<plat::FitLabel*> captions() {
        std::vector<plat::FitLabel*> out;
        for (int n = 0; n < 4; ++n) {
            FrmD& p = *forms::FrmD_n(n);
            for (plat::FitLabel* l : p.Label2)
                if (l) out.push_back(l);
            out.push_back(p.Label4);
            out.push_back(p.Label6);
        }
        for (frmB* d : {&*forms::frmB, &*forms::FrmB_2})
            for (plat::FitLabel* l : d->Label2)
                out.push_back(l);
        return out;
    }

    static std::string where(const QWidget* w) {
        return (w->window()->objectName() + "/" + w->parentWidget()->objectName() + "/" +
                w->objectName())
            .toStdString();
    }

    // The pixels of the painted label inside `room` that are not background.
    static QRect ink(plat::FitLabel* label, const QRect& room) {
        const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb back = label->palette().color(label->backgroundRole()).rgb() & 0xFFFFFF;
        QRect box;
        for (int y = room.top(); y <= room.bottom(); ++y)
            for (int x = room.left(); x <= room.right(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != back) box |= QRect(x, y, 1, 1);
        return box;
    }

    // Nothing of the painted text reaches the edge of the visible part where it would be cut:
    // the side it overflows to by its alignment, and the top and bottom.
    static void expectWhole(plat::FitLabel* label, const char* size) {
        const QRect room = label->textRoom();
        ASSERT_FALSE(room.isEmpty()) << size << " " << where(label);
        const QRect box = ink(label, room);
        const std::string what =
            std::string(size) + " " + where(label) + " '" + label->text().toStdString() + "' ink " +
            std::to_string(box.left()) + ".." + std::to_string(box.right()) + " in " +
            std::to_string(room.left()) + ".." + std::to_string(room.right());
        ASSERT_FALSE(box.isEmpty()) << what;
        const Qt::Alignment a = label->alignment();
        if (!(a & Qt::AlignLeft)) {
            EXPECT_GT(box.left(), room.left()) << what;
        }
        if (!(a & Qt::AlignRight)) {
            EXPECT_LT(box.right(), room.right()) << what;
        }
        EXPECT_GT(box.top(), room.top()) << what;
        EXPECT_LT(box.bottom(), room.bottom()) << what;
    }

    static void expectWholeReading(plat::FitLabel* label, const QString& text, const char* size) {
        label->setCaption(text);
        expectWhole(label, size);
    }

    // A value box shows the whole value: its painted text keeps off the box's left and right
    // edges and its top and bottom.
    static void expectWholeValue(plat::VbTextBox* box, const QString& text, const char* size) {
        box->setText_(text);
        box->setCursorPosition(0);
        const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb back = box->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        QRect ink;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != back) ink |= QRect(x, y, 1, 1);
        const std::string what = std::string(size) + " " + where(box) + " '" + text.toStdString() +
                                 "' ink " + std::to_string(ink.left()) + ".." +
                                 std::to_string(ink.right()) + " of " +
                                 std::to_string(shot.width());
        ASSERT_FALSE(ink.isEmpty()) << what;
        EXPECT_GT(ink.left(), 0) << what;
        EXPECT_LT(ink.right(), shot.width() - 1) << what;
        EXPECT_GT(ink.top(), 0) << what;
        EXPECT_LT(ink.bottom(), shot.height() - 1) << what;
        // The cursor at the start does not scroll the end of the text out of sight either.
        box->setCursorPosition(int(text.size()));
        EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), shot) << what;
    }

    static void expectWholeCaption(plat::FitLabel* label, const char* size) {
        if (label->text().isEmpty()) return;
        expectWhole(label, size);
    }
};

TEST_P(ReadingFit, EveryReadingAndCaptionIsWholeAtEverySize) {
    MainFm& main = *forms::MainFm;
    FmMo& mo = *forms::FmMo;
    const QStringList texts = {QStringLiteral("-200.0"),
                               QStringLiteral("-106.5"),
                               QStringLiteral("1234.5"),
                               QStringLiteral("2501.6"),
                               QStringLiteral("-1572.0"),
                               kOverHigh,
                               kOverLow,
                               kChannelOff};
    struct Size {
        const char* name;
        double mainW, mainH;   // main window, twips
        double scaleW, scaleH; // reading window by this factor afterwards (1: as laid out)
    };
    const Size sizes[] = {{"1x", 12000, 8850, 1, 1},
                          {"1.5x", 18000, 13275, 1, 1},
                          {"2.2x", 26400, 19470, 1, 1},
                          {"narrow", 12000, 8850, 0.6, 1},
                          {"short-wide", 12000, 8850, 1.6, 0.75},
                          {"tall", 12000, 8850, 0.8, 1.8}};
    for (const Size& s : sizes) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, s.mainW, s.mainH);
        if (s.scaleW != 1 || s.scaleH != 1)
            mo.Move(mo.Left(), mo.Top(), mo.Width() * s.scaleW, mo.Height() * s.scaleH);
        QCoreApplication::processEvents();
        for (plat::FitLabel* label : readings())
            for (const QString& t : texts)
                expectWholeReading(label, t, s.name);
        for (plat::FitLabel* label : captions())
            expectWholeCaption(label, s.name);
        for (int n = 0; n < 4; ++n)
            for (int i : {0, 3, 4, 5})
                for (const char* t : {"-200.0", "1234.5", "2501.6"})
                    expectWholeValue(forms::FrmD_n(n)->Text1[size_t(i)], QString::fromLatin1(t),
                                     s.name);
        for (frmB* d : {&*forms::frmB, &*forms::FrmB_2})
            for (int i = 0; i < 3; ++i)
                for (const char* t : {"-200.0", "1234.5", "+OL", i == 1 ? "-1572.0" : "OFF"})
                    expectWholeValue(d->Text1[size_t(i)], QString::fromLatin1(t), s.name);
    }
}

TEST_P(ReadingFit, TheReadingKeepsItsSizeForEveryShortReading) {
    // A reading of up to six characters never changes the shown size, so the digits do not
    // jump as the temperature changes; the size is the one the options window chose whenever
    // that fits.
    plat::FitLabel* label = forms::FrmD_2->Label1;
    label->setCaption(QStringLiteral("25.3"));
    const double shown = label->shownFont().pointSizeF();
    for (const char* t : {"-200.0", "1234.5", "-106.5", "+OL", "OFF", "0.0"}) {
        label->setCaption(QString::fromLatin1(t));
        EXPECT_DOUBLE_EQ(label->shownFont().pointSizeF(), shown) << t;
    }
    EXPECT_LE(shown, label->font().pointSizeF());
}

TEST_P(ReadingFit, PicturesAtOneAndTwiceTheDesignSize) {
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    MainFm& main = *forms::MainFm;
    const char* samples[4] = {"-200.0", "-106.5", "1234.5", "+OL"};
    for (int n = 0; n < 4; ++n) {
        FrmD& p = *forms::FrmD_n(n);
        p.settype();
        p.Label1->setCaption(QString::fromLatin1(samples[n]));
        p.Text1[0]->setText_(QStringLiteral("1234.5"));
    }
    forms::frmB->Label1->setCaption(QStringLiteral("-1434.5"));
    forms::FrmB_2->Label1->setCaption(QStringLiteral("OFF"));
    for (double factor : {1.0, 2.0}) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, 12000 * factor, 8850 * factor);
        QCoreApplication::processEvents();
        const QImage shot = forms::FmMo->subWindow()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/readouts-%2-%3x.png").arg(dir, GetParam()).arg(factor));
    }
}

TEST_P(ReadingFit, HiAndLowCaptionsTakeWhatTheirValueBoxesSpare) {
    // "上限" and "下限" widen into their value boxes as far as their texts need at the size of
    // the panel's other captions, while each box keeps its range ends whole at the font of the
    // panel's other value boxes; where the Hi row has too little room for that, it takes the
    // few pixels it lacks from the Low row. The English words keep their design widths where
    // they fit them, and the rows keep their design places wherever the Hi row has room enough.
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("1033");
    struct Size {
        const char* name;
        double mainW, mainH; // main window, twips
        // Whether the Hi and Low rows keep their design places.
        bool rowsAsDesigned;
    };
    const Size sizes[] = {{"1x", 12000, 8850, english}, {"1.5x", 18000, 13275, true}};
    MainFm& main = *forms::MainFm;
    for (const Size& s : sizes) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, s.mainW, s.mainH);
        QCoreApplication::processEvents();
        for (int n = 0; n < 4; ++n) {
            FrmD& p = *forms::FrmD_n(n);
            // The type's range ends, as the program puts them into the Hi and Low boxes.
            p.settype();
            const std::string at = std::string(s.name) + " T" + std::to_string(n + 1) + " ";
            std::vector<QFont> others;
            for (size_t i : {0, 1, 2})
                others.push_back(p.Label2[i]->shownFont());
            others.push_back(p.Command11->font());
            others.push_back(p.Command12->font());
            struct Limit {
                size_t row;
                plat::VbTextBox* box;
                const plat::VbFrame* arrows;
            };
            for (const Limit& l :
                 {Limit{5, p.Text1[5], p.Frame1[3]}, Limit{6, p.Text1[3], p.Frame1[4]}}) {
                plat::FitLabel* caption = p.Label2[l.row];
                const std::string what = at + caption->text().toStdString() + " ";
                // The box at the value font, up to its arrows, which end its row.
                EXPECT_EQ(plat::fontSizeOf(l.box), plat::fontSizeOf(p.Text1[0])) << what;
                EXPECT_LE(l.box->geometry().right() + 1, l.arrows->x()) << what;
                EXPECT_NEAR(l.arrows->geometry().right(), p.Picture1[l.row]->width() - 1, 1)
                    << what;
                // The caption as wide as its text needs at the others' size, or its box with
                // nothing to give: besides its widest value, the line edit's two pixels at each
                // side and the fit's free pixel at each side.
                QFont full = caption->font();
                full.setPointSizeF(others[0].pointSizeF());
                const int needs =
                    int(std::ceil(QFontMetricsF(full).horizontalAdvance(caption->text()))) + 2;
                const QFontMetricsF values(l.box->font());
                double widest = 0;
                for (const char* v : {"1372.0", "-200.0"})
                    widest = std::max(widest, values.horizontalAdvance(QString::fromLatin1(v)));
                const double spare = l.box->width() - 4 - 2 - widest;
                EXPECT_TRUE(caption->width() >= needs || spare < 1)
                    << what << "caption " << caption->width() << " of " << needs
                    << " px, its box spares " << spare;
                const double design = p.caption_share[l.row] * p.Picture1[l.row]->width();
                if (needs <= design) {
                    EXPECT_NEAR(caption->width(), design, 1) << what;
                }
            }
            // The two rows side by side, a pixel apart, the Low row ending where it did.
            const QRect hiRow = p.Picture1[5]->geometry(), lowRow = p.Picture1[6]->geometry();
            EXPECT_EQ(hiRow.right() + 2, lowRow.left()) << at;
            const double across = p.ScaleWidth() / 3825;
            EXPECT_NEAR(plat::widthTwips(p.Picture1[5]) + plat::widthTwips(p.Picture1[6]),
                        (960 + 1095) * across, 1e-2)
                << at;
            if (s.rowsAsDesigned) {
                EXPECT_NEAR(plat::widthTwips(p.Picture1[5]), 960 * across, 1e-2) << at;
                EXPECT_NEAR(plat::leftTwips(p.Picture1[6]), 2715 * across, 1e-2) << at;
            }
            // Both captions as high as the panel's other captions, at one size.
            EXPECT_EQ(p.Label2[5]->shownFont().pointSizeF(), p.Label2[6]->shownFont().pointSizeF())
                << at;
            for (size_t i : {5, 6})
                for (const QFont& other : others)
                    EXPECT_NEAR(QFontMetricsF(p.Label2[i]->shownFont()).ascent(),
                                QFontMetricsF(other).ascent(), 1)
                        << at << p.Label2[i]->text().toStdString() << " at "
                        << p.Label2[i]->shownFont().pointSizeF() << " pt, others at "
                        << other.pointSizeF();
            // The range ends show whole.
            expectWholeValue(p.Text1[5], QStringLiteral("1372.0"), s.name);
            expectWholeValue(p.Text1[3], QStringLiteral("-200.0"), s.name);
        }
    }
}

TEST_P(ReadingFit, TheHiAndLowRowsAreTheSameHoweverThePanelCameToItsSize) {
    // The border between the Hi and Low rows, the captions and the boxes follow from the
    // panel's size alone: straight from the load, after a pass at the same size, and after the
    // panel grew and came back, pass after pass, they are where they were.
    struct Shot {
        std::vector<QRect> places;
        std::vector<double> fonts;
        bool operator==(const Shot&) const = default;
    };
    const auto shot = [](const FrmD& p) {
        Shot out;
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 p.Picture1[5], p.Picture1[6], p.Label2[5], p.Label2[6], p.Text1[5], p.Text1[3],
                 p.Frame1[3], p.Frame1[4]})
            out.places.push_back(w->geometry());
        for (const plat::FitLabel* caption : {p.Label2[5], p.Label2[6]})
            out.fonts.push_back(caption->shownFont().pointSizeF());
        for (const plat::VbTextBox* box : {p.Text1[5], p.Text1[3]})
            out.fonts.push_back(plat::fontSizeOf(box));
        return out;
    };
    const auto describe = [](const Shot& s) {
        std::string out;
        for (const QRect& r : s.places)
            out += " (" + std::to_string(r.x()) + "," + std::to_string(r.width()) + ")";
        for (double f : s.fonts)
            out += " " + std::to_string(f);
        return out;
    };
    const auto setClient = [](plat::VbForm& f, double width, double height) {
        f.Move(f.Left(), f.Top(), width + 2 * plat::VbForm::kBorderTwips,
               height + f.captionTwips() + 2 * plat::VbForm::kBorderTwips);
        QCoreApplication::processEvents();
    };

    // A panel straight from its load, at its design size, grown and back.
    FrmD fresh(0, forms::FmMo->panelArea());
    fresh.load();
    ASSERT_DOUBLE_EQ(fresh.ScaleWidth(), 3825);
    const Shot loaded = shot(fresh);
    FrmD::resize_panel(fresh);
    EXPECT_EQ(shot(fresh), loaded)
        << "again " << describe(shot(fresh)) << " for " << describe(loaded);
    for (int round = 1; round <= 3; ++round) {
        setClient(fresh, 3825 * 1.5, 855 * 1.5);
        setClient(fresh, 3825, 855);
        EXPECT_EQ(shot(fresh), loaded)
            << "back " << round << describe(shot(fresh)) << " for " << describe(loaded);
    }

    // The program's panels at the main window's start size, after another pass there and after
    // the main window grew and came back.
    MainFm& main = *forms::MainFm;
    main.setWindowState_(plat::vbNormal);
    main.Move(0, 0, 12000, 8850);
    QCoreApplication::processEvents();
    std::vector<Shot> start;
    for (int n = 0; n < 4; ++n)
        start.push_back(shot(*forms::FrmD_n(n)));
    for (int n = 0; n < 4; ++n) {
        FrmD::resize_panel(*forms::FrmD_n(n));
        EXPECT_EQ(shot(*forms::FrmD_n(n)), start[size_t(n)])
            << "T" << n + 1 << " again" << describe(shot(*forms::FrmD_n(n))) << " for "
            << describe(start[size_t(n)]);
    }
    for (int round = 1; round <= 3; ++round) {
        main.Move(0, 0, 18000, 13275);
        QCoreApplication::processEvents();
        main.Move(0, 0, 12000, 8850);
        QCoreApplication::processEvents();
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(shot(*forms::FrmD_n(n)), start[size_t(n)])
                << "T" << n + 1 << " back " << round << describe(shot(*forms::FrmD_n(n))) << " for "
                << describe(start[size_t(n)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadingFit, ::testing::Values("1033", "1028", "2052"));

} // namespace
