#pragma once
// Files, folders and names: the kernel part of the platform layer over POSIX.
//
// Names. File names are UTF-8 everywhere inside the program, as the command
// line, the file system and X11 input give them: the bytes of a name are
// passed on unchanged, so a name in any script (or with bytes that are no
// UTF-8, made by another program) reaches its file. Only a stored document
// keeps names in the system's code page; its readers and writers convert them
// (documents/smart_file_name.h), and what is shown in a window converts them
// to the code page of the window texts. A name may be a POSIX path
// ("/home/u/a.zdr", "lib/s.lcs") or the form that stored documents carry:
// either separator, a drive letter ("C:\lib\a.lcs"), two leading separators
// for a network name. The layer maps such a name to the file system:
// backslashes become slashes, a drive letter becomes the host folder set for
// it (by default "/" for every letter, so "C:\tmp\a" is "/tmp/a"). Where a
// component is not found as written, an entry of the same folder that matches
// it ignoring the case of Latin and Cyrillic letters is taken (the first such
// in byte order), as files made on a case-insensitive system expect. Names
// handed back (current folder, program file, found entries) are POSIX paths.
//
// Errors. Every call that fails leaves a platform error code (the numbering of
// the desktop platform, ERROR_* below) in a last error read by GetLastError;
// callers translate those codes into their own.
//
// Sharing. A file opened for reading and writing without sharing holds an
// exclusive advisory lock, one opened for reading a shared lock (unless it
// grants writing to others): an open that conflicts fails with
// ERROR_SHARING_VIOLATION, between processes and within one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Error codes (the subset the layer reports).
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_NOT_SAME_DEVICE = 17;
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_HANDLE_EOF = 38;
inline constexpr uint32_t ERROR_FILE_EXISTS = 80;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_BROKEN_PIPE = 109;
inline constexpr uint32_t ERROR_DISK_FULL = 112;
inline constexpr uint32_t ERROR_INVALID_NAME = 123;
inline constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr uint32_t ERROR_DIR_NOT_EMPTY = 145;
inline constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr uint32_t ERROR_FILE_TOO_LARGE = 223;
inline constexpr uint32_t ERROR_PIPE_NOT_CONNECTED = 233;
inline constexpr uint32_t ERROR_DIRECTORY = 267;
inline constexpr uint32_t ERROR_FILE_INVALID = 1006;
inline constexpr uint32_t ERROR_IO_DEVICE = 1117;
inline constexpr uint32_t ERROR_CONNECTION_UNAVAIL = 1201;
inline constexpr uint32_t ERROR_TIMEOUT = 1460;
inline constexpr uint32_t ERROR_CANT_RESOLVE_FILENAME = 1921;
inline constexpr uint32_t ERROR_NOT_CONNECTED = 2250;

uint32_t GetLastError();
void SetLastError(uint32_t code);
// An errno value that none of the codes above stands for becomes an
// application-defined code (bit 29 set, as the desktop platform keeps for
// them) that carries it.
inline constexpr uint32_t ERROR_FROM_ERRNO = 0x20000000;
// The code for an errno value.
uint32_t ErrorFromErrno(int err);
// The errno value a code stands for, as far as one does: the usual ones of
// files (no room, an input/output error, a read-only file system, no access,
// ...) and those carried by ERROR_FROM_ERRNO; 0 for any other.
int ErrnoOfError(uint32_t error);

// The platform family. The layer reports itself as the NT family; code paths of
// the other family stay built and are reached by switching this setting.
bool IsWindowsNT();
void SetWindowsNT(bool nt);
// The version word of the platform: major version in the low byte, minor in
// the next; the high bit set for the consumer family. NT 4.0 (build 1381) or
// the consumer 4.0 (build 950), by the family setting.
uint32_t GetVersion();

// ---- names ----

// The host folder that drive letter `letter` (A-Z, any case) stands for; an
// empty folder restores the default "/".
void SetDriveRoot(char letter, const std::string& hostFolder);

// The host path of a system name, by the rules above but without looking at
// the file system.
std::string HostPath(std::string_view name);
// The host path with components that are not found as written replaced by
// their case-insensitive matches. True when the entry exists.
bool ResolveHostPath(std::string_view name, std::string& host);
// A host path as a system name (the same bytes).
std::string SystemName(std::string_view host);

// A name with its Latin and Cyrillic letters in upper case and everything
// else (other scripts, bytes that are no UTF-8) as it is: names that differ
// only in the case of those letters fold alike.
std::string FoldNameCase(std::string_view name);

// True for '\\' and '/'.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The full form of a name: a relative name is taken from the current folder,
// a name with one leading separator from the root of the current folder; "."
// and ".." components are folded. Drive and network names keep their form and
// get backslashes; other names slashes. False (ERROR_INVALID_NAME) for an empty
// name or one with a NUL byte.
bool GetFullPathName(std::string_view name, std::string& full);

bool GetCurrentDirectory(std::string& folder);
bool SetCurrentDirectory(std::string_view folder);

// The program file of the running process.
bool GetModuleFileName(std::string& name);

// The folders that stand in for the desktop platform's Windows folder and its
// system folder: by default the per-user configuration folder and "system"
// below it. Settable for tests; an empty text restores the default.
std::string WindowsDirectory();
std::string SystemDirectory();
void SetWindowsDirectory(const std::string& folder);
void SetSystemDirectory(const std::string& folder);

// Looks for a file name in the current folder and then along PATH.
bool SearchPath(std::string_view name, std::string& found);

// The short (8.3) form of a name. The host file systems have none: the name
// itself, when it exists.
bool GetShortPathName(std::string_view name, std::string& shortName);

// Network drives: letters connected to a remote name ("\\srv\share").
struct NetDrive {
    char letter;        // upper case
    std::string remote; // "\\server\share"
};
// Connects or (empty remote) disconnects a letter; tests set these up.
void SetNetworkDrive(char letter, const std::string& remote);
// The connected drives (the enumeration of the non-NT family).
std::vector<NetDrive> ConnectedNetworkDrives();
// The universal name of a path on a network drive (the NT family's call);
// ERROR_NOT_CONNECTED for any other path.
uint32_t GetUniversalName(std::string_view path, std::string& universal);

// ---- entries ----

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Times of an entry: seconds and nanoseconds since 1970-01-01 UTC.
struct FileTime {
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
};

struct FindData {
    std::string name; // the entry's own name (its actual letter case)
    uint64_t size = 0;
    uint32_t attributes = 0;
    FileTime lastWrite;
    FileTime lastAccess;
};

// The first entry matching a name whose last component may hold the wildcards
// '*' and '?' (matched ignoring case).
bool FindFirstFile(std::string_view pattern, FindData& found);

uint32_t GetFileAttributes(std::string_view name);
// Sets or clears the read-only attribute (the write permission bits).
bool SetReadOnly(std::string_view name, bool readOnly);

// Why a file cannot be read, as far as the file system tells without
// reading it: none when the name is of a regular file, not empty, that this
// process may open for reading.
enum class FileFault { none, missing, noAccess, folder, notAFile, empty };
FileFault CheckReadableFile(std::string_view name);
// The same for a host path (UTF-8, as the program got it).
FileFault CheckReadableHostFile(const std::string& host);
// "no such file", "no permission to read it", "is a folder", "is not a
// regular file", "is empty"; "" for none.
const char* FileFaultText(FileFault fault);

// Why a file cannot be written (created or replaced), as far as the file
// system tells without writing it: none when the name is one the file system
// takes (as a whole and in each of its parts), its folder is there and
// writable and the file, if there, is a writable file. A link stands for the
// file it finally points at (a dangling link for the file it names, which a
// write creates). A file is replaced by a new one in its folder, so a
// writable file in a folder that cannot be written is refused too
// (noFolderAccess); a device or a pipe is written to directly and needs no
// more than its own permission. A loop of links is `failed`. noSpace and
// failed only come of errors met while writing (WriteFaultOfError). A file
// system mounted read-only is `readOnly`, whatever the permissions say. A
// file of another user in a folder that lets only a file's owner rename or
// remove it (the sticky bit, as /tmp has) cannot be replaced: `othersFile`.
enum class WriteFault {
    none,
    noFolder,
    noFolderAccess,
    folder,
    noAccess,
    nameTooLong,
    noSpace,
    failed,
    readOnly,
    othersFile
};
WriteFault CheckWritableHostFile(const std::string& host);
// The fault a failed write's error (a last error, ERROR_*) stands for:
// failed for one that tells nothing more, none for ERROR_SUCCESS.
WriteFault WriteFaultOfError(uint32_t error);
// Why a write of `host` failed with the last error `error`: what the file
// system tells of the target first (CheckWritableHostFile), else what the
// error stands for.
WriteFault WriteFaultOfTarget(const std::string& host, uint32_t error);
// "no such folder", "no permission to write in its folder", "is a folder",
// "no permission to write it", "name too long", "the disk is full",
// "write error", "the file system is read-only", "it belongs to
// another user, and its folder lets only the owner replace it"; "" for none.
const char* WriteFaultText(WriteFault fault);
// The same in the words of the program's windows (UTF-8): "папки нет",
// "нет прав на запись в папку", "это папка", "нет прав на запись в файл",
// "слишком длинное имя", "нет места на диске", "ошибка записи на диск",
// "файловая система только для чтения", "файл другого пользователя, а
// заменить его в этой папке может только владелец".
const char* WriteFaultWords(WriteFault fault);
// The longest name (in bytes) one entry of the folder may have.
size_t NameLimitOf(const std::string& hostFolder);
// The folder of a host path: "." for a bare name, "/" for a name in the root.
std::string HostFolderOf(const std::string& hostPath);
// Whether the file system of a host folder has no room left for this user.
bool FolderIsFull(const std::string& hostFolder);
// Whether the file system that holds a host path (or, where it is not there,
// its nearest folder that is) is mounted read-only.
bool OnReadOnlyFileSystem(const std::string& hostPath);

bool DeleteFile(std::string_view name);
bool RemoveDirectory(std::string_view name);
bool CreateDirectory(std::string_view name);
bool MoveFile(std::string_view from, std::string_view to);
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);

// The name a file is finally reached by: links followed, "." and ".."
// folded, every component as found (a system name of an absolute POSIX path).
// Fails when the entry does not exist.
bool GetFinalPathName(std::string_view name, std::string& finalName);

// Puts `replacement` in the place of `replaced` in one step: whoever opens
// `replaced` meets either the old file or the new one whole, never a mix or
// none. The replacement takes the permissions of the file it replaces (of a
// newly created file when there is none). A link named `replaced` is itself
// replaced; callers that mean to replace the file it points at pass its final
// name. Both must be on the same file system (ERROR_NOT_SAME_DEVICE). The
// change is on the disk only after FlushFolder of the folder.
bool ReplaceFile(std::string_view replaced, std::string_view replacement);

// Writes a folder's entries through to the disk, so that files created,
// renamed or removed in it stay so after a crash. A file system that cannot
// sync folders is no failure.
bool FlushFolder(std::string_view folder);

// A file replaced safely (a document, a settings file) gets its new contents
// in a new file without a name in the target's folder, which is linked under
// a hidden name only just before its rename over the target: ".<name>.z5~"
// and the number of its own inode (<name> cut at a character's end so that
// these names fit the folder, and any name the folder takes can be
// replaced); where the file system refuses that name (too long for it, or one
// it cannot hold), ".z5~" and the inode number. Where the file system cannot
// make a file without a name, the new file is made under a short pending
// name, ".z5-XXXXXX", held locked and at once renamed to the short hidden
// name (where it makes one but has no hard links to name it, the new
// contents are copied into such a file when they are complete): such file
// systems (FAT through FUSE) refuse, or lose at a rename, names as long as
// those derived from a long name beside other long names. Whoever holds such
// a file under its hidden name holds it locked (flock, exclusively).
//
// The pattern of a pending name derived from the target's,
// ".<name>.z5-XXXXXX": what was left under it is removed as what was left
// under the short one is.
std::string ReplacementPattern(const std::string& hostTarget);
// Removes what killed replacements of the target left beside it, as far as
// it is told by the file itself: a file under a hidden name of the target
// (or a short one of its folder)
// that carries its own inode number, or under a pending name and still as it
// was made there (this user's, owner-only and empty); either with no other
// name and that no one holds locked. Nothing else is touched, whatever its
// name: a user's own ".<name>.before" stays.
void RemoveStaleReplacements(const std::string& hostTarget);

// A file written whole or not at all under the name given (a host path), as
// documents and settings are: the new contents go to a new file in the
// target's folder (above), which is synced and then renamed over the target;
// the folder is synced after the rename. Any failure before the rename
// leaves the target as it was, byte for byte, and no new file.
//
// One rule for every writer: a link is followed to the file it finally
// points at, which is replaced (a dangling link: the file it names is
// created). The new file takes the permissions of the file it replaces, its
// owner and group where this user may give them (the group alone where only
// that is allowed; a group not kept gets no more permissions than others).
// Where the file system cannot hold them (it refuses to change a file's mode
// or owner: EPERM, ENOSYS, EOPNOTSUPP, as FAT does), the new file keeps the
// ones the file system gives it, and the save goes on: only a failure that
// stops the file being written refuses it.
// It is a new file: other hard links of the old one keep the old contents.
// What is no regular file (a character device, a pipe, a link to either) is
// never renamed over or removed: the new contents are written to it, on
// Commit, as they are.
class FileReplacement {
public:
    // Checks that the target may be replaced (its folder is there and
    // writable; a folder, or a file this user may not write, is refused),
    // removes what killed replacements of it left and creates the new file,
    // owner-only while it is written. It stays open for Write; without
    // `hold`, whoever writes it may instead open it by NewName().
    explicit FileReplacement(const std::string& hostTarget, bool hold = false);
    // Removes the new file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The new file was made and nothing has failed yet.
    bool Ready() const { return !newName_.empty() && !failed_; }
    // The file finally replaced (links followed; what is written to directly
    // by the name given) and a name by which this process opens the new file.
    const std::string& Target() const { return target_; }
    const std::string& NewName() const { return newName_; }
    // Appends to the new file; false (the failure kept) when it does not
    // take all of it.
    bool Write(const void* data, size_t n);
    // Marks the replacement failed for a reason its writer knows (an errno
    // value; 0 when the writer does not know why).
    void Fail(int err);
    // Gives the new file the owner, group and permissions of the target (a
    // new file's permissions when there is none), makes it durable (a write
    // that failed late shows here) and renames it over the target, then syncs
    // the folder. True once the target is replaced: the change has happened,
    // whatever follows, and Durable() tells whether the folder's sync made it
    // survive a crash of the system. False after removing the new file (the
    // target untouched). What is written to directly is written here.
    bool Commit();
    bool Durable() const { return durable_; }
    bool Committed() const { return committed_; }
    // Removes the new file (when it is still there and not committed).
    void Discard();

    // Why the replacement failed: the errno value of the failure (0 when not
    // known) and a text ("no such folder", "is a folder", "the disk is full",
    // "input/output error", ...).
    int Error() const { return error_; }
    std::string Why() const;

private:
    bool Failed(int err);
    bool CommitDirectly();
    // Gives the new file its owner, group and permissions and syncs it; the
    // errno value of a failure.
    int Settle();
    // Copies the new file into one made by name (where the file system
    // cannot link a file without a name) and settles that one.
    int NameByCopy();
    void ReleaseLock();
    std::string target_;
    std::string newName_;
    int fd_ = -1;
    // A new file made by name: the descriptor it was made with, which holds
    // its lock while this writer holds it (writes go through fd_, opened
    // under the name it is renamed over the target from).
    int lockFd_ = -1;
    int error_ = 0;
    WriteFault fault_ = WriteFault::none;
    bool failed_ = false;
    bool committed_ = false;
    bool durable_ = false;
    bool linked_ = false; // the new file has a name in the target's folder
    bool lost_ = false;   // the file system lost the new file made by name at its rename
    bool direct_ = false; // the target is written to, not replaced
};

// A file changed in place by its writer, and then replaced whole: the
// writer opens a copy of the target (its bytes, none when there is no such
// file) in memory by Name() and changes it as it likes; Commit writes the
// copy once, from its start to its end, to a new file (FileReplacement),
// hands `check` that new file's name to read it back, and renames it over
// the target. The target is held open and locked exclusively from the copy
// to the end, as a writer in place would hold it. Nothing but the rename
// changes the target: a file system that drops a rewrite of a file's first
// bytes (FAT through FUSE) meets none.
class FileRewrite {
public:
    explicit FileRewrite(const std::string& hostTarget);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // The copy is there (else Error() tells why).
    bool Ready() const { return copy_ >= 0; }
    const std::string& Name() const { return name_; }
    // True once the target is replaced (Durable: its folder synced too);
    // false with Error() when the copy could not be written whole, or
    // `check` refused what was written (the reason of the last failure
    // met, EIO when none): the target as it was.
    bool Commit(const std::function<bool(const std::string& newName)>& check);
    bool Durable() const { return durable_; }
    int Error() const { return error_; }

private:
    std::string target_;
    std::string name_;
    int old_ = -1; // the target, held locked
    int copy_ = -1;
    int error_ = 0;
    bool durable_ = false;
};

// The target replaced by what `write` puts in the new file whose name it is
// handed (a FileReplacement's NewName): `write` says whether that file is
// written whole (and reads back so, where it checks that). True once the
// target is replaced, `durable` telling whether its folder was synced; false
// with `why` (the target as it was, no new file left).
bool ReplaceFileWith(const std::string& hostTarget,
                     const std::function<bool(const std::string& newName)>& write, std::string* why = nullptr,
                     bool* durable = nullptr);

// Writes `host` (made where there is none) by `write`, a writer that puts a
// whole file under the name it is handed but keeps no reason of its own when
// a write fails (a library's own file stream): it writes to a file in
// memory, whose contents then go to `host`. False when `write` fails or what
// it made cannot go to `host`, the system's error of that failure the last
// error.
bool WriteKeepingReason(const std::string& host, const std::function<bool(const std::string& name)>& write);

// What an errno value of a failed write says: "the disk is full",
// "input/output error", "no permission to write it", ... (the system's text
// where none of the usual ones fits). ENXIO, told of a pipe that no program
// reads, is told of the target `host` where it is given and is none: "it is
// a socket". A direct write of `host` that its reader had begun to take, and
// that ended short (its reader went or stopped, or the user ended it), says
// how much it took: "its reader closed it; it took 1024 of 5000 bytes".
std::string WriteErrorText(int err, const std::string& host = {});
// Why a write of `host` failed with the last error `error`, in the words of
// the tools' and a print run's lines: what the file system tells of the
// target (WriteFaultText) first, else what the errno value the error stands
// for says (WriteErrorText); "it could not be written whole" when neither
// tells, as FileReplacement::Why says it of a writer that failed so.
std::string WriteFailureText(const std::string& host, uint32_t error);

// ---- pipes and devices ----

// What is no regular file (a pipe, a socket, a device) is written to
// directly, when a FileReplacement commits, and the write is done only when
// its reader has taken the whole file: what still waits in the pipe (or in a
// socket's or a terminal's queue) when the last byte has gone in is waited
// for, so that "written" is never said while the reader lacks any of it.
// Every wait is bounded by one patience: a reader that takes nothing for
// kDirectWritePatienceMs (one that has not begun to read, or has stopped)
// ends the write (ETIMEDOUT). A program may wait for a program to open a pipe
// for reading (the default), up to that patience (then ENXIO). A program with
// a window to keep alive turns waiting off: a pipe that no program reads is
// refused at once (ENXIO), and the write goes on in the program's loop
// through its driver (below). Either way a reader that goes away before it
// has taken the whole file fails the write (EPIPE) and does not end the
// process, and a write that failed takes back from a pipe what its reader
// had not read.
void SetDirectWritesWait(bool wait);
bool DirectWritesWait();

// How long a target may take nothing (a reader that has not come, has not
// begun to read, or has stopped) before its write is given up.
inline constexpr int kDirectWritePatienceMs = 5000;

// A write to what is no regular file, under way: the contents (an open file,
// read from its start) go to the target as far as it takes them without
// waiting, so that a program with a window goes on answering while a slow
// reader reads.
class DirectCopy {
public:
    // `from` holds the `total` bytes to write, `to` is the target opened
    // without waiting (where it was opened waiting, each Step waits too).
    DirectCopy(int from, int to, uint64_t total);

    // Writes what the target takes now; once all is written, looks whether
    // the reader has taken it. 0, or the errno value of a failure (EPIPE: the
    // reader went away, also after the last write with bytes left unread).
    int Step();
    // Every byte went into the target.
    bool Written() const { return written_ >= total_; }
    // Every byte went into the target and its reader has taken them all.
    bool Done() const { return Written() && drained_; }
    int Target() const { return to_; }
    uint64_t Total() const { return total_; }
    // What the target took: what was written, less what still waits in the
    // pipe, the socket or the terminal for its reader.
    uint64_t Taken() const;
    // After a failure: takes back from the pipe `host` what its reader has
    // not read yet, so that the reader gets no more than Taken() says.
    void TakeBack(const std::string& host);

private:
    // The bytes written that the reader has not taken yet.
    uint64_t Waiting() const;
    int from_;
    int to_;
    uint64_t total_;
    uint64_t written_ = 0;
    bool drained_ = false;
    // The target's kind (its st_mode's type bits).
    unsigned kind_ = 0;
};

// Who carries out a direct write where writes do not wait: given the copy
// and the target's name, it runs Step while its program goes on answering,
// until the copy is done or fails; the errno value of a failure (ECANCELED
// when the user ended it, ETIMEDOUT when the target took nothing for the
// patience). Without a driver the write goes on in place (CopyDirectly).
using DirectWriteDriver = std::function<int(DirectCopy& copy, const std::string& host)>;
void SetDirectWriteDriver(DirectWriteDriver driver);
// Runs the copy to its end where it is, waiting for room and then for the
// reader to take the rest, a target that takes nothing for the patience
// given up (ETIMEDOUT); 0 or the errno value of the failure.
int CopyDirectly(DirectCopy& copy);

// How much of the last direct write of this thread to `host` (the same pipe
// or device) its target took, and of how much: false when the last direct
// write went elsewhere or none was made.
bool LastDirectWriteTaken(const std::string& host, uint64_t& taken, uint64_t& total);

// Whether a write to the host path puts a new file in the place of one that
// is there (a regular file, also reached through links): false when nothing
// is there, for a folder and for what is written to directly (a device, a
// pipe), which nobody needs to be asked before it is replaced.
bool WriteReplacesFile(const std::string& host);

// Whether the host path names what the standard output of this process goes
// to (the same pipe, device or file), so that a program writing its file
// there says what it has to say on its standard error.
bool IsStandardOutput(const std::string& host);

// The reason of a failed write of `host`, whose last error was `error`, in
// the words of the program's windows (UTF-8): what the file system tells
// (WriteFaultWords), or the pipe's "канал не читает ни одна программа",
// "получатель перестал принимать данные", "получатель закрыл канал", or
// "запись прервана" (ended by the user), or a socket's "это сокет"; a write
// that the target had begun to take says how much of it the target took
// ("получено 4096 из 10000 байт").
std::string WriteFailureWords(const std::string& host, uint32_t error);

// ---- open files ----

inline constexpr uint32_t GENERIC_READ = 0x80000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;

inline constexpr uint32_t FILE_SHARE_READ = 1;
inline constexpr uint32_t FILE_SHARE_WRITE = 2;
inline constexpr uint32_t FILE_SHARE_DELETE = 4;

inline constexpr uint32_t CREATE_NEW = 1;
inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;
inline constexpr uint32_t OPEN_ALWAYS = 4;
inline constexpr uint32_t TRUNCATE_EXISTING = 5;

inline constexpr uint32_t FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr uint32_t FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr uint32_t FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// One open file; closing it releases its lock and, with
// FILE_FLAG_DELETE_ON_CLOSE, removes the file.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool IsValid() const { return fd_ >= 0; }
    // Closes the file; false (the last error set) when the system reports a
    // failure of closing (a write that never reached the disk), though the
    // handle is closed either way.
    bool Close();

    // Reads or writes at an offset; done receives the bytes moved. A read at
    // or beyond the end reads nothing and succeeds.
    bool ReadAt(uint64_t offset, void* buffer, size_t n, size_t& done) const;
    bool WriteAt(uint64_t offset, const void* buffer, size_t n, size_t& done);
    bool GetSize(uint64_t& size) const;
    // Sets the end of the file (grows with zeros or cuts).
    bool SetSize(uint64_t size);
    bool Flush();
    // Sets the access and last-write times (null leaves one unchanged; there
    // is no creation time to set on the host).
    bool SetTimes(const FileTime* access, const FileTime* lastWrite);

private:
    friend FileHandle CreateFile(std::string_view, uint32_t, uint32_t, uint32_t, uint32_t);
    friend FileHandle CreatePrivateFile(std::string_view);
    friend FileHandle CreateUniqueFile(std::string&);
    int fd_ = -1;
    std::string deleteOnClose_; // host path, when the file goes with the handle
};

// Opens or creates a file. Access: GENERIC_READ and/or GENERIC_WRITE; share:
// FILE_SHARE_*; disposition: CREATE_NEW ... TRUNCATE_EXISTING; flags and
// attributes: FILE_ATTRIBUTE_* and FILE_FLAG_*. A folder cannot be opened
// (ERROR_ACCESS_DENIED). Check IsValid() and GetLastError().
FileHandle CreateFile(std::string_view name, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flagsAndAttributes);

// Creates a new file that only its owner may read or write, open for reading
// and writing and held exclusively (as CreateFile with CREATE_NEW and no
// sharing); ERROR_FILE_EXISTS when the name is taken, even by a dangling link.
// Temporary files are made so: nobody else can read them or slip one in.
FileHandle CreatePrivateFile(std::string_view name);
// The same for a name that ends in "XXXXXX": those six characters become
// letters and digits that make the name new in its folder; `pattern` receives
// the name made (a system name). ERROR_INVALID_NAME without the six X.
FileHandle CreateUniqueFile(std::string& pattern);

// How long a writer waits for a file that another holds locked before it
// takes it for one in use: others hold a file they replace, check or read
// for a moment only.
inline constexpr int kSharingPatienceMs = 3000;
// Opens an existing file for reading and writing, held exclusively, as
// CreateFile with OPEN_EXISTING and no sharing does, but waits for a lock
// that another holds for up to `patienceMs`; ERROR_SHARING_VIOLATION when it
// is still held then.
FileHandle OpenExclusive(std::string_view name, int patienceMs = kSharingPatienceMs);

// The granularity at which the desktop platform places mapped views: 64 KiB.
uint32_t AllocationGranularity();

} // namespace plat
