#pragma once

// Menu items addressed by name (and index, for control arrays), with the original's rules:
// a click does not toggle the check mark by itself, the handler sets it, and an unchecked item
// shows no box beside it.

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <functional>

class QMenuBar;

namespace plat {

class VbMenu : public QObject {
    Q_OBJECT
public:
    VbMenu(const QString& name, QAction* action, QMenu* submenu);

    QString name() const { return objectName(); }
    QString Caption() const { return m_action->text(); }
    void setCaption(const QString& c);
    bool Enabled() const { return m_action->isEnabled(); }
    void setEnabled(bool e) { m_action->setEnabled(e); }
    bool Checked() const { return m_checked; }
    void setChecked(bool c);
    bool Visible() const { return m_action->isVisible(); }
    void setVisible(bool v) { m_action->setVisible(v); }

    QAction* action() const { return m_action; }
    QMenu* menu() const { return m_menu; }

    // Runs the Click handler as a user's choice would.
    void click();
    std::function<void()> onClick;

private:
    void showMark();

    QAction* m_action;
    QMenu* m_menu;
    bool m_checked = false;
};

class MenuRegistry {
public:
    // A top-level menu of the menu bar, or a sub-menu of `parent`.
    VbMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption);
    VbMenu* addMenu(QMenu* parent, const QString& name, const QString& caption, int index = -1);
    // A leaf item; caption "-" makes a separator.
    VbMenu* addItem(QMenu* parent, const QString& name, const QString& caption,
                    const QKeySequence& shortcut = {}, int index = -1);

    VbMenu* item(const QString& name, int index = -1) const;
    bool has(const QString& name, int index = -1) const;
    QList<VbMenu*> all() const { return m_order; }

private:
    static QString key(const QString& name, int index);
    void remember(VbMenu* m, const QString& name, int index);
    QHash<QString, VbMenu*> m_items;
    QList<VbMenu*> m_order;
};

} // namespace plat
