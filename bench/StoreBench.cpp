// Commit cost of a frame's writes: the preference store (writes kept pending in
// memory, written in one transaction at the frame's end, bounded write-ahead file)
// against the same statements on a raw SQLite connection in WAL mode with the same
// durability. Both run interleaved in one loop on files in the same folder, so
// machine noise hits them alike; `ratio` is store time over raw time.
// Run: build/bench/store_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "BenchTempPath.h"

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

class RawWal {
public:
    explicit RawWal(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS prefs "
                     "(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, NULL) "
                                "ON CONFLICT(key) DO UPDATE SET ival=excluded.ival, sval=excluded.sval",
                           -1, &upsert_, nullptr);
    }
    ~RawWal() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void commit(const std::vector<std::string>& keys, int value) {
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const std::string& k : keys) {
            sqlite3_bind_text(upsert_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int64(upsert_, 2, value);
            sqlite3_step(upsert_);
            sqlite3_reset(upsert_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_CommitAgainstRawWal(benchmark::State& state) {
    Log::get().setStderr(false);
    const fs::path dir = quorvel::bench::benchTempPath("quorvel-store-bench");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("key" + std::to_string(i));
    using Clock = std::chrono::steady_clock;
    Clock::duration storeTime{}, rawTime{};
    {
        PrefStore store((dir / "store.sqlite").string());
        RawWal raw((dir / "raw.sqlite").string());
        int value = 0;
        for (auto _ : state) {
            ++value;
            const auto t0 = Clock::now();
            for (const std::string& k : keys) store.writeInt(k, value);
            store.commitFrame();
            const auto t1 = Clock::now();
            raw.commit(keys, value);
            const auto t2 = Clock::now();
            storeTime += t1 - t0;
            rawTime += t2 - t1;
        }
        if (store.pendingWrites() != 0) state.SkipWithError("the store did not commit");
    }
    const double frames = static_cast<double>(state.iterations());
    const auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / frames; };
    state.counters["store_us"] = us(storeTime);
    state.counters["raw_us"] = us(rawTime);
    state.counters["ratio"] = us(storeTime) / us(rawTime);
    fs::remove_all(dir);
}
BENCHMARK(BM_CommitAgainstRawWal)->ArgName("writes")->Arg(1)->Arg(10)->Arg(100)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
