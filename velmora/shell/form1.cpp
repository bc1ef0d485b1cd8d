/*
 * Walks folder trees, creates folder paths one level at a time and runs the language step of the
 * start-up. LanList seeds the user's Language folder and collects its *.txt files through DirWalk.
 * It then fills Module1.lang_menu_lcid and the mnLan menu items, reads the stored language id and
 * hands over to set_Language, which loads the texts and applies them window by window. Throughout,
 * `found` ends in one empty element that is never a result.
 */
#include "velmora/shell/form1.h"

#include "platform/controls.h"
#include "platform/inistore.h"
#include "platform/paths.h"
#include "platform/qt_translations.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/language.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <cmath>

namespace velmora {

form1::form1()
    : plat::VbForm(QStringLiteral("form1")) {}

bool form1::DirWalk(const QString& pattern, const QString& folder, QStringList& found) {
    // The trailing empty element is the insertion point: walk inserts before the last element, so
    // results keep walk order and the empty one stays last.
    if (found.isEmpty()) found.append(QString());
    return walk(pattern, plat::Paths::fromWindows(folder), found, 0);
}

bool form1::walk(const QString& pattern, const QString& folder, QStringList& found, int depth) {
    QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable()) return false;
    // Sub-folders are visited before the folder's own files, so their matches come first; at
    // kMaxDepth only the folder's own files count.
    if (depth < kMaxDepth) {
        const QFileInfoList subs = dir.entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& sub : subs) {
            // Window messages run between sub-folders, so handlers may run in the middle of the
            // walk.
            QCoreApplication::processEvents();
            // A sub-folder that cannot be read is skipped; the rest of the tree still counts.
            walk(pattern, sub.absoluteFilePath(), found, depth + 1);
        }
    }
    QString current = dir.path();
    // A trailing "/" is dropped so the joined paths carry no double slash; the root keeps its
    // single "/" and is special-cased when joining below.
    if (current.size() > 1 && current.endsWith(QLatin1Char('/'))) current.chop(1);
    // Hidden files stay out, and the pattern ignores letter case.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QDir all(current, QString(), QDir::Name | QDir::IgnoreCase, QDir::Files);
    for (const QFileInfo& f : all.entryInfoList()) {
        if (!re.match(f.fileName()).hasMatch()) continue;
        // Example: found = [""], with /a holding y.txt and sub-folder b holding x.txt, ends as
        // ["/a/b/x.txt", "/a/y.txt", ""].
        found.insert(found.size() - 1, (current == "/" ? QString() : current) + "/" + f.fileName());
    }
    return true;
}

bool form1::MakeDirPath(const QString& path) {
    QString p = plat::Paths::fromWindows(path);
    // The added "/" makes the last level a prefix too: "/home/u/data" yields "/home/", "/home/u/"
    // and "/home/u/data/". These are created in that order because mkdir makes one level at a
    // time.
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    for (int i = p.indexOf(QLatin1Char('/')); i >= 0; i = p.indexOf(QLatin1Char('/'), i + 1)) {
        QString prefix = p.left(i + 1);
        if (prefix == "/" || QFileInfo(prefix).isDir()) continue;
        if (!QDir().mkdir(prefix)) return false;
    }
    return true;
}

int32_t form1::systemLcid() {
    return lcidOfLocale(QLocale::system());
}

QString form1::lcid_names(int32_t lcid) {
    return lcidName(lcid);
}

void form1::seedLanguageFolder() {
    // The data folder's Language folder gets the shipped English file, and every shipped
    // language it lacks, so that shipped and user-added languages both appear. A file the
    // user has there already is never replaced.
    const QString target = userLanguageFolder();
    const QString program = plat::Paths::programDir();
    // If the folder or the copy cannot be made, the file stays absent, and languageFolder then
    // falls back to the shipped folders.
    if (!Module1State::FileExists(plat::Paths::join(target, QStringLiteral("1033.txt")))) {
        MakeDirPath(target);
        QFile::copy(plat::Paths::join(program, QStringLiteral("1033.txt")),
                    plat::Paths::join(target, QStringLiteral("1033.txt")));
    }
    const QString shipped = plat::Paths::join(program, QStringLiteral("Language"));
    const QFileInfoList files =
        QDir(shipped).entryInfoList(QStringList{QStringLiteral("*.txt")}, QDir::Files);
    for (const QFileInfo& f : files) {
        QString dest = plat::Paths::join(target, f.fileName());
        if (QFileInfo::exists(dest)) continue;
        MakeDirPath(target);
        QFile::copy(f.absoluteFilePath(), dest);
    }
}

void form1::LanList() {
    MainFm& main = *forms::MainFm;
    QStringList found{QString()};
    // Items 0..2 are fixed as English, 1028 and 2052, and further languages start at item 3.
    Module1.lang_menu_lcid.fill(0);
    Module1.lang_menu_lcid[0] = 1033;
    Module1.lang_menu_lcid[1] = 1028;
    Module1.lang_menu_lcid[2] = 2052;
    m_nextLanItem = 3;

    seedLanguageFolder();
    DirWalk(QStringLiteral("*.txt"), languageFolder(), found);

    for (int i = 0; i + 1 < found.size(); ++i) {
        const QString& path = found.at(i);
        if (vb::Trim(path).isEmpty()) continue;
        QString name = QFileInfo(path).fileName();
        // Removes the four-character extension that the *.txt pattern matched, leaving the id
        // text, such as "1041" from "1041.txt".
        name.chop(4);
        if (name == "1028" || name == "1033" || name == "2052") continue;
        // Item 30 is the last slot of lang_menu_lcid, so at most 28 further languages are listed.
        // The three fixed ones are skipped above so they appear only once.
        if (m_nextLanItem > 30) break;
        bool ok = false;
        int32_t id = name.toInt(&ok);
        // A file whose name is no language id gives no usable item.
        if (!ok || id <= 0) continue;
        Module1.lang_menu_lcid[m_nextLanItem] = id;
        if (plat::VbMenu* item = main.menu(QStringLiteral("mnLan"), m_nextLanItem)) {
            item->setCaption(lcid_names(id));
            item->setVisible(true);
        }
        ++m_nextLanItem;
    }

    QString stored =
        plat::GetSetting(QStringLiteral("regtest"), QStringLiteral("Velmora"),
                         QStringLiteral("Lang_English"), QString::number(Module1.lang_id));
    double value = 0;
    // The stored value is read as a number and rounded. Text that is no number, or lies outside
    // int range, gives 0, which selects the desktop's language.
    Module1.lang_id = vb::ToDouble(vb::Trim(stored), value) && std::abs(value) < 2147483647.0
                          ? int32_t(std::nearbyint(value))
                          : 0;
    if (Module1.lang_id == 0) {
        Module1.sys_lcid = QString::number(Module1.system_lang_id());
        Module1.lang_id = Module1.sys_lcid.toInt();
    }

    const bool present = Module1State::FileExists(plat::Paths::join(
        languageFolder(), QString::number(Module1.lang_id) + QStringLiteral(".txt")));
    for (int i = 0; i <= 30; ++i) {
        plat::VbMenu* item = main.menu(QStringLiteral("mnLan"), i);
        if (!item) continue;
        // When the chosen language's file is present, the item holding its id is checked;
        // otherwise item 0 (English) is, the same fallback set_Language uses.
        item->setChecked(present ? Module1.lang_menu_lcid[i] == Module1.lang_id : i == 0);
    }
    set_Language();
}

void form1::set_Language() {
    const QString folder = languageFolder();
    const QString own = QString::number(Module1.lang_id);
    const bool present =
        Module1State::FileExists(plat::Paths::join(folder, own + QStringLiteral(".txt")));
    // Qt's own buttons and dialogs speak the language of the texts (English while its file is
    // missing); a missing translation of Qt's leaves them English.
    plat::useQtTranslations(qtLocaleOf(present ? Module1.lang_id : 1033));
    // Without the chosen file English is used, both for the texts and for Qt's translations.
    if (!load_language(folder, present ? own : QStringLiteral("1033"), QStringLiteral(".txt")))
        return; // no texts at all: the windows keep their design captions

    apply_language(&*forms::MainFm);
    apply_language(&*forms::FmGrid);
    apply_language(&*forms::frmGraph);
    apply_language(&*forms::frmgraph2);
    // These run after apply_language so they work on the new texts.
    forms::frmGraph->fitAutoBoxes();
    forms::frmgraph2->fitAutoBoxes();
    apply_language(&*forms::FmMo);
    for (int n = 0; n < 4; ++n) {
        apply_language(&*forms::FrmD_n(n));
        forms::FrmD_n(n)->fitLimitCaptions();
    }
    apply_language(&*forms::frmB);
    apply_language(&*forms::FrmB_2);
    apply_language(&*forms::fmOption);
    if (auto* tabs = forms::fmOption->findChild<QTabWidget*>(QStringLiteral("SSTab1"))) {
        // The tab widget's Tag holds the id of its first tab's text and tab i gets base + i, so a
        // Tag of 1200 gives tab 2 the text of 1202.
        int base = leadingTextId(plat::tagOf(tabs));
        for (int i = 0; i < tabs->count(); ++i)
            if (base > 0) tabs->setTabText(i, Module1.lang_text(base + i));
    }
    apply_language(&*forms::frmAbout);
}

} // namespace velmora
