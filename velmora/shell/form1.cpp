#include "velmora/shell/form1.h"

#include "platform/inistore.h"
#include "platform/paths.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace velmora {

form1::form1() : plat::VbForm(QStringLiteral("form1")) {}

bool form1::DirWalk(const QString& pattern, const QString& folder, QStringList& found) {
    if (found.isEmpty()) found.append(QString());
    return walk(pattern, plat::Paths::fromWindows(folder), found, 0);
}

bool form1::walk(const QString& pattern, const QString& folder, QStringList& found, int depth) {
    QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable()) return false;
    if (depth < kMaxDepth) {
        const QFileInfoList subs =
            dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                              QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& sub : subs) {
            QCoreApplication::processEvents();
            // A sub-folder that cannot be read is skipped; the rest of the tree still counts.
            walk(pattern, sub.absoluteFilePath(), found, depth + 1);
        }
    }
    QString current = dir.path();
    if (current.size() > 1 && current.endsWith(QLatin1Char('/'))) current.chop(1);
    // Hidden files stay out, and the pattern ignores letter case.
    const QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(pattern),
        QRegularExpression::CaseInsensitiveOption);
    QDir all(current, QString(), QDir::Name | QDir::IgnoreCase, QDir::Files);
    for (const QFileInfo& f : all.entryInfoList()) {
        if (!re.match(f.fileName()).hasMatch()) continue;
        found.insert(found.size() - 1, (current == "/" ? QString() : current) + "/" + f.fileName());
    }
    return true;
}

bool form1::MakeDirPath(const QString& path) {
    QString p = plat::Paths::fromWindows(path);
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    for (int i = p.indexOf(QLatin1Char('/')); i >= 0; i = p.indexOf(QLatin1Char('/'), i + 1)) {
        QString prefix = p.left(i + 1);
        if (prefix == "/" || QFileInfo(prefix).isDir()) continue;
        if (!QDir().mkdir(prefix)) return false;
    }
    return true;
}

int32_t form1::systemLcid() { return lcidOfLocale(QLocale::system()); }

void form1::LanList() {
    QString stored = plat::GetSetting(QStringLiteral("regtest"), QStringLiteral("Velmora"),
                                      QStringLiteral("Lang_English"));
    bool ok = false;
    int32_t id = stored.trimmed().toInt(&ok);
    if (ok && id > 0) {
        Module1.lang_id = id;
    } else {
        Module1.lang_id = systemLcid();
        Module1.sys_lcid = QString::number(Module1.lang_id);
    }
    apply_language();
}

} // namespace velmora
