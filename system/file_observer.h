#pragma once
// The file-change observer: watches files that windows of the process have
// open and tells those windows when another program changes, deletes or
// re-creates one. Windows register a file under their handle and a one-byte id
// of their own; a timer started with a period in minutes looks at every file
// and sends or posts message 1541 with a SyFileObserverMessage to each window
// of a changed file. The observer can hold a read lock on a file, answers
// writers whether a file may be overwritten (CheckBeforeWrite) and takes note
// of the process's own writes (FileChangedByMyself), which it reports with
// message 1542.
//
// Records that are sent belong to the observer and stay valid until its next
// pass; records that are posted are copies, with their own copy of the file
// name, which the receiver releases with SyFileObserver::ReleaseMessage.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class XFile;

// How the observer holds a registered file.
enum FseAccessType : int {
    fseReadLock = 0, // a read lock: others may read the file but not write it
    fseFree = 1,     // no lock; any other value counts as this
};

// The find record of a file as of the last look (packed, 272 bytes).
#pragma pack(push, 1)
struct SyFileInfo {
    uint32_t reserved;
    int32_t size;
    uint32_t attrib;
    uint16_t wr_time; // DOS time of the last write
    uint16_t wr_date; // DOS date of the last write
    char name[256];
};
#pragma pack(pop)
static_assert(sizeof(SyFileInfo) == 272);

// The record a notify message carries in its lParam (wParam is 0).
struct SyFileObserverMessage {
    uint8_t flags;     // bit 0: missing now; bit 1: was missing, exists now
    uint8_t id;        // the receiver's id (255 in simulated changes)
    const char* name;  // the file's name (valid as long as the record)
    plat::HWND window; // the receiver
    uint32_t message;  // 1541 found by observation, 1542 direct notice
    uint8_t post;      // non-zero: the record was posted
};

struct SyFileObserverReceiver {
    plat::HWND window = nullptr; // null: no message, only the fact is kept
    uint8_t id = 0;
    uint8_t post = 0;
    int count = 1;
};

struct SyFileObserverItem {
    SyFileObserverItem();
    ~SyFileObserverItem();
    SyFileObserverItem(const SyFileObserverItem&) = delete;
    SyFileObserverItem& operator=(const SyFileObserverItem&) = delete;

    std::unique_ptr<XFile> lock;
    FseAccessType accessType = fseFree;
    std::string name;
    SyFileInfo info{};
    // The last write to the nanosecond: a rewrite within the two seconds of
    // the DOS time is still a change.
    int64_t writeSeconds = 0;
    int32_t writeNanoseconds = 0;
    // Bit 0: missing at the last look; bit 1: a change was seen while a
    // receiver had no window; bit 2: an own write awaits its direct notice.
    uint8_t status = 0;
    std::vector<std::unique_ptr<SyFileObserverReceiver>> receivers;
};

class SyFileObserver {
public:
    static constexpr uint32_t kChangeFound = 1541;  // WM_USER + 0x205
    static constexpr uint32_t kDirectNotice = 1542; // WM_USER + 0x206
    static constexpr uint32_t kOff = 0xFFFFFFFF;

    // String ids of the questions and the warning.
    static constexpr unsigned kAskOverwrite = 23252;
    static constexpr unsigned kAskReread = 23253;
    static constexpr unsigned kCannotHold = 23254;
    static constexpr unsigned kAskRereadTwo = 23258;

    static void Register(plat::HWND window, uint8_t id, const char* name, FseAccessType type, uint8_t post);
    static void Unregister(plat::HWND window, uint8_t id, const char* name);
    static void UnregisterReceiver(SyFileObserverItem* item, plat::HWND window);
    static void ChangeReceiver(plat::HWND oldWindow, plat::HWND newWindow);

    static void StartObserve(uint32_t minutes);
    static void StopObserve(bool killTimer);
    static void RestartObserve(bool force);
    static void SetTimer();
    static void TimerProc(plat::HWND window, unsigned message, uintptr_t id, uint32_t time);
    static void ProcessObserve();

    static bool CheckBeforeWrite(const char* name);
    static void FileChangedByMyself(const char* name, bool notifyNow);
    static void DirectNotify();
    static void SimulateFileChange(bool direct);
    static bool RereadQuestion(const char* name, const char* second);

    static void SetAllFileAccessType(FseAccessType type);
    static void SetFileAccessType(const char* name, FseAccessType type);
    static void SetFreeFileAccess(const char* name);
    static void RestoreFileAccess(const char* name, bool warning);
    static const SyFileInfo* GetFileInfo(const char* name);

    static void Reserve(unsigned n);
    static void Adjust();

    // Frees a record that arrived by PostMessage.
    static void ReleaseMessage(const SyFileObserverMessage* message);

    // The watched files (in registration order) and the records of the last pass.
    static std::vector<std::unique_ptr<SyFileObserverItem>>& Items();
    static const std::vector<SyFileObserverMessage>& Records();
    // Removes every item and turns observation off (library unload, tests).
    static void Shutdown();

    static uintptr_t timerId;
    static uint32_t timeOutMinute;
    static uint32_t timeOutMillisec;
    static uint32_t stopCount;
};
