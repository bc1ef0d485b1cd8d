// A Qt generic plugin that the installed-suite test loads into an installed program
// (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=velmoraprobe): once the program's event loop runs,
// it writes the titles of the main window's menus to VELMORA_PROBE_OUT, with
// VELMORA_PROBE_TITLES set in an X session also each window's title as the X server holds it
// for the window manager (read back with xprop), triggers the action named by
// VELMORA_PROBE_TRIGGER, if any (with the titles, first, and the window it opens is read too),
// and closes the program the way the desktop does when the session ends. The program itself
// gets no option for the test.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qgenericplugin.h>
#include <cstdlib>

namespace {

class Probe : public QObject {
public:
    // Qt owns the object and deletes it with the application.
    Probe() {
        auto* timer = new QTimer(this);
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (!ready()) return;
            // For the titles, the triggered window (a dialog whose title differs from the
            // program's name) is read along with the others once it is up; a modal one runs
            // its own loop, so the trigger comes from a queued call and the probe waits.
            if (titles() && !trigger().isEmpty()) {
                if (m_before.isEmpty()) {
                    m_before = windows();
                    m_found = triggerAction(true);
                    if (m_found) return;
                } else if (windows().size() <= m_before.size()) {
                    return;
                }
            }
            timer->stop();
            report();
        });
        timer->start();
    }

private:
    // The start-up is over once the application's own event loop runs (the start-up may spin
    // events before that) and the main window is up.
    static bool ready() {
        if (QThread::currentThread()->loopLevel() < 1) return false;
        return mainWindow() != nullptr || (titles() && !windows().isEmpty());
    }

    static bool titles() { return qEnvironmentVariableIsSet("VELMORA_PROBE_TITLES"); }
    static QString trigger() { return qEnvironmentVariable("VELMORA_PROBE_TRIGGER"); }

    // Triggers the action named by VELMORA_PROBE_TRIGGER, now or from the event loop; false
    // when there is none.
    static bool triggerAction(bool queued) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = w->findChild<QAction*>(trigger())) {
                if (queued)
                    QTimer::singleShot(0, a, &QAction::trigger);
                else
                    a->trigger();
                return true;
            }
        return false;
    }

    static QWidgetList windows() {
        QWidgetList out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w)) out << w;
        return out;
    }

    static QMainWindow* mainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
        return nullptr;
    }

    void report() const {
        QByteArray out;
        if (QMainWindow* m = mainWindow())
            for (QAction* a : m->menuBar()->actions())
                if (QMenu* menu = a->menu())
                    out += menu->objectName().toUtf8() + '\t' + menu->title().toUtf8() + '\n';
        if (titles())
            for (QWidget* w : windows()) {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(w->winId()),
                             QStringLiteral("_NET_WM_NAME")});
                xprop.waitForFinished(10000);
                out += "title\t" + w->windowTitle().toUtf8() + '\t' +
                       xprop.readAllStandardOutput().trimmed() + '\n';
            }
        if (!trigger().isEmpty()) {
            const bool found = titles() ? m_found : triggerAction(false);
            out += "triggered\t" + QByteArray(found ? "yes" : "no") + '\n';
        }
        QFile f(qEnvironmentVariable("VELMORA_PROBE_OUT"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(out);
        f.close();
        // Reading titles leaves boxes up that a start-up asked (Kavex's missing graph template);
        // once their loops end the start goes on and may ask again, with no one to answer. What
        // the probe had to tell is written, so the program ends here.
        if (titles()) std::_Exit(0);
        // Also ends the loop of a modal dialog the trigger opened.
        QCoreApplication::quit();
    }

    QWidgetList m_before;
    bool m_found = false;
};

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("velmoraprobe"), Qt::CaseInsensitive) == 0 ? new Probe
                                                                                    : nullptr;
    }
};

} // namespace

#include "probe.moc"
