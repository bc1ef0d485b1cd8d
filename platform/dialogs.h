#pragma once

// Message boxes and input boxes behind a replaceable service: Qt dialogs in the program,
// a scripted queue of answers in tests.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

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

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns a MsgResult.
    virtual int message(const MessageRequest& r) = 0;
    // nullopt on Cancel.
    virtual std::optional<QString> input(const InputRequest& r) = 0;
};

// QMessageBox / QInputDialog over the active window, run with exec(): a nested event loop, so
// timers and commands keep running while a box is up. Text is shown as plain text. Without a
// QApplication no box can be shown and the dismiss answer is returned.
class QtDialogs : public Dialogs {
public:
    int message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;
};

// Tests: answers come from queues (one for messages, one for inputs), every box is recorded.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input } kind;
        QString text; // message text or input prompt
        QString title;
        int style;           // messages only; 0 for inputs
        QString defaultText; // inputs only
    };
    std::vector<Shown> shown;

    // The next message() returns result.
    void answer(int result);
    // The next input() returns text (nullopt = Cancel).
    void answerInput(std::optional<QString> text);
    // Answers not used yet.
    std::size_t pendingAnswers() const { return messageAnswers_.size() + inputAnswers_.size(); }

    // Called with the text of a box that has no scripted answer (tests make it a failure);
    // message() then returns msgDismissResult(style) and input() nullopt. Unset: a qWarning.
    std::function<void(const QString&)> onUnscripted;
    // Called when a scripted message answer is not one of the box's buttons, a script error
    // that would otherwise silently take the wrong branch. The answer is returned anyway.
    std::function<void(const QString& text, int answer)> onMismatch;

    int message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;

private:
    void unscripted(const QString& text);

    std::deque<int> messageAnswers_;
    struct InputAnswer {
        bool cancel;
        QString text;
    };
    std::deque<InputAnswer> inputAnswers_;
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

} // namespace plat
