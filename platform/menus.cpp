/*
 * Wraps each menu-bar menu, sub-menu and leaf item in a VbMenu that is a child QObject of its
 * QAction. MenuRegistry records each wrapper under a lowercased name, with "(index)" added for
 * control-array members, and also keeps them in creation order. VbMenu keeps its own check flag
 * and pushes it onto the action, so the flag, not Qt's toggling, decides the mark.
 */
#include "platform/menus.h"

#include "platform/vbform.h"

#include <QMenuBar>

namespace plat {

// Because the action is the QObject parent, the wrapper is deleted with its action. Sub-menus and
// separators get no triggered connection, so only leaf items run onClick from a user's choice.
VbMenu::VbMenu(const QString& name, QAction* action, QMenu* submenu)
    : QObject(action)
    , m_action(action)
    , m_menu(submenu) {
    setObjectName(name);
    if (!submenu && !action->isSeparator()) {
        connect(m_action, &QAction::triggered, this, [this] {
            // Qt has toggled a shown mark already; the handler decides.
            showMark();
            // showMark re-applies m_checked first, undoing Qt's toggle, so the handler starts from
            // the mark as it was before the click.
            if (onClick && !isBeingDestroyed(this)) onClick();
        });
    }
}

// A checkable action draws an empty box while unchecked; a menu item shows nothing beside it
// until it is checked, so the action is checkable only while it carries the mark.
void VbMenu::showMark() {
    m_action->setCheckable(m_checked);
    m_action->setChecked(m_checked);
}

void VbMenu::setCaption(const QString& c) {
    if (m_menu)
        m_menu->setTitle(c);
    else
        m_action->setText(c);
}

void VbMenu::setChecked(bool c) {
    m_checked = c;
    // A sub-menu's action or a separator never shows a mark; for them only the flag is recorded.
    if (!m_menu && !m_action->isSeparator()) showMark();
}

void VbMenu::click() {
    if (!m_action->isEnabled() || isBeingDestroyed(this)) return;
    if (onClick) onClick();
}

QString MenuRegistry::key(const QString& name, int index) {
    // Lowercasing makes lookups ignore letter case: ("mnuFile", -1) gives "mnufile", ("mnuRecent",
    // 2) gives "mnurecent(2)".
    return index < 0 ? name.toLower() : name.toLower() + "(" + QString::number(index) + ")";
}

void MenuRegistry::remember(VbMenu* m, const QString& name, int index) {
    // A second item under the same key replaces the first in the hash, while m_order still lists
    // both.
    m_items.insert(key(name, index), m);
    m_order.append(m);
}

VbMenu* MenuRegistry::addMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    auto* m = new VbMenu(name, menu->menuAction(), menu);
    remember(m, name, -1);
    return m;
}

VbMenu* MenuRegistry::addMenu(QMenu* parent, const QString& name, const QString& caption,
                              int index) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(name);
    parent->addMenu(menu);
    auto* m = new VbMenu(name, menu->menuAction(), menu);
    remember(m, name, index);
    return m;
}

VbMenu* MenuRegistry::addItem(QMenu* parent, const QString& name, const QString& caption,
                              const QKeySequence& shortcut, int index) {
    QAction* a = caption == "-" ? parent->addSeparator() : parent->addAction(caption);
    // For index 2 the action's object name becomes "name_2", unlike the registry key.
    a->setObjectName(index < 0 ? name : name + "_" + QString::number(index));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    auto* m = new VbMenu(name, a, nullptr);
    remember(m, name, index);
    return m;
}

VbMenu* MenuRegistry::item(const QString& name, int index) const {
    return m_items.value(key(name, index), nullptr);
}

bool MenuRegistry::has(const QString& name, int index) const {
    return m_items.contains(key(name, index));
}

} // namespace plat
