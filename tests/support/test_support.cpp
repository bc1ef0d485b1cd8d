#include "test_support.h"

#include <QDir>
#include <QUuid>

namespace testing_support {

QString scratchRoot() {
    return qEnvironmentVariable("VELMORA_TEST_SCRATCH");
}

QString freshDir(const QString& name) {
    QString path = scratchRoot() + "/" + name + "-" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QDir().mkpath(path);
    return path;
}

} // namespace testing_support
