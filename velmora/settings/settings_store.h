#pragma once

// The stored settings of the options window, free of widgets: every key with its kind, the
// control it fills and its design value, the two orders in which the load reads and OK writes
// them, and the conversions and checks of the values that the window's handlers apply.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QDate;

namespace plat {
struct WriteError;
}

namespace velmora {

// Address of every value: application "regtest", section "Velmora".
inline const QString kSettingsApp = QStringLiteral("regtest");
inline const QString kSettingsSection = QStringLiteral("Velmora");

enum class SettingKind {
    Colour, // 0x00BBGGRR or 0x800000nn, stored as signed 32-bit decimal text
    Check,  // check box state as decimal text
    Font,   // the chosen item of a font list
    Size,   // the chosen item of a size list
    Text,   // a title box
    Port    // port_index as decimal text
};

// The control of fmOption a key fills (arrays take SettingKey::index).
enum class SettingControl {
    Picture12,
    Picture13,
    Picture10,
    Picture11,
    Check1,
    Combo1,
    Check7,
    Combo3,
    Check2,
    Check8,
    Check9,
    Picture2,
    Text6,
    Combo2,
    Picture1,
    Picture3,
    Picture8,
    Check4,
    Check5,
    Check6,
    Check3,
    PortIndex,
    Check10
};

struct SettingKey {
    const char* readName;  // the spelling the load asks for
    const char* writeName; // the spelling OK stores (the same value; keys ignore case)
    SettingKind kind;
    SettingControl control;
    int index;          // element of a control array, 0 for a single control
    const char* design; // design value of the control, in the form OK writes it
};

// The 69 keys in the order the load reads them.
const std::vector<SettingKey>& settingKeys();
// The same keys in the order OK writes them.
const std::vector<const SettingKey*>& settingWriteOrder();
// The key whose read or write name is `name`, compared without regard to case; nullptr if none.
const SettingKey* findSettingKey(const QString& name);

// ---- values ----

// A stored colour: the decimal text of a signed 32-bit value that is either a colour
// 0x00BBGGRR or a system colour 0x800000nn of the classic table (nn 0..24). Anything else
// (no number, a fraction that does not round into range, an unknown system colour) is nullopt.
std::optional<uint32_t> colourFromStore(const QString& text);
QString colourToStore(uint32_t colour);

// A stored check state 0, 1 or 2 (a whole number; halves round to even as the runtime did).
std::optional<int> checkFromStore(const QString& text);

// A stored port index 0..15 (COM 1 to COM 16).
std::optional<int16_t> portFromStore(const QString& text);

// The longest main title the title box keeps.
constexpr int kMainTitleMax = 19;

// A stored main title as the title box takes it: its first 19 characters, without the first
// half of a character that the cut would split (it would be stored back as garbage).
QString mainTitleFromStore(const QString& stored);
// A title as it can be stored: the store keeps one line per value and UTF-8, so line breaks
// (pasted into the box) become blanks and halves of split characters are dropped. Without this
// a pasted two-line title could not be written at all and the old one would come back.
QString titleToStore(const QString& shown);

// The longest sub title or font name taken from the store. No real title or font family comes
// near it, but a hand-edited or damaged store can hold a value of any length, and every
// redraw of the graphs and every OK would carry it along. 255 characters, the longest name the
// old system's font and file name fields allowed.
constexpr int kStoredTextMax = 255;

// A stored sub title or font name as the window takes it: at most kStoredTextMax characters,
// without the first half of a character that the cut would split.
QString storedTextCapped(const QString& stored);

// Today's date as the sub title shows it (the system's short date form).
QString dateText(const QDate& day);
// The sub title as stored: "True" when it shows `today` (blanks around it ignored), else the
// text as titleToStore gives it, blanks included.
QString subTitleToStore(const QString& shown, const QDate& today);
// The sub title as loaded: exactly "True" (case counts) becomes `today`'s date; any other text
// is capped as storedTextCapped does.
QString subTitleFromStore(const QString& stored, const QDate& today);

// ---- the port choice ----

constexpr int kFirstBoxPort = 8; // the port box holds COM 8 ...
constexpr int kLastBoxPort = 16; // ... to COM 16
constexpr int kPortBoxMaxLength = 3;

// Keys the port box lets through: Backspace (8) and the digits.
bool portBoxKeyAllowed(int key);
// Keys a limit box lets through: Backspace, "-", "." and the digits.
bool limitBoxKeyAllowed(int key);

// The outcome of leaving a box: the text it gets and whether message 1419 is shown.
struct PortBoxCheck {
    QString text;
    bool complain = false;
};
// Leaving the port box: not a number, or below 8, gives "8"; above 16 gives "16"; each with
// the message. A valid entry keeps its text ("012" stays).
PortBoxCheck checkPortBox(const QString& text);

// port_index from the selected option (0..7, -1 when none is selected) and the port box:
// options 0..6 give their index, option 7 the box's number minus 1 rounded to the nearest
// integer (halves to even, so "8.5" gives 8), none keeps `current`.
// A box that does not hold a port 8..16 counts as the port its check would put there, so the
// result is always a port the choice offers.
int16_t derivePortIndex(int selectedOption, const QString& boxText, int16_t current);

// ---- the limit boxes ----

struct LimitBoxCheck {
    QString text;
    bool complain = false;    // message 1419
    bool copyToPanel = false; // the readout panel's box takes the text
};
// Leaving a limit box of a channel whose range is rangeLo..rangeHi (both 0 while unknown):
// `own` is the box being left, `other` the other box of the pair, `hiBox` whether `own` is the
// Hi box. A text that is not a number gets the range end of its side and is not copied;
// otherwise, with a known range, the pair is kept ordered (the box left moves to one beyond
// the other box), then the box is clamped to the range in single precision and copied.
LimitBoxCheck checkLimitBox(const QString& own, const QString& other, bool hiBox, float rangeHi,
                            float rangeLo);

// A range end as a limit box shows it: shortest decimal text (1372, -200, 2501.6).
QString rangeText(float value);

// ---- saving ----

// Text id of the sentence telling that the settings were not saved.
constexpr int kSettingsNotSavedId = 1452;

// What the user is told when OK or the exit could not write the store: the sentence above,
// then why and the store's path (as for any file that could not be written).
QString storeFailureText(const plat::WriteError& error);
// Shows storeFailureText in a message box with an OK button and a warning icon.
void show_store_failure(const plat::WriteError& error);

} // namespace velmora
