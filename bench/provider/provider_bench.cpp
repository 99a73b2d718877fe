// Round trips to an outside provider: ZGOSP_IsProvided to the scripted test
// provider, plain and with a call back on the provider sink during the call,
// beside the same bytes over a bare socket pair (the transport alone).
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "documents/open_save_provider.h"
#include "platform/ole/automation.h"
#include "system/folder_options.h"
#include "tests/support/test_provider.h"

namespace {

// A provider bound for the benchmark's life.
struct Bound {
    explicit Bound(std::vector<std::string> script) {
        z5test::TestProvider::Register("Bench.Provider", z5test::TestProvider::kClsid, Z5_TEST_PROVIDER);
        z5test::TestProvider::MarkAsProvider();
        provider.Script(script);
        unsetenv("Z5_TEST_PROVIDER_LOG"); // no log: the round trip alone
        FileOpt::opt->useProvider = true;
        FileOpt::opt->provider = "Bench.Provider";
    }
    ~Bound() {
        OpenSaveProvider_Release(false);
        FileOpt::opt->useProvider = false;
    }
    z5test::TestProvider provider;
};

void BM_IsProvided(benchmark::State& state) {
    Bound bound({"ZGOSP_SetSink b:1", "ZGOSP_IsProvided b:1"});
    OpenSaveProvider_IsProvided("/docs/a.zdr"); // starts the provider
    for (auto _ : state) benchmark::DoNotOptimize(OpenSaveProvider_IsProvided("/docs/a.zdr"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsProvided)->UseRealTime();

void BM_IsProvidedWithSinkCall(benchmark::State& state) {
    Bound bound({"ZGOSP_SetSink b:1", "ZGOSP_IsProvided b:1", "call ZGOSP_IsProvided ZGOSPSink_GetDocTypes"});
    OpenSaveProvider_SetParam("*.zdr;*.zfr", false);
    OpenSaveProvider_IsProvided("/docs/a.zdr");
    for (auto _ : state) benchmark::DoNotOptimize(OpenSaveProvider_IsProvided("/docs/a.zdr"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsProvidedWithSinkCall)->UseRealTime();

// The same messages (a lookup and a call with their answers) echoed by a
// thread over a socket pair.
void BM_BareSocketPair(benchmark::State& state) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    plat::olewire::Message lookup, call, reply;
    lookup.kind = plat::olewire::kGetIds;
    lookup.object = 1;
    lookup.text = "ZGOSP_IsProvided";
    call.kind = plat::olewire::kInvoke;
    call.object = 1;
    call.member = 1;
    call.flags = 1;
    call.args.resize(1);
    call.args[0].vt = plat::VT_BSTR;
    call.args[0].text = "/docs/a.zdr";
    reply.kind = plat::olewire::kReply;
    reply.result.vt = plat::VT_BOOL;
    reply.result.number = -1;
    const std::string request = plat::olewire::Encode(lookup) + plat::olewire::Encode(call);
    const std::string answer = plat::olewire::Encode(reply) + plat::olewire::Encode(reply);
    auto readExactly = [](int fd, char* p, size_t n) {
        while (n) {
            ssize_t got = read(fd, p, n);
            if (got <= 0) return false;
            p += got;
            n -= size_t(got);
        }
        return true;
    };
    std::thread echo([&] {
        std::string in(request.size(), '\0');
        while (readExactly(sv[1], in.data(), in.size()))
            if (write(sv[1], answer.data(), answer.size()) < 0) break;
    });
    std::string in(answer.size(), '\0');
    for (auto _ : state) {
        if (write(sv[0], request.data(), request.size()) < 0) break;
        readExactly(sv[0], in.data(), in.size());
    }
    close(sv[0]);
    echo.join();
    close(sv[1]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSocketPair)->UseRealTime();

} // namespace
