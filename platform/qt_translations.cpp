#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace plat {

namespace {
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}
} // namespace

bool useQtTranslations(const QString& locale) {
    if (QTranslator* old = installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    if (locale.isEmpty()) return true;
    // Owned by the application object, so it goes with it at the end of the program.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed() = translator;
    return true;
}

} // namespace plat
