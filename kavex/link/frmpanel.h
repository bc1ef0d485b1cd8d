#pragma once

// The virtual front panel: a caption-less child of the main window that looks like the meter,
// shows the four readings and the display's indicators (written by the frame decoder) and sends
// the meter the command letter of each key pressed on its picture.

#include "kavex/link/rtframe.h"
#include "platform/controls.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <functional>

namespace kavex {

class TfrmMain;

// An invisible key over the panel picture: hand cursor, a hint, and mouse events.
class KeyArea : public QWidget {
    Q_OBJECT
public:
    KeyArea(QWidget* parent, const QString& name, const QRect& place, const QString& hint = {});
    std::function<void()> onClick;               // left button pressed and released over it
    std::function<void(int button)> onMouseDown; // any button
    std::function<void(int button)> onMouseUp;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_leftDown = false;
};

// The meter picture; the user moves the panel by dragging it with the left button.
class PanelPicture : public QLabel {
    Q_OBJECT
public:
    explicit PanelPicture(QWidget* parent);
    // The window that moves (the panel's frame in the main window).
    std::function<QWidget*()> window;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_dragging = false;
    QPoint m_grab; // pointer position relative to the window's top left
};

// Sets a reading's text in the largest size up to the design's that fits the label's width.
void setFittedText(QLabel* label, const QString& text);

// The meter face, 150 x 436 pixels, with its display area and the pictures of the keys.
QPixmap panelFace();
// The small pictures of the battery and automatic power-off marks.
QPixmap batteryMark();
QPixmap autoOffMark();

class TfrmPanel : public QFrame {
    Q_OBJECT
public:
    explicit TfrmPanel(TfrmMain* owner);
    ~TfrmPanel() override;

    static constexpr int kClientWidth = 150;
    static constexpr int kClientHeight = 435;

    PanelPicture* imgPanel = nullptr;
    KeyArea* btnClose = nullptr;
    KeyArea* btnT1_T2 = nullptr;
    KeyArea* btnHOLD = nullptr;
    KeyArea* btnMMA = nullptr;
    KeyArea* btnRec = nullptr;
    KeyArea* btnCF = nullptr;
    QLabel* lblNoConnection = nullptr;
    QLabel* lblT1Value = nullptr;
    QLabel* lblT2Value = nullptr;
    QLabel* lblT3Value = nullptr;
    QLabel* lblT4Value = nullptr;
    QLabel* Label4 = nullptr; // "T1"
    QLabel* Label5 = nullptr; // "T2"
    QLabel* lblT3 = nullptr;
    QLabel* lblT4 = nullptr;
    QLabel* Label7 = nullptr; // "K"
    QLabel* lblREC = nullptr;
    QLabel* lblMAX = nullptr;
    QLabel* lblMIN = nullptr;
    QLabel* lblHold = nullptr;
    QLabel* lblRel = nullptr;
    QLabel* imgT1C = nullptr;
    QLabel* imgt1F = nullptr;
    QLabel* imgT2C = nullptr;
    QLabel* imgT2F = nullptr;
    QLabel* imgT3C = nullptr;
    QLabel* imgT3F = nullptr;
    QLabel* imgT4C = nullptr;
    QLabel* imgT4F = nullptr;
    QLabel* imgBAT = nullptr;
    QLabel* imgAutoOff = nullptr;
    plat::VbTimer* MMATimer = nullptr; // long press of MAX/MIN, 1000 ms

    // The value labels T1..T4.
    QLabel* valueLabel(int channel) const;

    // The decoder's writes.
    void showIndicators(const PanelIndicators& p);
    void showValues(const std::array<QString, 4>& texts);

    // Keys.
    void btnHOLDClick();
    void btnRecClick();
    void btnCFClick();
    void btnT1_T2Click();
    void btnMMAMouseDown();
    void btnMMAMouseUp();
    void MMATimerTimer();
    void btnCloseClick();
    void FormActivate();

    // The key send of every command letter: yield to a poll write, wait (bounded, without
    // messages) for the receive handler, then write the letter and beep while the link is up.
    static void keySend(TfrmMain* main, char letter);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool FormCloseQuery();
    void FormClose();

    QPointer<TfrmMain> m_main;
};

} // namespace kavex
