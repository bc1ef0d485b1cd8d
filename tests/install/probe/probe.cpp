// A Qt generic plugin that the installed-suite test loads into an installed program
// (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=velmoraprobe): once the program's event loop runs,
// it writes the titles of the main window's menus to VELMORA_PROBE_OUT, with
// VELMORA_PROBE_TITLES set in an X session also each window's title as the X server holds it
// for the window manager (read back with xprop), triggers the action named by
// VELMORA_PROBE_TRIGGER, if any, and closes the program the way the desktop does when the
// session ends. The program itself gets no option for the test.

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

namespace {

class Probe : public QObject {
public:
    // Qt owns the object and deletes it with the application.
    Probe() {
        auto* timer = new QTimer(this);
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (!ready()) return;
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

    static void report() {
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
        const QString trigger = qEnvironmentVariable("VELMORA_PROBE_TRIGGER");
        if (!trigger.isEmpty()) {
            bool found = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* a = w->findChild<QAction*>(trigger); a && !found) {
                    a->trigger();
                    found = true;
                }
            out += "triggered\t" + QByteArray(found ? "yes" : "no") + '\n';
        }
        QFile f(qEnvironmentVariable("VELMORA_PROBE_OUT"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(out);
        f.close();
        QCoreApplication::quit();
    }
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
