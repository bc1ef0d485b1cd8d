#pragma once
// The icon each title bar drawn inside a main window (sub-windows, panels) shows: styles that
// record it on the way to the real style.

#include <QApplication>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <map>
#include <memory>

namespace testing_support {

// By the widget whose title bar was drawn, its icon at 16 x 16.
using DrawnIcons = std::map<const QWidget*, QImage>;

class TitleBarRecorder : public QProxyStyle {
public:
    explicit TitleBarRecorder(std::shared_ptr<DrawnIcons> drawn, QStyle* base = nullptr)
        : QProxyStyle(base)
        , m_drawn(std::move(drawn)) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_TitleBar)
            if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option))
                (*m_drawn)[widget] = bar->icon.pixmap(16).toImage();
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    std::shared_ptr<DrawnIcons> m_drawn;
};

// Records the title bars drawn in the application's style from now on (the application owns
// the recorder; a test sets its own style back at its end).
inline std::shared_ptr<DrawnIcons> recordTitleBars() {
    auto drawn = std::make_shared<DrawnIcons>();
    QApplication::setStyle(new TitleBarRecorder(drawn));
    return drawn;
}

// A window with a proxy style of its own (small tool-window title bars) draws past the
// application's style: a recorder goes under its proxy.
inline void recordOwnStyle(QWidget* window, const std::shared_ptr<DrawnIcons>& drawn) {
    auto* own = qobject_cast<QProxyStyle*>(window->style());
    if (!own || dynamic_cast<TitleBarRecorder*>(own)) return;
    own->setBaseStyle(new TitleBarRecorder(drawn, QStyleFactory::create(own->baseStyle()->name())));
}

} // namespace testing_support
