/*
 * Builds the program's version block once and reads its FileVersion the way a version-resource
 * query does. The first translation's language and code page, as eight hex digits, name the string
 * table to search. TVersionInfo reads that text once in its constructor and writes it into the
 * bound label, both when the label is bound and again on Loaded.
 */
#include "kavex/main/versioninfo.h"

namespace kavex {

const VersionBlock& programVersionBlock() {
    // Built on the first call only; later calls return the same block.
    static const VersionBlock block = [] {
        VersionBlock b;
        b.translations.append({0x0404, 950});
        QMap<QString, QString> strings;
        for (const char* name : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright",
                                 "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"})
            strings.insert(QString::fromLatin1(name), QString());
        strings.insert(QStringLiteral("FileVersion"), QStringLiteral("4.4.0.0"));
        strings.insert(QStringLiteral("ProductVersion"), QStringLiteral("3.7.0.0"));
        // "040403B6" is 0x0404 followed by 950 (0x03B6) in hex, so readFileVersion finds this
        // table.
        b.stringTables.insert(QStringLiteral("040403B6"), strings);
        return b;
    }();
    return block;
}

QString fileVersionKey(uint16_t language, uint16_t codePage) {
    // Each value is padded to four hex digits and then upper-cased: 0x0404 and 950 give
    // "040403B6".
    const QString hex = QStringLiteral("%1%2")
                            .arg(language, 4, 16, QLatin1Char('0'))
                            .arg(codePage, 4, 16, QLatin1Char('0'))
                            .toUpper();
    return QStringLiteral("\\StringFileInfo\\") + hex + QStringLiteral("\\FileVersion");
}

QString readFileVersion(const std::optional<VersionBlock>& block) {
    if (!block || block->translations.isEmpty()) return {};
    const VersionBlock::Translation t = block->translations.first();
    // The table's key is the middle part of the query name.
    const QString key = fileVersionKey(t.language, t.codePage).section(u'\\', 2, 2);
    const auto table = block->stringTables.constFind(key);
    if (table == block->stringTables.constEnd()) return {};
    // value() gives an empty string when the table has no FileVersion.
    return table->value(QStringLiteral("FileVersion"));
}

TVersionInfo::TVersionInfo(QObject* owner)
    : TVersionInfo(owner, programVersionBlock()) {}

TVersionInfo::TVersionInfo(QObject* owner, const std::optional<VersionBlock>& block)
    : QObject(owner)
    , m_version(readFileVersion(block)) {
    setObjectName(QStringLiteral("VersionInfo1"));
}

void TVersionInfo::setFileVersionLabel(QLabel* label) {
    m_label = label;
    if (!label) return;
    label->setText(m_designing ? QStringLiteral("#File Version#") : m_version);
}

void TVersionInfo::Loaded() {
    if (m_label) m_label->setText(m_version);
}

} // namespace kavex
