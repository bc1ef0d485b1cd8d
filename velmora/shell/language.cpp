/*
 * Maps the desktop's locale to Windows language ids, and those ids to menu names, Qt locales and
 * legacy text encodings. It also picks the folder that language files come from, loads one file
 * into Module1.lang_table and puts its texts on a window. load_language reads the chosen file and
 * fills any ids it lacks from the shipped copy, then replaces the table in one step.
 * apply_language then finds ids in window Tags, menu captions, toolbar action Tags and tooltips,
 * and swaps in the texts. Ids outside kFirstTextId..kLastTextId are ignored throughout.
 */
#include "velmora/shell/language.h"

#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/textcodec.h"
#include "platform/vbfmt.h"
#include "platform/vbform.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velmora {

namespace {

struct LcidName {
    int32_t id;
    const char* name;
};

// Names as the Language menu shows them: "_" for blanks, at most 22 characters.
constexpr LcidName kLcidNames[] = {
#include "velmora/shell/lcid_names.inc"
};

// A text that is a number as a whole, rounded to an id; 0 otherwise.
int wholeId(const QString& text) {
    double v = 0;
    // Text that is no number, or is infinite or NaN, gives 0, which validId rejects because the
    // range starts at kFirstTextId. A value such as " 1300.4 " rounds to 1300.
    if (!vb::ToDouble(vb::Trim(text), v) || !std::isfinite(v)) return 0;
    return int(std::nearbyint(v));
}

bool validId(int id) {
    return id >= kFirstTextId && id <= kLastTextId;
}

void setCaption(QObject* o, const QString& text) {
    // The first matching kind decides what is set, so a VbForm gets its caption. Objects of any
    // other kind are left unchanged.
    if (auto* form = qobject_cast<plat::VbForm*>(o))
        form->setCaption(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* t = qobject_cast<QTabWidget*>(o)) {
        // Only the current tab's text changes; set_Language fills the option window's tabs one by
        // one itself.
        if (t->currentIndex() >= 0) t->setTabText(t->currentIndex(), text);
    }
}

} // namespace

int32_t lcidOfLocale(const QLocale& locale) {
    struct Entry {
        QLocale::Language language;
        QLocale::Territory territory; // AnyTerritory: the language's main id
        int32_t lcid;
    };
    static const Entry table[] = {
        {QLocale::Chinese, QLocale::Taiwan, 1028},
        {QLocale::Chinese, QLocale::HongKong, 3076},
        {QLocale::Chinese, QLocale::Macau, 5124},
        {QLocale::Chinese, QLocale::Singapore, 4100},
        {QLocale::Chinese, QLocale::AnyTerritory, 2052},
        {QLocale::English, QLocale::UnitedKingdom, 2057},
        {QLocale::English, QLocale::Australia, 3081},
        {QLocale::English, QLocale::Canada, 4105},
        {QLocale::English, QLocale::AnyTerritory, 1033},
        {QLocale::Portuguese, QLocale::Portugal, 2070},
        {QLocale::Portuguese, QLocale::AnyTerritory, 1046},
        {QLocale::Spanish, QLocale::Mexico, 2058},
        {QLocale::Spanish, QLocale::AnyTerritory, 3082},
        {QLocale::French, QLocale::AnyTerritory, 1036},
        {QLocale::German, QLocale::AnyTerritory, 1031},
        {QLocale::Italian, QLocale::AnyTerritory, 1040},
        {QLocale::Japanese, QLocale::AnyTerritory, 1041},
        {QLocale::Korean, QLocale::AnyTerritory, 1042},
        {QLocale::Russian, QLocale::AnyTerritory, 1049},
        {QLocale::Ukrainian, QLocale::AnyTerritory, 1058},
        {QLocale::Dutch, QLocale::AnyTerritory, 1043},
        {QLocale::Polish, QLocale::AnyTerritory, 1045},
        {QLocale::Swedish, QLocale::AnyTerritory, 1053},
        {QLocale::Danish, QLocale::AnyTerritory, 1030},
        {QLocale::NorwegianBokmal, QLocale::AnyTerritory, 1044},
        {QLocale::Finnish, QLocale::AnyTerritory, 1035},
        {QLocale::Czech, QLocale::AnyTerritory, 1029},
        {QLocale::Hungarian, QLocale::AnyTerritory, 1038},
        {QLocale::Turkish, QLocale::AnyTerritory, 1055},
        {QLocale::Greek, QLocale::AnyTerritory, 1032},
        {QLocale::Hebrew, QLocale::AnyTerritory, 1037},
        {QLocale::Arabic, QLocale::AnyTerritory, 1025},
        {QLocale::Thai, QLocale::AnyTerritory, 1054},
        {QLocale::Vietnamese, QLocale::AnyTerritory, 1066},
    };
    // The first matching row wins, so each language's territory rows stand before its AnyTerritory
    // row. Chinese in Taiwan gives 1028, Chinese in China falls through to 2052, and an unlisted
    // language gives 1033.
    for (const Entry& e : table)
        if (e.language == locale.language() &&
            (e.territory == QLocale::AnyTerritory || e.territory == locale.territory()))
            return e.lcid;
    return 1033;
}

int leadingTextId(const QString& text) {
    const double v = std::nearbyint(vb::Val(text));
    // A long number is no text id; an int cannot even hold it.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return 0;
    return int(v);
}

int32_t Module1State::system_lang_id() const {
    return lcidOfLocale(QLocale::system());
}

QString lcidName(int32_t lcid) {
    for (const LcidName& e : kLcidNames)
        if (e.id == lcid) return QString::fromLatin1(e.name);
    // An unknown id gives an empty name, and so an empty caption on its Language menu item.
    return {};
}

QString qtLocaleOf(int32_t lcid) {
    // Only the two fixed Chinese languages get a Qt locale; every other id gives an empty one.
    switch (lcid) {
    case 1028:
        return QStringLiteral("zh_TW");
    case 2052:
        return QStringLiteral("zh_CN");
    default:
        return {};
    }
}

const char* legacyCodecOf(int32_t lcid) {
    // Picks the encoding assumed for a language file's bytes; ids not listed, English included,
    // get windows-1252.
    switch (lcid) {
    case 1028:
    case 3076:
    case 5124:
        return "Big5";
    case 2052:
    case 4100:
        return "GBK";
    case 1041:
        return "Shift_JIS";
    case 1042:
        return "EUC-KR";
    case 1049:
    case 1058:
    case 1026:
    case 1059:
    case 1071:
    case 1087:
    case 3098:
        return "windows-1251";
    default:
        return "windows-1252";
    }
}

QString userLanguageFolder() {
    return plat::Paths::join(plat::Paths::dataDir(), QStringLiteral("Language"));
}

QString languageFolder() {
    // The user's folder cannot always be made or read (the data folder's place taken by a
    // file, a read-only home); the shipped files then serve, so that the windows still get
    // their texts instead of bare ids.
    const QString program = plat::Paths::programDir();
    const QString candidates[] = {userLanguageFolder(),
                                  plat::Paths::join(program, QStringLiteral("Language")), program};
    for (const QString& folder : candidates) {
        const QFileInfo english(plat::Paths::join(folder, QStringLiteral("1033.txt")));
        // A folder counts only when its 1033.txt is a readable file and the folder itself can be
        // entered. The user's folder is tried first, then the shipped Language folder, then the
        // program folder.
        if (english.isFile() && english.isReadable() && QFileInfo(folder).isExecutable())
            return folder;
    }
    // When none qualifies the user's folder is still returned, and load_language may then find
    // nothing to read there.
    return candidates[0];
}

namespace {

// The entries of one language file into `table` (index id - kFirstTextId); `present` marks the
// ids the file has, also those it gives an empty text.
bool readLanguageFile(const QString& path, const QString& name,
                      decltype(Module1State::lang_table)& table, std::vector<bool>& present) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    bool numeric = false;
    int32_t lcid = name.toInt(&numeric);
    // A file named by a number is decoded with that language's encoding; any other name uses
    // English's.
    const QString text = plat::decodeText(bytes, legacyCodecOf(numeric ? lcid : 1033));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        int first = line.indexOf(QLatin1Char(';'));
        if (first < 0) continue;
        int second = line.indexOf(QLatin1Char(';'), first + 1);
        if (second < 0) continue;
        bool ok = false;
        int id = line.left(first).trimmed().toInt(&ok);
        // Lines without two separators, or with an id outside the table, are skipped.
        if (!ok || !validId(id)) continue;
        // The text is what lies between the first and second ";", untrimmed: "1300;Loading...;"
        // stores "Loading..." at index 299. A later line with the same id overwrites an earlier
        // one.
        table[size_t(id - kFirstTextId)] = line.mid(first + 1, second - first - 1);
        present[size_t(id - kFirstTextId)] = true;
    }
    return true;
}

} // namespace

bool load_language(const QString& folder, const QString& name, const QString& extension) {
    using Table = decltype(Module1State::lang_table);
    const QString path = plat::Paths::join(plat::Paths::fromWindows(folder), name + extension);
    // Filled apart: a file that cannot be read leaves the texts in use as they are.
    auto table = std::make_unique<Table>();
    std::vector<bool> present(table->size(), false);
    if (!readLanguageFile(path, name, *table, present)) return false;

    // A user's copy seeded by an older version lacks the texts added since: those come from the
    // file shipped with this version, so that no caption is left empty.
    const QString program = plat::Paths::programDir();
    const QString shipped =
        name == QStringLiteral("1033") && extension == QStringLiteral(".txt")
            ? plat::Paths::join(program, QStringLiteral("1033.txt"))
            : plat::Paths::join(plat::Paths::join(program, QStringLiteral("Language")),
                                name + extension);
    const bool complete = std::find(present.begin(), present.end(), false) == present.end();
    if (!complete &&
        QFileInfo(shipped).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        auto fresh = std::make_unique<Table>();
        std::vector<bool> freshPresent(fresh->size(), false);
        if (readLanguageFile(shipped, name, *fresh, freshPresent))
            for (size_t i = 0; i < table->size(); ++i)
                if (!present[i] && freshPresent[i]) (*table)[i] = std::move((*fresh)[i]);
    }
    // The whole table is replaced, so ids found in neither file become empty.
    Module1.lang_table = std::move(*table);
    return true;
}

void apply_language(plat::VbForm* window) {
    if (!window) return;
    auto text = [](int id) { return Module1.lang_text(id); };

    if (int id = wholeId(plat::tagOf(window)); validId(id)) window->setCaption(text(id));

    if (auto* main = qobject_cast<MainFm*>(window)) {
        // A menu caption is itself the id. Once it is replaced by a text it no longer reads as a
        // number, so a later pass leaves that item as it is.
        for (plat::VbMenu* m : main->menus().all())
            if (int id = wholeId(m->Caption()); validId(id)) m->setCaption(text(id));
    }

    const QList<QObject*> children = window->findChildren<QObject*>();
    for (QObject* o : children) {
        if (auto* bar = qobject_cast<QToolBar*>(o)) {
            // Toolbar actions are not widgets, so their Tags are read here. The toolbar's own
            // child widgets are still visited, since findChildren searches all levels.
            for (QAction* a : bar->actions())
                if (int id = wholeId(plat::tagOf(a)); validId(id)) a->setToolTip(text(id));
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (qobject_cast<QLabel*>(w)) {
            // A label's Tag must be a number as a whole, while other widgets' Tags are read
            // through leadingTextId.
            if (int id = wholeId(plat::tagOf(w)); validId(id)) setCaption(w, text(id));
        } else {
            if (int id = leadingTextId(plat::tagOf(w)); id > 0 && validId(id))
                setCaption(w, text(id));
        }
        // A tooltip that holds an id is replaced by its text, and the same applies once it reads
        // as text: it is not translated again.
        if (int id = leadingTextId(w->toolTip()); id > 0 && validId(id)) w->setToolTip(text(id));
    }
}

} // namespace velmora
