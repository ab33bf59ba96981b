#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/store/key_value_store.h"

namespace {

namespace fs = std::filesystem;

// A file-backed store in its own folder, removed afterwards. Writes pay the real fsync of a save.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        store_ = eng::KeyValueStore::open((dir_ / "save.db").string(), log_);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    eng::KeyValueStore* get() { return store_.get(); }

private:
    fs::path dir_;                                 // private folder; empty if it could not be made
    eng::Log log_;                                 // the store's lines
    std::unique_ptr<eng::KeyValueStore> store_;    // null if the folder was unusable
};

void BM_SetInt(benchmark::State& state) {
    BenchStore bench;
    eng::KeyValueStore* store = bench.get();
    if (!store) return state.SkipWithError("no store");
    int32_t gold = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->setInt("Gold", ++gold));
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
    BenchStore bench;
    eng::KeyValueStore* store = bench.get();
    if (!store) return state.SkipWithError("no store");
    for (int i = 0; i < 60; ++i) store->setInt("key" + std::to_string(i), i); // a profile-sized table
    store->setInt("Gold", 1200);
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Gold"));
}
BENCHMARK(BM_GetInt);

// A hangar purchase: pay, take ownership, set the starting upgrade, all landing together.
void BM_PurchaseTransaction(benchmark::State& state) {
    BenchStore bench;
    eng::KeyValueStore* store = bench.get();
    if (!store) return state.SkipWithError("no store");
    int32_t gold = 1000000;
    for (auto _ : state) {
        auto tx = store->transaction();
        store->setInt("Gold", --gold);
        store->setInt("Ship3", 1);
        store->setInt("Ship3cannons", 3);
        benchmark::DoNotOptimize(tx.commit());
    }
}
BENCHMARK(BM_PurchaseTransaction);

} // namespace
