/*
 * Notices when observed files are changed, deleted or created again and tells the windows
 * registered for them. Each item keeps the last known look of its file; a pass, started by the
 * timer or by RestartObserve, compares it with a fresh one, collects records for the receivers and
 * then sends or posts them. A program reports its own writes through FileChangedByMyself so that
 * they are not taken for foreign ones. An item can also hold its file open as a lock against
 * writers. StopObserve and RestartObserve nest by a counter and have to be called in pairs.
 */
#include "system/file_observer.h"

#include <algorithm>
#include <deque>
#include <cstring>
#include <ctime>

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "storage/ios.h"
#include "storage/xfile.h"
#include "system/opt_support.h"
#include "system/module01.h"
#include "system/sys_utils.h"
#include "system/sys_helpers.h"

// Zero when no timer runs. RestartObserve reads a zero as a tick that fell into a stopped period.
uintptr_t SyFileObserver::timerId = 0;
uint32_t SyFileObserver::timeOutMinute = SyFileObserver::kOff;
// The wait for the next SetTimer, which uses it up and zeroes it; a value found here by TimerProc
// means arm again instead of running a pass.
uint32_t SyFileObserver::timeOutMillisec = 0;
// Number of open StopObserve calls; a tick starts a pass only at 0.
uint32_t SyFileObserver::stopCount = 0;

namespace {

// The texts of the questions and the warning (UTF-8 here, added to the
// library's string table in its code page).
const plat::StringDecl kFileObserverStrings[] = {
    {SyFileObserver::kAskOverwrite,
     "Файл \"%s\"\nбыл изменён другой программой.\nЗаписать поверх его изменений?"},
    {SyFileObserver::kAskReread, "Файл \"%s\"\nбыл изменён другой программой.\nПрочитать его заново?"},
    {SyFileObserver::kCannotHold, "Файл \"%s\"\nне удаётся удержать открытым: он занят другой программой."},
    {SyFileObserver::kAskRereadTwo,
     "Файл \"%s\"\n(\"%s\")\nбыл изменён другой программой.\nПрочитать его заново?"},
};

// The initializer exists for its side effect: the texts enter the string table during static
// initialization.
const bool kFileObserverStringsAdded = [] {
    plat::AddStrings(Z5View01Instance(), kFileObserverStrings);
    return true;
}();

class Observer {
public:
    ~Observer() {
        // A timer whose callback lives in this library must not outlive it.
        if (SyFileObserver::timerId) plat::KillTimer(nullptr, SyFileObserver::timerId);
        SyFileObserver::timerId = 0;
    }
    // Held by pointer so that an item stays where it is when the vector grows; erasing its entry
    // still destroys it.
    std::vector<std::unique_ptr<SyFileObserverItem>> items;
    std::vector<SyFileObserverMessage> records;
    // The names the records of the pass point to: a receiver may unregister
    // (and so destroy an item) while it handles a sent record, and the records
    // still to be delivered must not point into the destroyed item.
    std::deque<std::string> recordNames;
    // Counts the passes, so that delivery notices a pass started by a
    // receiver while it handled a sent record.
    unsigned pass = 0;
};

Observer& TheObserver() {
    static Observer observer;
    return observer;
}

// A fresh look at a file, by a find-first search of its name.
struct Look {
    SyFileInfo info{};
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    // Stays true unless a file is found, so a failed search and a directory both count as missing.
    bool missing = true;
};

Look LookAt(const std::string& name) {
    Look look;
    plat::FindData found;
    if (!plat::FindFirstFile(name, found) || (found.attributes & plat::FILE_ATTRIBUTE_DIRECTORY)) return look;
    look.missing = false;
    look.info.size = static_cast<int32_t>(found.size);
    look.info.attrib = found.attributes;
    time_t t = static_cast<time_t>(found.lastWrite.seconds);
    struct tm local {};
    localtime_r(&t, &local);
    // Packed as a DOS time with seconds halved: 14:35:50 gives (14 << 11) | (35 << 5) | 25 =
    // 29817. Two writes within two seconds can look alike here, which is why the full seconds and
    // nanoseconds are kept too.
    look.info.wr_time =
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    int year = std::max(0, local.tm_year + 1900 - 1980);
    // Years count from 1980 and earlier ones become 0: 15 March 2024 gives (44 << 9) | (3 << 5) |
    // 15 = 22639.
    look.info.wr_date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // One byte less than the array is copied; info starts zeroed, so a longer name is cut and
    // still terminated.
    std::strncpy(look.info.name, found.name.c_str(), sizeof look.info.name - 1);
    look.seconds = found.lastWrite.seconds;
    look.nanoseconds = found.lastWrite.nanoseconds;
    return look;
}

void Store(SyFileObserverItem& item, const Look& look) {
    item.info = look.info;
    item.writeSeconds = look.seconds;
    item.writeNanoseconds = look.nanoseconds;
    // Only bit 1 follows the look. Bit 2 (a change no window could be told of) and bit 4 (a direct
    // notice still due) must survive it.
    item.status = static_cast<uint8_t>(look.missing ? (item.status | 1) : (item.status & ~1));
}

bool WasMissing(const SyFileObserverItem& item) { return item.status & 1; }

bool Changed(const SyFileObserverItem& item, const Look& now) {
    // Existence is compared first, since the other fields mean nothing for a missing file; missing
    // before and now is no change.
    if (WasMissing(item) != now.missing) return true;
    if (now.missing) return false;
    return item.info.attrib != now.info.attrib || item.info.wr_time != now.info.wr_time ||
           item.info.wr_date != now.info.wr_date || item.info.size != now.info.size ||
           item.writeSeconds != now.seconds || item.writeNanoseconds != now.nanoseconds;
}

SyFileObserverItem* Find(const char* name) {
    if (IsEmptyText(name)) return nullptr;
    for (auto& item : TheObserver().items)
        if (FileNameCompare(item->name.c_str(), name)) return item.get();
    return nullptr;
}

// Opens (or drops) the lock of an item for access type t.
void OpenLock(SyFileObserverItem& item, FseAccessType t, bool warning) {
    // The old lock goes first, so the item's own handle cannot get in the way of the new opens,
    // and every early return below leaves the item without a lock.
    item.lock.reset();
    if (t != fseReadLock || !IsFileExist(item.name.c_str())) return;
    auto warn = [&] {
        if (warning)
            SysMessageBoxName(item.name.c_str(), SyFileObserver::kCannotHold, Z5View01Instance(),
                             plat::MB_ICONEXCLAMATION | plat::MB_OK);
    };
    int probeError;
    {
        // Read only, an existing file, others may write: fails only when the
        // file cannot be read at all or someone holds it exclusively.
        XFile probe(item.name.c_str(), 0x4030000);
        // Always nonzero after a failed open, with 11 standing in when the file reports no code.
        // The probe is closed at the end of this block, before the lock is opened.
        probeError = probe.IsOpen() ? 0 : (probe.Error() ? probe.Error() : 11);
    }
    if (probeError) {
        warn();
        return;
    }
    // Read only, an existing file, others may only read: the lock.
    auto lock = std::make_unique<XFile>(item.name.c_str(), 0x2030000);
    if (!lock->IsOpen() || lock->Error()) {
        warn();
        return;
    }
    item.lock = std::move(lock);
}

void SetAccessType(SyFileObserverItem& item, FseAccessType t) {
    if (t != fseReadLock) t = fseFree;
    if (t == item.accessType) return;
    // The type is taken over only once the lock is held. After a failure the item stays fseFree,
    // so a later call with fseReadLock does not end at the comparison above but tries again.
    item.accessType = fseFree;
    OpenLock(item, t, true);
    if (item.lock) item.accessType = t;
}

void AddRecord(SyFileObserverItem& item, const SyFileObserverReceiver& r, uint8_t flags, uint8_t id,
               uint32_t message) {
    Observer& o = TheObserver();
    // Records of one item follow each other and share one copy of the name. The pointer taken
    // below stays valid because a deque does not move its elements on push_back; in a vector,
    // growth would move short names stored inside the string object.
    if (o.recordNames.empty() || o.recordNames.back() != item.name) o.recordNames.push_back(item.name);
    o.records.push_back(
        SyFileObserverMessage{flags, id, o.recordNames.back().c_str(), r.window, message, r.post});
}

// Records of direct notices for every receiver with a window.
void AddDirectRecords(SyFileObserverItem& item, uint8_t id, bool useOwnId, uint32_t message) {
    // Receivers are served last registered first. Those without a window are skipped, as there is
    // nowhere to send the record.
    for (auto it = item.receivers.rbegin(); it != item.receivers.rend(); ++it)
        if ((*it)->window) AddRecord(item, **it, 0, useOwnId ? (*it)->id : id, message);
}

// A posted record is read after the pass that made it may be gone, so it carries its own copy of
// the name and belongs to the receiver until ReleaseMessage.
struct PostedMessage : SyFileObserverMessage {
    std::string nameCopy;
};

void Deliver() {
    // Sent records are the observer's own and stay valid until the next pass;
    // when a receiver starts a pass while it handles one, the records of this
    // pass are gone and delivery ends.
    Observer& o = TheObserver();
    const unsigned pass = o.pass;
    // The pass number is checked before each access, because a receiver that starts a pass clears
    // the vector this loop walks.
    for (size_t i = 0; i < o.records.size() && o.pass == pass; ++i) {
        const SyFileObserverMessage& r = o.records[i];
        if (r.post) {
            auto* copy = new PostedMessage{r, r.name ? r.name : ""};
            copy->name = copy->nameCopy.c_str();
            // The pointer is passed as the base type, the one ReleaseMessage converts back from.
            // If posting fails, no receiver will ever release the copy, so it is deleted here.
            if (!plat::PostMessage(r.window, r.message, 0,
                                   reinterpret_cast<plat::LPARAM>(static_cast<SyFileObserverMessage*>(copy))))
                delete copy;
        } else {
            // The receiver gets the observer's own record and may use it only while it handles the
            // message.
            plat::SendMessage(r.window, r.message, 0, reinterpret_cast<plat::LPARAM>(&r));
        }
    }
}

void ClearRecords() {
    TheObserver().records.clear();
    TheObserver().recordNames.clear();
    // Makes a Deliver further up the call stack stop after its current message.
    ++TheObserver().pass;
}

void ArmTimer(uint32_t minutes) {
    // 5 minutes become 300000 ms; up to 71582 minutes fit into 32 bits.
    SyFileObserver::timeOutMillisec = minutes * 60000u;
    SyFileObserver::SetTimer();
}

} // namespace

SyFileObserverItem::SyFileObserverItem() = default;
SyFileObserverItem::~SyFileObserverItem() = default;

std::vector<std::unique_ptr<SyFileObserverItem>>& SyFileObserver::Items() { return TheObserver().items; }

const std::vector<SyFileObserverMessage>& SyFileObserver::Records() { return TheObserver().records; }

void SyFileObserver::ReleaseMessage(const SyFileObserverMessage* message) {
    // The downcast holds only for a pointer that arrived in a posted message. Entries of Records()
    // are plain records even with post set and must not be passed here.
    if (message && message->post) delete static_cast<const PostedMessage*>(message);
}

// --- registering -------------------------------------------------------------------

void SyFileObserver::Register(plat::HWND window, uint8_t id, const char* name, FseAccessType type,
                              uint8_t post) {
    if (IsEmptyText(name)) return;
    if (SyFileObserverItem* item = Find(name)) {
        // A window registered again with the same id only changes its way of delivery. Its count
        // is not raised, so one Unregister removes it.
        auto same = std::find_if(item->receivers.begin(), item->receivers.end(),
                                 [&](auto& r) { return r->window == window && r->id == id; });
        if (same != item->receivers.end())
            (*same)->post = post;
        else
            item->receivers.push_back(
                std::make_unique<SyFileObserverReceiver>(SyFileObserverReceiver{window, id, post, 1}));
        SetAccessType(*item, type);
        return;
    }
    auto item = std::make_unique<SyFileObserverItem>();
    item->name = name;
    item->receivers.push_back(
        std::make_unique<SyFileObserverReceiver>(SyFileObserverReceiver{window, id, post, 1}));
    // The look taken now is what the first pass compares with, so the state at registration is not
    // reported as a change.
    Look look = LookAt(item->name);
    Store(*item, look);
    if (!look.missing) SetAccessType(*item, type);
    TheObserver().items.push_back(std::move(item));
}

void SyFileObserver::UnregisterReceiver(SyFileObserverItem* item, plat::HWND window) {
    if (!item) return;
    auto& rs = item->receivers;
    // Walks backwards so that erasing does not shift entries still to be visited. The id plays no
    // part: every receiver of the window counts down.
    for (size_t i = rs.size(); i-- > 0;) {
        if (rs[i]->window == window && --rs[i]->count <= 0) rs.erase(rs.begin() + static_cast<long>(i));
    }
}

void SyFileObserver::Unregister(plat::HWND window, uint8_t, const char* name) {
    auto& items = TheObserver().items;
    for (size_t i = items.size(); i-- > 0;) {
        // A null name matches every item and so removes the window from all files.
        if (name && !FileNameCompare(items[i]->name.c_str(), name)) continue;
        UnregisterReceiver(items[i].get(), window);
        // An item without receivers is destroyed, which also closes its lock.
        if (items[i]->receivers.empty()) items.erase(items.begin() + static_cast<long>(i));
    }
}

void SyFileObserver::ChangeReceiver(plat::HWND oldWindow, plat::HWND newWindow) {
    for (auto& item : TheObserver().items)
        for (auto& r : item->receivers)
            if (r->window == oldWindow) r->window = newWindow;
}

// --- timer -----------------------------------------------------------------------------

void SyFileObserver::StartObserve(uint32_t minutes) {
    if (timerId) {
        plat::KillTimer(nullptr, timerId);
        timerId = 0;
    }
    timeOutMinute = minutes;
    if (minutes != kOff) ArmTimer(minutes);
    // Starting anew forgets open stops; a RestartObserve that still follows finds 0 and does
    // nothing.
    stopCount = 0;
}

void SyFileObserver::SetTimer() {
    timerId = plat::SetTimer(nullptr, 0, timeOutMillisec, &SyFileObserver::TimerProc);
    timeOutMillisec = 0;
}

void SyFileObserver::TimerProc(plat::HWND, unsigned, uintptr_t id, uint32_t) {
    // Drops a tick of an earlier timer that was still under way when that timer was replaced.
    if (id != timerId) return;
    plat::KillTimer(nullptr, timerId);
    timerId = 0;
    if (timeOutMillisec != 0) {
        SetTimer();
        return;
    }
    // The timer is already gone at this point and is not armed again. The missed pass is made up
    // for by the RestartObserve that brings the counter back to 0.
    if (stopCount != 0) return;
    // Holds the counter at 1 during the pass. A receiver that calls StopObserve and RestartObserve
    // then moves it from 1 to 2 and back; from 0 it would return to 0, find no timer and start a
    // pass inside this one.
    StopObserve(false);
    ProcessObserve();
    ArmTimer(timeOutMinute);
    stopCount = 0;
}

void SyFileObserver::StopObserve(bool killTimer) {
    if (killTimer && timerId) {
        plat::KillTimer(nullptr, timerId);
        timerId = 0;
    }
    ++stopCount;
}

void SyFileObserver::RestartObserve(bool force) {
    if (stopCount == 0) return;
    // Only the outermost call goes on: with two stops open the first restart leaves 1 and returns.
    if (--stopCount > 0 || timeOutMinute == kOff) return;
    // Without force, a timer still running means no tick was missed and nothing is left to do.
    // Otherwise StopObserve(true) kills the timer and sets the counter to 1 for the pass, and the
    // block below arms a new timer and returns it to 0.
    if (force || !timerId) {
        StopObserve(true);
        ProcessObserve();
    }
    if (!timerId) {
        ArmTimer(timeOutMinute);
        stopCount = 0;
    }
}

// --- passes ------------------------------------------------------------------------------

void SyFileObserver::ProcessObserve() {
    ClearRecords();
    auto& items = TheObserver().items;
    for (size_t i = items.size(); i-- > 0;) {
        SyFileObserverItem& item = *items[i];
        Look now = LookAt(item.name);
        if (!Changed(item, now)) continue;
        bool appeared = WasMissing(item) && !now.missing;
        // 1 tells the receiver that the file is gone, 2 that it has come back, 0 that it is there
        // but differs.
        uint8_t flags = static_cast<uint8_t>((now.missing ? 1 : 0) | (appeared ? 2 : 0));
        for (auto it = item.receivers.rbegin(); it != item.receivers.rend(); ++it) {
            const SyFileObserverReceiver& r = **it;
            if (!r.window) {
                // The new look is stored below, so later passes see no difference; this bit keeps
                // the change known until CheckBeforeWrite can ask about it.
                item.status |= 2;
                continue;
            }
            AddRecord(item, r, flags, r.id, kChangeFound);
        }
        // A file that came back is held again as its access type says. (The
        // lock is opened once per item, not once per receiver.)
        Store(item, now);
        // Calls OpenLock directly, because SetAccessType would return at once for an unchanged
        // type.
        if (appeared) OpenLock(item, item.accessType, true);
    }
    // Delivery waits until the loop is over, since a receiver may unregister files and so change
    // the items being walked.
    Deliver();
}

bool SyFileObserver::CheckBeforeWrite(const char* name) {
    SyFileObserverItem* item = Find(name);
    if (!item) return true;
    Look now = LookAt(item->name);
    bool gone = !WasMissing(*item) && now.missing;
    // A file that has vanished holds no foreign changes to overwrite, so writing is allowed
    // unasked. Bit 2 forces the question even when the file now matches the stored look.
    if ((!Changed(*item, now) || gone) && !(item->status & 2)) return true;
    // The message box runs its own message loop, in which a tick could otherwise start a pass; a
    // tick lost this way is made up for by RestartObserve.
    StopObserve(false);
    int answer = SysMessageBoxName(item->name.c_str(), kAskOverwrite, Z5View01Instance(),
                                  plat::MB_ICONQUESTION | plat::MB_YESNO);
    RestartObserve(false);
    return answer == plat::IDYES;
}

void SyFileObserver::FileChangedByMyself(const char* name, bool notifyNow) {
    if (IsEmptyText(name)) return;
    ClearRecords();
    auto& items = TheObserver().items;
    for (size_t i = items.size(); i-- > 0;) {
        SyFileObserverItem& item = *items[i];
        if (!FileNameCompare(item.name.c_str(), name)) continue;
        if (notifyNow) AddDirectRecords(item, 0, true, kDirectNotice);
        // Takes the program's own write as the known state, so the next pass does not report it as
        // foreign.
        Store(item, LookAt(name));
        // Settles a noted foreign change and either finishes or defers the notice: status 2
        // becomes 0 with notifyNow and 4 without it. The 4 waits for DirectNotify.
        item.status = static_cast<uint8_t>((item.status & 1) | (notifyNow ? 0 : 4));
    }
    Deliver();
}

void SyFileObserver::DirectNotify() {
    StopObserve(false);
    ClearRecords();
    auto& items = TheObserver().items;
    for (size_t i = items.size(); i-- > 0;) {
        SyFileObserverItem& item = *items[i];
        if (!(item.status & 4)) continue;
        AddDirectRecords(item, 0, true, kDirectNotice);
        // Cleared before delivery, so a receiver that calls DirectNotify again does not get the
        // same notice twice.
        item.status &= ~4;
    }
    Deliver();
    RestartObserve(false);
}

void SyFileObserver::SimulateFileChange(bool direct) {
    StopObserve(false);
    ClearRecords();
    auto& items = TheObserver().items;
    // Receivers get the id 255 instead of their own; the stored looks and status bits stay
    // untouched.
    for (size_t i = items.size(); i-- > 0;)
        AddDirectRecords(*items[i], 255, false, direct ? kDirectNotice : kChangeFound);
    Deliver();
    RestartObserve(false);
}

bool SyFileObserver::RereadQuestion(const char* name, const char* second) {
    std::string first = optsupport::CompressPath(plat::DisplayName(name ? name : ""), 80);
    int answer;
    // A second name selects the question with two texts; null or empty falls back to the one with
    // a single name.
    if (!IsEmptyText(second)) {
        std::string other = optsupport::CompressPath(plat::DisplayName(second), 80);
        answer = SysMessageBoxTwoText(first.c_str(), other.c_str(), kAskRereadTwo, Z5View01Instance(),
                                      plat::MB_ICONQUESTION | plat::MB_YESNO);
    } else {
        answer = SysMessageBoxStr(first.c_str(), kAskReread, Z5View01Instance(),
                                  plat::MB_ICONQUESTION | plat::MB_YESNO);
    }
    return answer == plat::IDYES;
}

// --- access -------------------------------------------------------------------------------

void SyFileObserver::SetAllFileAccessType(FseAccessType type) {
    for (auto& item : TheObserver().items) SetAccessType(*item, type);
}

void SyFileObserver::SetFileAccessType(const char* name, FseAccessType type) {
    if (SyFileObserverItem* item = Find(name)) SetAccessType(*item, type);
}

void SyFileObserver::SetFreeFileAccess(const char* name) {
    // Only the lock is dropped. The access type stays, and RestoreFileAccess relies on it to open
    // the lock again.
    if (SyFileObserverItem* item = Find(name)) item->lock.reset();
}

void SyFileObserver::RestoreFileAccess(const char* name, bool warning) {
    if (SyFileObserverItem* item = Find(name)) OpenLock(*item, item->accessType, warning);
}

const SyFileInfo* SyFileObserver::GetFileInfo(const char* name) {
    SyFileObserverItem* item = Find(name);
    // The pointer leads into the item: it is valid until the file's last receiver is unregistered,
    // and its contents change with the next stored look.
    return item ? &item->info : nullptr;
}

void SyFileObserver::Reserve(unsigned n) {
    auto& items = TheObserver().items;
    // n counts the files to come, on top of those already held.
    items.reserve(items.size() + n);
}

void SyFileObserver::Adjust() { TheObserver().items.shrink_to_fit(); }

void SyFileObserver::Shutdown() {
    if (timerId) plat::KillTimer(nullptr, timerId);
    timerId = 0;
    // With kOff set, a late RestartObserve only lowers the counter and arms no timer.
    timeOutMinute = kOff;
    timeOutMillisec = 0;
    stopCount = 0;
    TheObserver().items.clear();
    // Also raises the pass number, so a delivery during which a receiver called Shutdown ends.
    ClearRecords();
}
