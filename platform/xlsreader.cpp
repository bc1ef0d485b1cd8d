#include "platform/xlsreader.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

namespace {

// The first bytes of every compound file, which an .xls is.
const QByteArray kCompoundMagic = QByteArray::fromHex("D0CF11E0A1B11AE1");
// A zip archive, which an .xlsx is.
const QByteArray kZipMagic = QByteArray("PK\x03\x04", 4);

// ---- what the reading process sends back ----
// 'X', the status (int32); when Ok the rows (uint32) and columns (uint16), then one entry per
// cell that is not empty: its type (uint8, 1..6), row (uint32), column (uint16), number
// (double) and text (uint32 byte count, UTF-8 bytes); a type of 0 ends the list.
constexpr char kMagic = 'X';

// Room the reading process may take on top of what it inherits.
constexpr rlim_t kChildExtraMemory = rlim_t(2) << 30;

void put(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}
template <class T> void put(std::string& out, T v) {
    put(out, &v, sizeof v);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Caps the address space of the reading process, so that a file that makes the library
// allocate without end fails there instead of starving the machine.
void limitMemory() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return;
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = rlim_t(pages) * rlim_t(pageSize) + kChildExtraMemory;
    setrlimit(RLIMIT_AS, &lim);
}

// A damaged file may well crash the library; that is what the reading process is for. It then
// dies of the signal at once: no core file, and no report of a crash handler (a sanitizer's)
// on the terminal, where the user would take it for the program's own crash.
void crashQuietly() {
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::signal(sig, SIG_DFL);
    rlimit none{};
    setrlimit(RLIMIT_CORE, &none);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
    }
}

// The reading process: nothing of Qt, only the library and plain system calls.
[[noreturn]] void readInChild(const char* path, int fd, int seconds) {
    crashQuietly();
    limitMemory();
    alarm(unsigned(seconds) + 1); // a backstop; the parent stops it first
    std::string out;
    out.push_back(kMagic);
    const void* h = nullptr;
    const int rc = freexl_open(path, &h);
    auto finish = [&](XlsReader::Status s) {
        if (h) freexl_close(h);
        std::string msg;
        msg.push_back(kMagic);
        put(msg, int32_t(s));
        writeAll(fd, msg);
        _exit(0);
    };
    // The library may also report success without a handle for a damaged string table.
    if (rc != FREEXL_OK || !h)
        finish(rc == FREEXL_FILE_NOT_FOUND ? XlsReader::Status::Unreadable
                                           : XlsReader::Status::Damaged);
    unsigned int value = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED)
        finish(XlsReader::Status::Protected);
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value < 1 ||
        freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        finish(XlsReader::Status::Damaged);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        finish(XlsReader::Status::Damaged);
    put(out, int32_t(XlsReader::Status::Ok));
    put(out, uint32_t(rows));
    put(out, uint16_t(cols));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            uint8_t type = 0;
            double number = 0;
            const char* text = nullptr;
            switch (v.type) {
            case FREEXL_CELL_INT:
                type = XlsReader::Cell::Int;
                number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                type = XlsReader::Cell::Double;
                number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                type = XlsReader::Cell::Text;
                text = v.value.text_value;
                break;
            case FREEXL_CELL_DATE:
                type = XlsReader::Cell::Date;
                text = v.value.text_value;
                break;
            case FREEXL_CELL_DATETIME:
                type = XlsReader::Cell::DateTime;
                text = v.value.text_value;
                break;
            case FREEXL_CELL_TIME:
                type = XlsReader::Cell::Time;
                text = v.value.text_value;
                break;
            default:
                continue;
            }
            const uint32_t length = text ? uint32_t(std::strlen(text)) : 0;
            put(out, type);
            put(out, uint32_t(r));
            put(out, uint16_t(c));
            put(out, number);
            put(out, length);
            if (length) put(out, text, length);
        }
    }
    put(out, uint8_t(0));
    freexl_close(h);
    _exit(writeAll(fd, out) ? 0 : 1);
}

// Everything the reading process wrote, until it closes the pipe or the time is up.
bool readAll(int fd, int timeLimitMs, QByteArray& out) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeLimitMs);
    char buf[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, n);
    }
}

// Reads values from the reply, refusing to run past its end.
class Reply {
public:
    explicit Reply(const QByteArray& b)
        : m_b(b) {}
    template <class T> bool get(T& v) {
        if (m_b.size() - m_pos < qsizetype(sizeof v)) return false;
        std::memcpy(&v, m_b.constData() + m_pos, sizeof v);
        m_pos += qsizetype(sizeof v);
        return true;
    }
    bool bytes(uint32_t n, QByteArray& v) {
        if (m_b.size() - m_pos < qsizetype(n)) return false;
        v = m_b.mid(m_pos, n);
        m_pos += n;
        return true;
    }

private:
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

} // namespace

QDate XlsReader::Cell::date() const {
    if (type != Date && type != DateTime) return {};
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QTime XlsReader::Cell::time() const {
    switch (type) {
    case Date:
        return date().isValid() ? QTime(0, 0) : QTime();
    case DateTime:
        return QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    case Time:
        return QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    default:
        return {};
    }
}

XlsReader::~XlsReader() {
    close();
}

void XlsReader::close() {
    m_open = false;
    m_rows = 0;
    m_cols = 0;
    m_cells.clear();
}

XlsReader::Status XlsReader::open(const QString& path) {
    close();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) return Status::NotFound;
    if (info.size() == 0) return Status::Empty;
    QByteArray head;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return Status::Unreadable;
        head = f.read(8);
        if (f.error() != QFileDevice::NoError) return Status::Unreadable;
    }
    if (head.startsWith(kZipMagic)) return Status::Xlsx;
    if (head != kCompoundMagic) return Status::NotXls;

    // Everything the child needs is prepared before the fork: it touches no Qt.
    const QByteArray local = QFile::encodeName(path);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Status::Failed;
    const int seconds = std::max(1, m_timeLimitMs / 1000);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Status::Failed;
    }
    if (pid == 0) {
        ::close(fds[0]);
        readInChild(local.constData(), fds[1], seconds);
    }
    ::close(fds[1]);
    QByteArray reply;
    const bool complete = readAll(fds[0], m_timeLimitMs, reply);
    ::close(fds[0]);
    if (!complete) ::kill(pid, SIGKILL);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return Status::Damaged;

    Reply in(reply);
    char magic = 0;
    int32_t status = 0;
    if (!in.get(magic) || magic != kMagic || !in.get(status)) return Status::Damaged;
    if (status != int32_t(Status::Ok)) {
        if (status < int32_t(Status::Ok) || status > int32_t(Status::Failed))
            return Status::Damaged;
        return Status(status);
    }
    uint32_t rows = 0;
    uint16_t cols = 0;
    if (!in.get(rows) || !in.get(cols)) return Status::Damaged;
    std::unordered_map<uint64_t, Cell> cells;
    for (;;) {
        uint8_t type = 0;
        if (!in.get(type)) return Status::Damaged;
        if (type == 0) break;
        uint32_t r = 0, length = 0;
        uint16_t c = 0;
        double number = 0;
        QByteArray text;
        if (type > Cell::Time || !in.get(r) || !in.get(c) || !in.get(number) || !in.get(length) ||
            !in.bytes(length, text) || r >= rows || c >= cols)
            return Status::Damaged;
        Cell cell;
        cell.type = Cell::Type(type);
        cell.number = number;
        cell.text = QString::fromUtf8(text);
        cells[uint64_t(r) << 16 | c] = std::move(cell);
    }
    m_rows = rows;
    m_cols = cols;
    m_cells = std::move(cells);
    m_open = true;
    return Status::Ok;
}

XlsReader::Cell XlsReader::cell(uint32_t row, uint16_t column) const {
    const auto it = m_cells.find(uint64_t(row) << 16 | column);
    return it == m_cells.end() ? Cell{} : it->second;
}

QString XlsReader::describe(Status s) {
    switch (s) {
    case Status::Ok:
        return {};
    case Status::NotFound:
        return QStringLiteral("The file does not exist.");
    case Status::Empty:
        return QStringLiteral("The file is empty.");
    case Status::Unreadable:
        return QStringLiteral("The file cannot be read.");
    case Status::NotXls:
        return QStringLiteral("The file is not an Excel 97-2003 workbook (.xls).");
    case Status::Xlsx:
        return QStringLiteral("The file is an Excel 2007 or later workbook (.xlsx); only Excel "
                              "97-2003 workbooks (.xls) can be opened.");
    case Status::Damaged:
        return QStringLiteral("The workbook is damaged and cannot be read.");
    case Status::Protected:
        return QStringLiteral("The workbook is protected by a password.");
    case Status::Failed:
        return QStringLiteral("The workbook could not be read: the system refused to start the "
                              "reader.");
    }
    return {};
}

} // namespace plat
