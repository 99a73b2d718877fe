// Files replaced whole (plat::FileReplacement, plat::ReplaceFileWith): what
// they are written onto, the files beside them, writers at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <grp.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/kernel/files.h"
#include "tests/support/temp_dir.h"

namespace file_replacement_test {

namespace {

namespace fs = std::filesystem;
using z5test::TempDir;

void Put(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The two ways writers fill a replacement: a tool's writer opens the new file
// by the name it is handed, the printer's appends to the file held open.
struct Writer {
    const char* name;
    std::function<bool(const std::string& target, const std::string& contents, std::string& why)> write;
};

const Writer kWriters[] = {
    {"by name",
     [](const std::string& target, const std::string& contents, std::string& why) {
         return plat::ReplaceFileWith(
             target,
             [&](const std::string& newName) {
                 plat::FileHandle file =
                     plat::CreateFile(newName, plat::GENERIC_WRITE, 0, plat::CREATE_ALWAYS, 0);
                 size_t done = 0;
                 const bool ok = file.IsValid() && file.WriteAt(0, contents.data(), contents.size(), done);
                 return file.Close() && ok;
             },
             &why);
     }},
    {"held",
     [](const std::string& target, const std::string& contents, std::string& why) {
         plat::FileReplacement replacement(target, true);
         const bool ok = replacement.Write(contents.data(), contents.size()) && replacement.Commit();
         if (!ok) why = replacement.Why();
         return ok;
     }},
};

// The files a user keeps beside a target: backups and notes named as the
// new files of replacements once were, and names close to those of this
// layer's own new files.
std::vector<std::string> KeptBeside(const std::string& name) {
    return {"." + name + ".before",    "." + name + ".v2note", "." + name + ".ABCDEF",
            "." + name + ".z5-ABCDEF", "." + name + ".z5~1",   "." + name + ".z5~"};
}

TEST(FileReplacement, NoOtherFileOfTheFolderChangesAndOnlyWhatAKilledOneLeftGoes) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string target = dir.file("a.zdr");
        Put(target, "old");
        for (const std::string& k : KeptBeside("a.zdr")) Put(dir.file(k), k);
        // Named as a killed replacement's new file, but with another name as
        // well: a user's, kept.
        const std::string pattern = plat::ReplacementPattern(target);
        ASSERT_EQ(pattern.substr(pattern.size() - 9), "z5-XXXXXX");
        Put(dir.file("kept"), "kept");
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("kept").c_str(), &st), 0);
        char number[24];
        std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(st.st_ino));
        const std::string twoNames = pattern.substr(0, pattern.size() - 9) + "z5~" + number;
        ASSERT_EQ(::link(dir.file("kept").c_str(), twoNames.c_str()), 0);
        const std::set<std::string> before = Names(dir.path());
        // What a replacement killed between naming its new file and its
        // rename left: the same with one name only. Gone with the next one.
        ASSERT_EQ(::unlink(dir.file("kept").c_str()), 0);

        std::string why;
        ASSERT_TRUE(w.write(target, "new", why)) << why;
        EXPECT_EQ(Contents(target), "new");
        std::set<std::string> expected = before;
        expected.erase("kept");
        expected.erase(fs::path(twoNames).filename().string());
        EXPECT_EQ(Names(dir.path()), expected);
        for (const std::string& k : KeptBeside("a.zdr")) EXPECT_EQ(Contents(dir.file(k)), k);
    }
}

// One rule for every target: a link is followed to its end (a dangling link
// makes the file it names), a regular file is replaced keeping its mode and
// owner, a pipe or a device is written to and stays what it was, a folder is
// refused.
struct Target {
    const char* what;
    // Sets up the folder; the name handed to the writer.
    std::function<std::string(const TempDir&)> setup;
    // What is wrong after the writer wrote "new" (empty when nothing); `read`
    // is what came out of the pipe, when there is one.
    std::function<std::string(const TempDir&, const std::string& read)> check;
    bool makes = false; // the write makes the file "a"
};

std::string OldFile(const TempDir& dir, mode_t mode) {
    Put(dir.file("a"), "old");
    ::chmod(dir.file("a").c_str(), mode);
    return dir.file("a");
}

std::string Replaced(const TempDir& dir, mode_t mode) {
    struct stat st {};
    if (::lstat(dir.file("a").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "no regular file";
    if (Contents(dir.file("a")) != "new") return "not replaced";
    if ((st.st_mode & 07777) != mode) return "mode " + std::to_string(st.st_mode & 07777);
    return "";
}

std::string StaysPipe(const TempDir& dir, const std::string& read) {
    struct stat st {};
    if (::lstat(dir.file("a").c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return "the pipe was replaced";
    return read == "new" ? "" : "the pipe got \"" + read + "\"";
}

std::vector<Target> Targets() {
    std::vector<Target> targets = {
        {"a new file", [](const TempDir& dir) { return dir.file("a"); },
         [](const TempDir& dir, const std::string&) {
             const mode_t mask = ::umask(0);
             ::umask(mask);
             return Replaced(dir, 0666 & ~mask);
         },
         true},
        {"a file of mode 0640", [](const TempDir& dir) { return OldFile(dir, 0640); },
         [](const TempDir& dir, const std::string&) { return Replaced(dir, 0640); }},
        {"a link to a file of mode 0600",
         [](const TempDir& dir) {
             OldFile(dir, 0600);
             fs::create_symlink("a", dir.file("link"));
             fs::create_symlink("link", dir.file("link2"));
             return dir.file("link2");
         },
         [](const TempDir& dir, const std::string&) {
             return !fs::is_symlink(dir.file("link")) || !fs::is_symlink(dir.file("link2"))
                        ? std::string("a link was replaced")
                        : Replaced(dir, 0600);
         }},
        {"a dangling link",
         [](const TempDir& dir) {
             fs::create_symlink("a", dir.file("link"));
             return dir.file("link");
         },
         [](const TempDir& dir, const std::string&) {
             return !fs::is_symlink(dir.file("link"))  ? std::string("the link was replaced")
                    : Contents(dir.file("a")) != "new" ? std::string("the file it names was not made")
                                                       : std::string();
         },
         true},
        {"a file with another name",
         [](const TempDir& dir) {
             OldFile(dir, 0644);
             fs::create_hard_link(dir.file("a"), dir.file("other"));
             return dir.file("a");
         },
         [](const TempDir& dir, const std::string&) {
             // A new file: the other name keeps the old contents.
             return Contents(dir.file("other")) != "old" ? std::string("the other name changed")
                                                         : Replaced(dir, 0644);
         }},
        {"a pipe",
         [](const TempDir& dir) {
             ::mkfifo(dir.file("a").c_str(), 0600);
             return dir.file("a");
         },
         StaysPipe},
        {"a link to a pipe",
         [](const TempDir& dir) {
             ::mkfifo(dir.file("a").c_str(), 0600);
             fs::create_symlink("a", dir.file("link"));
             return dir.file("link");
         },
         [](const TempDir& dir, const std::string& read) {
             return fs::is_symlink(dir.file("link")) ? StaysPipe(dir, read)
                                                     : std::string("the link was replaced");
         }},
        {"a device",
         [](const TempDir& dir) {
             // A device of the test's own (the null device's numbers), where
             // one may be made; else a link to the null device.
             if (::mknod(dir.file("dev").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 fs::create_symlink("/dev/null", dir.file("dev"));
             return dir.file("dev");
         },
         [](const TempDir& dir, const std::string&) {
             struct stat st {
             }, null{};
             return ::stat(dir.file("dev").c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
                            ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode)
                        ? std::string()
                        : std::string("the device was replaced");
         }},
    };
    if (::geteuid() == 0)
        targets.push_back({"a file of another owner",
                           [](const TempDir& dir) {
                               OldFile(dir, 0640);
                               EXPECT_EQ(::chown(dir.file("a").c_str(), 65534, 65534), 0);
                               return dir.file("a");
                           },
                           [](const TempDir& dir, const std::string&) {
                               struct stat st {};
                               ::stat(dir.file("a").c_str(), &st);
                               if (st.st_uid != 65534 || st.st_gid != 65534)
                                   return "owner " + std::to_string(st.st_uid) + ":" +
                                          std::to_string(st.st_gid);
                               return Replaced(dir, 0640);
                           }});
    return targets;
}

TEST(FileReplacement, EveryKindOfTargetIsWrittenByOneRule) {
    for (const Writer& w : kWriters) {
        for (const Target& t : Targets()) {
            SCOPED_TRACE(std::string(w.name) + " onto " + t.what);
            TempDir dir;
            const std::string name = t.setup(dir);
            EXPECT_EQ(plat::CheckWritableHostFile(name), plat::WriteFault::none);
            // A pipe's reader, there before the writer comes (it never waits),
            // reading as the writer writes: the write is done when it has
            // taken it.
            struct stat st {};
            const bool pipe = ::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
            const int reader = pipe ? ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            std::atomic<bool> written{false};
            std::string read;
            std::thread reading([&] {
                char buffer[64];
                for (ssize_t n; reader >= 0;) {
                    if ((n = ::read(reader, buffer, sizeof buffer)) > 0) read.append(buffer, size_t(n));
                    else if (written) break; // and nothing left
                    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            const std::set<std::string> before = Names(dir.path());
            // Whether the write is said to replace a file that is there (the
            // question a dialog asks) agrees with what happens to it.
            const bool replaces = plat::WriteReplacesFile(name);
            const ino_t inode = ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
            std::string why;
            EXPECT_TRUE(w.write(name, "new", why)) << why;
            written = true;
            reading.join();
            EXPECT_EQ(replaces, inode != 0 && ::stat(name.c_str(), &st) == 0 && st.st_ino != inode);
            if (reader >= 0) ::close(reader);
            EXPECT_EQ(t.check(dir, read), "");
            std::set<std::string> expected = before;
            if (t.makes) expected.insert("a");
            EXPECT_EQ(Names(dir.path()), expected);
        }
        // A folder is refused and stays as it was.
        TempDir dir;
        fs::create_directory(dir.file("a"));
        std::string why;
        EXPECT_FALSE(w.write(dir.file("a"), "new", why));
        EXPECT_EQ(why, "is a folder");
        EXPECT_TRUE(fs::is_directory(dir.file("a")) && fs::is_empty(dir.file("a")));
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a"});
        // So is a loop of links, with the system's reason.
        fs::create_symlink("loop2", dir.file("loop1"));
        fs::create_symlink("loop1", dir.file("loop2"));
        EXPECT_FALSE(w.write(dir.file("loop1"), "new", why));
        EXPECT_EQ(why, std::strerror(ELOOP));
        EXPECT_TRUE(fs::is_symlink(dir.file("loop1")) && fs::is_symlink(dir.file("loop2")));
    }
}

// A shared file saved by another user than its owner: a member of its group
// keeps the group; one who is not gives the group no more than others.
TEST(FileReplacement, ASharedFileSavedByAnotherUserKeepsItsGroupWhereItMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs the superuser";
    constexpr gid_t kShared = 4242, kOwn = 4243;
    constexpr uid_t kSaver = 4244;
    struct Case {
        bool member;
        mode_t before, after;
        gid_t group;
    };
    for (const Case& c : {Case{true, 0664, 0664, kShared}, Case{false, 0662, 0622, kOwn}}) {
        SCOPED_TRACE(c.member ? "a member" : "not a member");
        TempDir dir;
        const std::string folder = dir.file("shared"), target = folder + "/a.zdr";
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0777);
        ::chmod(dir.path().c_str(), 0755);
        Put(target, "old");
        ASSERT_EQ(::chown(target.c_str(), 0, kShared), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const gid_t groups[] = {kShared};
            const bool as = ::setgroups(c.member ? 1 : 0, groups) == 0 &&
                            ::setresgid(kOwn, kOwn, kOwn) == 0 && ::setresuid(kSaver, kSaver, kSaver) == 0;
            std::string why;
            ::_exit(as && kWriters[0].write(target, "new", why) ? 0 : 1);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(st.st_uid, kSaver);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// Twelve writers of one file at once: each writes its own new file whole and
// puts it in place; the file holds one of theirs, whole, and nothing else is
// left in the folder.
TEST(FileReplacement, TwelveWritersOfOneFileAtOnceEachReplaceItWhole) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string target = dir.file("a.pdf");
        Put(target, "old");
        constexpr int kCount = 12;
        std::latch start(kCount);
        std::vector<std::string> whys(kCount);
        std::vector<char> done(kCount, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kCount; ++i)
            threads.emplace_back([&, i] {
                const std::string contents(200000 + 1000 * i, char('a' + i));
                start.arrive_and_wait();
                done[i] = w.write(target, contents, whys[i]);
            });
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < kCount; ++i) EXPECT_TRUE(done[i]) << "writer " << i << ": " << whys[i];
        const std::string now = Contents(target);
        ASSERT_FALSE(now.empty());
        const int i = now[0] - 'a';
        EXPECT_TRUE(i >= 0 && i < kCount && now == std::string(200000 + 1000 * i, now[0]))
            << now.size() << " bytes";
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.pdf"});
    }
}

// Twelve rewrites of one file at once (as settings are written back): none
// is refused for the lock another holds for a moment, each changes the file
// the one before it put in place, and so no change is lost.
TEST(FileRewrite, TwelveRewritesOfOneFileAtOnceEachKeepTheOthersChanges) {
    TempDir dir;
    const std::string target = dir.file("a.cfg");
    Put(target, "start;");
    constexpr int kCount = 12;
    std::latch start(kCount);
    std::vector<int> errors(kCount, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            plat::FileRewrite rewrite(target);
            if (!rewrite.Ready()) {
                errors[i] = rewrite.Error();
                return;
            }
            const std::string mark = std::to_string(i) + ";";
            const int fd = ::open(rewrite.Name().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool put = fd >= 0 && ::write(fd, mark.data(), mark.size()) == ssize_t(mark.size());
            if (fd >= 0) ::close(fd);
            errors[i] = put && rewrite.Commit([](const std::string&) { return true; }) ? 0 : rewrite.Error();
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(errors[i], 0) << "rewrite " << i << ": " << std::strerror(errors[i]);
    const std::string now = Contents(target);
    EXPECT_TRUE(now.starts_with("start;")) << now;
    for (int i = 0; i < kCount; ++i)
        EXPECT_NE(now.find(";" + std::to_string(i) + ";"), std::string::npos) << i << " lost: " << now;
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.cfg"});
}

// A file another holds locked is waited for: a save's check or a reader holds
// it for a moment; one held for longer than the patience is refused as held.
TEST(FileRewrite, AFileHeldForAMomentIsWaitedForAndOneHeldLongerIsRefusedAsHeld) {
    TempDir dir;
    const std::string target = dir.file("a.zdr");
    Put(target, "old");
    for (const int holdMs : {30, 400}) {
        SCOPED_TRACE(holdMs);
        plat::FileHandle held = plat::CreateFile(target, plat::GENERIC_READ, 0, plat::OPEN_EXISTING, 0);
        ASSERT_TRUE(held.IsValid());
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            held.Close();
        });
        plat::FileHandle mine = plat::OpenExclusive(target, 200);
        const uint32_t error = plat::GetLastError();
        letGo.join();
        EXPECT_EQ(mine.IsValid(), holdMs < 200);
        if (!mine.IsValid()) {
            EXPECT_EQ(error, plat::ERROR_SHARING_VIOLATION);
            EXPECT_EQ(plat::WriteFailureText(target, error), "another program holds it open");
        }
    }
}

// A pipe is written when its reader has taken all of it. Without waiting, as
// a program with a window writes, a pipe that no program reads is refused at
// once; waiting, as the tools write, a reader is waited for up to the
// patience. A reader that takes nothing for the patience, or goes away
// before it has taken the whole file (also when all of it went into the
// pipe), fails the write with the reason and what it took, and leaves the
// process running; a reader that reads gets it all.
TEST(FileReplacement, APipeIsWrittenOnlyWhenItsReaderHasTakenTheWholeFile) {
    using Reader = std::function<std::string(const std::string& pipe, const std::atomic<bool>& done)>;
    // Reads up to `most` bytes of the pipe, opened before the writer comes,
    // as they come, until the writer is done and nothing is left.
    const auto reads = [](size_t most) -> Reader {
        return [most](const std::string& pipe, const std::atomic<bool>& done) {
            const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            std::string got;
            char buffer[65536];
            while (fd >= 0 && got.size() < most) {
                const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - got.size()));
                if (n > 0) got.append(buffer, size_t(n));
                else if (done) break; // and nothing left
                else std::this_thread::sleep_for(std::chrono::milliseconds(1)); // nothing yet
            }
            if (fd >= 0) ::close(fd);
            return got;
        };
    };
    // Holds the pipe open, as large as a pipe may be and full.
    const Reader full = [](const std::string& pipe, const std::atomic<bool>& done) {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int filler = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        long most = 1 << 20;
        if (FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "re")) {
            if (std::fscanf(limit, "%ld", &most) != 1) most = 1 << 20;
            std::fclose(limit);
        }
        ::fcntl(fd, F_SETPIPE_SZ, int(most));
        const std::string block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        while (::write(filler, block.data(), 1) > 0) {
        }
        ::close(filler);
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
        return std::string();
    };
    const size_t large = 3 << 20; // more than a pipe may hold
    const size_t small = 20000;   // what a pipe holds whole
    struct Case {
        const char* what;
        bool wait;
        Reader reader;
        size_t size;
        int error; // 0: written whole
        const char* why;
        const char* words;
    };
    const Case cases[] = {
        {"no reader", false, nullptr, large, ENXIO, "no program reads it", "канал не читает ни одна программа"},
        {"no reader, waiting", true, nullptr, small, ENXIO, "no program reads it",
         "канал не читает ни одна программа"},
        {"a reader that takes nothing", false, full, large, ETIMEDOUT,
         "its reader stopped taking it; it took 0 of 3145728 bytes",
         "получатель перестал принимать данные; получено 0 из 3145728 байт"},
        {"a reader that takes nothing, waiting", true, full, large, ETIMEDOUT,
         "its reader stopped taking it; it took 0 of 3145728 bytes",
         "получатель перестал принимать данные; получено 0 из 3145728 байт"},
        {"a reader that goes away", false, reads(1000), large, EPIPE,
         "its reader closed it; it took 1000 of 3145728 bytes",
         "получатель закрыл канал; получено 1000 из 3145728 байт"},
        {"a reader that goes away, waiting", true, reads(1000), large, EPIPE,
         "its reader closed it; it took 1000 of 3145728 bytes",
         "получатель закрыл канал; получено 1000 из 3145728 байт"},
        {"a reader that goes away from a file the pipe holds", false, reads(1000), small, EPIPE,
         "its reader closed it; it took 1000 of 20000 bytes", "получатель закрыл канал; получено 1000 из 20000 байт"},
        {"a reader that goes away from a file the pipe holds, waiting", true, reads(1000), small, EPIPE,
         "its reader closed it; it took 1000 of 20000 bytes", "получатель закрыл канал; получено 1000 из 20000 байт"},
        {"a reader that reads it all", false, reads(large), large, 0, "", ""},
        {"a reader that reads it all, waiting", true, reads(small), small, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string pipe = dir.file("a.pdf");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        plat::SetDirectWritesWait(c.wait);
        std::atomic<bool> done{false};
        std::string read;
        std::thread reader;
        if (c.reader) {
            reader = std::thread([&] { read = c.reader(pipe, done); });
            // Open, and full where it fills the pipe, before the writer comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        plat::FileReplacement replacement(pipe, true);
        const std::string contents(c.size, 'n');
        ASSERT_TRUE(replacement.Write(contents.data(), contents.size()));
        // Should the write hang, a reader of the test's own ends it.
        std::atomic<bool> rescued{false};
        std::thread guard([&] {
            for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            rescued = true;
            const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[65536];
            while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
            }
            if (fd >= 0) ::close(fd);
        });
        const bool committed = replacement.Commit();
        done = true;
        guard.join();
        if (reader.joinable()) reader.join();
        plat::SetDirectWritesWait(true);
        EXPECT_FALSE(rescued) << "the write waited";
        EXPECT_EQ(committed, c.error == 0);
        EXPECT_EQ(replacement.Error(), c.error);
        if (c.error) {
            EXPECT_EQ(replacement.Why(), c.why);
            EXPECT_EQ(plat::WriteFailureWords(pipe, plat::ErrorFromErrno(replacement.Error())), c.words);
        } else {
            EXPECT_TRUE(read == contents) << read.size() << " bytes read";
        }
        struct stat st {};
        EXPECT_TRUE(::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    }
}

// A listening socket, which no file is written to (its open answers as a
// pipe that no program reads does), is told as a socket, waiting or not,
// and stays.
TEST(FileReplacement, ASocketAsTheTargetIsToldAsSuch) {
    TempDir dir;
    const std::string name = dir.file("a.pdf");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) GTEST_SKIP() << "the folder's name is too long for a socket";
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        plat::SetDirectWritesWait(wait);
        plat::FileReplacement replacement(name, true);
        ASSERT_TRUE(replacement.Write("new", 3));
        EXPECT_FALSE(replacement.Commit());
        plat::SetDirectWritesWait(true);
        EXPECT_EQ(replacement.Error(), ENXIO);
        EXPECT_EQ(replacement.Why(), "it is a socket");
        EXPECT_EQ(plat::WriteFailureText(name, plat::ErrorFromErrno(replacement.Error())), "it is a socket");
        EXPECT_EQ(plat::WriteFailureWords(name, plat::ErrorFromErrno(replacement.Error())), "это сокет");
    }
    ::close(listener);
    struct stat st {};
    EXPECT_TRUE(::lstat(name.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) << "the socket was replaced";
    // Without a target to tell by, ENXIO is the pipe's.
    EXPECT_EQ(plat::WriteErrorText(ENXIO), "no program reads it");
}

// A writer that fails without the system telling why (what it wrote does not
// read back whole) is told in one text by a replacement and by the reason
// the tools give of a document they could not save; the old file stays.
TEST(FileReplacement, AWriterThatFailsWithoutAReasonIsToldInOneText) {
    TempDir dir;
    const std::string name = dir.file("a.zdw");
    Put(name, "old");
    std::string why;
    EXPECT_FALSE(plat::ReplaceFileWith(
        name, [](const std::string&) { return false; }, &why));
    EXPECT_EQ(why, "it could not be written whole");
    EXPECT_EQ(plat::WriteFailureText(name, plat::GetLastError()), why);
    EXPECT_EQ(plat::WriteFailureText(name, plat::ERROR_SUCCESS), why);
    EXPECT_EQ(Contents(name), "old");
}

// The standard output is told by what it goes to, whatever the name: a
// pipe on it is named by /dev/stdout and by the pipe's own name; another
// pipe, and a file, are not it.
TEST(FileReplacement, TheStandardOutputIsToldByWhatItGoesTo) {
    TempDir dir;
    const std::string pipe = dir.file("p"), other = dir.file("q");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    Put(dir.file("f"), "");
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(writer, STDOUT_FILENO);
    const bool byDevice = plat::IsStandardOutput("/dev/stdout"), byName = plat::IsStandardOutput(pipe),
               byOther = plat::IsStandardOutput(other), byFile = plat::IsStandardOutput(dir.file("f")),
               missing = plat::IsStandardOutput(dir.file("none"));
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(writer);
    ::close(reader);
    EXPECT_TRUE(byDevice);
    EXPECT_TRUE(byName);
    EXPECT_FALSE(byOther);
    EXPECT_FALSE(byFile);
    EXPECT_FALSE(missing);
}

// A name longer than the file system takes names no file: that, not a
// permission, is why it cannot be read.
TEST(FileReplacement, ANameTooLongToBeAFileIsNoFileToRead) {
    std::string cyrillic, deep;
    for (int i = 0; i < 126; ++i) cyrillic += "ж";
    for (int i = 0; i < 30; ++i) deep += std::string(200, 'd') + "/"; // longer than a path may be
    for (const std::string& name : {std::string(300, 'a') + ".zdw", cyrillic + ".zdr", deep + "a.zdr"})
        EXPECT_EQ(plat::CheckReadableHostFile(name), plat::FileFault::missing) << name.size() << " bytes";
}

// A write given up takes back from a widened pipe what its reader had not
// read, while the reader goes on reading: the reader gets a start of the
// text, whole, and that is what the write says it took. (Taken back in
// pieces smaller than the pipe, the reader read between two pieces and got
// the text with holes.)
TEST(FileReplacement, WhatIsTakenBackFromAPipeLeavesItsReaderAStartWithoutHoles) {
    TempDir dir;
    const std::string pipe = dir.file("out");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    ::fcntl(writer, F_SETPIPE_SZ, 1 << 20);
    const int room = ::fcntl(writer, F_GETPIPE_SZ);
    if (room < (512 << 10)) GTEST_SKIP() << "pipes hold " << room << " bytes here";
    std::string text(size_t(room) * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 23);
    std::ofstream(dir.file("from"), std::ios::binary) << text;
    const int from = ::open(dir.file("from").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    plat::DirectCopy copy(from, writer, text.size());
    for (int steps = 0; steps < 64; ++steps) ASSERT_EQ(copy.Step(), 0); // till the pipe is full
    int waiting = 0;
    ASSERT_EQ(::ioctl(reader, FIONREAD, &waiting), 0);
    ASSERT_GE(waiting, room / 2);

    std::atomic<bool> reading{false}, done{false};
    std::string got;
    std::thread read([&] {
        char chunk[4096];
        while (!done) {
            const ssize_t n = ::read(reader, chunk, sizeof chunk);
            if (n > 0) got.append(chunk, size_t(n));
            reading = true;
        }
    });
    while (!reading) std::this_thread::yield();
    copy.TakeBack(pipe);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    read.join();
    ::close(writer);
    ::close(reader);
    ::close(from);
    EXPECT_LT(got.size(), text.size());
    EXPECT_TRUE(got == text.substr(0, got.size())) << got.size() << " bytes read, not a start of the text";
    EXPECT_EQ(copy.Taken(), got.size());
}

} // namespace

} // namespace file_replacement_test
