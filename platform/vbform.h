#pragma once

// Windows of the program as the original toolkit had them: loaded once, closed by a request
// that the window may refuse (and turn into a hide), sized in twips, with a Resize handler
// that also runs when code writes a size while the window is hidden.

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiArea;

namespace plat {

constexpr double kTwipsPerPixel = 15.0;
inline int twipsToPx(double twips) {
    return int(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5));
}
inline double pxToTwips(int px) {
    return px * kTwipsPerPixel;
}

// Reasons a window is asked to close.
enum UnloadMode : int {
    vbFormControlMenu = 0, // the user's close box or system menu
    vbFormCode = 1,        // the program unloads it
    vbAppWindows = 2,      // the session ends
    vbAppTaskManager = 3,
    vbFormMDIForm = 4, // its MDI frame is closing
    vbFormOwner = 5
};

enum WindowStateValue : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// True while `o` or a form that holds it is being destroyed. Its handlers must not run then:
// Qt still sends events (a focus moving away, a text cleared) to controls whose form is half
// gone, and a handler would read freed controls or show messages about them.
bool isBeingDestroyed(const QObject* o);

class FormSubWindow;

class VbForm : public QMainWindow {
    Q_OBJECT
public:
    // A form is either a top-level window or a child inside an MDI area.
    explicit VbForm(const QString& name, QMdiArea* mdiArea = nullptr);
    ~VbForm() override;

    QString name() const { return objectName(); }

    // Runs the Load handler the first time; later calls do nothing. Touching a form loads it.
    void load();
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

    // Asks the form to close for `mode`; returns false when its QueryUnload cancelled.
    // On success the Unload handler has run and the form is hidden; the owner may delete it.
    bool unload(int mode = vbFormCode);
    bool isUnloaded() const { return m_unloaded; }

    // Own visibility (not that of the parents).
    bool Visible() const { return m_visible; }
    void setVisible_(bool v);
    void Show() { setVisible_(true); }
    void Hide() { setVisible_(false); }

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& c) { setWindowTitle(c); }

    // Outer geometry in twips (the frame, as the original measured it). Setters ignore negative
    // or non-finite values; a size change runs the Resize handler at once, hidden or not.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setLeft(double v) { Move(v, m_top, m_width, m_height); }
    void setTop(double v) { Move(m_left, v, m_width, m_height); }
    void setWidth(double v) { Move(m_left, m_top, v, m_height); }
    void setHeight(double v) { Move(m_left, m_top, m_width, v); }
    void Move(double left, double top, double width, double height);
    // A small dialog of a fixed size in the middle of the screen, as the desktop placed it.
    void MoveFixedCentred(double width, double height);

    // Inner (client) size in twips, derived from the outer size so that it is right even while
    // the window has never been shown; while the window is shown maximized, the size of the
    // area it fills.
    double ScaleWidth() const;
    double ScaleHeight() const;

    int WindowState() const { return m_windowState; }
    void setWindowState_(int state);

    void SetFocus();

    // The widget that holds the form's controls (positions in pixels = twips / 15).
    QWidget* client() const { return m_client; }
    QMdiSubWindow* subWindow() const { return m_sub; }
    bool isMdiChild() const { return m_sub != nullptr; }

    // A fixed tool window: a small title bar with only a close box. In an MDI area the
    // sub-window draws the smaller title bar too, so the client area keeps its design height.
    void setToolWindow();
    double captionTwips() const { return m_captionTwips; }

    // Told of every form whose Load handler is about to run (tests follow the start order).
    static void setLoadObserver(std::function<void(VbForm*)> observer);

    static constexpr double kBorderTwips = 60;   // one side
    static constexpr double kCaptionTwips = 390; // title bar
    static constexpr double kToolCaptionTwips = 270;

signals:
    void loaded();

protected:
    // Handlers of the form; the defaults do nothing.
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) {
        Q_UNUSED(cancel);
        Q_UNUSED(unloadMode);
    }
    virtual void Form_Unload(int& cancel) { Q_UNUSED(cancel); }
    virtual void Form_Resize() {}
    // The height of the menus and tool bars above the client area (none unless a form with
    // bars measures them).
    virtual double chromeTwips() const { return 0; }

    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

    QWidget* outer() const;
    void runResize();
    // Puts another widget in place of the plain client area (the main window's MDI area).
    void setClientWidget(QWidget* w);

private:
    friend class FormSubWindow;
    void applyGeometry();
    void showInState(QWidget* w);
    // Takes the size, place and state that the window system or the user gave the window.
    void syncFromWidget();
    // After a state change has been applied: the normal state gets the form's own geometry
    // back, and the layout runs for the size the new state shows.
    void stateApplied();
    bool showsMaximized() const;
    void markDestroying();

    QWidget* m_client = nullptr;
    QPointer<QMdiSubWindow> m_sub;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloaded = false;
    bool m_visible = false;
    bool m_applying = false;
    bool m_inResize = false;
    bool m_closingForUnload = false;
    bool m_destroying = false;
    double m_captionTwips = kCaptionTwips;
    int m_windowState = vbNormal;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    // The size last laid out for while maximized.
    QSize m_maximizedSize;
};

} // namespace plat
