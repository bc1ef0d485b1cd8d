// Storing the options window's 69 values into a large settings store: in one rewrite of the
// file (ours) against one rewrite per value (perkey).
#include "platform/inistore.h"
#include "platform/paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// The number of values each timed round stores, under the keys Key0 to Key68 of the program's
// section.
constexpr int kKeys = 69;

// A store of about 8.4 MB: the program's section and a large foreign one.
QByteArray largeStore() {
    QByteArray bytes = "[Velmora]\nLang_English=1033\n\n[Other]\n";
    // The store grows by whole entries until it reaches 8,400,000 bytes, so it can pass that mark
    // by up to one entry; each entry is "entry", its index, "=", 48 'x' and a newline.
    for (int i = 0; bytes.size() < 8'400'000; ++i)
        bytes += "entry" + QByteArray::number(i) + "=" + QByteArray(48, 'x') + "\n";
    return bytes;
}

// With `batched` a SettingsTransaction spans the round's 69 saves and commits after them; without
// it each SaveSetting stands on its own.
void saveAll(benchmark::State& state, bool batched) {
    QTemporaryDir dir;
    plat::Paths::setConfigDir(dir.path());
    const QByteArray store = largeStore();
    int round = 0;
    for (auto _ : state) {
        // Untimed: the file is put back to the same bytes each round, so every round's saves start
        // from the same store and not from the keys of the round before.
        state.PauseTiming();
        {
            QFile f(dir.path() + "/regtest.ini");
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(store);
        }
        plat::GetSetting("regtest", "Velmora", "Lang_English");
        // `round` makes each round's values differ from the last: round 3 stores 300 to 368.
        ++round;
        state.ResumeTiming();
        std::optional<plat::SettingsTransaction> transaction;
        if (batched) transaction.emplace("regtest");
        for (int k = 0; k < kKeys; ++k)
            plat::SaveSetting("regtest", "Velmora", "Key" + QString::number(k),
                              QString::number(round * 100 + k));
        if (transaction) transaction->commit();
    }
    // Drops the config folder override so it does not outlive the temporary folder.
    plat::Paths::resetOverrides();
}

void BM_OptionsOk_ours(benchmark::State& state) {
    saveAll(state, true);
}
void BM_OptionsOk_perkey(benchmark::State& state) {
    saveAll(state, false);
}

BENCHMARK(BM_OptionsOk_ours)->Name("OptionsOk/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsOk_perkey)
    ->Name("OptionsOk/perkey")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
