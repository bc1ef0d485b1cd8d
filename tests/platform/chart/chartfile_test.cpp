// Graph files: the length envelope, our versioned block, and every way a file is refused.
#include "platform/chart/chartfile.h"

#include "platform/safefile.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// A chart with something in every part of the state. Distinct numbers mark the places the
// rejection tests patch.
ChartState fullChart() {
    ChartState s;
    s.setSubsets(4);
    s.setPoints(5);
    for (int sub = 0; sub < 4; ++sub)
        for (int p = 0; p < 5; ++p) {
            // X is a day count, so adding p / 86400.0 places the points of a subset one second
            // apart on the same day.
            s.setX(sub, p, 45383.5 + p / 86400.0);
            s.setY(sub, p, 20.0 + sub + p / 10.0);
        }
    // 9999 is the Y that ChartState treats as not plotted by default. The round trip must keep it
    // as an ordinary stored value and not drop it.
    s.setY(2, 3, 9999.0);
    // A NaN X must come back as NaN. The later equality check relies on ChartState comparing NaN
    // equal to NaN.
    s.setX(3, 4, std::nan(""));
    s.lineGapThreshold = 1e20;
    s.dateTimeX = true;
    s.xScaleControl = ScaleControl::ManualMinAndMax;
    s.manualMinX = 45383.5;
    s.manualMaxX = 45383.6;
    s.xAxisLabel = QStringLiteral("Time");
    for (int a = 0; a < 4; ++a) {
        s.setMultiAxesSubsets(a, 1);
        s.setMultiAxesProportion(a, 0.25);
        s.setManualScaleControlY(a, ScaleControl::ManualMinAndMax);
        s.setManualMinY(a, -10);
        s.setManualMaxY(a, 50);
        s.setSubsetLabel(a, QStringLiteral("T%1").arg(a + 1));
    }
    s.setYAxisLabel(2, QStringLiteral("°C"));
    s.setSubsetColor(1, QColor(0, 255, 255));
    s.mainTitle = QStringLiteral("MAINTITLE");
    s.subTitle = QStringLiteral(" ");
    s.deskColor = QColor(192, 192, 192);
    s.graphBackColor = QColor(0, 0, 0);
    s.graphForeColor = QColor(0, 128, 0);
    s.textColor = QColor(10, 20, 30, 40);
    s.labelFont = ChartFont{QStringLiteral("Tahoma"), 8.5, true, true};
    s.gridStyle = GridStyle::Dot;
    s.legendLocation = LegendLocation::Bottom;
    s.plottingMethod = PlottingMethod::PointsPlusLine;
    s.lineWidth = 2;
    s.axisSeparator = AxisSeparator::ThickLine;
    s.zoomMode = ZoomMode::Horizontal;
    // 0x1234 serves as a marker. The rejection test finds its four little-endian bytes with
    // offsetOf to reach the annotation flag and count stored next to it.
    s.graphAnnotationTextSize = 0x1234;
    s.allowGraphAnnotHotSpots = true;
    // Indices 4 and 9 leave gaps, so the file has to carry sparse annotation indices rather than a
    // dense list.
    s.setGraphAnnotation(4, {AnnotationType::Cross, 45383.55, 21.0, {}, QColor(255, 0, 0)});
    s.setGraphAnnotation(9, {AnnotationType::None, 45383.56, 22.0, QStringLiteral("peak"), {}});
    s.showVertLineAnnotations = true;
    s.lineAnnotationTextSize = 80;
    s.setVertLineColor(0, QColor(0, 0, 255));
    s.setVertLine(1, {45383.57, QStringLiteral("cursor"), QColor(255, 0, 0), VertLineStyle::Dash});
    s.table.show = true;
    s.table.setSize(15, 2);
    s.table.setText(0, 0, QStringLiteral("Start Time:"));
    s.table.setText(3, 1, QStringLiteral("25.5@2024/04/01 12:00:10"));
    s.table.setColor(3, 1, QColor(255, 0, 0, 255));
    s.table.x = 550;
    s.table.y = 50;
    s.table.movable = true;
    // An alpha of 129 checks that the table's back colour keeps its alpha channel through the
    // file.
    s.table.backColor = QColor(255, 255, 255, 129);
    s.table.border = TableBorder::Inset;
    // 0x0ABC is the marker that locates the table's row and column counts, which the rejection
    // test patches.
    s.table.textSize = 0x0ABC;
    return s;
}

// A state that no file should produce, to see that failed reads leave the target alone.
ChartState sentinel() {
    // Seven points with a Y in the last one. If a failed decode replaced even part of the target,
    // comparing with a fresh sentinel() would catch it.
    ChartState s;
    s.mainTitle = QStringLiteral("untouched");
    s.setPoints(7);
    s.setY(0, 6, 42.0);
    return s;
}

// Offset in the file of the first occurrence of a 32-bit little-endian value.
qsizetype offsetOf(const QByteArray& file, uint32_t value) {
    // Bytes go least significant first, so 0x1234 is searched as 34 12 00 00. indexOf gives -1
    // when the value is absent, which the callers' ASSERT_GT catches.
    char le[4];
    for (int i = 0; i < 4; ++i)
        le[i] = char((value >> (8 * i)) & 0xFF);
    return file.indexOf(QByteArray(le, 4));
}

// Overwrites four existing bytes in place, least significant first. The caller must keep at + 3
// inside the array.
void putU32(QByteArray& file, qsizetype at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Builds the outer envelope, a 4-byte little-endian length N followed by N bytes. "KVXG" becomes
// 04 00 00 00 KVXG, 8 bytes in all.
QByteArray withLength(QByteArray block) {
    QByteArray f(4, '\0');
    putU32(f, 0, uint32_t(block.size()));
    return f + block;
}

TEST(GraphFile, RoundTripGivesTheSameChartAndTheFileIsNPlus4Bytes) {
    const ChartState s = fullChart();
    const QString path = testing_support::freshDir("chartfile") + "/run1.ghf";
    ASSERT_EQ(saveGraphFile(path, s), GraphFileStatus::Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 4);
    uint32_t n = 0;
    // A plain memcpy reads N the way the file stores it only on a little-endian host.
    std::memcpy(&n, bytes.constData(), 4); // little-endian on this machine, as in the file
    EXPECT_EQ(qsizetype(n) + 4, bytes.size());
    // Our block starts with the four-byte magic, right after the length.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("KVXG"));

    // Loading into a sentinel rather than a default state shows that a successful load replaces
    // every field, including the point count and title.
    ChartState back = sentinel();
    ASSERT_EQ(loadGraphFile(path, back), GraphFileStatus::Ok);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(std::isnan(back.x(3, 4)));
    // Y is stored as a float, so the comparison is against 9999.0f.
    EXPECT_EQ(back.y(2, 3), 9999.0f);
    EXPECT_EQ(back.table.text(3, 1), "25.5@2024/04/01 12:00:10");
    EXPECT_EQ(back.yAxis(2).label, QStringLiteral("°C"));
    EXPECT_EQ(back.textColor.alpha(), 40);
}

TEST(GraphFile, TemplateKeepsSettingsAndMarksButNoData) {
    const ChartState s = fullChart();
    const QString path = testing_support::freshDir("charttemplate") + "/graph.ghf";
    ASSERT_EQ(saveGraphTemplate(path, s), GraphFileStatus::Ok);
    // The template is smaller than the full encoding because the points are dropped.
    EXPECT_LT(QFileInfo(path).size(), encodeGraphFile(s).size());
    ChartState t = sentinel();
    ASSERT_EQ(loadGraphFile(path, t), GraphFileStatus::Ok);
    EXPECT_EQ(t.subsets(), 4);
    // The subset count survives while the points go to zero, so the template still sets up four
    // channels.
    EXPECT_EQ(t.points(), 0);
    EXPECT_EQ(t.axisCount(), 4);
    EXPECT_EQ(t.subsetLabel(3), "T4");
    EXPECT_EQ(t.graphAnnotation(4).type, AnnotationType::Cross);
    // The MAX/MIN table shows the figures of one recording: hidden and emptied, or every new
    // graph would show them.
    ASSERT_TRUE(s.table.show);
    EXPECT_FALSE(t.table.show);
    EXPECT_EQ(t.table.text(3, 1), "");
    // The template equals the chart it came from minus its points and the table's texts.
    ChartState expected = s;
    // Builds the expected template by hand, with points removed and the table hidden and emptied,
    // while every other setting stays as saved.
    expected.setPoints(0);
    expected.table.show = false;
    for (int r = 0; r < expected.table.rows(); ++r)
        for (int c = 0; c < expected.table.columns(); ++c)
            expected.table.setText(r, c, QString());
    EXPECT_EQ(t, expected);
}

TEST(GraphFile, BytesAfterTheBlockAreNotRead) {
    // Bytes past the N named by the length prefix are ignored. Compare "junk inside the block"
    // below, where the extra bytes are counted in N and the file is refused.
    const QByteArray file = encodeGraphFile(fullChart()) + QByteArray("trailing junk");
    ChartState out = sentinel();
    EXPECT_EQ(decodeGraphFile(file, out), GraphFileStatus::Ok);
    EXPECT_EQ(out, fullChart());
}

TEST(GraphFile, EveryDamagedOrForeignFileIsRefusedAndChangesNothing) {
    // good is the full file and block is the same without its 4-byte length, for rebuilding
    // envelopes around altered blocks.
    const QByteArray good = encodeGraphFile(fullChart());
    const QByteArray block = good.mid(4);
    struct Case {
        const char* what;
        QByteArray file;
        GraphFileStatus expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", QByteArray(), GraphFileStatus::TooShort});
    // Fewer than four bytes cannot even hold the length.
    cases.push_back({"three bytes", QByteArray("\x05\0\0", 3), GraphFileStatus::TooShort});
    {
        QByteArray f = good;
        // N one larger than the bytes that follow, and then N at its largest, both fail the
        // envelope check before the block is read.
        putU32(f, 0, uint32_t(block.size() + 1));
        cases.push_back({"N one beyond the file", f, GraphFileStatus::BadLength});
        putU32(f, 0, 0xFFFFFFFFu);
        cases.push_back({"N of 4 GiB", f, GraphFileStatus::BadLength});
    }
    // A zero-length block has no magic, so it counts as not ours rather than damaged.
    cases.push_back({"N of 0", QByteArray(4, '\0'), GraphFileStatus::Foreign});
    // A well-formed envelope holding another program's block is Foreign, not Corrupt.
    cases.push_back({"the old chart engine's block",
                     withLength(QByteArray("\x10\x27\x00\x00PEGRAPH-STATE", 17)),
                     GraphFileStatus::Foreign});
    {
        QByteArray f = good;
        // Offset 4 is the first magic byte. Changing only its case already makes the file foreign.
        f[4] = 'k';
        cases.push_back({"bad magic", f, GraphFileStatus::Foreign});
    }
    // Correct magic followed by nothing is our format cut short, so it reports Corrupt.
    cases.push_back({"magic without a version", withLength("KVXG"), GraphFileStatus::Corrupt});
    {
        QByteArray f = good;
        // Offset 8 is the first byte after the magic, where the version sits. One above
        // kGraphFileVersion is refused as too new.
        f[8] = char(kGraphFileVersion + 1);
        cases.push_back({"future version", f, GraphFileStatus::FutureVersion});
        // Version 0 is never written, so it means damage and not an unknown future format.
        f[8] = 0;
        cases.push_back({"version 0", f, GraphFileStatus::Corrupt});
    }
    {
        // Subsets and points follow the version (file offsets 10 and 14).
        QByteArray f = good;
        // One subset over kChartMaxSubsets is refused even though the rest of the bytes are
        // intact.
        putU32(f, 10, uint32_t(kChartMaxSubsets + 1));
        cases.push_back({"absurd subset count", f, GraphFileStatus::Corrupt});
        f = good;
        // This count passes the limits, so it is refused only because the bytes left cannot hold
        // that many points.
        putU32(f, 14, 3'000'000u); // allowed by the limits, but the bytes are not there
        cases.push_back({"point count beyond the bytes", f, GraphFileStatus::Corrupt});
        f = good;
        // Read as a signed 32-bit count, all ones is -1.
        putU32(f, 14, 0xFFFFFFFFu);
        cases.push_back({"negative point count", f, GraphFileStatus::Corrupt});
    }
    {
        QByteArray f = good;
        const qsizetype at = offsetOf(f, 0x1234); // graph annotation text size, flag, count
        ASSERT_GT(at, 0);
        // The marker holds 4 bytes and a flag follows as 1 byte, so the annotation count starts 5
        // bytes after the marker.
        putU32(f, at + 5, 900'000u);
        cases.push_back({"annotation count beyond the bytes", f, GraphFileStatus::Corrupt});
    }
    {
        QByteArray f = good;
        const qsizetype at = offsetOf(f, 0x0ABC); // table text size, then rows and columns
        ASSERT_GT(at, 0);
        // Rows follow the table text-size marker at +4 and columns at +8.
        putU32(f, at + 4, uint32_t(kChartMaxTableRows + 1));
        cases.push_back({"absurd table rows", f, GraphFileStatus::Corrupt});
        f = good;
        // 0x80000000 is the most negative 32-bit signed value.
        putU32(f, at + 8, 0x80000000u);
        cases.push_back({"negative table columns", f, GraphFileStatus::Corrupt});
    }
    {
        QByteArray f = good;
        // A text is stored as a 4-byte length followed by its bytes, so the title's length starts
        // 4 bytes before "MAINTITLE".
        const qsizetype at = f.indexOf("MAINTITLE") - 4;
        ASSERT_GT(at, 0);
        putU32(f, at, 0x7FFFFFFFu);
        cases.push_back({"text length beyond the bytes", f, GraphFileStatus::Corrupt});
    }
    {
        QByteArray f = good;
        // The byte just before the marker is a flag. Any value other than 0 or 1 is refused.
        const qsizetype at = offsetOf(f, 0x1234) - 1; // the "show annotations" flag
        f[at] = 7;
        cases.push_back({"flag byte neither 0 nor 1", f, GraphFileStatus::Corrupt});
    }
    // Removing the last three bytes and fixing N to match leaves a valid envelope around a
    // truncated block.
    cases.push_back(
        {"block cut short", withLength(block.left(block.size() - 3)), GraphFileStatus::Corrupt});
    // Here the extra bytes are counted in N, so the decoder must consume exactly the block and
    // refuses any leftover.
    cases.push_back(
        {"junk inside the block", withLength(block + QByteArray("xx")), GraphFileStatus::Corrupt});

    // Each case decodes into a fresh sentinel, so one case's partial writes cannot hide another's.
    // Every status also needs a message for the user.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartState out = sentinel();
        EXPECT_EQ(decodeGraphFile(c.file, out), c.expected);
        EXPECT_EQ(out, sentinel());
        EXPECT_FALSE(graphFileStatusText(c.expected).isEmpty());
    }
}

TEST(GraphFile, DiskFailuresAreReportedAndLeaveTheChartAlone) {
    const QString dir = testing_support::freshDir("chartfile-disk");
    ChartState out = sentinel();
    EXPECT_EQ(loadGraphFile(dir + "/missing.ghf", out), GraphFileStatus::CannotOpen);
    EXPECT_EQ(saveGraphFile(dir + "/no/such/folder/x.ghf", fullChart()),
              GraphFileStatus::CannotWrite);
    EXPECT_EQ(out, sentinel());

    // A file that fails to save leaves the previous one intact.
    const QString path = dir + "/keep.ghf";
    ASSERT_EQ(saveGraphFile(path, fullChart()), GraphFileStatus::Ok);
    // Removes write permission from the folder, which holds the file saved just before.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const GraphFileStatus second = saveGraphFile(path, sentinel());
    // Write permission is restored before the ASSERT below, which would return early and leave the
    // folder unwritable.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // When the save still succeeds, as it does for root, nothing about failure can be checked.
    if (second != GraphFileStatus::Ok) { // root ignores folder permissions
        EXPECT_EQ(second, GraphFileStatus::CannotWrite);
        ASSERT_EQ(loadGraphFile(path, out), GraphFileStatus::Ok);
        EXPECT_EQ(out, fullChart());
    }
}

TEST(GraphFile, AFullDiskOrAFolderInTheWayChangesNoFileAndLeavesNoOtherBehind) {
    // A small mounted disk, if one is available, gives a real full disk. Otherwise a fresh folder
    // is used and the save is told it has no space left.
    testing_support::SmallDisk disk(QStringLiteral("chartfile"));
    const QString dir = disk.mounted() ? disk.path() : testing_support::freshDir("chartfile-full");
    const QString path = dir + "/keep.ghf";
    ASSERT_EQ(saveGraphFile(path, fullChart()), GraphFileStatus::Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    if (disk.mounted())
        disk.fill();
    else
        setSafeFileSpaceForTests(0);

    // A full save, a template save, and a save to a new name must all fail.
    EXPECT_EQ(saveGraphFile(path, sentinel()), GraphFileStatus::CannotWrite);
    EXPECT_EQ(saveGraphTemplate(path, sentinel()), GraphFileStatus::CannotWrite);
    EXPECT_EQ(saveGraphFile(dir + "/new.ghf", sentinel()), GraphFileStatus::CannotWrite);
    // Reset right after the failing saves, before the old file is read back.
    setSafeFileSpaceForTests(-1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    const QStringList left =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only keep.ghf may remain. Neither new.ghf nor any other leftover from the failed saves may
    // stay behind.
    EXPECT_EQ(left.filter(QStringLiteral(".ghf")), QStringList{"keep.ghf"});
    // On the mounted disk the filler file that used up the space is the second entry.
    EXPECT_EQ(left.size(), disk.mounted() ? 2 : 1) << left.join(u' ').toStdString(); // + filler

    // A folder where the file should be is refused and stays a folder.
    const QString folder = testing_support::freshDir("chartfile-folder") + "/run.ghf";
    // A folder with the target's name sits where the file would go.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(saveGraphFile(folder, fullChart()), GraphFileStatus::CannotWrite);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
