#pragma once

#include <QString>
#include <ostream>

// gtest prints a QString as raw bytes otherwise.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace testing_support {

// The scratch folder that the test run uses as XDG_CONFIG_HOME / XDG_DATA_HOME parent.
QString scratchRoot();

// A fresh, empty folder under the scratch root.
QString freshDir(const QString& name);

} // namespace testing_support
