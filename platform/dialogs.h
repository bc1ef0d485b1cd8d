#pragma once

// Message boxes, input boxes and the colour dialog behind a replaceable service: Qt dialogs in
// the program, a scripted queue of answers in tests.

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace plat {

// MsgBox style bits and results; the program stores and passes these numbers around.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512
};
enum MsgResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// The results a box of this style offers, in the original's left-to-right order (the order
// vbDefaultButton counts in; Qt may lay the buttons out differently). An unknown button group
// counts as OK only.
std::vector<int> msgButtons(int style);
// The answer given when the box is closed without a button (close box, Escape): Cancel where
// the box has one, No for Yes/No, otherwise the first button.
int msgDismissResult(int style);
// The button made default by the vbDefaultButton bits; the first one when the bits name a
// button the box does not have.
int msgDefaultResult(int style);

struct MessageRequest {
    QString text;
    int style = vbOKOnly;
    QString title;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    int xTwips = -1; // screen position of the box; -1 leaves that coordinate to the default
    int yTwips = -1;
};

// The colour dialog (ChooseColor). Colours are 0x00BBGGRR values.
using CustomColours = std::array<uint32_t, 16>;

struct ColourRequest {
    // The colour the dialog opens at (the options window opens it at black whatever the
    // swatch holds).
    uint32_t initial = 0;
    // The 16 custom colours offered.
    CustomColours custom{};
    // Empty: the dialog's own title.
    QString title;
    // The dialog is modal to this window; nullptr: the active window.
    QWidget* owner = nullptr;
};

struct ColourAnswer {
    uint32_t colour = 0;
    // The custom colours as the user left them.
    CustomColours custom{};
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns a MsgResult.
    virtual int message(const MessageRequest& r) = 0;
    // nullopt on Cancel.
    virtual std::optional<QString> input(const InputRequest& r) = 0;
    // nullopt on Cancel. A service that offers no colour dialog answers Cancel.
    virtual std::optional<ColourAnswer> chooseColour(const ColourRequest& r) {
        (void)r;
        return std::nullopt;
    }
};

// QMessageBox / QInputDialog over the active window, run with exec(): a nested event loop, so
// timers and commands keep running while a box is up. Text is shown as plain text. Without a
// QApplication no box can be shown and the dismiss answer is returned.
//
// The colour dialog is Qt's own (never the desktop's), opened at the request's colour. Qt keeps
// its 16 custom colours process-wide and writes them to its own settings file at exit, so they
// are set from the request before the dialog shows, read back into the answer, and then put
// back as they were: the request is the only memory of custom colours.
class QtDialogs : public Dialogs {
public:
    int message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;
    std::optional<ColourAnswer> chooseColour(const ColourRequest& r) override;
};

// Tests: answers come from queues (one each for messages, inputs and colour dialogs), every box
// is recorded.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input, Colour } kind;
        QString text; // message text or input prompt; empty for colour dialogs
        QString title;
        int style;           // messages only; 0 otherwise
        QString defaultText; // inputs only
        // Colour dialogs only: the colour it opened at and the custom colours it offered.
        uint32_t initialColour = 0;
        CustomColours customColours{};
    };
    std::vector<Shown> shown;

    // The next message() returns result.
    void answer(int result);
    // The next input() returns text (nullopt = Cancel).
    void answerInput(std::optional<QString> text);
    // The next chooseColour() returns colour (nullopt = Cancel). The custom colours come back
    // as `custom` when given, otherwise as the dialog was offered them.
    void answerColour(std::optional<uint32_t> colour,
                      std::optional<CustomColours> custom = std::nullopt);
    // Answers not used yet.
    std::size_t pendingAnswers() const {
        return messageAnswers_.size() + inputAnswers_.size() + colourAnswers_.size();
    }

    // Called with the text of a box that has no scripted answer (tests make it a failure);
    // message() then returns msgDismissResult(style), input() and chooseColour() nullopt (a
    // colour dialog reports the text "colour dialog"). Unset: a qWarning.
    std::function<void(const QString&)> onUnscripted;
    // Called when a scripted message answer is not one of the box's buttons, a script error
    // that would otherwise silently take the wrong branch. The answer is returned anyway.
    std::function<void(const QString& text, int answer)> onMismatch;

    int message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;
    std::optional<ColourAnswer> chooseColour(const ColourRequest& r) override;

private:
    void unscripted(const QString& text);

    std::deque<int> messageAnswers_;
    struct InputAnswer {
        bool cancel;
        QString text;
    };
    std::deque<InputAnswer> inputAnswers_;
    struct ColourScript {
        std::optional<uint32_t> colour;
        std::optional<CustomColours> custom;
    };
    std::deque<ColourScript> colourAnswers_;
};

// The current dialog service: QtDialogs unless replaced.
Dialogs& dialogs();
// nullptr restores the default. The caller keeps ownership of d.
void setDialogs(Dialogs* d);

// An empty title shows the application's title (QGuiApplication::applicationDisplayName()).
QString boxTitle(const QString& title);

int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
// "" on Cancel. The position is in twips from the screen's top left.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 int xTwips = -1, int yTwips = -1);
// The colour dialog of the current service; nullopt on Cancel.
std::optional<ColourAnswer> ChooseColor(const ColourRequest& r);

} // namespace plat
