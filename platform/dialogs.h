#pragma once

// Message boxes, input boxes and the colour dialog behind a replaceable service: Qt dialogs in
// the program, a scripted queue of answers in tests.

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// ---- print dialogs (printing) ----
#include "platform/printer_settings.h"
#include <QList>
// ---- end of print dialogs ----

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

// ---- four-button question (added for install's replace question) ----
// A button group and two results beyond the original's: Yes / Yes to All / No / No to All.
// msgButtons, the Qt boxes and the scripted boxes treat them like the others; closing the box
// answers vbNo, so nothing is replaced by accident.
inline constexpr int vbYesNoToAll = 6;
inline constexpr int vbYesToAll = 10;
inline constexpr int vbNoToAll = 11;
// ---- end of four-button question ----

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

// ---- print dialogs (printing) ----
// Flags of the print dialog as the program passes them.
enum PrintDialogFlag : uint32_t {
    PD_NOSELECTION = 0x4,          // no "selection" choice
    PD_NOPAGENUMS = 0x8,           // no page-range choice
    PD_PRINTSETUP = 0x40,          // the page set-up variant instead of the print dialog
    PD_HIDEPRINTTOFILE = 0x100000, // no "print to file" choice
};

struct PrintRequest {
    // The OR of the PrintDialogFlag bits asked for.
    uint32_t flags = 0;
    // The printer the dialog opens with, and its settings.
    PrinterSettings current;
    // The printers offered.
    QList<PrinterIdentity> printers;
    // Page range and copies the dialog opens with (0 copies shows as 1).
    int fromPage = 0;
    int toPage = 0;
    int minPage = 1;
    int maxPage = 9999;
    int copies = 0;
    // The dialog is modal to this window; nullptr: the active window.
    QWidget* owner = nullptr;
};

struct PrintAnswer {
    // The printer chosen (its device name as the dialog names it) and the settings chosen.
    PrinterSettings chosen;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 1;
    int maxPage = 9999;
    int copies = 1;
};
// ---- end of print dialogs ----

// ---- file dialogs (data files) ----
// One entry of a file dialog's list of types: the name shown ("Text File(*.txt)") and the
// patterns it lets through ("*.txt"; several separated by ";" or blanks).
struct FileFilter {
    QString name;
    QString patterns;
};

// The open-file and save-file dialogs (GetOpenFileName / GetSaveFileName).
struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QString title;
    std::vector<FileFilter> filters;
    // 1-based index of the type chosen at the start.
    int filterIndex = 1;
    // The name the dialog opens with.
    QString defaultName;
    // Without the "."; added to a typed name that has no extension of its own when the chosen
    // type names none.
    QString defaultSuffix;
    // Empty: the process's current folder.
    QString folder;
    // Save only: ask before an existing file is replaced.
    bool overwritePrompt = false;
    // The dialog is modal to this window; nullptr: the active window.
    QWidget* owner = nullptr;
};

struct FileDialogAnswer {
    QString path;
    // 1-based index of the type chosen when the dialog was confirmed.
    int filterIndex = 1;
};
// ---- end of file dialogs ----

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
    // ---- print dialogs (printing) ----
    // The print dialog, or with PD_PRINTSETUP the page set-up dialog; nullopt on Cancel. A
    // service that offers no print dialog answers Cancel.
    virtual std::optional<PrintAnswer> printDialog(const PrintRequest& r) {
        (void)r;
        return std::nullopt;
    }
    // ---- end of print dialogs ----
    // ---- file dialogs (data files) ----
    // nullopt on Cancel. A service that offers no file dialog answers Cancel.
    virtual std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest& r) {
        (void)r;
        return std::nullopt;
    }
    // ---- end of file dialogs ----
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
    // ---- print dialogs (printing) ----
    // Qt's print dialog without the choices the flags take away, or its page set-up dialog, on
    // a Qt printer set up from the request; the answer is read back from that printer.
    std::optional<PrintAnswer> printDialog(const PrintRequest& r) override;
    // ---- end of print dialogs ----
    // ---- file dialogs (data files) ----
    // Qt's own file dialog (never the desktop's, so that the chosen type is known the same way
    // everywhere), with each pattern in both letter cases and the type names shown as given.
    // Saving adds the chosen type's extension to a name typed without one.
    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest& r) override;
    // ---- end of file dialogs ----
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
    // Every later message() whose text starts with textStart returns result, however often it
    // comes. Such boxes go to standingShown, not to shown: they are the routine boxes of a start
    // that the test is not about.
    void answerEvery(const QString& textStart, int result);
    std::vector<Shown> standingShown;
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
    // Called with each message box as it comes up, before it is answered: the test can look at
    // the windows that are on the screen with it.
    std::function<void(const MessageRequest&)> onMessage;

    int message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;
    std::optional<ColourAnswer> chooseColour(const ColourRequest& r) override;

private:
    void unscripted(const QString& text);

    std::deque<int> messageAnswers_;
    std::vector<std::pair<QString, int>> standingAnswers_;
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

    // ---- print dialogs (printing) ----
public:
    // The next printDialog() is confirmed. The answer starts as the request left it (its
    // printer and settings, its pages, and its copies but at least 1); `edit` may change it.
    void answerPrint(std::function<void(PrintAnswer&)> edit = {});
    // The next printDialog() is cancelled.
    void cancelPrint();
    std::size_t pendingPrintAnswers() const { return printAnswers_.size(); }
    // Every print dialog asked for, in order. One without a scripted answer is reported to
    // onUnscripted as "print dialog" and cancelled.
    std::vector<PrintRequest> printShown;
    std::optional<PrintAnswer> printDialog(const PrintRequest& r) override;

private:
    struct PrintScript {
        bool cancel;
        std::function<void(PrintAnswer&)> edit;
    };
    std::deque<PrintScript> printAnswers_;
    // ---- end of print dialogs ----

    // ---- file dialogs (data files) ----
public:
    // The next chooseFile() returns this answer (nullopt = Cancel).
    void answerFile(std::optional<FileDialogAnswer> answer);
    std::size_t pendingFileAnswers() const { return fileAnswers_.size(); }
    // Every file dialog asked for, in order. One without a scripted answer is reported to
    // onUnscripted with its title and cancelled.
    std::vector<FileDialogRequest> fileShown;
    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest& r) override;

private:
    struct FileScript {
        bool cancel;
        FileDialogAnswer answer;
    };
    std::deque<FileScript> fileAnswers_;
    // ---- end of file dialogs ----
};

// The current dialog service: QtDialogs unless replaced.
Dialogs& dialogs();
// nullptr restores the default. The caller keeps ownership of d.
void setDialogs(Dialogs* d);

// The program's own title, which a message box without a title of its own shows. It is not
// Qt's application display name: Qt would append that to the title of every window.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// An empty title shows the application's title.
QString boxTitle(const QString& title);

// Sets a title that shows no text. An empty title would not do: Qt hands the desktop the
// program's name in its place.
void setNoTitleText(QWidget* window);

int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
// "" on Cancel. The position is in twips from the screen's top left.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 int xTwips = -1, int yTwips = -1);
// The colour dialog of the current service; nullopt on Cancel.
std::optional<ColourAnswer> ChooseColor(const ColourRequest& r);
// ---- file dialogs (data files) ----
// The file dialog of the current service; nullopt on Cancel.
std::optional<FileDialogAnswer> ChooseFile(const FileDialogRequest& r);
// ---- end of file dialogs ----

} // namespace plat
