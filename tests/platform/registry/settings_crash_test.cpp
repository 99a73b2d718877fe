// Settings files (ini files and registry hives) under concurrent writers and
// the fault layer: no writer loses another's keys, a lock that cannot be taken
// fails the write, and every failing or killed call leaves the old file or
// the new one, the answer saying which.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/config_dir.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/config_home.h"
#include "tests/support/fault_layer.h"

namespace settings_crash_test {

using namespace plat;

namespace {

constexpr const char* kKeyPath = "Software\\Test\\Settings";

// The default "<missing>" tells an absent key from an empty value. Values of 128 bytes or more
// would not fit the buffer; the tests use short ones.
std::string IniValue(const std::string& file, const char* section, const char* key) {
    char buf[128];
    GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, file.c_str());
    return buf;
}

// A missing key and a missing value give different markers, neither of which the tests ever store,
// so a failed comparison shows which was lost.
std::string RegValue(const char* name) {
    RegKey key;
    std::string text;
    if (RegKey::Open(RegRoot::CurrentUser, kKeyPath, key) != RegOk) return "<no key>";
    if (key.QueryString(name, text) != RegOk) return "<missing>";
    return text;
}

// Create serves for the first write and later ones alike, as it also opens a key that exists.
bool SetRegValue(const char* name, const char* text) {
    RegKey key;
    return RegKey::Create(RegRoot::CurrentUser, kKeyPath, key) == RegOk && key.SetString(name, text) == RegOk;
}

// Runs `writers` processes at once, each given its number; true when all
// exited with success.
bool RunWriters(int writers, const std::function<bool(int)>& body) {
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = ::fork();
        // The child must end here: returning would carry on the loop and fork more writers. _exit
        // also skips the exit handlers and buffered output copied from the parent.
        if (pid == 0) ::_exit(body(w) ? 0 : 1);
        if (pid < 0) return false;
        pids.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        // waitpid stands first and ok last in the chain, so that the remaining children are still
        // reaped after one has failed.
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

class Settings : public ::testing::Test {
protected:
    // Must stay declared before ini, whose initializer calls home.appDir().
    z5test::ConfigHome home;
    std::string ini = home.appDir() + "/settings.ini";
};

TEST_F(Settings, ConcurrentWritersOfDifferentKeysLoseNone) {
    // Two writers make 2 * 40 * 2 = 160 changes, four make 320, as each key goes to both the ini
    // file and the hive. A change rewrites a shared file, so without a lock held from reading to
    // replacing, one writer would put back a state lacking another's key.
    constexpr int kKeys = 40;
    for (int writers : {2, 4}) {
        const std::string section = "Writers" + std::to_string(writers);
        ASSERT_TRUE(RunWriters(writers, [&](int w) {
            for (int i = 0; i < kKeys; ++i) {
                // The key's name is also its value, so a value stored under the wrong key shows up
                // as well as a lost one.
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                if (!WritePrivateProfileString(section.c_str(), key.c_str(), key.c_str(), ini.c_str()) ||
                    !SetRegValue((section + key).c_str(), key.c_str()))
                    return false;
            }
            return true;
        }));
        for (int w = 0; w < writers; ++w)
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                EXPECT_EQ(IniValue(ini, section.c_str(), key.c_str()), key) << writers << " writers";
                EXPECT_EQ(RegValue((section + key).c_str()), key) << writers << " writers";
            }
    }
}

TEST_F(Settings, ALockThatCannotBeTakenFailsTheWrite) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", ini.c_str()));
    ASSERT_TRUE(SetRegValue("k", "old"));
    for (int error : {ENOLCK, EIO}) {
        faults::Armed armed(faults::kLock, 1, faults::Action::Fail, error);
        // Cleared so that the errno checked below can only come from this write.
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", ini.c_str()));
        EXPECT_EQ(errno, error);
        EXPECT_TRUE(faults::Fired());
    }
    {
        faults::Armed armed(faults::kLock, 1, faults::Action::Fail, ENOLCK);
        RegKey key;
        ASSERT_EQ(RegKey::Open(RegRoot::CurrentUser, kKeyPath, key), RegOk);
        // Armed anew after Open, so that the first lock call counted is SetString's, even if Open
        // took one.
        faults::Arm(faults::kLock, 1, faults::Action::Fail, ENOLCK);
        EXPECT_EQ(key.SetString("k", "new"), RegWriteFault);
        EXPECT_TRUE(faults::Fired());
    }
    EXPECT_EQ(IniValue(ini, "S", "k"), "old");
    EXPECT_EQ(RegValue("k"), "old");
}

TEST_F(Settings, AReplacementIsSyncedFileAndFolder) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", ini.c_str()));
    ASSERT_TRUE(SetRegValue("k", "old"));
    // The order matters: the file's data is synced before the rename gives it the real name, and
    // the folder after it, so that the rename itself is on disk. The registry's trace being equal
    // also shows that Create on an existing key replaces nothing.
    const std::vector<faults::Op> synced = {faults::kSync, faults::kRename, faults::kSync};
    EXPECT_EQ(faults::Trace(faults::kSync | faults::kRename,
                            [&] { WritePrivateProfileString("S", "k", "new", ini.c_str()); }),
              synced);
    EXPECT_EQ(faults::Trace(faults::kSync | faults::kRename, [&] { SetRegValue("k", "new"); }), synced);
}

struct Write {
    const char* name;
    std::function<bool(const char* value)> set;
    std::function<std::string()> get;
};

// A value written and read back through the ini functions and the registry.
std::vector<Write> Writes(const std::string& ini) {
    // The path is captured by copy, so the functions do not depend on the string passed in.
    return {
        {"ini", [ini](const char* v) { return WritePrivateProfileString("S", "k", v, ini.c_str()); },
         [ini] { return IniValue(ini, "S", "k"); }},
        {"registry", [](const char* v) { return SetRegValue("k", v); }, [] { return RegValue("k"); }},
    };
}

TEST_F(Settings, EveryFailingOrKilledCallLeavesTheOldValueOrTheNew) {
    const auto writes = Writes(ini);
    for (const Write& w : writes) {
        // The old value written anew: a change (an unchanged value is not
        // written), which also removes what a killed change left, so that
        // the calls of the next change count as they did in the trace.
        auto reset = [&] { return w.set("reset") && w.set("old"); };
        ASSERT_TRUE(reset());
        // An undisturbed run counts the calls, and n then walks through each of them. Were the
        // rename call 9 of 12, calls 1 to 8 could fail the change but then had to leave "old",
        // while calls 10 to 12 had to report success and leave "new".
        const auto trace = faults::Trace(faults::kAll, [&] { w.set("new"); });
        const long calls = long(trace.size()), renamed = faults::PositionOf(trace, faults::kRename);
        ASSERT_GT(renamed, 0) << w.name;
        for (long n = 1; n <= calls; ++n) {
            for (int error : {EIO, ENOSPC}) {
                ASSERT_TRUE(reset());
                bool ok;
                {
                    faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                    ok = w.set("new");
                }
                // Once renamed the change is made, whatever fails after it.
                if (!ok) {
                    EXPECT_EQ(w.get(), "old") << w.name << " call " << n;
                }
                // A failing call before the rename may be one the change can do without; success
                // reported must then mean the new value is there.
                if (ok || n > renamed) {
                    EXPECT_EQ(w.get(), "new") << w.name << " call " << n;
                }
                if (n > renamed) {
                    EXPECT_TRUE(ok) << w.name << " call " << n;
                }
            }
            ASSERT_TRUE(reset());
            // The fault is armed in the child, so the kill ends only that process and the parent
            // can read what it left.
            faults::ChildEnd end = faults::RunChild([&] {
                faults::Arm(faults::kAll, n, faults::Action::Kill);
                return w.set("new");
            });
            ASSERT_TRUE(end.killed) << w.name << " call " << n;
            // A killed writer gives no answer, so either value will do, but not a marker for a
            // missing one or a mixture.
            const std::string value = w.get();
            EXPECT_TRUE(value == "old" || value == "new") << w.name << " call " << n << ": " << value;
        }
    }
}

// The hidden new files of the settings folder, by name.
std::vector<std::string> NewFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.') names.push_back(name);
    }
    // Directory order is unspecified; sorting lets two listings be compared as vectors.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Settings, AFailingFolderSyncAfterTheRenameIsAChangeMadeButNotDurable) {
    const auto writes = Writes(ini);
    for (const Write& w : writes) {
        // The folder's sync is the last sync; its open comes just before.
        for (unsigned op : {unsigned(faults::kSync), unsigned(faults::kOpen)}) {
            ASSERT_TRUE(w.set("old"));
            EXPECT_TRUE(LastReplacementDurable()) << w.name;
            // A change makes n calls of this kind, so failing call n hits the last one, which
            // comes after the rename.
            const long n = faults::CountCalls(op, [&] { w.set("new"); });
            // Back to "old", as the counting run left "new" and writing that again would change
            // nothing.
            ASSERT_TRUE(w.set("old"));
            bool ok;
            {
                faults::Armed armed(op, n, faults::Action::Fail);
                ok = w.set("new");
                EXPECT_TRUE(faults::Fired()) << w.name;
            }
            // Three separate answers: the change succeeded, it may not outlast a power loss, and
            // readers already see it.
            EXPECT_TRUE(ok) << w.name << " " << op;
            EXPECT_FALSE(LastReplacementDurable()) << w.name << " " << op;
            EXPECT_EQ(w.get(), "new") << w.name << " " << op;
        }
    }
}

TEST_F(Settings, WhatAKilledChangeLeftGoesWithTheNextChange) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", ini.c_str()));
    const std::string folder = home.appDir();
    // Not the next change's to remove: another file's, a folder, a link, and
    // one that a change under way holds.
    std::ofstream(folder + "/.other.ini.ABCDEF") << "another file's";
    // This name and the next two have the form of the settings file's own new files, so only their
    // kind, or the lock, can spare them.
    std::filesystem::create_directory(folder + "/.settings.ini.FOLDER");
    std::filesystem::create_symlink(ini, folder + "/.settings.ini.LINKED");
    std::ofstream(folder + "/.settings.ini.INUSE1") << "being written";
    const int held = ::open((folder + "/.settings.ini.INUSE1").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file, which the parent keeps open, so killing a forked child
    // does not release it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The baseline for the checks below: equality means both that leftovers are gone and that
    // these entries were spared.
    const std::vector<std::string> others = NewFiles(folder);

    const auto trace = faults::Trace(faults::kAll, [&] { WritePrivateProfileString("S", "k", "new", ini.c_str()); });
    bool leftSome = false;
    for (long n = 1; n <= long(trace.size()); ++n) {
        faults::ChildEnd end = faults::RunChild([&] {
            faults::Arm(faults::kAll, n, faults::Action::Kill);
            return WritePrivateProfileString("S", "k", "new", ini.c_str());
        });
        ASSERT_TRUE(end.killed) << "call " << n;
        leftSome = leftSome || NewFiles(folder) != others;
        // The next change (a value unchanged is not written).
        ASSERT_TRUE(WritePrivateProfileString("S", "k", ("v" + std::to_string(n)).c_str(), ini.c_str()));
        EXPECT_EQ(NewFiles(folder), others) << "after the kill at call " << n;
    }
    // Without this the test could pass with no kill ever leaving a file to clean up.
    EXPECT_TRUE(leftSome);
    ::close(held);
}

} // namespace

}  // namespace settings_crash_test
