#include "platform/xlsreader.h"

#include "platform/xlsstream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// The first bytes of every compound file, which an .xls is.
const QByteArray kCompoundMagic = QByteArray::fromHex("D0CF11E0A1B11AE1");
// A zip archive, which an .xlsx is.
const QByteArray kZipMagic = QByteArray("PK\x03\x04", 4);

// What the reading program sends back: see xlsstream.h.
using xlsstream::kEnd;
using xlsstream::kExtent;
using xlsstream::kFailed;
using xlsstream::kRow;
static_assert(int(xlsstream::Empty) == XlsReader::Cell::Empty &&
              int(xlsstream::Int) == XlsReader::Cell::Int &&
              int(xlsstream::Double) == XlsReader::Cell::Double &&
              int(xlsstream::Text) == XlsReader::Cell::Text &&
              int(xlsstream::Date) == XlsReader::Cell::Date &&
              int(xlsstream::DateTime) == XlsReader::Cell::DateTime &&
              int(xlsstream::Time) == XlsReader::Cell::Time);
static_assert(xlsstream::Unreadable == int32_t(XlsReader::Status::Unreadable) &&
              xlsstream::Damaged == int32_t(XlsReader::Status::Damaged) &&
              xlsstream::Protected == int32_t(XlsReader::Status::Protected));

// A text longer than any a cell can hold (32767 characters of up to 3 bytes) means the stream
// is not what the reading process wrote.
constexpr uint32_t kMaxTextBytes = 32767 * 3;

// The pipe's size asked for (the most an unprivileged process may ask for by default).
constexpr int kPipeBytes = 1 << 20;

// How often the waiting side looks at the reading process while the library works.
constexpr int kWatchMs = 50;

// Where the library inside the reading process stands in the file: the offset of the process's
// descriptor of that file, found by its device and inode in /proc. Best effort: without /proc
// (or before the library opened the file) nothing is known.
class FileWatch {
public:
    FileWatch(pid_t pid, dev_t dev, ino_t ino)
        : m_pid(pid)
        , m_dev(dev)
        , m_ino(ino) {}

    // The offset, or -1 when it cannot be seen (yet).
    qint64 position() {
        if (m_fd < 0) m_fd = find();
        if (m_fd < 0) return -1;
        char name[64];
        std::snprintf(name, sizeof name, "/proc/%d/fdinfo/%d", int(m_pid), m_fd);
        FILE* f = std::fopen(name, "re");
        if (!f) return -1;
        long long pos = -1;
        if (std::fscanf(f, "pos: %lld", &pos) != 1) pos = -1;
        std::fclose(f);
        return pos;
    }

private:
    int find() const {
        char dir[48];
        std::snprintf(dir, sizeof dir, "/proc/%d/fd", int(m_pid));
        DIR* d = ::opendir(dir);
        if (!d) return -1;
        int found = -1;
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            char link[sizeof dir + sizeof e->d_name + 1];
            std::snprintf(link, sizeof link, "%s/%s", dir, e->d_name);
            struct stat st {};
            if (::stat(link, &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino) {
                // The highest such number: the library opens the file after everything the
                // process inherited.
                found = std::max(found, std::atoi(e->d_name));
            }
        }
        ::closedir(d);
        return found;
    }

    pid_t m_pid;
    dev_t m_dev;
    ino_t m_ino;
    int m_fd = -1;
};

// Takes the reading process's messages apart as they arrive and hands the rows to the sink.
class StreamParser {
public:
    enum class State { Waiting, Done, Refused, Bad, Stopped };

    StreamParser(XlsReader::RowSink& sink, const std::atomic<bool>* cancel)
        : m_sink(sink)
        , m_cancel(cancel) {}

    // Bytes that came from the pipe.
    State feed(const char* data, size_t n) {
        m_buf.append(data, n);
        size_t pos = 0;
        State s = State::Waiting;
        while (s == State::Waiting) {
            const size_t before = pos;
            s = message(pos);
            if (s == State::Waiting && pos == before) break; // an incomplete message
        }
        m_buf.erase(0, pos);
        return s;
    }

    bool begun() const { return m_begun; }
    XlsReader::Status refusal() const { return m_refusal; }

private:
    template <class T> bool get(size_t& pos, T& v) const {
        if (m_buf.size() - pos < sizeof v) return false;
        std::memcpy(&v, m_buf.data() + pos, sizeof v);
        pos += sizeof v;
        return true;
    }

    // One message from `pos`; `pos` moves past it only when it is complete.
    State message(size_t& pos) {
        size_t at = pos;
        char tag = 0;
        if (!get(at, tag)) return State::Waiting;
        switch (tag) {
        case kFailed: {
            int32_t status = 0;
            if (m_begun) return State::Bad;
            if (!get(at, status)) return State::Waiting;
            if (status <= int32_t(XlsReader::Status::Ok) ||
                status > int32_t(XlsReader::Status::Failed))
                return State::Bad;
            m_refusal = XlsReader::Status(status);
            pos = at;
            return State::Refused;
        }
        case kExtent: {
            if (m_begun) return State::Bad;
            if (!get(at, m_rows) || !get(at, m_cols)) return State::Waiting;
            pos = at;
            m_begun = true;
            m_cells.resize(m_cols);
            return m_sink.begin(m_rows, m_cols) ? State::Waiting : State::Stopped;
        }
        case kRow: {
            uint32_t r = 0;
            if (!m_begun) return State::Bad;
            if (!get(at, r)) return State::Waiting;
            if (r != m_next || r >= m_rows) return State::Bad;
            for (uint16_t c = 0; c < m_cols; ++c) {
                uint8_t type = 0;
                if (!get(at, type)) return State::Waiting;
                XlsReader::CellView& cell = m_cells[c];
                cell = {};
                if (type > XlsReader::Cell::Time) return State::Bad;
                cell.type = XlsReader::Cell::Type(type);
                if (type == XlsReader::Cell::Int || type == XlsReader::Cell::Double) {
                    if (!get(at, cell.number)) return State::Waiting;
                } else if (type != XlsReader::Cell::Empty) {
                    uint32_t length = 0;
                    if (!get(at, length)) return State::Waiting;
                    if (length > kMaxTextBytes) return State::Bad;
                    if (m_buf.size() - at < length) return State::Waiting;
                    cell.text = std::string_view(m_buf.data() + at, length);
                    at += length;
                }
            }
            pos = at;
            ++m_next;
            if (!m_sink.row(r, m_cells.data(), m_cols)) return State::Stopped;
            // A cancel ends the rows at once, not only after the piece of the pipe at hand.
            return m_cancel && m_cancel->load() ? State::Stopped : State::Waiting;
        }
        case kEnd:
            if (!m_begun || m_next != m_rows) return State::Bad;
            pos = at;
            return State::Done;
        default:
            return State::Bad;
        }
    }

    XlsReader::RowSink& m_sink;
    const std::atomic<bool>* m_cancel;
    std::string m_buf;
    std::vector<XlsReader::CellView> m_cells;
    bool m_begun = false;
    uint32_t m_rows = 0;
    uint16_t m_cols = 0;
    uint32_t m_next = 0;
    XlsReader::Status m_refusal = XlsReader::Status::Damaged;
};

void reap(pid_t pid, bool kill, int* wstatus = nullptr) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (wstatus) *wstatus = status;
}

// Collects a whole sheet for open().
class MapSink : public XlsReader::RowSink {
public:
    bool begin(uint32_t rows, uint16_t columns) override {
        this->rows = rows;
        this->columns = columns;
        return true;
    }
    bool row(uint32_t r, const XlsReader::CellView* cells, uint16_t count) override {
        for (uint16_t c = 0; c < count; ++c)
            if (cells[c].type != XlsReader::Cell::Empty)
                map[uint64_t(r) << 16 | c] = cells[c].toCell();
        return true;
    }
    uint32_t rows = 0;
    uint16_t columns = 0;
    std::unordered_map<uint64_t, XlsReader::Cell> map;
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

XlsReader::Cell XlsReader::CellView::toCell() const {
    Cell c;
    c.type = type;
    c.number = number;
    c.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return c;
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
    MapSink sink;
    const Status s = read(path, sink);
    if (s != Status::Ok) return s;
    m_rows = sink.rows;
    m_cols = sink.columns;
    m_cells = std::move(sink.map);
    m_open = true;
    return Status::Ok;
}

QString XlsReader::helperPath() {
    // Beside the program (the build tree), or where the installation keeps helper programs.
    const QDir exe(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {exe.absoluteFilePath(QStringLiteral("velmora-xlsread")),
                                     QDir::cleanPath(exe.absoluteFilePath(
                                         QStringLiteral("../libexec/velmora/velmora-xlsread")))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return candidate;
    }
    return {};
}

XlsReader::Status XlsReader::read(const QString& path, RowSink& sink,
                                  const std::atomic<bool>* cancel) const {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) return Status::NotFound;
    if (info.size() == 0) return Status::Empty;
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    QByteArray head;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return Status::Unreadable;
        head = f.read(8);
        if (f.error() != QFileDevice::NoError) return Status::Unreadable;
        if (::fstat(f.handle(), &st) != 0) return Status::Unreadable;
    }
    if (head.startsWith(kZipMagic)) return Status::Xlsx;
    if (head != kCompoundMagic) return Status::NotXls;

    // The library runs in a program of its own: a crash or an endless loop on a damaged file
    // ends there. Started afresh rather than forked, since a fork of this process (with its
    // threads) may hold a lock of the allocator that no thread of the copy ever releases.
    const QString helper = helperPath();
    if (helper.isEmpty()) return Status::Failed;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Status::Failed;
    const QByteArray program = QFile::encodeName(helper);
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    char* const argv[] = {const_cast<char*>(program.constData()),
                          const_cast<char*>(local.constData()),
                          const_cast<char*>(parent.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Status::Failed;
    }
    ::close(fds[1]);
    const int in = fds[0];
    // A larger pipe lets the reading process run ahead in longer stretches; where the system
    // refuses, the default one does.
    ::fcntl(in, F_SETPIPE_SZ, kPipeBytes);

    using clock = std::chrono::steady_clock;
    const auto limit = std::chrono::milliseconds(std::max(m_timeLimitMs, 1));
    auto lastMove = clock::now();
    FileWatch watch(pid, st.st_dev, st.st_ino);
    qint64 lastPos = -1;
    StreamParser parser(sink, cancel);
    StreamParser::State state = StreamParser::State::Waiting;
    bool ended = false; // the pipe closed
    static constexpr size_t kChunk = 256 * 1024;
    std::vector<char> chunk(kChunk);
    while (state == StreamParser::State::Waiting && !ended) {
        if (cancel && cancel->load()) break;
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, kWatchMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            const ssize_t n = ::read(in, chunk.data(), chunk.size());
            if (n < 0 && errno != EINTR && errno != EAGAIN) break;
            if (n == 0) ended = true;
            if (n > 0) {
                lastMove = clock::now();
                state = parser.feed(chunk.data(), size_t(n));
            }
        } else if (!parser.begun()) {
            const qint64 pos = watch.position();
            if (pos >= 0 && pos != lastPos) {
                lastPos = pos;
                lastMove = clock::now();
                sink.parsing(std::min<qint64>(pos, st.st_size), st.st_size);
            }
        }
        if (clock::now() - lastMove > limit) break;
    }
    ::close(in);

    switch (state) {
    case StreamParser::State::Done: {
        int wstatus = 0;
        reap(pid, false, &wstatus);
        return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 ? Status::Ok : Status::Damaged;
    }
    case StreamParser::State::Refused: {
        int wstatus = 0;
        reap(pid, false, &wstatus);
        return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 ? parser.refusal() : Status::Damaged;
    }
    case StreamParser::State::Stopped:
        reap(pid, true);
        return Status::Cancelled;
    case StreamParser::State::Bad:
        reap(pid, true);
        return Status::Damaged;
    case StreamParser::State::Waiting:
        break;
    }
    // The pipe closed early (the library crashed), the time ran out, or the caller cancelled.
    reap(pid, true);
    if (cancel && cancel->load()) return Status::Cancelled;
    return Status::Damaged;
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
    case Status::Cancelled:
        return QStringLiteral("The reading was cancelled.");
    }
    return {};
}

} // namespace plat
