#include "platform/kernel/child_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace child_run_test {

namespace {

using plat::ChildRun;
using plat::RunInChild;

// A read from an unmapped page near null, as a library reading through a
// null handle makes it.
volatile std::uintptr_t g_nowhere = 0x18;
bool Fault() { return *reinterpret_cast<volatile int*>(g_nowhere) == 1; }

TEST(ChildRun, OutputComesBackWholeAndTheParentStaysAsItWas) {
    int counter = 0;
    // More than a pipe holds at once, so the parent must read while the child
    // writes.
    ChildRun run = RunInChild(
        [&](std::string& out) {
            ++counter; // the child's copy
            out.assign(3 << 20, 'x');
            out[12345] = 'y';
            return true;
        },
        30000);
    ASSERT_EQ(run.end, ChildRun::Done);
    ASSERT_EQ(run.output.size(), size_t(3 << 20));
    EXPECT_EQ(run.output[12345], 'y');
    EXPECT_EQ(counter, 0);

    run = RunInChild(
        [](std::string& out) {
            out = "no such thing";
            return false;
        },
        30000);
    EXPECT_EQ(run.end, ChildRun::Refused);
    EXPECT_EQ(run.output, "no such thing");

    // Memory the child never frees dies with it: the child ends without the
    // exit-time leak check of a sanitised build.
    run = RunInChild(
        [](std::string& out) {
            out = std::to_string(reinterpret_cast<std::uintptr_t>(new int[100]) != 0);
            return true;
        },
        30000);
    EXPECT_EQ(run.end, ChildRun::Done);
    EXPECT_EQ(run.output, "1");
}

TEST(ChildRun, FaultsAndDeathsOfTheChildAreReportedNotShared) {
    struct Case {
        const char* what;
        bool (*work)(std::string&);
    };
    const Case cases[] = {
        {"null dereference",
         [](std::string& out) {
             out = "partial";
             return Fault();
         }},
        {"abort", [](std::string&) -> bool { std::abort(); }},
        {"exception", [](std::string&) -> bool { throw 1; }},
        {"killed", [](std::string&) -> bool {
             ::raise(SIGKILL);
             return true;
         }},
    };
    for (const Case& c : cases) {
        ChildRun run = RunInChild(c.work, 30000);
        EXPECT_EQ(run.end, ChildRun::Crashed) << c.what;
        EXPECT_TRUE(run.output.empty()) << c.what;
    }
    // The parent goes on, and the next child runs as well.
    EXPECT_EQ(RunInChild([](std::string& out) { return out = "ok", true; }, 30000).output, "ok");
}

TEST(ChildRun, AChildPastItsDeadlineIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    ChildRun run = RunInChild(
        [](std::string& out) {
            out = "late";
            std::this_thread::sleep_for(std::chrono::seconds(60));
            return true;
        },
        200);
    EXPECT_EQ(run.end, ChildRun::TimedOut);
    EXPECT_TRUE(run.output.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace

}  // namespace child_run_test
