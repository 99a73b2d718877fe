// Dialog controls: loading a check list of 10,000 items, finding the last
// node by index, inserting numbers into a sorted combo box of 1,000 items,
// and a full-HD bitmap through an object stream beside a raw copy of its bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gui/combo_box.h"
#include "gui/dib.h"
#include "gui/tree_window.h"
#include "storage/membuf.h"
#include "storage/stream.h"

using namespace plat;

namespace {

// Parent window for the controls under test. It has no parent of its own and is visible.
class Host : public TWindow {
public:
    Host() : TWindow(nullptr, "bench") {
        Attr.Style = WS_VISIBLE;
        Attr.W = 400;
        Attr.H = 400;
    }
};

// Groups of 9 leaves under a top-level group: levels 1, 2 x 9, ...
std::vector<ItCheckListItem> Items(int count) {
    std::vector<ItCheckListItem> items;
    items.reserve(size_t(count));
    // Every tenth item opens a group: i = 0 and 10 get level 1, 1 to 9 get level 2. The last
    // argument is 1 for multiples of 3, so marked and unmarked items are mixed.
    for (int i = 0; i < count; ++i)
        items.emplace_back(("item " + std::to_string(i)).c_str(), i % 10 ? 2 : 1, uint8_t(i % 3 == 0));
    return items;
}

void BM_CheckListLoad(benchmark::State& state) {
    Host host;
    std::vector<ItCheckListItem> items = Items(int(state.range(0)));
    auto* list = new ItCheckList(&host, 1, 0, 0, 300, 300, nullptr, 0);
    host.Create();
    // From the second iteration on the list already holds the items, so the time includes
    // replacing the earlier load.
    for (auto _ : state) list->SetItemsArray(items.data(), int(items.size()));
    // items is declared after host and so is destroyed before it. Passing an empty array first
    // keeps the list from being left set to memory that is gone.
    list->SetItemsArray(nullptr, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CheckListLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NodeByIndexLast(benchmark::State& state) {
    Host host;
    std::vector<ItCheckListItem> items = Items(int(state.range(0)));
    auto* list = new ItCheckList(&host, 1, 0, 0, 300, 300, items.data(), int(items.size()));
    host.Create();
    // Indices start at 0, so count - 1 names the last node, 9999 for the registered size.
    for (auto _ : state) benchmark::DoNotOptimize(HTREEITEM(list->NodeByIndex(int(state.range(0)) - 1)));
    list->SetItemsArray(nullptr, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0)); // nodes walked
}
BENCHMARK(BM_NodeByIndexLast)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CSComboAdd(benchmark::State& state) {
    Host host;
    auto* combo = new CSCombo(&host, 1, 0, 0, 100, 24, CBS_DROPDOWN);
    host.Create();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration must start from an empty list, and emptying it is kept out of the time.
        combo->ClearList();
        state.ResumeTiming();
        // Interleaved values: every insert walks part of the list.
        for (int i = 0; i < state.range(0); ++i) {
            // 7919 shares no factor with 1000, so i = 0, 1, 2, 3 give 0, 919, 838, 757 and each
            // value from 0 to 999 comes up once. The largest product, 999 * 7919, fits an int.
            int v = (i * 7919) % int(state.range(0));
            combo->add(std::to_string(v).c_str());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CSComboAdd)->Arg(1000)->Unit(benchmark::kMillisecond);

ItDib FullHd() {
    BITMAPINFOHEADER h;
    h.biWidth = 1920;
    h.biHeight = 1080;
    h.biBitCount = 24;
    // A row of 1920 * 3 = 5760 bytes is already a multiple of 4, so it needs no padding.
    h.biSizeImage = 1920 * 3 * 1080;
    ItDib dib;
    dib.InfoFromHeader(h);
    for (std::size_t i = dib.BitsOffset(); i < dib.BlockSize(); ++i) dib.Block()[i] = uint8_t(i);
    return dib;
}

void BM_DibWriteRead(benchmark::State& state) {
    ItDib dib = FullHd();
    for (auto _ : state) {
        membuf image;
        {
            // The inner scope ends the writer before a reader is opened on the same buffer.
            writer out(image, iobuf::kModeWrite);
            dib.Write(out, true);
        }
        reader in(image, iobuf::kModeRead);
        ItDib back;
        benchmark::DoNotOptimize(back.Read(in, true));
    }
    // One block size per iteration, although the bytes are both written and read; the raw copy
    // counts the same way, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dib.BlockSize()));
}
BENCHMARK(BM_DibWriteRead)->Unit(benchmark::kMillisecond);

// The same bytes written and read raw through the compound buffer.
void BM_RawCopyWriteRead(benchmark::State& state) {
    ItDib dib = FullHd();
    // Allocated once before the loop, while the ItDib above is constructed anew in each iteration.
    std::vector<uint8_t> back(dib.BlockSize());
    for (auto _ : state) {
        membuf image;
        {
            writer out(image, iobuf::kModeWrite);
            out.writeBytes(dib.Block(), dib.BlockSize());
        }
        reader in(image, iobuf::kModeRead);
        benchmark::DoNotOptimize(in.readBytes(back.data(), back.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dib.BlockSize()));
}
BENCHMARK(BM_RawCopyWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
