// Test entry: headless Qt, private settings/data folders, so no test touches the user's files,
// a fixed set of fonts and Qt's own style, so no measured or drawn layout depends on what the
// machine has installed or its user has chosen.
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#ifndef VELMORA_TEST_FONT_CACHE
#error "VELMORA_TEST_FONT_CACHE names the font cache folder the test processes share"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_STYLE_OVERRIDE");
    QTemporaryDir scratch;
    qputenv("VELMORA_TEST_SCRATCH", scratch.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (scratch.path() + "/runtime").toUtf8());
    QDir().mkpath(scratch.path() + "/runtime");
    QFile::setPermissions(scratch.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString fontError;
    if (!testing_support::useTestFonts(scratch.path(), QString::fromUtf8(VELMORA_TEST_FONT_CACHE),
                                       &fontError)) {
        std::fprintf(stderr, "test fonts: %s\n", fontError.toLocal8Bit().constData());
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
