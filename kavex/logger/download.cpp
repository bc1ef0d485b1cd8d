// Data Logger > Load: the download of the meter's logger memory.

#include "kavex/logger/download.h"

#include "kavex/files/graphscope.h"
#include "kavex/graph/modal.h"
#include "kavex/logger/datalogger.h"
#include "kavex/logger/frmerr.h"
#include "kavex/logger/loggerprotocol.h"
#include "kavex/main/frmmain.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace kavex {

namespace {

constexpr int kBusyWaitMs = 3000;
constexpr int kHandOverPauseMs = 500;
constexpr int kRestorePauseMs = 1000;

// The hourglass for a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The poll tick and the receive handler process no messages, so neither is found running here
// unless this command was started from inside a nested wait; the waits are bounded either way.
void waitWhile(const bool& flag) {
    const uint32_t start = plat::GetTickCount();
    while (flag && plat::ticksSince(start) < uint32_t(kBusyWaitMs))
        plat::waitMs(10);
}

// The real-time link takes the line back: Comm1 with its receive handler, and the poll tick.
void restoreRealTimeLink(TfrmMain& main) {
    main.Comm1.close();
    main.Comm2.close();
    main.Delay(kRestorePauseMs);
    main.attachComm1RxChar(true);
    main.openComm1();
    main.Comm1.discardInput();
    main.MainTimer->setEnabled(true);
}

} // namespace

TfrmScope* ShowRetrieveProgress(TfrmMain& main, int total) {
    auto* scope = new TfrmScope(&main);
    scope->configureProgress(QStringLiteral("Data Retriving Progress"),
                             QStringLiteral("bytes received"), true, false);
    scope->SText2->setText(QStringLiteral("total bytes"));
    scope->SText2->show();
    scope->lblBytesReceived->show();
    scope->lblTotalBytes->show();
    scope->Progress1->setMin(0);
    scope->Progress1->setMax(std::max(total, 1));
    scope->Progress1->setValue(0);
    scope->lblTotalBytes->setText(QString::number(total));
    scope->lblBytesReceived->setText(QStringLiteral("0"));
    scope->show();
    main.repaint();
    return scope;
}

int ReadLoggerMemory(TfrmMain& main) {
    LoggerState& st = loggerState(main);
    waitWhile(main.TimerBusy);
    main.MainTimer->setEnabled(false);
    waitWhile(main.RxBusy);

    // Opening and closing are not checked: a port that did not open answers nothing, and the
    // header probe reports that.
    main.Comm1.close();
    main.Comm2.close();
    main.Comm2.setArrivalCallback(nullptr, nullptr);
    const QString device = TfrmMain::devicePathOf(main.comm1Device());
    main.Delay(kHandOverPauseMs);
    main.Comm2.open(device);

    PortLine line(main.Comm2);
    QPointer<TfrmScope> progress;
    int total = 0;
    MemoryRead r;
    {
        // The hourglass stays for the header probe only; the progress window follows it.
        auto hourglass = std::make_unique<WaitCursor>();
        r = readLoggerMemory(
            line, st.LoggerImage,
            [&](int transferSize) {
                hourglass.reset();
                total = transferSize;
                progress = ShowRetrieveProgress(main, transferSize);
            },
            [&](int received) {
                if (!progress) return;
                progress->lblBytesReceived->setText(QString::number(received));
                progress->Progress1->setValue(std::min(received, total));
            });
    }
    st.ImageEnd = int64_t(r.memorySize) - 1;
    delete progress.data();
    return r.result;
}

int DownloadLoggerData(TfrmMain& main) {
    LoggerState& st = loggerState(main);
    st.LoggerImage.clear();
    st.failedImage.clear();
    st.failedSet = -1;
    st.lastGoodByte = -1;
    const int read = ReadLoggerMemory(main);
    if (read != DownloadOk) {
        st.LoggerImage.clear();
        // Trying again on a device that is gone cannot succeed; the link looks for it instead.
        if (!main.Comm2.isOpen()) return DownloadLineLost;
        return read;
    }
    LoggerParse parse = parseLoggerImage(st.LoggerImage, st.ImageEnd, plat::clock().now());
    int result = parse.result;
    if (parse.result == LoggerParsed) {
        applyParsedSets(main, std::move(parse.data));
        if (!storeAndShowSets(main, st.LoggerImage)) result = DownloadNoFolder;
    } else if (parse.result == LoggerBadSet) {
        st.failedImage = st.LoggerImage;
        st.failedSet = parse.failedSet;
        st.lastGoodByte = parse.lastGoodByte;
    }
    st.LoggerImage.clear();
    return result;
}

bool KeepSetsBeforeDataError(TfrmMain& main) {
    LoggerState& st = loggerState(main);
    const QByteArray image = truncatedLoggerImage(st.failedImage, st.failedSet, st.lastGoodByte);
    st.failedImage.clear();
    if (image.isEmpty()) return false;
    LoggerParse parse = parseLoggerImage(image, st.lastGoodByte, plat::clock().now());
    if (parse.result != LoggerParsed) return false;
    applyParsedSets(main, std::move(parse.data));
    // The sets are listed and kept in memory even when the working copy's folder failed.
    storeAndShowSets(main, image);
    return true;
}

void TfrmMain::LoadData1Click() {
    if (!Connected) {
        plat::MsgBox(kLoggerNoConnectionText);
        return;
    }
    if (MeterRecording) {
        plat::MsgBox(kLoggerMeterRecordingText);
        return;
    }
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    QPointer<TfrmMain> self(this);

    prepareDataLoggerWindow(*this, toTDateTime(plat::clock().now()));
    if (!self) return;
    // Owned by this window, so it goes with it should the program end inside the command.
    QPointer<TfrmErr> frmErr = new TfrmErr(this);
    for (;;) {
        const int result = DownloadLoggerData(*this);
        if (!self) return;
        if (plat::terminationRequested()) {
            delete frmErr.data();
            return;
        }
        if (result == DownloadOk) {
            LoggerUnsaved = true;
            break;
        }
        if (result == DownloadNoFolder) {
            // The sets came and are listed; only their working copy is missing.
            LoggerUnsaved = true;
            break;
        }
        if (result == DownloadMemoryError) {
            plat::MsgBox(kLoggerMemoryErrorText);
            break;
        }
        if (result == DownloadNoData) {
            plat::MsgBox(kLoggerNoDataText);
            break;
        }
        if (result == DownloadLineLost) {
            plat::MsgBox(kLoggerReadErrorText);
            break;
        }
        const bool dataError = result == DownloadDataError;
        if (frmErr) {
            frmErr->Button1->setVisible(dataError);
            frmErr->Label1->setText(dataError ? kLoggerDataErrorText : kLoggerReadErrorText);
        }
        const int answer = frmErr ? runModal(*frmErr) : int(QDialog::Rejected);
        if (!self) return;
        if (answer == TfrmErr::kRetry) continue;
        // "Fixed the error " keeps the sets that came before the bad one.
        if (dataError && answer == TfrmErr::kFixed && KeepSetsBeforeDataError(*this))
            LoggerUnsaved = true;
        break;
    }
    delete frmErr.data();
    loggerState(*this).failedImage.clear();
    restoreRealTimeLink(*this);
}

} // namespace kavex
