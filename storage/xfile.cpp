/*
 * Serves byte reads, writes and seeks on one file through a single memory window that slides over
 * it. The constructor opens the file and loads the window at offset 0; XRead and XWrite then copy
 * between the caller and the window at one shared position, and LoadWindow moves the window when
 * the position leaves it. Changed bytes wait in the window as one dirty range until FlushWindow
 * writes them, which happens before the window moves and on sync, resize, time setting and close.
 * The public int calls return a code and also leave it as the library-wide last error.
 */
#include "storage/xfile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "storage/ios.h"

namespace {

// The reserved device names that no file may take.
bool IsDeviceName(std::string_view pure) {
    // The whole name must match with ASCII case ignored: "lpt1" is refused, while "LPT10" passes
    // because its length differs.
    static const char* const devices[] = {"PRN",  "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
                                          "LPT8", "LPT9", "COM1", "COM2", "COM3", "COM4", "AUX"};
    for (const char* device : devices) {
        std::string_view d = device;
        if (d.size() != pure.size()) continue;
        bool same = true;
        for (size_t i = 0; i < d.size() && same; ++i) {
            char c = pure[i];
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            same = c == d[i];
        }
        if (same) return true;
    }
    return false;
}

// Call it directly after the platform call that failed, since a later platform call may replace
// the stored error.
int FromPlatform() { return IOSErrorFromPlatform(plat::GetLastError()); }

} // namespace

XFile::XFile(const char* name, uint32_t flags) : flags_(flags) {
    // Blanks around the name are dropped, unless an entry has the name with
    // them: "c.zdw " is that file where it is there, not "c.zdw".
    std::string_view trimmed = name ? name : "";
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    name_ = trimmed;
    // A non-empty trimmed name implies that name is not null, so strlen can take it. The lookup is
    // made only when blanks were actually dropped.
    if (!trimmed.empty() && trimmed.size() != std::strlen(name) &&
        plat::GetFileAttributes(name) != plat::INVALID_FILE_ATTRIBUTES)
        name_ = name;
    if (name_.empty()) {
        Fail(7);
        return;
    }
    char pure[1024];
    if (int code = IOSPureFileExtract(name_.c_str(), pure, sizeof pure)) {
        Fail(code);
        return;
    }
    if (IsDeviceName(pure)) {
        Fail(7);
        return;
    }
    uint32_t disposition = (flags & XFILE_DISPOSITION_MASK) >> 16;
    // A writable file is opened with share mode 0 and is created if absent, unless the flags carry
    // a disposition of their own.
    if (flags & XFILE_READWRITE) {
        uint32_t attributes =
            plat::FILE_ATTRIBUTE_ARCHIVE | plat::FILE_FLAG_WRITE_THROUGH | plat::FILE_FLAG_RANDOM_ACCESS;
        if (flags & XFILE_TEMPORARY)
            attributes |= plat::FILE_ATTRIBUTE_TEMPORARY | plat::FILE_FLAG_DELETE_ON_CLOSE;
        file_ = plat::CreateFile(name_, plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
                                 disposition ? disposition : plat::OPEN_ALWAYS, attributes);
    } else {
        // The share field sits one bit higher than the platform's value: a field of 2 gives 1. A
        // field of 0 or 1 shifts down to 0 and so falls back to FILE_SHARE_READ.
        uint32_t share = ((flags & XFILE_SHARE_MASK) >> 24) >> 1;
        uint32_t attributes =
            plat::FILE_ATTRIBUTE_READONLY | plat::FILE_ATTRIBUTE_ARCHIVE |
            ((flags & XFILE_RANDOM) ? plat::FILE_FLAG_RANDOM_ACCESS : plat::FILE_FLAG_SEQUENTIAL_SCAN);
        file_ = plat::CreateFile(name_, plat::GENERIC_READ, share ? share : plat::FILE_SHARE_READ,
                                 disposition ? disposition : plat::OPEN_EXISTING, attributes);
    }
    if (!file_.IsValid()) {
        Fail(FromPlatform());
        return;
    }
    if (!file_.GetSize(size_)) {
        Fail(FromPlatform());
        return;
    }
    // A read-only file is reached through a view of the whole file, which an
    // empty file cannot have.
    if (!(flags & XFILE_READWRITE) && size_ == 0) {
        Fail(IOSErrorFromPlatform(plat::ERROR_FILE_INVALID));
        return;
    }
    // Two granules, because LoadWindow rounds down to a granule boundary: wherever the offset
    // falls in the first granule, more than one full granule still follows it in the window.
    window_ = 2 * plat::AllocationGranularity();
    view_.reset(new uint8_t[window_]);
    if (int code = LoadWindow(0)) {
        Fail(code);
        return;
    }
    openError_ = 0;
    IOSSetLastError(0);
}

// The destructor leaves the library-wide last error alone: letting a file go
// must not change what the caller reads there.
XFile::~XFile() { CloseFile(); }

// A file that is not open, or failed to open, gives 11.
int XFile::XClose() { return IOSSetLastError(file_.IsValid() ? CloseFile() : 11); }

// Does nothing on a file already closed, so the destructor may follow XClose. The first failure's
// code is kept, but the later steps still run so that the handle and the window are released.
int XFile::CloseFile() {
    if (!file_.IsValid()) return 0;
    int code = FlushWindow();
    // Runs after the flush, so that the size on disk already includes the last window's bytes when
    // it is compared with size_.
    if (flags_ & XFILE_READWRITE) {
        uint64_t onDisk = 0;
        if (!file_.GetSize(onDisk) || (onDisk != size_ && !file_.SetSize(size_)))
            code = code ? code : FromPlatform();
    }
    if (!file_.Close()) code = code ? code : FromPlatform();
    view_.reset();
    return code;
}

int XFile::XSync() {
    if (!file_.IsValid()) return IOSSetLastError(11);
    // The window goes first: file_.Flush can only push out bytes that the file has been given.
    if (int code = FlushWindow()) return IOSSetLastError(code);
    if (!file_.Flush()) return IOSSetLastError(FromPlatform());
    return IOSSetLastError(0);
}

// Closing the handle makes later reads, writes and seeks return 11. Callers work out the code
// before the call, so this Close cannot disturb the platform error it came from.
int XFile::Fail(int code) {
    file_.Close();
    view_.reset();
    openError_ = code;
    return IOSSetLastError(code);
}

// Writes the changed bytes of the window to the file.
int XFile::FlushWindow() {
    // The dirty range is half-open and relative to viewOffset_: with the window at 65536 and a
    // range of 100 to 110, ten bytes go to file offset 65636.
    if (dirtyTo_ <= dirtyFrom_) return 0;
    size_t done = 0;
    bool ok = file_.WriteAt(viewOffset_ + dirtyFrom_, view_.get() + dirtyFrom_, dirtyTo_ - dirtyFrom_, done);
    dirtyFrom_ = dirtyTo_ = 0;
    if (!ok) return IOSErrorFromPlatform(plat::GetLastError());
    return 0;
}

// Places the window at the granularity boundary at or below offset and fills
// it from the file; what lies beyond the end of the file reads as zeros.
int XFile::LoadWindow(uint64_t offset) {
    // Must come before viewOffset_ changes, or the pending bytes would be written at the wrong
    // place in the file.
    if (int code = FlushWindow()) return code;
    uint64_t granularity = plat::AllocationGranularity();
    // With a granularity of 65536, offset 70000 puts the window at 65536 and the wanted byte at
    // index 4464.
    viewOffset_ = offset - offset % granularity;
    size_t done = 0;
    if (!file_.ReadAt(viewOffset_, view_.get(), window_, done)) {
        viewFilled_ = 0;
        return IOSErrorFromPlatform(plat::GetLastError());
    }
    viewFilled_ = uint32_t(done);
    std::memset(view_.get() + done, 0, window_ - done);
    return 0;
}

// Reading at or past the end is no error: the code is 0 and done holds the smaller count, possibly
// 0. ReadExact turns such a short read into code 5.
int XFile::XRead(void* buffer, uint32_t n, uint32_t* done) {
    if (done) *done = 0;
    if (!file_.IsValid()) return IOSSetLastError(11);
    if (n == 0) return IOSSetLastError(0);
    if (!buffer) return IOSSetLastError(7);
    // A writable file's position may lie beyond size_ after XSeek; the test keeps the unsigned
    // subtraction from wrapping.
    uint64_t available = position_ < size_ ? size_ - position_ : 0;
    uint32_t want = uint32_t(std::min<uint64_t>(n, available));
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < want) {
        if (position_ < viewOffset_ || position_ >= viewOffset_ + window_)
            if (int code = LoadWindow(position_)) {
                if (done) *done = copied;
                return IOSSetLastError(code);
            }
        uint32_t at = uint32_t(position_ - viewOffset_);
        uint32_t chunk = std::min(want - copied, window_ - at);
        std::memcpy(out + copied, view_.get() + at, chunk);
        copied += chunk;
        position_ += chunk;
    }
    if (done) *done = copied;
    return IOSSetLastError(0);
}

int XFile::XWrite(const void* buffer, uint32_t n, uint32_t* done) {
    if (done) *done = 0;
    if (!file_.IsValid()) return IOSSetLastError(11);
    if (!(flags_ & XFILE_READWRITE)) return IOSSetLastError(9);
    if (n == 0) return IOSSetLastError(0);
    if (!buffer) return IOSSetLastError(7);
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < n) {
        if (position_ < viewOffset_ || position_ >= viewOffset_ + window_)
            if (int code = LoadWindow(position_)) {
                if (done) *done = copied;
                return IOSSetLastError(code);
            }
        uint32_t at = uint32_t(position_ - viewOffset_);
        uint32_t chunk = std::min(n - copied, window_ - at);
        std::memcpy(view_.get() + at, in + copied, chunk);
        // One range covers all pending writes: 10 to 20 followed by 50 to 60 becomes 10 to 60. The
        // bytes between were loaded with the window, so writing them back keeps their content.
        if (dirtyTo_ <= dirtyFrom_) {
            dirtyFrom_ = at;
            dirtyTo_ = at + chunk;
        } else {
            dirtyFrom_ = std::min(dirtyFrom_, at);
            dirtyTo_ = std::max(dirtyTo_, at + chunk);
        }
        copied += chunk;
        position_ += chunk;
        // The size grows at once, so reads and seeks from the end count bytes that are still only
        // in the window.
        size_ = std::max(size_, position_);
    }
    if (done) *done = copied;
    return IOSSetLastError(0);
}

int XFile::XSeek(int64_t offset, int origin, uint64_t* position) {
    if (!file_.IsValid()) return IOSSetLastError(11);
    int64_t base;
    switch (origin) {
    case IOS_SEEK_BEGIN: base = 0; break;
    case IOS_SEEK_CURRENT: base = int64_t(position_); break;
    case IOS_SEEK_END: base = int64_t(size_); break;
    default: return IOSSetLastError(4);
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) return IOSSetLastError(4);
    // A target before the start is clamped to 0, not refused. Past the end is refused only for a
    // read-only file; a writable one grows there only once something is written.
    if (target < 0) target = 0;
    if (!(flags_ & XFILE_READWRITE) && uint64_t(target) > size_) return IOSSetLastError(4);
    position_ = uint64_t(target);
    if (position) *position = position_;
    return IOSSetLastError(0);
}

int XFile::XLength(uint64_t* size) const {
    if (!size) return IOSSetLastError(2);
    *size = size_;
    return IOSSetLastError(0);
}

int XFile::XSetSize(uint64_t n) {
    if (!file_.IsValid()) return IOSSetLastError(11);
    if (!(flags_ & XFILE_READWRITE)) return IOSSetLastError(9);
    // Pending bytes must reach the file before the cut; flushed later, they could extend it again.
    if (int code = FlushWindow()) return IOSSetLastError(code);
    if (!file_.SetSize(n)) return IOSSetLastError(FromPlatform());
    size_ = n;
    if (position_ > n) position_ = n;
    // The reload replaces bytes cut off by the new end with zeros, so that they cannot show up
    // again if the file grows.
    return IOSSetLastError(LoadWindow(position_));
}

// The first time is ignored. Pending bytes are written first, as a later write could change the
// last-write time just set.
bool XFile::XSetTime(const plat::FileTime*, const plat::FileTime* access, const plat::FileTime* lastWrite) {
    if (!file_.IsValid()) {
        IOSSetLastError(11);
        return false;
    }
    if (FlushWindow() != 0 || !file_.SetTimes(access, lastWrite)) {
        IOSSetLastError(FromPlatform());
        return false;
    }
    IOSSetLastError(0);
    return true;
}

namespace {

// Reads a whole value or yields zero. With 3 bytes left, a 4-byte read gives value 0 and code 5,
// and the position has still moved by 3.
template <class T>
int ReadExact(XFile& file, T& value) {
    uint32_t done = 0;
    T v{};
    int code = file.XRead(&v, sizeof v, &done);
    if (code == 0 && done != sizeof v) code = IOSSetLastError(5);
    value = code == 0 ? v : T{};
    return code;
}

} // namespace

int XFile::XReadByte(uint8_t& value) { return ReadExact(*this, value); }
int XFile::XReadWord(uint16_t& value) { return ReadExact(*this, value); }
int XFile::XReadDWord(uint32_t& value) { return ReadExact(*this, value); }
int XFile::XReadQWord(uint64_t& value) { return ReadExact(*this, value); }
// Values are stored in the machine's own byte order, as XReadByte and its siblings read them.
int XFile::XWriteByte(uint8_t value) { return XWrite(&value, sizeof value); }
int XFile::XWriteWord(uint16_t value) { return XWrite(&value, sizeof value); }
int XFile::XWriteDWord(uint32_t value) { return XWrite(&value, sizeof value); }
int XFile::XWriteQWord(uint64_t value) { return XWrite(&value, sizeof value); }

// Keeps the '\n' and counts it in length. A line too long for the buffer comes in pieces: size 4
// on "abcdef" gives "abc", and the next call goes on at "d".
int XFile::XReadLine(char* buffer, uint32_t size, uint32_t* length) {
    if (length) *length = 0;
    if (!buffer) return IOSSetLastError(7);
    if (size < 2) {
        if (size == 1) buffer[0] = '\0';
        return IOSSetLastError(2);
    }
    uint32_t i = 0;
    while (i < size - 1) {
        uint8_t c;
        if (int code = XReadByte(c)) {
            // An error counts only when nothing was read; after at least one byte, the text so far
            // is returned as a last line with code 0.
            if (i == 0) {
                buffer[0] = '\0';
                return code;
            }
            break;
        }
        buffer[i++] = char(c);
        if (c == '\n') break;
    }
    buffer[i] = '\0';
    if (length) *length = i;
    return IOSSetLastError(0);
}

// Writes the text as it is, adding neither a line end nor the terminating zero.
int XFile::XWriteLine(const char* text) {
    if (!text) return IOSSetLastError(7);
    return XWrite(text, uint32_t(std::strlen(text)));
}
