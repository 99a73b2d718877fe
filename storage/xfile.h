#pragma once
// XFile: a file read and written through a moving window.
//
// The window is twice the platform's allocation granularity (128 KiB) and is
// moved only when the position leaves it, so large compound files are never
// read whole and small reads and writes cost no system call. The window is kept
// in step with the file by positioned reads and writes (a mapped view would
// turn a file cut short by another program into a fatal signal); its changed
// bytes reach the file when the window moves, on XSetSize and on closing.
// Only XClose reports a failure of that last write: a writer that must know
// its file is whole closes it so before letting it go.
//
// Every operation sets the library-wide last error of the file layer
// (IOSGetLastError) and returns it; 0 is success.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/files.h"

// Open flags.
enum : uint32_t {
    XFILE_READWRITE = 0x1,               // else read only
    XFILE_RANDOM = 0x100,                // read only: random access expected
    XFILE_TEMPORARY = 0x8000,            // read-write: deleted when closed
    XFILE_DISPOSITION_MASK = 0x00FF0000, // platform creation disposition << 16
    XFILE_SHARE_MASK = 0xFF000000,       // read only: twice the share mode << 24
};

// Composes the disposition bits (plat::CREATE_NEW ... plat::TRUNCATE_EXISTING).
constexpr uint32_t XFileDisposition(uint32_t disposition) { return (disposition & 0xFF) << 16; }
// Composes the share bits of a read-only open (plat::FILE_SHARE_*).
constexpr uint32_t XFileShare(uint32_t share) { return ((share * 2) & 0xFF) << 24; }

enum IOS_SEEK_ORIGIN : int { IOS_SEEK_BEGIN = 0, IOS_SEEK_CURRENT = 1, IOS_SEEK_END = 2 };

class XFile {
public:
    // Opens `name` (blanks around it removed). Read-write: no sharing; a
    // disposition of 0 opens always (creating the file). Read only: shared
    // reading unless the share bits say otherwise; a disposition of 0 opens
    // an existing file; an empty file cannot be opened (code 12). The device
    // names PRN, LPT1-LPT9, COM1-COM4 and AUX give 7. A failed open leaves
    // IsOpen() false and the code in Error().
    XFile(const char* name, uint32_t flags);
    // As XClose, with nothing reported.
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // Writes the window back, cuts a read-write file to its logical size and
    // closes the file; the code of the first failure, or 0 (11 when the file
    // was not open). The file is closed either way.
    int XClose();

    bool IsOpen() const { return file_.IsValid(); }
    int Error() const { return openError_; }
    const std::string& Name() const { return name_; }
    uint32_t Flags() const { return flags_; }
    uint64_t Position() const { return position_; }
    uint64_t Size() const { return size_; }

    // Reads up to n bytes (cut at the size); done = bytes read.
    int XRead(void* buffer, uint32_t n, uint32_t* done = nullptr);
    // Writes n bytes; the size grows to the position; done = n.
    int XWrite(const void* buffer, uint32_t n, uint32_t* done = nullptr);
    // Moves to offset from the origin; a negative result becomes 0; a result
    // beyond the size is refused (4) when the file is read only; another
    // origin gives 4.
    int XSeek(int64_t offset, int origin, uint64_t* position = nullptr);
    bool XEof() const { return position_ >= size_; }
    // The logical size; null gives 2.
    int XLength(uint64_t* size) const;
    // Sets the logical and the on-disk size to n; a position beyond moves back.
    int XSetSize(uint64_t n);
    // Writes the window back and makes everything written so far durable on
    // the disk (the file's data and its size).
    int XSync();
    // Sets the access and last-write times (creation is not kept by the host);
    // true on success.
    bool XSetTime(const plat::FileTime* creation, const plat::FileTime* access,
                  const plat::FileTime* lastWrite);

    int XReadByte(uint8_t& value);
    int XReadWord(uint16_t& value);
    int XReadDWord(uint32_t& value);
    int XReadQWord(uint64_t& value);
    int XWriteByte(uint8_t value);
    int XWriteWord(uint16_t value);
    int XWriteDWord(uint32_t value);
    int XWriteQWord(uint64_t value);

    // Reads one line into a buffer of `size` bytes: bytes up to and including
    // a line feed, at most size - 1 of them, then a terminating zero (the
    // buffer is never written beyond size). length = the index of the zero. A
    // read error after at least one byte ends the line; before any byte its
    // code is returned (5 at the end of the file). A size below 2 gives 2.
    int XReadLine(char* buffer, uint32_t size, uint32_t* length);
    // Writes the text without terminator or line feed.
    int XWriteLine(const char* text);

private:
    int Fail(int code);
    int LoadWindow(uint64_t offset);
    int FlushWindow();
    int CloseFile();

    plat::FileHandle file_;
    uint32_t flags_ = 0;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    uint64_t viewOffset_ = 0; // file offset of the window
    uint32_t viewFilled_ = 0; // bytes of the window that hold file data
    uint32_t dirtyFrom_ = 0;  // changed bytes of the window: [dirtyFrom_, dirtyTo_)
    uint32_t dirtyTo_ = 0;
    std::unique_ptr<uint8_t[]> view_;
    uint32_t window_ = 0;
    int openError_ = 0;
    std::string name_;
};
