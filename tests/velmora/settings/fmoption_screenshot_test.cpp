// Renders every tab of the options window as a user sees it, in English and in Simplified
// Chinese, with the shipped language files. Set VELMORA_SCREENSHOT_DIR to keep the pictures.
#include "options_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>

using namespace velmora;

namespace {

class OptionsScreenshot : public OptionsTest, public ::testing::WithParamInterface<const char*> {};

// The text a control shows, and the width it needs for it.
struct Shown {
    QString text;
    QWidget* widget;
};

std::vector<Shown> captionsOf(QWidget* page) {
    std::vector<Shown> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.push_back({b->text(), w});
        else if (auto* l = qobject_cast<QLabel*>(w))
            out.push_back({l->text(), w});
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            out.push_back({g->title(), w});
    }
    return out;
}

TEST_P(OptionsScreenshot, EveryTabShowsItsCaptionsWhole) {
    if (!useShippedLanguageFiles()) GTEST_SKIP() << "no shipped files";
    store("Lang_English", GetParam());
    start();
    options->Show();
    QCoreApplication::processEvents();

    const QRegularExpression bareId("^\\s*\\d{4}\\s*$");
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    for (int tab = 0; tab < options->SSTab1->count(); ++tab) {
        SCOPED_TRACE(tab);
        options->SSTab1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString title = options->SSTab1->tabText(tab);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(bareId.match(title).hasMatch()) << title.toStdString();

        QWidget* page = options->SSTab1->widget(tab);
        for (const Shown& s : captionsOf(page)) {
            if (!s.widget->isVisible()) continue;
            EXPECT_FALSE(bareId.match(s.text).hasMatch()) << s.text.toStdString();
            // Nothing clipped: every caption has the room it asks for.
            EXPECT_GE(s.widget->width(), s.widget->minimumSizeHint().width())
                << s.text.toStdString();
            EXPECT_TRUE(
                page->rect().contains(s.widget->mapTo(page, s.widget->rect().bottomRight())))
                << s.text.toStdString() << " lies outside its tab";
        }
        const QImage shot = options->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/fmoption-%2-tab%3.png").arg(dir, GetParam()).arg(tab));
    }
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(options->Command1),
                               static_cast<QAbstractButton*>(options->Command2)})
        EXPECT_FALSE(bareId.match(b->text()).hasMatch());
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsScreenshot, ::testing::Values("1033", "2052"));

} // namespace
