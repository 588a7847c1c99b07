// Costs of the saved game: committing a flush of many changed keys, and reading a ciphered
// key the first time in a process (key derivation) and afterwards (cached cipher).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs_store.h"
#include "platform/sqlite_prefs_store.h"
#include "progress/c_player_prefs.h"

namespace {

using namespace orbrail;
namespace fs = std::filesystem;

fs::path BenchDir() {
    return fs::temp_directory_path() / ("orbrail-bench-prefs-" + std::to_string(::getpid()));
}

// Save() of a store on disk after 200 ciphered keys changed (values set outside the timing).
void BM_SaveWith200ChangedKeys(benchmark::State& state) {
    fs::remove_all(BenchDir());
    std::shared_ptr<SqlitePrefsStore> store =
        SqlitePrefsStore::Open(BenchDir() / SqlitePrefsStore::kFileName).store;
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    CPlayerPrefs::Current().SetStore(store);
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i)
        keys.push_back("num_star_level_" + std::to_string(i));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (const std::string& key : keys)
            CPlayerPrefs::Current().SetInt(key, round);
        state.ResumeTiming();
        if (!CPlayerPrefs::Current().Save()) state.SkipWithError("save failed");
    }
    CPlayerPrefs::Current().SetStore(nullptr);
    store.reset();
    fs::remove_all(BenchDir());
}
BENCHMARK(BM_SaveWith200ChangedKeys)->Unit(benchmark::kMillisecond);

// The first read of a ciphered key in a process: MD5 password, 1000 PBKDF2 rounds, decrypt.
void BM_FirstCipheredRead(benchmark::State& state) {
    CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
    CPlayerPrefs::Current().SetInt("coins", 1234);
    for (auto _ : state) {
        state.PauseTiming();
        CPlayerPrefs::Current().SetSecrets(CPlayerPrefs::Current().Secrets());  // drops the cached ciphers
        CPlayerPrefs::ForgetDerivedKeys();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CPlayerPrefs::Current().GetInt("coins", 0));
    }
    CPlayerPrefs::Current().SetStore(nullptr);
}
BENCHMARK(BM_FirstCipheredRead)->Unit(benchmark::kMicrosecond);

// Every later read of the same key: MD5 password, cached cipher, decrypt, parse.
void BM_CachedCipheredRead(benchmark::State& state) {
    CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
    CPlayerPrefs::Current().SetInt("coins", 1234);
    benchmark::DoNotOptimize(CPlayerPrefs::Current().GetInt("coins", 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CPlayerPrefs::Current().GetInt("coins", 0));
    CPlayerPrefs::Current().SetStore(nullptr);
}
BENCHMARK(BM_CachedCipheredRead)->Unit(benchmark::kMicrosecond);

}  // namespace
