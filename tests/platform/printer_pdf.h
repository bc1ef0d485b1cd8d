#pragma once

// Reading back what the printer wrote in PDF mode, with poppler's command-line tools
// (poppler-utils, installed by scripts/deps.sh), and a fixture that turns PDF mode on for a
// test and gives the printer object a fresh start. Set VELMORA_PRINTOUT_DIR to keep the
// printed documents.

#include "platform/printer.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace printer_pdf {

// Output of a poppler tool; a missing tool fails the test that asked.
inline QByteArray run(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing: run scripts/deps.sh (poppler-utils)";
        return {};
    }
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed on " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The font's ligatures come back as single characters; spelt out again here.
inline QString spellLigatures(QString t) {
    static const char* const kSpelt[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    for (int i = 0; i < 7; ++i)
        t.replace(QChar(0xFB00 + i), QLatin1String(kSpelt[i]));
    return t;
}

// The text of the whole document (pages end with a form feed), or of one page (from 1).
inline QString text(const QString& pdf, int page = 0, bool layout = false) {
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << pdf << QStringLiteral("-");
    return spellLigatures(QString::fromUtf8(run(QStringLiteral("pdftotext"), args)));
}

// The lines of one page's text in reading order, blank lines dropped.
inline QStringList lines(const QString& pdf, int page, bool layout = true) {
    QStringList out;
    for (const QString& l : text(pdf, page, layout).split(QLatin1Char('\n'))) {
        QString t = l;
        t.remove(QLatin1Char('\f'));
        if (!t.trimmed().isEmpty()) out << t;
    }
    return out;
}

inline int pageCount(const QString& pdf) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Page {
    double width = 0; // points
    double height = 0;
};

struct Word {
    int page = 0; // from 1
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top left
};

struct Layout {
    QList<Page> pages;
    QList<Word> words;
    // The first word with this text (on `page` when given).
    std::optional<Word> find(const QString& t, int page = 0) const {
        for (const Word& w : words)
            if (w.text == t && (page == 0 || w.page == page)) return w;
        return std::nullopt;
    }
};

// Every word with its box, from pdftotext -bbox.
inline Layout layout(const QString& pdf) {
    Layout out;
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    static const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const auto m = pageRe.match(line); m.hasMatch()) {
            out.pages.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
        } else if (const auto w = wordRe.match(line); w.hasMatch()) {
            QString t = spellLigatures(w.captured(5));
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            out.words.append({int(out.pages.size()), t, w.captured(1).toDouble(),
                              w.captured(2).toDouble(), w.captured(3).toDouble(),
                              w.captured(4).toDouble()});
        }
    }
    return out;
}

// One page rendered at `dpi`.
inline QImage pageImage(const QString& pdf, int page, int dpi) {
    const QString base = testing_support::freshDir(QStringLiteral("pdfpage")) + "/page";
    run(QStringLiteral("pdftoppm"),
        {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
         QString::number(page), "-singlefile", pdf, base});
    return QImage(base + ".png");
}

// The documents written to the folder, in order.
inline QStringList documents(const QString& dir) {
    QStringList out;
    for (const QString& name :
         QDir(dir).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name))
        out << QDir(dir).filePath(name);
    return out;
}

constexpr double kPointsPerTwip = 1.0 / 20.0;

} // namespace printer_pdf

// PDF mode into a fresh folder for as long as it lives, the printer object at its start, and
// afterwards the real list of printers and the old PDF setting again.
class PdfMode {
public:
    PdfMode()
        : m_had(qEnvironmentVariableIsSet(plat::PrinterService::kPdfDirVariable))
        , m_old(qgetenv(plat::PrinterService::kPdfDirVariable))
        , dir(testing_support::freshDir(QStringLiteral("printouts"))) {
        qputenv(plat::PrinterService::kPdfDirVariable, dir.toUtf8());
        plat::PrinterService::instance().setInstalledPrinters(std::nullopt);
        plat::Printer().reset();
    }
    ~PdfMode() {
        keepDocuments();
        if (m_had)
            qputenv(plat::PrinterService::kPdfDirVariable, m_old);
        else
            qunsetenv(plat::PrinterService::kPdfDirVariable);
        plat::PrinterService::instance().setInstalledPrinters(std::nullopt);
        plat::Printer().reset();
    }
    PdfMode(const PdfMode&) = delete;
    PdfMode& operator=(const PdfMode&) = delete;

    QStringList documents() const { return printer_pdf::documents(dir); }

private:
    // With VELMORA_PRINTOUT_DIR set, the documents are kept there to be looked at, named after
    // the test that printed them.
    void keepDocuments() const {
        const QString keep = qEnvironmentVariable("VELMORA_PRINTOUT_DIR");
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (keep.isEmpty() || !test) return;
        QDir().mkpath(keep);
        for (const QString& doc : documents())
            QFile::copy(doc, QDir(keep).filePath(QString::fromUtf8(test->name()) + "-" +
                                                 QFileInfo(doc).fileName()));
    }

    bool m_had;
    QByteArray m_old;

public:
    const QString dir;
};

class PdfPrinting : public ::testing::Test {
protected:
    QStringList documents() const { return pdf.documents(); }

    PdfMode pdf;
    const QString& pdfDir = pdf.dir;
};
