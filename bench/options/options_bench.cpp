// Option reading and file observation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/config_dir.h"
#include "platform/registry/profile.h"
#include "storage/catalog.h"
#include "system/file_observer.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

namespace {

// Times four pieces of the options layer: reading the registered option sets, ini reads and
// writes, observing watched files, and saving one small option container into a catalog.
// ConfigFolder supplies the directory the files live in and creates it first, because opening a
// file for writing does not make missing directories. Each benchmark prepares its own files before
// the timed loop. The observer classes are driven through static calls and so keep state between
// benchmarks, which is why that state is reset, shut down or unregistered around the measurements.
std::string ConfigFolder() {
    std::string dir = plat::UserConfigDir();
    std::filesystem::create_directories(dir);
    return dir;
}

// ItOptionsObserver::ReadOptions(0) of the library's option sets from a
// configuration file written by the same sets.
void BM_ReadConfigurationSets(benchmark::State& state) {
    std::string dir = ConfigFolder();
    std::string prj = dir + "/bench.prj";
    // The temporary stream is destroyed at the end of this statement, so the ini is flushed and
    // closed before the option sets are read.
    std::ofstream(dir + "/z5view.ini") << "[Project]\nLastProject=" << prj << "\n";
    ItOptionItem::ResetProcessState();
    ItOptionsObserver::SetWillRead(true, ItOptionsObserver::All);
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
    // SkipWithError does not leave the function. It marks the run as failed, and the loop over
    // state then makes no iterations.
    if (!std::filesystem::exists(dir + "/bench.cfg"))
        state.SkipWithError("no configuration file was written");
    for (auto _ : state) {
        // The sets are marked for reading again before every pass, so the cost of marking is part
        // of the figure.
        ItOptionsObserver::SetWillRead(true, ItOptionsObserver::Config);
        ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    }
}
BENCHMARK(BM_ReadConfigurationSets)->Unit(benchmark::kMicrosecond);

// 500 reads of an ini file of a realistic size; every read goes to the file.
void BM_IniReads500(benchmark::State& state) {
    std::string file = ConfigFolder() + "/reads.ini";
    {
        // The inner block closes the stream before the first read. It writes 20 sections of 15
        // keys, 300 in all; s = 3 and k = 7 give the line "Key7=value 3.7" under [Section3].
        std::ofstream out(file);
        for (int s = 0; s < 20; ++s) {
            out << "[Section" << s << "]\n";
            for (int k = 0; k < 15; ++k) out << "Key" << k << "=value " << s << "." << k << "\n";
        }
    }
    char buf[256];
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            // Section and key are spelled in another case than in the file, so a value is found
            // only by a match that ignores case. For i = 37 the pair is section17 and KEY7; pairs
            // repeat after 60 reads, the least common multiple of 20 and 15.
            std::string section = "section" + std::to_string(i % 20);
            std::string key = "KEY" + std::to_string(i % 15);
            benchmark::DoNotOptimize(plat::GetPrivateProfileString(section.c_str(), key.c_str(), "", buf,
                                                                   sizeof buf, file.c_str()));
        }
    }
}
BENCHMARK(BM_IniReads500)->Unit(benchmark::kMillisecond);

// One observation pass over 1,000 watched files, none changed.
void BM_ObservePass1000(benchmark::State& state) {
    std::string dir = ConfigFolder() + "/watched";
    std::filesystem::create_directories(dir);
    // The library may call this function several times to settle the iteration count. Shutting the
    // observer down before and after keeps registrations of one call from adding to the next.
    SyFileObserver::Shutdown();
    for (int i = 0; i < 1000; ++i) {
        std::string name = dir + "/file" + std::to_string(i) + ".zdr";
        // The file is written and closed before it is registered, so this write does not come as a
        // change to a file already watched.
        std::ofstream(name) << i;
        SyFileObserver::Register(nullptr, 1, name.c_str(), fseFree, 0);
    }
    for (auto _ : state) SyFileObserver::ProcessObserve();
    SyFileObserver::Shutdown();
}
BENCHMARK(BM_ObservePass1000)->Unit(benchmark::kMillisecond);

// One key of an ini file written 10,000 times with a new value each time;
// every write replaces the file (locked and made durable).
void BM_IniKeyWrites10000(benchmark::State& state) {
    std::string file = ConfigFolder() + "/writes.ini";
    std::remove(file.c_str());
    // Five sections are laid down and the loop rewrites only the third, so there is content on
    // both sides of the changed key to carry over. The values run from 0 to 9999, so each differs
    // from the one before it.
    for (int s = 0; s < 5; ++s)
        plat::WritePrivateProfileString(("Section" + std::to_string(s)).c_str(), "Key", "value",
                                        file.c_str());
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            std::string value = std::to_string(i);
            if (!plat::WritePrivateProfileString("Section2", "Key", value.c_str(), file.c_str())) {
                state.SkipWithError("an ini write failed");
                return;
            }
        }
    }
}
BENCHMARK(BM_IniKeyWrites10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A configuration set of a few items, saved 1,000 times into its option
// catalog (opened for reading and writing and closed each time).
struct BenchSet : ItOptionContainer {
    // Members are constructed in declaration order, so end comes into being after the four items.
    // Keep it last when adding an item, and keep the count given to the base in step.
    BenchSet()
        : ItOptionContainer(4), a(20011u, 20001u, 0u, false, nullptr), b(20011u, 20002u, 0u, false, nullptr),
          c(20012u, 20003u, 0u, false, nullptr), d(0u, 7u, 0u, false, nullptr) {}
    ItCfg_<int> a;
    ItCfg_<int> b;
    ItCfg_<int> c;
    ItCfg_<int> d;
    EndContainer end;
};

void BM_OptionContainerSaves1000(benchmark::State& state) {
    std::string file = ConfigFolder() + "/saves.cfg";
    std::remove(file.c_str());
    BenchSet set;
    // The set is driven here by direct ReadOptions and SaveOptions calls, not through the
    // observer.
    ItOptionsObserver::Unregister(&set);
    set.ReadOptions(nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            set.a = i;
            set.b = i * 3;
            // Declared inside the loop, the catalog is closed by its destructor at the end of
            // every save, so opening and closing are both timed.
            Catalog catalog(file.c_str(), 0x13, EntryName(0));
            if (!catalog.buffer() || !catalog.buffer()->good()) {
                state.SkipWithError("the option catalog did not open");
                return;
            }
            set.SaveOptions(&catalog);
        }
    }
}
BENCHMARK(BM_OptionContainerSaves1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
