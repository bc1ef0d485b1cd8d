#pragma once

// What a menu really draws for its items: the menu is rendered (offscreen, without showing it)
// through a style that notes every item it is asked to paint, with the check indicator the
// style draws beside it.

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <vector>

namespace testing_support {

struct DrawnMenuItem {
    QString text;           // without the shortcut part after a tab
    bool indicator = false; // a check box or radio indicator is drawn beside it
    bool checked = false;   // the indicator shows the mark
};

class MenuItemRecorder : public QProxyStyle {
public:
    std::vector<DrawnMenuItem> items;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem)
            if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                mi && mi->menuItemType != QStyleOptionMenuItem::Separator &&
                mi->menuItemType != QStyleOptionMenuItem::EmptyArea)
                const_cast<MenuItemRecorder*>(this)->items.push_back(
                    {mi->text.section(u'\t', 0, 0),
                     mi->checkType != QStyleOptionMenuItem::NotCheckable, mi->checked});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The items `menu` draws, in order (hidden items are not drawn). Menus that fill themselves
// when they open are filled first.
inline std::vector<DrawnMenuItem> drawnMenuItems(QMenu* menu) {
    emit menu->aboutToShow();
    // A widget does not own a style set on it; the menu uses this one only while rendering.
    MenuItemRecorder recorder;
    menu->setStyle(&recorder);
    menu->resize(menu->sizeHint());
    (void)menu->grab();
    std::vector<DrawnMenuItem> out = recorder.items;
    menu->setStyle(nullptr);
    return out;
}

} // namespace testing_support
