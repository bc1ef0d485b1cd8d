/*
 * Keeps every stored setting of the options window in one constant table and converts stored text
 * to control values and back. kKeys lists the keys in load order. settingWriteOrder turns a fixed
 * list of write names into pointers to those same entries, built once on first use. Each FromStore
 * function parses through wholeNumber, so text that is not a whole number in 32-bit range gives
 * nullopt, as does a value outside that kind's range. The title, port-box and limit-box helpers
 * return the text a box should get, with flags, and change no control; the saving part builds and
 * shows the message for a failed write.
 */
#include "velmora/settings/settings_store.h"

#include "platform/dialogs.h"
#include "platform/inistore.h"
#include "platform/vbfmt.h"
#include "velmora/files/write_messages.h"
#include "velmora/shared/module1.h"

#include <QDate>

namespace velmora {

namespace {

using K = SettingKind;
using C = SettingControl;

// Colours in the table are written as OK stores them: signed decimal.
const std::vector<SettingKey> kKeys = {
    {"Moni_ForeColor", "Moni_ForeColor", K::Colour, C::Picture12, 0, "65280"},
    {"Moni_BackColor", "Moni_BackColor", K::Colour, C::Picture13, 0, "-2147483641"},
    {"Moni_HiColor", "Moni_HiColor", K::Colour, C::Picture10, 0, "255"},
    {"Moni_LowColor", "Moni_LowColor", K::Colour, C::Picture11, 0, "65535"},
    {"Moni_Beep", "Moni_Beep", K::Check, C::Check1, 0, "1"},
    {"Moni_FontName", "Moni_FontName", K::Font, C::Combo1, 0, "Times New Roman"},
    {"Moni_FontSize", "Moni_FontSize", K::Size, C::Combo1, 1, "28"},
    {"Moni_FontBold", "Moni_FontBold", K::Check, C::Check7, 0, "1"},
    {"Moni_FontItalic", "Moni_FontItalic", K::Check, C::Check7, 1, "0"},
    {"Moni_FontUnderline", "Moni_FontUnderline", K::Check, C::Check7, 2, "0"},
    {"Moni_FontStrikethru", "Moni_FontStrikethru", K::Check, C::Check7, 3, "0"},
    {"graph_TFontName", "Graph_TFontName", K::Font, C::Combo3, 0, "MS Sans Serif"},
    {"graph_TFontSize", "Graph_TFontSize", K::Size, C::Combo3, 1, "8"},
    {"graph_Ticksize", "Graph_Ticksize", K::Size, C::Combo3, 2, "1"},
    {"graph_XY", "graph_XY", K::Check, C::Check2, 0, "1"},
    {"graph_gridLine", "graph_gridLine", K::Check, C::Check2, 1, "0"},
    {"graph_T1_TICK", "graph_T1_TICK", K::Check, C::Check2, 2, "1"},
    {"graph_T2_TICK", "graph_T2_TICK", K::Check, C::Check2, 3, "1"},
    {"graph_T3_TICK", "graph_T3_TICK", K::Check, C::Check2, 4, "1"},
    {"graph_T4_TICK", "graph_T4_TICK", K::Check, C::Check2, 5, "1"},
    {"graph_T1T2_TICK", "graph_T1T2_TICK", K::Check, C::Check2, 6, "1"},
    {"graph_T3T4_TICK", "graph_T3T4_TICK", K::Check, C::Check2, 7, "1"},
    {"graph_BACK", "graph_BACK", K::Check, C::Check2, 8, "1"},
    {"graph_T1Hi_TICK", "graph_T1Hi_TICK", K::Check, C::Check2, 10, "0"},
    {"graph_T2Hi_TICK", "graph_T2Hi_TICK", K::Check, C::Check2, 11, "0"},
    {"graph_T3Hi_TICK", "graph_T3Hi_TICK", K::Check, C::Check2, 12, "0"},
    {"graph_T4Hi_TICK", "graph_T4Hi_TICK", K::Check, C::Check2, 13, "0"},
    {"graph_T1Lo_TICK", "graph_T1Lo_TICK", K::Check, C::Check2, 14, "0"},
    {"graph_T2Lo_TICK", "graph_T2Lo_TICK", K::Check, C::Check2, 15, "0"},
    {"graph_T3Lo_TICK", "graph_T3Lo_TICK", K::Check, C::Check2, 16, "0"},
    {"graph_T4Lo_TICK", "graph_T4Lo_TICK", K::Check, C::Check2, 17, "0"},
    {"graph_TitleRename", "graph_TitleRename", K::Check, C::Check8, 0, "0"},
    {"graph_mainTitleCheck", "graph_mainTitleCheck", K::Check, C::Check8, 1, "1"},
    {"graph_subTitleCheck", "graph_subTitleCheck", K::Check, C::Check8, 2, "1"},
    {"graph_TicksizeCheck", "graph_TicksizeCheck", K::Check, C::Check9, 0, "1"},
    {"Graph_XYColor", "Graph_XYColor", K::Colour, C::Picture2, 0, "8454143"},
    {"Graph_GridColor", "Graph_GridColor", K::Colour, C::Picture2, 1, "16777152"},
    {"Graph_T1Color", "Graph_T1Color", K::Colour, C::Picture2, 2, "192"},
    {"Graph_T2Color", "Graph_T2Color", K::Colour, C::Picture2, 3, "16711680"},
    {"Graph_T3Color", "Graph_T3Color", K::Colour, C::Picture2, 4, "33023"},
    {"Graph_T4Color", "Graph_T4Color", K::Colour, C::Picture2, 5, "32768"},
    {"Graph_T1T2Color", "Graph_T1T2Color", K::Colour, C::Picture2, 6, "65280"},
    {"Graph_T3T4Color", "Graph_T3T4Color", K::Colour, C::Picture2, 7, "16776960"},
    {"Graph_PictureColor", "Graph_PictureColor", K::Colour, C::Picture2, 8, "0"},
    {"Graph_T1HiColor", "Graph_T1HiColor", K::Colour, C::Picture2, 10, "16711935"},
    {"Graph_T2HiColor", "Graph_T2HiColor", K::Colour, C::Picture2, 11, "8388736"},
    {"Graph_T3HiColor", "Graph_T3HiColor", K::Colour, C::Picture2, 12, "16761087"},
    {"Graph_T4HiColor", "Graph_T4HiColor", K::Colour, C::Picture2, 13, "12583104"},
    {"Graph_T1LoColor", "Graph_T1LoColor", K::Colour, C::Picture2, 14, "16776960"},
    {"Graph_T2LoColor", "Graph_T2LoColor", K::Colour, C::Picture2, 15, "16777088"},
    {"Graph_T3LoColor", "Graph_T3LoColor", K::Colour, C::Picture2, 16, "8421376"},
    {"Graph_T4LoColor", "Graph_T4LoColor", K::Colour, C::Picture2, 17, "4210688"},
    {"Graph_MainTitle", "Graph_MainTitle", K::Text, C::Text6, 0, "Nyr"},
    {"Graph_SubTitle", "Graph_SubTitle", K::Text, C::Text6, 1, ""},
    {"Tabular_FontName", "Tabular_FontName", K::Font, C::Combo2, 0, "MS Sans Serif"},
    {"Tabular_FontSize", "Tabular_FontSize", K::Size, C::Combo2, 1, "8"},
    {"Tabular_MaxColor", "Tabular_MaxColor", K::Colour, C::Picture1, 0, "255"},
    {"Tabular_MinColor", "Tabular_MinColor", K::Colour, C::Picture3, 0, "49152"},
    {"Tabular_BackColor", "Tabular_BackColor", K::Colour, C::Picture8, 0, "16777215"},
    {"Tabular_RowColor", "Tabular_RowColor", K::Check, C::Check4, 0, "0"},
    {"Tabular_Max", "Tabular_Max", K::Check, C::Check5, 0, "1"},
    {"Tabular_Min", "Tabular_Min", K::Check, C::Check6, 0, "1"},
    {"Tabular_GridLine", "Tabular_GridLine", K::Check, C::Check3, 0, "1"},
    {"Tabular_GridFlat", "Tabular_GridFlat", K::Check, C::Check3, 1, "1"},
    {"Tabular_GridInset", "Tabular_GridInset", K::Check, C::Check3, 2, "0"},
    {"Tabular_GridRaised", "Tabular_GridRaised", K::Check, C::Check3, 3, "0"},
    {"setup_comp", "setup_comp", K::Port, C::PortIndex, 0, "0"},
    {"setup_autoScan", "setup_autoScan", K::Check, C::Check10, 0, "1"},
    {"setup_seleport", "setup_seleport", K::Check, C::Check10, 1, "0"},
};

// Matches writeName exactly, case included, unlike findSettingKey. Every name in makeWriteOrder's
// list must be spelled here as a writeName, or nullptr goes into the write order.
const SettingKey* byName(const char* name) {
    for (const SettingKey& k : kKeys)
        if (qstrcmp(k.writeName, name) == 0) return &k;
    return nullptr;
}

// Three names here ("Graph_TFontName", "Graph_TFontSize", "Graph_Ticksize") are found only through
// their write spelling; their read names start with a lower-case "g".
std::vector<const SettingKey*> makeWriteOrder() {
    static const char* const order[] = {
        "Moni_FontName",      "Moni_FontSize",        "Moni_FontBold",       "Moni_FontItalic",
        "Moni_FontUnderline", "Moni_FontStrikethru",  "Moni_ForeColor",      "Moni_BackColor",
        "Moni_HiColor",       "Moni_LowColor",        "Moni_Beep",           "graph_XY",
        "graph_gridLine",     "graph_T1_TICK",        "graph_T2_TICK",       "graph_T3_TICK",
        "graph_T4_TICK",      "graph_T1T2_TICK",      "graph_T3T4_TICK",     "graph_BACK",
        "graph_T1Hi_TICK",    "graph_T2Hi_TICK",      "graph_T3Hi_TICK",     "graph_T4Hi_TICK",
        "graph_T1Lo_TICK",    "graph_T2Lo_TICK",      "graph_T3Lo_TICK",     "graph_T4Lo_TICK",
        "graph_TitleRename",  "graph_mainTitleCheck", "graph_subTitleCheck", "graph_TicksizeCheck",
        "Graph_XYColor",      "Graph_GridColor",      "Graph_T1Color",       "Graph_T2Color",
        "Graph_T3Color",      "Graph_T4Color",        "Graph_T1T2Color",     "Graph_T3T4Color",
        "Graph_PictureColor", "Graph_T1HiColor",      "Graph_T2HiColor",     "Graph_T3HiColor",
        "Graph_T4HiColor",    "Graph_T1LoColor",      "Graph_T2LoColor",     "Graph_T3LoColor",
        "Graph_T4LoColor",    "Graph_MainTitle",      "Graph_SubTitle",      "Graph_TFontName",
        "Graph_TFontSize",    "Graph_Ticksize",       "Tabular_MaxColor",    "Tabular_MinColor",
        "Tabular_BackColor",  "Tabular_RowColor",     "Tabular_Max",         "Tabular_Min",
        "Tabular_GridLine",   "Tabular_GridFlat",     "Tabular_GridInset",   "Tabular_GridRaised",
        "Tabular_FontName",   "Tabular_FontSize",     "setup_autoScan",      "setup_seleport",
        "setup_comp"};
    // Entries point into kKeys, which is const and lives for the whole program, so the pointers
    // stay valid.
    std::vector<const SettingKey*> out;
    for (const char* name : order)
        out.push_back(byName(name));
    return out;
}

// The whole text as a number, rounded to a 32-bit integer; nullopt when it is none.
std::optional<int32_t> wholeNumber(const QString& text) {
    double v = 0;
    int32_t n = 0;
    if (!vb::ToDouble(text, v) || !vb::CLng(v, n)) return std::nullopt;
    return n;
}

// With the count, a system colour is accepted from 0x80000000 up to 0x80000018.
constexpr uint32_t kSystemColourFlag = 0x80000000u;
constexpr uint32_t kSystemColourCount = 25; // the classic table of plat::vbColor

} // namespace

const std::vector<SettingKey>& settingKeys() {
    return kKeys;
}

const std::vector<const SettingKey*>& settingWriteOrder() {
    // Function-local static: built on the first call only, and later calls return the same vector.
    static const std::vector<const SettingKey*> order = makeWriteOrder();
    return order;
}

// Compares only readName, without regard to case. The write names differ from the read names in
// case at most, so either spelling finds the key.
const SettingKey* findSettingKey(const QString& name) {
    for (const SettingKey& k : kKeys)
        if (name.compare(QLatin1String(k.readName), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

std::optional<uint32_t> colourFromStore(const QString& text) {
    const std::optional<int32_t> n = wholeNumber(text);
    if (!n) return std::nullopt;
    // The cast keeps the bits: the table's "-2147483641" becomes 0x80000007, which passes the
    // system-colour test below.
    const uint32_t v = uint32_t(*n);
    // A top byte of zero is an ordinary colour, so every value 0..0xFFFFFF is taken as it is.
    if ((v & 0xFF000000u) == 0) return v;
    // 0x80000019 fails here, because its low byte is 25. So does any other top byte, such as
    // 0x01000000.
    if ((v & 0xFFFFFF00u) == kSystemColourFlag && (v & 0xFF) < kSystemColourCount) return v;
    return std::nullopt;
}

QString colourToStore(uint32_t colour) {
    // The signed cast writes a system colour as a negative number, the form that colourFromStore
    // reads back.
    return QString::number(int32_t(colour));
}

std::optional<int> checkFromStore(const QString& text) {
    const std::optional<int32_t> n = wholeNumber(text);
    // The range is checked after rounding, so a stored "2.4" passes as 2.
    if (!n || *n < 0 || *n > 2) return std::nullopt;
    return int(*n);
}

std::optional<int16_t> portFromStore(const QString& text) {
    const std::optional<int32_t> n = wholeNumber(text);
    // The upper bound is kLastBoxPort - 1, which is 15, so indices run 0..15.
    if (!n || *n < 0 || *n > kLastBoxPort - 1) return std::nullopt;
    return int16_t(*n);
}

QString dateText(const QDate& day) {
    return vb::ShortDate(day);
}

QString mainTitleFromStore(const QString& stored) {
    // The cut counts UTF-16 units. If the last unit kept is a high surrogate, its low half was cut
    // off, so it is dropped and 18 units remain.
    QString title = stored.left(kMainTitleMax);
    if (!title.isEmpty() && title.back().isHighSurrogate()) title.chop(1);
    return title;
}

QString titleToStore(const QString& shown) {
    QString out;
    // The output is never longer than the input, so one reservation is enough.
    out.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        // "A\r\nB" and "A\nB" both give "A B". "A\r\rB" gives "A  B", because each CR without an
        // LF after it is a blank of its own.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // One blank for a CR LF pair as for a lone line break.
            if (c == QLatin1Char('\r') && i + 1 < shown.size() &&
                shown.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c.isHighSurrogate() && i + 1 < shown.size() &&
                   shown.at(i + 1).isLowSurrogate()) {
            // A valid pair is copied together, and i moves past the low half.
            out += c;
            out += shown.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

QString subTitleToStore(const QString& shown, const QDate& today) {
    const QString text = titleToStore(shown);
    // Only the comparison is trimmed; the text that is stored keeps its blanks.
    return vb::Trim(text) == dateText(today) ? QStringLiteral("True") : text;
}

QString storedTextCapped(const QString& stored) {
    // Same cut rule as the main title, with kStoredTextMax in place of kMainTitleMax.
    QString text = stored.left(kStoredTextMax);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    return text;
}

QString subTitleFromStore(const QString& stored, const QDate& today) {
    // "True" holds no date, so a sub title saved on one day loads as the date of the day it is
    // loaded.
    return stored == QLatin1String("True") ? dateText(today) : storedTextCapped(stored);
}

bool portBoxKeyAllowed(int key) {
    return key == 8 || (key >= '0' && key <= '9');
}

bool limitBoxKeyAllowed(int key) {
    // "-" and "." pass at any position, so "--1" can be typed; checkLimitBox's strict numeric test
    // refuses it when the box is left.
    return key == 8 || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

PortBoxCheck checkPortBox(const QString& text) {
    const QString low = QString::number(kFirstBoxPort);
    // Examples: "abc" and "5" give "8" with the message, "20" gives "16" with the message, "12"
    // stays with no message.
    if (!vb::IsNumericStrict(text)) return {low, true};
    const double v = vb::Val(text);
    if (v < kFirstBoxPort) return {low, true};
    if (v > kLastBoxPort) return {QString::number(kLastBoxPort), true};
    return {text, false};
}

int16_t derivePortIndex(int selectedOption, const QString& boxText, int16_t current) {
    // Any other option except 7, such as -1 or 9, returns `current` unchanged.
    if (selectedOption >= 0 && selectedOption <= 6) return int16_t(selectedOption);
    if (selectedOption != 7) return current;
    // Set again if CInt fails, so whatever CInt left in index is not returned. With option 7, box
    // "20" becomes "16" and gives 15; box "abc" becomes "8" and gives 7.
    int16_t index = kFirstBoxPort - 1;
    if (!vb::CInt(vb::Val(checkPortBox(boxText).text) - 1, index)) index = kFirstBoxPort - 1;
    return index;
}

QString rangeText(float value) {
    return vb::CStrSingle(value);
}

LimitBoxCheck checkLimitBox(const QString& own, const QString& other, bool hiBox, float rangeHi,
                            float rangeLo) {
    // A Hi box holding "abc" in a range 0..1372 gets "1372", with the message and no copy to the
    // panel.
    if (!vb::IsNumericStrict(own)) return {rangeText(hiBox ? rangeHi : rangeLo), true, false};

    QString text = own;
    // Ordering is done only when rangeHi > 0. With both ends 0, the clamps below turn any number
    // into the text of 0.
    if (rangeHi > 0) {
        // A partner box that never passed this check counts as its own end of the range.
        const double mine = vb::Val(own);
        const double theirs =
            vb::IsNumericStrict(other) ? vb::Val(other) : double(hiBox ? rangeLo : rangeHi);
        // The `!(<)` test moves equal values too. Hi "60" with Lo "60" becomes "61"; Hi "50" with
        // Lo "60" also becomes "61".
        if (hiBox && !(theirs < mine)) text = vb::CStrDouble(theirs + 1);
        // The mirror case for the Lo box: one below the Hi box whenever it is not already below
        // it.
        if (!hiBox && !(theirs > mine)) text = vb::CStrDouble(theirs - 1);
    }
    // Compared in single precision against the range ends: a Hi of "1400" in a range up to 1372
    // becomes "1372".
    if (float(vb::Val(text)) < rangeLo) text = rangeText(rangeLo);
    if (float(vb::Val(text)) > rangeHi) text = rangeText(rangeHi);
    return {text, false, true};
}

// ---- saving ----

QString storeFailureText(const plat::WriteError& error) {
    // Text id kSettingsNotSavedId from the user's language file.
    QString sentence = Module1.lang_text(kSettingsNotSavedId);
    // A user's language file copied before this text existed still gets a sentence.
    if (sentence.isEmpty())
        sentence = QStringLiteral("The settings could not be saved. They stay in force until the "
                                  "program ends, but the next start will not have them.");
    // The sentence, a line break, then the reason and the path of the settings file for
    // kSettingsApp.
    return sentence + QLatin1Char('\n') +
           files::write_failure_text(error, plat::SettingsFile(kSettingsApp));
}

void show_store_failure(const plat::WriteError& error) {
    // The text is also kept in Module1.msg_text before the box is shown.
    Module1.msg_text = storeFailureText(error);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
}

} // namespace velmora
