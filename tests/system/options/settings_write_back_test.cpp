// The user's own configuration file written back under the fault layer:
// Settings › OK (and a set or an item saved on its own) failing or killed at
// each counted call, into an existing file and into a folder not yet made.
// The file always reads back whole, old or new; when it does not hold the
// new values the user was told so once, with the reason; the values of the
// run stay, and the next write that works carries them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/resources/codepage.h"
#include "tests/support/fault_layer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/own_namespace.h"
#include "tests/system/options/option_fixture.h"

namespace settings_write_back_test {

using namespace optiontest;

namespace {

using ConfigSet = NumberAndText;

struct Values {
    int number;
    std::string text;
    bool operator==(const Values&) const = default;
};

void PrintTo(const Values& v, std::ostream* out) {
    *out << v.number << "/\"" << v.text.substr(0, 20) << (v.text.size() > 20 ? "...\"" : "\"");
}

// How a change reaches the file.
struct Writer {
    const char* name;
    bool textToo; // the text is written as well as the number
    std::function<void(ConfigSet&)> write;
};

const Writer kWriters[] = {
    {"OK", true, [](ConfigSet&) { UserConfigTest::Ok(); }},
    {"set saved on its own", true, [](ConfigSet& set) { set.SaveOptions(); }},
    {"item saved on its own", false, [](ConfigSet& set) { set.number.Save(); }},
};

class WriteBack : public UserConfigTest {
protected:
    WriteBack() { Share(5, "shared text"); }

    static void ResetFlags() {
        ItOptionContainer::cfgCheck = ItOptionContainer::cfgWriteSuccess = true;
        ItConfigItem::cfgWriteSuccess = ItConfigItem::cfgOpenSuccess = true;
        ItOptionContainer::cfgWriteErrorShown = ItOptionContainer::notDurableShown = false;
    }
    static Values Of(const ConfigSet& set) {
        return {set.number.value, set.text.GetText() ? set.text.GetText() : ""};
    }
    // What a fresh start of the program finds.
    Values Stored() {
        ResetFlags();
        ConfigSet set;
        Read();
        return Of(set);
    }
    // The user's own file holding 42/"old", or (fresh) neither it nor its
    // folder there.
    void PutStart(bool fresh) {
        std::filesystem::remove_all(home.appDir());
        if (fresh) return;
        std::filesystem::create_directories(home.appDir());
        std::ofstream(Own(), std::ios::binary) << oldBytes;
    }
    // Makes the old file once, through the program's own writer.
    void MakeOld() {
        ConfigSet set;
        Read();
        set.number = 42;
        set.text = "old";
        kWriters[0].write(set);
        oldBytes = ReadFile(Own());
        ASSERT_FALSE(oldBytes.empty());
    }
    std::string BoxText(std::size_t i) const { return plat::CodePageToUtf8(boxes.at(i).text); }
    // Settings › OK with a new value (in a child process): whether it said
    // exactly one box, holding `words`.
    bool OkSaysOnce(const char* words) {
        ResetFlags();
        boxes.clear();
        {
            ConfigSet set;
            Read();
            set.number = 77;
            UserConfigTest::Ok();
        }
        const std::string said = boxes.empty() ? std::string("nothing") : BoxText(0);
        std::fprintf(stderr, "the box: %s\n", said.c_str());
        return boxes.size() == 1 && said.find(words) != std::string::npos;
    }

    std::string oldBytes;
};

const Values kOld{42, "old"};
const Values kShared{5, "shared text"};

// Every counted call of one write fails in turn, with each error: the file
// holds the old values (or none of its own) and one box says why, or it
// holds the new ones; never defaults, a mix or a silent loss.
TEST_F(WriteBack, EveryFailingCallKeepsTheOldFileOrTheNewAndALossIsSaidOnce) {
    MakeOld();
    const std::string sharedBytes = ReadFile(Shared());
    struct Error {
        int code;
        const char* reason;
    };
    const Error errors[] = {{EIO, "ошибка ввода-вывода"}, {ENOSPC, "на диске нет места"}};
    long points = 0, kept = 0, doubted = 0;
    for (const Writer& w : kWriters)
        for (bool fresh : {false, true}) {
            const Values before = fresh ? kShared : kOld;
            const Values changed{77, w.textToo ? "new" : before.text};
            auto change = [&](ConfigSet& set) {
                Read();
                set.number = 77;
                set.text = "new";
            };
            PutStart(fresh);
            ResetFlags();
            long calls;
            {
                ConfigSet set;
                change(set);
                calls = faults::CountCalls(faults::kAll, [&] { w.write(set); });
            }
            ASSERT_GT(calls, 3) << w.name;
            for (long n = 1; n <= calls; ++n)
                for (const Error& e : errors) {
                    SCOPED_TRACE(std::string(w.name) + (fresh ? ", fresh" : "") + ", call " +
                                 std::to_string(n) + ", errno " + std::to_string(e.code));
                    PutStart(fresh);
                    ResetFlags();
                    boxes.clear();
                    {
                        ConfigSet set;
                        change(set);
                        {
                            faults::Armed armed(faults::kAll, n, faults::Action::Fail, e.code);
                            w.write(set);
                            ASSERT_TRUE(faults::Fired());
                        }
                        EXPECT_EQ(set.number.value, 77) << "the value of the run";
                    }
                    ++points;
                    const std::size_t said = boxes.size();
                    const Values now = Stored();
                    EXPECT_TRUE(now == changed || now == before) << ::testing::PrintToString(now);
                    EXPECT_LE(said, 1u);
                    if (now != changed) {
                        ++kept;
                        ASSERT_EQ(said, 1u) << "lost silently";
                        EXPECT_NE(BoxText(0).find("Настройки не удастся сохранить: "), std::string::npos);
                        EXPECT_NE(BoxText(0).find(e.reason), std::string::npos) << BoxText(0);
                        EXPECT_NE(boxes[0].text.find(Own()), std::string::npos);
                    } else {
                        // Written, but a sync or close after it failed: the
                        // box may say so, the file keeping the new values.
                        doubted += long(said);
                    }
                    EXPECT_EQ(ReadFile(Shared()), sharedBytes);
                }
        }
    // Most failing calls come before the file points to the new values.
    EXPECT_GT(kept, points / 2);
    RecordProperty("injected_failures", std::to_string(points));
    RecordProperty("old_values_kept_and_said", std::to_string(kept));
    RecordProperty("new_values_kept_but_doubted", std::to_string(doubted));
}

// The process killed at each counted call: the file reads back old or new.
TEST_F(WriteBack, AWriteKilledAtAnyCallLeavesTheOldFileOrTheNew) {
    MakeOld();
    for (const Writer& w : kWriters)
        for (bool fresh : {false, true}) {
            const Values before = fresh ? kShared : kOld;
            const Values changed{77, w.textToo ? "new" : before.text};
            // The write alone is armed (n 0: only counted).
            auto run = [&](long n) {
                ConfigSet set;
                Read();
                set.number = 77;
                set.text = "new";
                if (!n) return faults::CountCalls(faults::kAll, [&] { w.write(set); });
                faults::Arm(faults::kAll, n, faults::Action::Kill);
                w.write(set);
                return 0L;
            };
            PutStart(fresh);
            ResetFlags();
            const long calls = run(0);
            ASSERT_GT(calls, 3) << w.name;
            for (long n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(w.name) + (fresh ? ", fresh" : "") + ", call " + std::to_string(n));
                PutStart(fresh);
                ResetFlags();
                const faults::ChildEnd end = faults::RunChild([&] {
                    run(n);
                    return true;
                });
                ASSERT_TRUE(end.killed);
                const Values now = Stored();
                EXPECT_TRUE(now == changed || now == before) << ::testing::PrintToString(now);
            }
        }
}

// A disk that cannot take a larger file, and a text too long for the file's
// form: the old file stays, the box says why, and once the disk takes it the
// next OK keeps every value of the run, those changed before included.
TEST_F(WriteBack, AFullDiskOrAnUnstorableTextKeepsTheOldFileAndTheNextOkKeepsTheRun) {
    MakeOld();
    struct Case {
        const char* name;
        std::size_t letters;
        std::size_t limit; // bytes a file may have; 0: no limit
        const char* reason;
    };
    const Case cases[] = {
        {"full disk", 30000, 16384, "Настройки не удастся сохранить: "},
        {"text of 70,000 letters", 70000, 0, "значение слишком длинное"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutStart(false);
        ResetFlags();
        boxes.clear();
        {
            const std::string text(c.letters, 'n');
            ConfigSet set;
            Read();
            set.number = 77;
            set.text = text.c_str();
            {
                std::unique_ptr<z5test::FileSizeLimit> limit;
                if (c.limit) limit = std::make_unique<z5test::FileSizeLimit>(c.limit);
                ASSERT_TRUE(!limit || limit->ok());
                kWriters[0].write(set);
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(BoxText(0).find(c.reason), std::string::npos) << BoxText(0);
            EXPECT_EQ(Of(set).number, 77);
            // What a start now finds (read apart, so that the run keeps its
            // values).
            const faults::ChildEnd start = faults::RunChild([&] { return Stored() == kOld; });
            EXPECT_EQ(start.status, 0) << "the old file stays";
            // Room again (a shorter text): the next OK keeps the number
            // changed before as well.
            set.text = "fits";
            kWriters[0].write(set);
            EXPECT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(Stored(), (Values{77, "fits"}));
    }
}

// The reason is what the file system answered: an open answered EROFS on a
// mount that does not say it is read-only (a file system in user space), a
// configuration folder that cannot be made where mkdir answers ENOSYS (one
// that makes no folders). The file as it was.
TEST_F(WriteBack, TheReasonIsWhatTheFileSystemAnswered) {
    MakeOld();
    struct Case {
        const char* name;
        bool fresh;
        unsigned ops;
        int error;
        const char* words;
    };
    const Case cases[] = {
        {"an open answered EROFS", false, faults::kOpen, EROFS, "файловая система только для чтения"},
        {"mkdir answered ENOSYS", true, faults::kMkdir, ENOSYS,
         "папку для файла не создать: файловая система не создаёт папок"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutStart(c.fresh);
        ResetFlags();
        boxes.clear();
        {
            ConfigSet set;
            Read();
            set.number = 77;
            faults::RefuseAlways(c.ops, c.error);
            UserConfigTest::Ok();
            faults::RefuseAlways(0);
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(BoxText(0).find(std::string("Настройки не удастся сохранить: ") + c.words), std::string::npos)
            << BoxText(0);
        EXPECT_EQ(Stored(), c.fresh ? kShared : kOld);
    }
}

// Only the folder's sync failed, after the new file was synced and renamed:
// the values are in the file, and the box says that they are saved and may
// not survive a crash of the system, not that they are lost. Writing stays
// on: the next OK keeps its values without a word.
TEST_F(WriteBack, AFailedSyncOfTheFolderAloneIsNoLoss) {
    MakeOld();
    for (bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a new file" : "the file replaced");
        long syncs = 0;
        {
            PutStart(fresh);
            ResetFlags();
            ConfigSet set;
            Read();
            set.number = 77;
            syncs = faults::CountCalls(faults::kSync, [] { UserConfigTest::Ok(); });
        }
        ASSERT_GE(syncs, 2);
        PutStart(fresh);
        ResetFlags();
        boxes.clear();
        {
            ConfigSet set;
            Read();
            set.number = 77;
            {
                // The last sync of OK is the folder's.
                faults::Armed armed(faults::kSync, syncs, faults::Action::Fail, EIO);
                UserConfigTest::Ok();
                ASSERT_TRUE(faults::Fired());
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(BoxText(0).find("Настройки сохранены, но папку файла не удалось записать на диск"),
                      std::string::npos)
                << BoxText(0);
            EXPECT_EQ(BoxText(0).find("не удастся"), std::string::npos) << BoxText(0);
            EXPECT_NE(boxes[0].text.find(Own()), std::string::npos);
            EXPECT_TRUE(ItOptionContainer::cfgWriteSuccess);
            const faults::ChildEnd start = faults::RunChild([&] { return Stored().number == 77; });
            EXPECT_EQ(start.status, 0) << "the values are in the file";
            set.number = 78;
            UserConfigTest::Ok();
            EXPECT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(Stored().number, 78);
    }
}

// A user who may not write where the configuration folder is or would be:
// the box gives the reason, no access, whether the folder is there or cannot
// be made. Root writes anywhere, so a run as root plays that user in a child
// process without root's capabilities.
TEST_F(WriteBack, AFolderWithoutWritePermissionIsSaidAsNoAccess) {
    const std::string top = home.dir().path().string();
    struct Case {
        const char* name;
        bool folderThere;
        std::string readOnly; // the folder the user may not write in
    };
    const Case cases[] = {
        {"the configuration folder cannot be made", false, top},
        {"the configuration folder is read-only", true, home.appDir()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutStart(true);
        if (c.folderThere) std::filesystem::create_directories(home.appDir());
        const faults::ChildEnd end = faults::RunChild([&] {
            if (geteuid() == 0) {
                // Without its capabilities root keeps to the permissions.
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct none[2] = {};
                if (syscall(SYS_capset, &header, none) != 0) return false;
            }
            chmod(c.readOnly.c_str(), 0500);
            return OkSaysOnce("Настройки не удастся сохранить: нет доступа к файлу");
        });
        chmod(c.readOnly.c_str(), 0700);
        EXPECT_EQ(end.status, 0);
        EXPECT_FALSE(std::filesystem::exists(Own()));
    }
}

// The configuration folder on a file system mounted read-only (bound so in a
// user and mount namespace of the child's own): the box says that, not "no
// access".
TEST_F(WriteBack, AReadOnlyFileSystemIsSaidAsSuch) {
    constexpr int kNoNamespace = 77;
    PutStart(true);
    std::filesystem::create_directories(home.appDir());
    const std::string folder = home.appDir();
    const faults::ChildEnd end = faults::RunChild([&] {
        if (!z5test::EnterOwnNamespace() || mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(kNoNamespace);
        return OkSaysOnce("Настройки не удастся сохранить: файловая система только для чтения");
    });
    if (end.status == kNoNamespace) GTEST_SKIP() << "no user namespace here";
    EXPECT_EQ(end.status, 0);
    EXPECT_FALSE(std::filesystem::exists(Own()));
}

// The configuration folder on FAT through FUSE (fusefat, in a user and mount
// namespace of the child's own), which drops a rewrite of the first bytes of
// a file of one cluster and loses what is written through a file opened
// before its rename: OK writes a new file and replaces an old one, without a
// box, and the image mounted anew reads back the values of OK.
TEST_F(WriteBack, OnFatThroughFuseOkKeepsEveryValueAfterARemount) {
    constexpr int kNoNamespace = 77, kNoFat = 78;
    if (std::system("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null") != 0)
        GTEST_SKIP() << "no fusefat or mkfs.vfat";
    MakeOld();
    const std::string folder = home.appDir(), image = home.dir().path().string() + "/fat.img";
    for (bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "a new file" : "over the old file");
        PutStart(true);
        std::filesystem::create_directories(folder);
        const faults::ChildEnd end = faults::RunChild([&] {
            if (!z5test::EnterOwnNamespace()) _exit(kNoNamespace);
            const std::string mountFat = "fusefat -o rw+ '" + image + "' '" + folder + "' >/dev/null 2>&1";
            std::ofstream(image, std::ios::binary | std::ios::trunc).close();
            if (truncate(image.c_str(), 64 << 20) != 0 ||
                std::system(("mkfs.vfat -F 16 '" + image + "' >/dev/null").c_str()) != 0 ||
                std::system(mountFat.c_str()) != 0)
                _exit(kNoFat);
            if (!fresh) std::ofstream(Own(), std::ios::binary) << oldBytes;
            ResetFlags();
            boxes.clear();
            {
                ConfigSet set;
                Read();
                set.number = 77;
                set.text = "new";
                UserConfigTest::Ok();
            }
            const bool quiet = boxes.empty();
            const bool remounted = umount2(folder.c_str(), 0) == 0 && std::system(mountFat.c_str()) == 0;
            const Values now = Stored();
            std::fprintf(stderr, "boxes %zu, remounted %d, read back %d/%s\n", boxes.size(), int(remounted),
                         now.number, now.text.c_str());
            umount2(folder.c_str(), 0);
            return quiet && remounted && now == Values{77, "new"};
        });
        if (end.status == kNoNamespace) GTEST_SKIP() << "no user namespace here";
        if (end.status == kNoFat) GTEST_SKIP() << "no FAT image could be mounted";
        EXPECT_EQ(end.status, 0);
    }
}

} // namespace

} // namespace settings_write_back_test
