// velmora-xlsread <file> <parent pid>: reads the first sheet of an Excel 97-2003 workbook with
// libfreexl and writes its cells to standard output in the form of xlsstream.h. The programs
// start it for every spreadsheet they open, so that a damaged file that crashes the library or
// sends it into an endless loop ends this process only. Nothing of Qt here.

#include "platform/xlsstream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace plat {

namespace {

using namespace xlsstream;

// The reading process hands over what it has once this much has come together.
constexpr size_t kChildFlushBytes = 64 * 1024;

// Room the reading process may take on top of what it inherits.
constexpr rlim_t kChildExtraMemory = rlim_t(2) << 30;

bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The reading process's side of the pipe: values collected and written in large pieces.
class ChildOut {
public:
    explicit ChildOut(int fd)
        : m_fd(fd) {
        m_buf.reserve(2 * kChildFlushBytes);
    }
    void bytes(const void* p, size_t n) { m_buf.append(static_cast<const char*>(p), n); }
    template <class T> void put(T v) { bytes(&v, sizeof v); }
    // Writes what is collected once there is enough of it; a pipe the other side closed ends
    // the process (nobody waits for the rest).
    void flushIfFull() {
        if (m_buf.size() >= kChildFlushBytes) flush();
    }
    void flush() {
        if (!writeAll(m_fd, m_buf.data(), m_buf.size())) _exit(1);
        m_buf.clear();
    }

private:
    int m_fd;
    std::string m_buf;
};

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
[[noreturn]] void readInChild(const char* path, int fd, pid_t parent) {
    crashQuietly();
    // A library stuck in a loop must not outlive the thread that waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) _exit(1);
    limitMemory();
    ChildOut out(fd);
    const void* h = nullptr;
    const int rc = freexl_open(path, &h);
    auto fail = [&](xlsstream::Refusal s) {
        out.put(kFailed);
        out.put(int32_t(s));
        out.flush();
        _exit(0);
    };
    // The library may also report success without a handle for a damaged string table.
    if (rc != FREEXL_OK || !h)
        fail(rc == FREEXL_FILE_NOT_FOUND ? xlsstream::Unreadable : xlsstream::Damaged);
    unsigned int value = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED)
        fail(xlsstream::Protected);
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value < 1 ||
        freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        fail(xlsstream::Damaged);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) fail(xlsstream::Damaged);
    out.put(kExtent);
    out.put(uint32_t(rows));
    out.put(uint16_t(cols));
    for (unsigned int r = 0; r < rows; ++r) {
        out.put(kRow);
        out.put(uint32_t(r));
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v{};
            uint8_t type = Empty;
            double number = 0;
            const char* text = nullptr;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    type = Int;
                    number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    type = Double;
                    number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    type = Text;
                    break;
                case FREEXL_CELL_DATE:
                    type = Date;
                    break;
                case FREEXL_CELL_DATETIME:
                    type = DateTime;
                    break;
                case FREEXL_CELL_TIME:
                    type = Time;
                    break;
                default:
                    break;
                }
                // Texts, dates and times all come as the library's text.
                if (type >= Text) text = v.value.text_value;
            }
            out.put(type);
            if (type == xlsstream::Int || type == xlsstream::Double) {
                out.put(number);
            } else if (type != xlsstream::Empty) {
                const uint32_t length = text ? uint32_t(std::strlen(text)) : 0;
                out.put(length);
                out.bytes(text, length);
            }
        }
        out.flushIfFull();
    }
    out.put(kEnd);
    out.flush();
    // The process ends here; closing the library first would only keep the other side
    // waiting while it frees what the end of the process frees anyway.
    _exit(0);
}

} // namespace

} // namespace plat

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    plat::readInChild(argv[1], STDOUT_FILENO, pid_t(std::atoll(argv[2])));
}
