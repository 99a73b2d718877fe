/*
 * Checks the observer that watches registered files and tells windows when others delete, recreate
 * or change them. A test registers a window, alters the file on disk, then runs ProcessObserve by
 * hand or lets the timer do it, and looks at the records the window collected. The observer's
 * items, timer and stop count are static, so registrations and suspensions outlive a single call.
 * Time comes from a fake clock and message box answers are scripted, so no test waits for real
 * minutes or for a user.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/kernel/files.h"
#include "platform/ui/window.h"
#include "system/file_observer.h"
#include "tests/system/options/option_fixture.h"

namespace file_observer_test {

using namespace optiontest;

namespace {

// Milliseconds reported by FakeClock. It is shared by the tests, and the fixture sets it back to
// 1000 for each of them.
uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }

class FileObserver : public OptionTest {
protected:
    FileObserver() {
        // Members are initialised before the constructor body runs, so name is already valid
        // although it is declared further down.
        std::ofstream(name) << "first";
        plat::SetTickSource(&FakeClock);
        fakeNow = 1000;
    }
    // The tick source is global, so the fake one is taken out again when the test ends.
    ~FileObserver() override { plat::SetTickSource(nullptr); }

    // The records that reached a window, as they were when they arrived.
    static const std::vector<ReceivedRecord>& Records(const RecorderWindow& w) { return w.records; }
    void AdvanceMinutes(int minutes) {
        // One millisecond past the full minutes makes a timer due without doubt: AdvanceMinutes(1)
        // adds 60001. Timers fire only while messages are pumped, hence the call that follows.
        fakeNow += uint64_t(minutes) * 60000u + 1;
        plat::PumpWaitingMessages();
    }

    std::string name = home.dir().file("watched.zdr");
    RecorderWindow first, second;
};

TEST_F(FileObserver, ADeletedFileIsReportedOncePerWindowAndItsReturnAgain) {
    // The last argument chooses the delivery. With 0 the window has its record as soon as
    // ProcessObserve returns; with 1 the record arrives when messages are pumped.
    SyFileObserver::Register(first.handle(), 7, name.c_str(), fseFree, 0);
    SyFileObserver::Register(second.handle(), 9, name.c_str(), fseFree, 0);
    SyFileObserver::Register(first.handle(), 7, name.c_str(), fseFree, 0); // kept once
    ASSERT_EQ(SyFileObserver::Items().size(), 1u);
    // Both windows hang on one item, because items are kept per file and receivers per window.
    ASSERT_EQ(SyFileObserver::Items()[0]->receivers.size(), 2u);

    SyFileObserver::ProcessObserve();
    EXPECT_TRUE(first.received.empty());

    std::filesystem::remove(name);
    SyFileObserver::ProcessObserve();
    auto a = Records(first), b = Records(second);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Flag 1 marks a deleted file and flag 2, further down, one that has come back; a plain change
    // carries 0. Message 1541 goes with changes found by observing, and the id is the one each
    // window registered with.
    EXPECT_EQ(a[0].flags, 1);
    EXPECT_EQ(a[0].id, 7);
    EXPECT_EQ(a[0].message, 1541u);
    EXPECT_EQ(b[0].id, 9);

    SyFileObserver::ProcessObserve();
    EXPECT_EQ(Records(first).size(), 1u); // still missing: nothing new

    std::ofstream(name) << "back";
    SyFileObserver::ProcessObserve();
    // Records hands out a reference but a and b are copies, so a has to be fetched again to see
    // the new record.
    a = Records(first);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].flags, 2);

    // One Unregister of a window removes it; the last one removes the file.
    SyFileObserver::Unregister(first.handle(), 0, name.c_str());
    EXPECT_EQ(SyFileObserver::Items()[0]->receivers.size(), 1u);
    // The id 123 is not the registered 9 and no file is named, yet the window is removed. With its
    // last receiver gone, the item goes too.
    SyFileObserver::Unregister(second.handle(), 123, nullptr);
    EXPECT_TRUE(SyFileObserver::Items().empty());
}

TEST_F(FileObserver, AChangeOfTimeAloneIsReported) {
    SyFileObserver::Register(first.handle(), 1, name.c_str(), fseFree, 0);
    auto t = std::filesystem::last_write_time(name);
    // Setting the time explicitly guarantees a visible difference without sleeping, and leaves the
    // contents untouched.
    std::filesystem::last_write_time(name, t + std::chrono::seconds(10));
    SyFileObserver::ProcessObserve();
    ASSERT_EQ(Records(first).size(), 1u);
    EXPECT_EQ(Records(first)[0].flags, 0);
    // A rewrite within the same two seconds is still a change.
    std::filesystem::last_write_time(name, t + std::chrono::seconds(10) + std::chrono::milliseconds(300));
    SyFileObserver::ProcessObserve();
    EXPECT_EQ(Records(first).size(), 2u);
}

TEST_F(FileObserver, SimulatedChangesAndOwnWrites) {
    SyFileObserver::Register(first.handle(), 4, name.c_str(), fseFree, 0);
    // A registration without a window is allowed; there is simply nobody to send a record to.
    SyFileObserver::Register(nullptr, 5, name.c_str(), fseFree, 0);
    SyFileObserver::SimulateFileChange(true);
    auto r = Records(first);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].message, 1542u);
    // A simulated change carries 255 in place of the id 4 that the window registered.
    EXPECT_EQ(r[0].id, 255);

    // An own write without notice is told later, with the window's own id.
    std::ofstream(name) << "mine";
    // Passing false takes the file's new state as known but keeps a notice pending. ProcessObserve
    // therefore stays silent, and DirectNotify delivers the notice exactly once.
    SyFileObserver::FileChangedByMyself(name.c_str(), false);
    EXPECT_EQ(Records(first).size(), 1u);
    SyFileObserver::ProcessObserve();
    EXPECT_EQ(Records(first).size(), 1u); // not a change by others
    SyFileObserver::DirectNotify();
    r = Records(first);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].message, 1542u);
    EXPECT_EQ(r[1].id, 4);
    SyFileObserver::DirectNotify();
    EXPECT_EQ(Records(first).size(), 2u);
}

TEST_F(FileObserver, PostedRecordsBelongToTheReceiver) {
    SyFileObserver::Register(first.handle(), 3, name.c_str(), fseFree, 1);
    std::filesystem::remove(name);
    SyFileObserver::ProcessObserve();
    // The record is already posted but not yet delivered, so it must not point into the item that
    // is removed here.
    SyFileObserver::Unregister(first.handle(), 3, nullptr); // the item and its name are gone
    SyFileObserver::ProcessObserve();
    plat::PumpWaitingMessages();
    ASSERT_EQ(first.received.size(), 1u);
    // Read after the item and the observer's records are gone: a copy.
    auto* record = reinterpret_cast<const SyFileObserverMessage*>(first.received[0].lParam);
    EXPECT_EQ(record->post, 1);
    EXPECT_EQ(record->flags, 1);
    EXPECT_EQ(std::string(record->name), name);
    SyFileObserver::ReleaseMessage(record);
}

TEST_F(FileObserver, AReceiverThatUnregistersWhileNotifiedLeavesTheOtherRecordsIntact) {
    SyFileObserver::Register(first.handle(), 1, name.c_str(), fseFree, 0);
    SyFileObserver::Register(second.handle(), 2, name.c_str(), fseFree, 0);
    // The receivers hear of a change from the last registered to the first:
    // the second window drops every file before the first one is told.
    second.onMessage = [&] {
        SyFileObserver::Unregister(first.handle(), 0, nullptr);
        SyFileObserver::Unregister(second.handle(), 0, nullptr);
    };
    std::filesystem::remove(name);
    SyFileObserver::ProcessObserve();
    EXPECT_TRUE(SyFileObserver::Items().empty());
    // The first window is still told although it is unregistered by then, and its record holds the
    // file name after the item has gone.
    ASSERT_EQ(Records(first).size(), 1u);
    EXPECT_EQ(Records(first)[0].name, name);
}

TEST_F(FileObserver, SuspensionsNestAndTheLastRestartObservesAtOnce) {
    SyFileObserver::Register(first.handle(), 1, name.c_str(), fseFree, 0);
    // Starts the timer with a period of one minute, so AdvanceMinutes(1) triggers a pass.
    SyFileObserver::StartObserve(1);
    EXPECT_NE(SyFileObserver::timerId, 0u);
    std::filesystem::remove(name);
    AdvanceMinutes(1);
    EXPECT_EQ(Records(first).size(), 1u); // the timer's pass

    std::ofstream(name) << "again";
    // Two stops need two restarts. After the first restart one suspension remains, so the file's
    // return goes unnoticed even when two minutes pass.
    SyFileObserver::StopObserve(false);
    SyFileObserver::StopObserve(false);
    SyFileObserver::RestartObserve(false);
    AdvanceMinutes(2);
    EXPECT_EQ(Records(first).size(), 1u); // still suspended: the timer stopped
    EXPECT_EQ(SyFileObserver::timerId, 0u);
    SyFileObserver::RestartObserve(false);
    EXPECT_EQ(Records(first).size(), 2u); // observed at once
    EXPECT_NE(SyFileObserver::timerId, 0u);

    // kOff ends observing itself, as opposed to suspending it, and the timer is released.
    SyFileObserver::StartObserve(SyFileObserver::kOff);
    EXPECT_EQ(SyFileObserver::timerId, 0u);
}

TEST_F(FileObserver, CheckBeforeWrite) {
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str())); // not registered
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(nullptr));
    SyFileObserver::Register(first.handle(), 1, name.c_str(), fseFree, 0);
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str())); // unchanged
    EXPECT_TRUE(boxes.empty());

    auto t = std::filesystem::last_write_time(name);
    std::filesystem::last_write_time(name, t + std::chrono::seconds(20));
    // Supplies the answer for the next message box; a No makes CheckBeforeWrite return false,
    // which tells the caller not to write.
    answers = {plat::IDNO};
    EXPECT_FALSE(SyFileObserver::CheckBeforeWrite(name.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("watched.zdr"), std::string::npos);
    // The low four bits of a box type select the buttons and the next four the icon, so each group
    // is compared by itself.
    EXPECT_EQ(boxes[0].type & 0x0F, unsigned(plat::MB_YESNO));
    EXPECT_EQ(boxes[0].type & 0xF0, unsigned(plat::MB_ICONQUESTION));
    // Asking the question must leave no suspension behind.
    EXPECT_EQ(SyFileObserver::stopCount, 0u);

    std::filesystem::remove(name);
    // A name that was never registered is accepted without effect on the watched file.
    SyFileObserver::FileChangedByMyself("other", true);
    boxes.clear();
    // Deleted by others since the last look: no question.
    SyFileObserver::FileChangedByMyself(name.c_str(), true);
    // The file is created again and reported as an own write, so the removal after it is the only
    // change the observer has not seen.
    std::ofstream(name) << "x";
    SyFileObserver::FileChangedByMyself(name.c_str(), true);
    std::filesystem::remove(name);
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str()));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileObserver, AChangeSeenForAWindowlessReceiverAsksUntilAnOwnWrite) {
    SyFileObserver::Register(nullptr, 1, name.c_str(), fseFree, 0);
    auto t = std::filesystem::last_write_time(name);
    std::filesystem::last_write_time(name, t + std::chrono::seconds(20));
    // This pass notices the new time but has no window to tell. The change is remembered with the
    // file, and a Yes does not clear it: both calls below ask, until FileChangedByMyself settles
    // it.
    SyFileObserver::ProcessObserve();
    EXPECT_TRUE(SyFileObserver::Records().empty());
    answers = {plat::IDYES, plat::IDYES};
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str()));
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str()));
    EXPECT_EQ(boxes.size(), 2u);
    SyFileObserver::FileChangedByMyself(name.c_str(), true);
    EXPECT_TRUE(SyFileObserver::CheckBeforeWrite(name.c_str()));
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(FileObserver, RereadQuestionsNameTheFiles) {
    // Answers are used in order, Yes for the first question and No for the second. The second file
    // name may be null, and then only the first is mentioned.
    answers = {plat::IDYES, plat::IDNO};
    EXPECT_TRUE(SyFileObserver::RereadQuestion(name.c_str(), nullptr));
    EXPECT_FALSE(SyFileObserver::RereadQuestion(name.c_str(), "second.zdr"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("watched.zdr"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("second.zdr"), std::string::npos);
    EXPECT_EQ(boxes[1].type & 0x0F, unsigned(plat::MB_YESNO));
}

TEST_F(FileObserver, AReadLockKeepsOthersFromWriting) {
    SyFileObserver::Register(first.handle(), 1, name.c_str(), fseReadLock, 0);
    ASSERT_NE(SyFileObserver::Items()[0]->lock, nullptr);
    EXPECT_EQ(SyFileObserver::Items()[0]->accessType, fseReadLock);
    // The caller offers to share both reading and writing, so the refusal can only come from the
    // lock that the observer holds.
    plat::FileHandle w = plat::CreateFile(
        name, plat::GENERIC_WRITE, plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, plat::OPEN_EXISTING, 0);
    EXPECT_FALSE(w.IsValid());
    SyFileObserver::SetFreeFileAccess(name.c_str());
    plat::FileHandle w2 = plat::CreateFile(
        name, plat::GENERIC_WRITE, plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, plat::OPEN_EXISTING, 0);
    EXPECT_TRUE(w2.IsValid());
    // Closed before the lock is taken again, since a lock that shuts out writers conflicts with an
    // open write handle.
    w2.Close();
    SyFileObserver::RestoreFileAccess(name.c_str(), true);
    EXPECT_NE(SyFileObserver::Items()[0]->lock, nullptr);

    // A missing file takes no lock and stays free.
    std::string absent = home.dir().file("absent.zdr");
    SyFileObserver::Register(first.handle(), 2, absent.c_str(), fseReadLock, 0);
    // The missing file is registered all the same, with its access lowered to fseFree and no
    // message shown.
    EXPECT_EQ(SyFileObserver::GetFileInfo(absent.c_str()) != nullptr, true);
    EXPECT_EQ(SyFileObserver::Items()[1]->accessType, fseFree);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

}  // namespace file_observer_test
