// The DDE server and client between two processes: the test process serves,
// a forked child is the client and reports what it was answered through a pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dde/dde.h"
#include "platform/ui/window.h"
#include "system/dde_server.h"

#include "tests/platform/dde/runtime_dir.h"

namespace dde_test {

namespace {

// The command handlers are plain functions with no context argument, so they record here. They run
// in the serving process; the forked child has its own copy of these variables, which the
// assertions never see.
std::vector<std::string> g_calls;
std::string g_report; // what the child wrote
bool g_reported = false;

bool View(const char* argument) {
    g_calls.push_back(std::string("view:") + argument);
    return true;
}

bool Print(const char* argument) {
    g_calls.push_back(std::string("print:") + argument);
    return true;
}

// A command that runs until the child has reported, pumping messages the way
// a handler that shows a dialog does.
bool Slow(const char*) {
    // The loop ends once ReportReadable sets g_reported, which can happen only because messages
    // are pumped here. Its 10000 rounds of at least 1 ms keep it from running forever if no report
    // comes.
    g_calls.push_back("slow");
    for (int i = 0; i < 10000 && !g_reported; ++i) {
        plat::PumpWaitingMessages();
        usleep(1000);
    }
    return true;
}

// Called whenever the pipe has something to read, and gathers the report in pieces of up to 512
// bytes. A read of 0 means the child has closed its end, so a report is complete only then; a
// failed read ends it too.
void ReportReadable(int fd, void*) {
    char buffer[512];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        g_report.append(buffer, size_t(n));
        return;
    }
    plat::RemoveInputSource(fd);
    g_reported = true;
    plat::PostQuitMessage(0);
}

class Dde : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before a test builds its server; the child inherits it through fork and so
        // looks in the same folder.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        // The process id keeps test programs that run side by side from answering to the same
        // service name.
        service = "Z5Test" + std::to_string(getpid());
        g_calls.clear();
        g_report.clear();
        g_reported = false;
    }

    // Runs `client` in a child process and serves until it has reported.
    template <class Client>
    void RunClient(Client client) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            std::string report = client();
            [[maybe_unused]] auto n = write(fds[1], report.data(), report.size());
            // Leaves without running destructors or exit handlers, since the child holds copies of
            // the parent's server and test state. Its exit also closes the write end, which ends
            // the report.
            _exit(0);
        }
        // While the parent held this write end open, the read in ReportReadable would never see
        // the end of the pipe.
        close(fds[1]);
        plat::AddInputSource(fds[0], ReportReadable, nullptr);
        uintptr_t timer = plat::SetTimer(nullptr, 0, 20000, [](plat::HWND, plat::UINT, uintptr_t, uint32_t) {
            plat::PostQuitMessage(1); // a child that never reports
        });
        plat::RunMessageLoop();
        plat::KillTimer(nullptr, timer);
        // Needed for the timeout, where ReportReadable has not removed the source; it must go
        // before the descriptor is closed.
        plat::RemoveInputSource(fds[0]);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
    }

    z5test::RuntimeDir runtime;
    std::string service;
};

// Sends raw execute data and reports the answer flags ("-" when refused).
std::string Send(plat::HCONV conv, const std::string& data) {
    // Stays 0 unless the transaction fills it in. An acknowledged command gives 32768 (0x8000,
    // DDE_FACK), a busy server 16384 (0x4000, DDE_FBUSY).
    uint32_t result = 0;
    plat::DdeClientTransaction(data.data(), uint32_t(data.size()), conv, nullptr, 0, plat::XTYP_EXECUTE, 5000,
                               &result);
    return std::to_string(result) + ";";
}

TEST_F(Dde, CommandsRunByNameWithTheirArguments) {
    DDEServer server(service.c_str());
    ASSERT_TRUE(server.IsRunning());
    // The blanks around the name are dropped on registration: the requests below reach this
    // command as plain View.
    ASSERT_TRUE(server.AddCommand(" View ", View));
    ASSERT_TRUE(server.AddCommand("Print", Print));
    EXPECT_FALSE(server.AddCommand("", Print));
    EXPECT_FALSE(server.AddCommand("x", nullptr));
    std::string name = service;
    RunClient([name] {
        uint32_t inst = 0;
        plat::DdeInitialize(&inst, nullptr, plat::APPCMD_CLIENTONLY);
        plat::HSZ svc = plat::DdeCreateStringHandle(inst, name.c_str(), plat::CP_WINANSI);
        std::string report;
        report += plat::DdeConnect(inst, svc, plat::DdeCreateStringHandle(inst, "Other", 0), nullptr)
                      ? "other-topic-accepted;"
                      : "other-topic-refused;";
        plat::HCONV conv =
            plat::DdeConnect(inst, svc, plat::DdeCreateStringHandle(inst, "system", 0), nullptr);
        if (!conv) return std::string("no conversation");
        // The argument runs from the first opening bracket to the last closing one and is then
        // trimmed, so the brackets inside the file name survive and the handler gets "C:\docs\a
        // (1).zdr".
        report += Send(conv, std::string(" View ( C:\\docs\\a (1).zdr ) ") + '\0');
        report += Send(conv, std::string("Print()") + '\0');
        // Answered 0, as nothing is registered as Open. The same answer meets the next two
        // requests, one without brackets and one without the closing bracket.
        report += Send(conv, std::string("Open(x.zdr)") + '\0');
        report += Send(conv, std::string("View") + '\0');
        report += Send(conv, std::string("View(x") + '\0');
        // Accepted although the name is in lower case and no zero byte ends the data; the length
        // passed by Send bounds it.
        report += Send(conv, "view(no terminator)");
        report += Send(conv, std::string(" (x)") + '\0');
        // The client class: trims and brackets the command itself.
        DDEClient client(name.c_str(), nullptr);
        report += client.Execute("  Print ", " p.zdr ", 5000) ? "client-ok;" : "client-failed;";
        report += std::to_string(client.LastAnswer()) + ";";
        return report;
    });
    // The numbers follow the order of the Send calls: View and Print run, three requests are
    // turned down, the unterminated view runs and the nameless one is turned down. The last 32768
    // is the client class's own answer.
    EXPECT_EQ(g_report, "other-topic-refused;32768;32768;0;0;0;32768;0;client-ok;32768;");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view:C:\\docs\\a (1).zdr", "print:", "view:no terminator",
                                                 "print:p.zdr"}));
}

TEST_F(Dde, ATransactionWhileACommandRunsIsAnsweredBusy) {
    DDEServer server(service.c_str());
    ASSERT_TRUE(server.AddCommand("Slow", Slow));
    ASSERT_TRUE(server.AddCommand("View", View));
    std::string name = service;
    RunClient([name] {
        DDEClient first(name.c_str(), "System");
        DDEClient second(name.c_str(), "System");
        if (!first.IsConnected() || !second.IsConnected()) return std::string("no conversation");
        // The timeout of 0 lets the child go on while Slow is still running. Waiting for its end
        // would stall, since Slow itself waits for this child's report.
        std::string report = first.Execute("Slow", "", 0) ? "sent;" : "not-sent;";
        report += second.Execute("View", "x", 5000) ? "ran;" : "refused;";
        report += std::to_string(second.LastAnswer());
        return report;
    });
    EXPECT_EQ(g_report, "sent;refused;16384");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"slow"})); // View never ran
}

TEST_F(Dde, OneServerPerProcess) {
    DDEServer first(service.c_str());
    ASSERT_TRUE(first.IsRunning());
    {
        DDEServer second("Another");
        EXPECT_FALSE(second.IsRunning());
        EXPECT_FALSE(second.AddCommand("x", View) && !first.IsRunning());
    }
    // Checked after the second server is destroyed, so its destructor must not have taken down the
    // first one's registration.
    EXPECT_TRUE(first.AddCommand("View", View)); // the first still runs
    DDEServer none("");
    EXPECT_FALSE(none.IsRunning());
}

TEST_F(Dde, OnlyTheSameUserMayConnect) {
    if (getuid() != 0) GTEST_SKIP() << "needs to become another user";
    DDEServer server(service.c_str());
    ASSERT_TRUE(server.AddCommand("View", View));
    std::string name = service;
    RunClient([name] {
        // Only the child changes user, and it does so before connecting; the serving process keeps
        // its own.
        if (setuid(65534) != 0) return std::string("setuid failed");
        DDEClient client(name.c_str(), "System");
        return std::string(client.IsConnected() ? "connected" : "refused");
    });
    EXPECT_EQ(g_report, "refused");
    EXPECT_TRUE(g_calls.empty());
}

} // namespace

}  // namespace dde_test
