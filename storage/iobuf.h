#pragma once
// Compound buffers: many byte streams kept in clusters of one buffer.
//
// An iobuf keeps a cluster table (offset and length of every cluster), the
// streams it knows (each a FileSpace: the list of its cluster numbers in stream
// order) and the list of free clusters. One stream at a time is open, for
// reading or for writing, and bytes move through a one-cluster window. The
// system stream is always known; the catalog keeps its directory in it and the
// cluster lists of every other stream in that directory.
//
// Kinds: file_buf (file_buf.h) is the buffer on a disk file and owns the file
// format; membuf (membuf.h) is the buffer held in memory.
//
// How the object streams use a buffer:
//
//   file_buf buf(name, iobuf::kModeRead);          // or a membuf
//   if (buf.error()) ...                           // open failed: see the state bits
//   buf.addStream(&buf.systemStream());            // known from construction anyway
//   buf.open(&buf.systemStream(), iobuf::kModeRead, buf.version());
//   n = buf.getln(data, size);                     // short count at the end or on error
//   buf.close();                                   // flushes a stream being written
//
//   FileSpace space;                               // a catalog entry's stream
//   buf.addStream(&space);                         // refused (bad format) when its
//                                                  // clusters belong to another stream
//   buf.open(&space, iobuf::kModeWrite | iobuf::kModeEmpty, version);  // replace
//   buf.putln(data, n);
//   buf.closeBuff();                               // file: header and table written
//
// Every read and write first tests the error bits (state & kErrorMask) and
// does nothing while one is set; a caller reads a whole record and tests the
// state once. The stream bits (kStreamBits) are cleared when the stream is
// closed; the others stay until the buffer is closed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/containers/rparray.h"
#include "storage/containers/sarray.h"

class iobuf;

// One cluster: where its bytes are and how many there are. In a file the
// offset is a file offset; a memory image keeps its blocks aside and leaves the
// offset 0. Stored in a file as offset (4 bytes) then length (2 bytes).
struct Claster {
    uint32_t offset;
    uint16_t length;
};

// One stream: its cluster numbers in stream order and the length used in the
// last cluster (0: the last cluster is used to its full length).
//
// A stream is known to at most one buffer at a time (iobuf::addStream); the
// buffer forgets it when it is destroyed, so a buffer never keeps a dangling
// stream. Fill a stream's list (reading it from a directory) before making it
// known; once known, its list changes only through the buffer.
class FileSpace : public SArray<int> {
public:
    FileSpace() : SArray<int>(0, 16) {}
    // Copies the cluster list and the used length; the copy is known to no
    // buffer.
    FileSpace(const FileSpace& other) : SArray<int>(other), used_(other.used_) {}
    FileSpace& operator=(const FileSpace& other);
    ~FileSpace() override;

    uint16_t usedLength() const { return used_; }
    void setUsedLength(uint16_t used) { used_ = used; }
    // The buffer that knows this stream, or null.
    iobuf* buffer() const { return owner_; }

private:
    uint16_t used_ = 0;
    iobuf* owner_ = nullptr;
    friend class iobuf;
};

class iobuf : protected SArray<Claster> {
public:
    // State bits.
    static constexpr uint32_t kEndOfStream = 0x1;       // the last byte of the stream was read
    static constexpr uint32_t kPastEnd = 0x2;           // a read went past the end (with 0x1)
    static constexpr uint32_t kNoMemory = 0x4;          // no memory (object streams, images)
    static constexpr uint32_t kBadFormat = 0x8;         // wrong magic, bad table, bad record
    static constexpr uint32_t kLoadFailed = 0x40;       // an exception while a cluster was loaded
    static constexpr uint32_t kTreeRead = 0x400;        // an exception while a catalog tree was read
    static constexpr uint32_t kTreeWrite = 0x800;       // a catalog tree could not be written
    static constexpr uint32_t kImageFromTape = 0x2000;  // an image could not be read from a stream
    static constexpr uint32_t kImageToTape = 0x4000;    // an image could not be written to a stream
    static constexpr uint32_t kNewerVersion = 0x20000;  // the file is newer than the default version
    static constexpr uint32_t kIOError = 0x80000;       // input/output error, cluster outside the table
    static constexpr uint32_t kClosed = 0x100000;       // the buffer is closed
    static constexpr uint32_t kAccessDenied = 0x200000; // opening the file: access denied
    static constexpr uint32_t kStreamBits = 0x1F;       // cleared when the stream is closed
    static constexpr uint32_t kErrorMask = 0xFFEFFFFE;  // every bit but end of stream and closed

    // Buffer modes (low byte of a file_buf mode) and stream open modes.
    static constexpr uint8_t kModeRead = 0x1;
    static constexpr uint8_t kModeWrite = 0x2;
    static constexpr uint8_t kModeEmpty = 0x4;          // stream: emptied when opened
    static constexpr uint8_t kModeSmooth = 0x8;         // closing: merge clusters, cut free tail
    static constexpr uint8_t kModeDeleteIfEmpty = 0x10; // closing: delete when the system stream is empty
    static constexpr uint8_t kModeScratch = 0x20;       // closing: delete the file

    // Current stream modes.
    static constexpr uint8_t kStreamNone = 0;
    static constexpr uint8_t kStreamRead = 1;
    static constexpr uint8_t kStreamWrite = 2;

    // Streams whose version is below this keep 2-byte counts and cluster
    // numbers in the file header and table.
    static constexpr uint32_t kWideVersion = 0x05100000;

    virtual ~iobuf();
    iobuf(const iobuf&) = delete;
    iobuf& operator=(const iobuf&) = delete;

    // The version new buffers take (initially 0x0590005C); a file newer than
    // it is refused.
    static uint32_t defaultVersion();
    static void SetDefaultVersion(uint32_t version);

    // --- streams -----------------------------------------------------------

    // Opens a known stream: kModeRead, else kModeWrite (writing appends after
    // the stream's clusters), kModeEmpty empties it first. Version 0 means the
    // buffer version. Closes the current stream first. Refused (false) when the
    // buffer is closed, the mode shares no bit with the buffer mode, the stream
    // is unknown, or a state bit from 0x20 up is set.
    bool open(FileSpace* stream, unsigned mode, uint32_t version = 0);
    // Flushes and closes the current stream; clears the stream bits.
    void close();
    // Closes the stream and the buffer (a file writes its header and table).
    virtual void closeBuff();

    // Makes the stream known to this buffer. Its clusters must lie in the
    // table and belong to no other stream and not to the free list; otherwise
    // bad format and false. A stream already known is accepted as it is.
    bool addStream(FileSpace* stream);
    // Forgets a stream without freeing its clusters (its owner goes away).
    void forgetStream(FileSpace* stream);
    bool knowsStream(const FileSpace* stream) const;
    FileSpace& systemStream() { return system_; }
    const FileSpace& systemStream() const { return system_; }
    const FileSpace& freeClusters() const { return free_; }
    FileSpace* currentStream() const { return current_; }

    // Empties a known stream and frees its clusters; a stream other than the
    // system stream is forgotten as well.
    bool del(FileSpace* stream);
    // Cuts a known stream to length bytes (0 is del); true when anything was
    // cut.
    bool truncate(FileSpace* stream, uint32_t length);

    // --- the current stream ------------------------------------------------

    // Next byte (0-255), or -1 when none can be read.
    int gc();
    // The next byte without consuming it, or -1.
    int ch();
    // Read up to n bytes; the count read (short at the end or on an error).
    std::size_t getn(char* buffer, std::size_t n);
    std::size_t getln(char* buffer, std::size_t n);
    // Write n bytes; the count written (short when the stream is not open for
    // writing or an error occurs).
    std::size_t putn(const char* data, std::size_t n);
    std::size_t putln(const char* data, std::size_t n);
    // Length of the current stream (0 when none is open).
    uint32_t size() const;
    // Position in the current stream.
    uint32_t tell() const;
    // Moves the read position of a stream open for reading; false (nothing
    // changed) beyond its length or when not reading.
    bool seek(uint32_t position);
    // Length of any stream of this buffer.
    uint32_t length(const FileSpace& stream) const;

    // --- state ---------------------------------------------------------------

    uint32_t state() const { return state_; }
    uint32_t error() const { return state_ & kErrorMask; }
    bool good() const { return error() == 0; }
    void setState(uint32_t bits) { state_ |= bits; }
    void clearState(uint32_t bits) { state_ &= ~bits; }
    void clearClosed() { state_ &= ~kClosed; }
    bool isClosed() const { return (state_ & kClosed) != 0; }

    uint8_t mode() const { return mode_; }
    void setMode(uint8_t mode) { mode_ = mode; }
    uint8_t streamMode() const { return streamMode_; }

    uint32_t version() const { return version_; }
    uint32_t streamVersion() const { return streamVersion_; }
    void setStreamVersion(uint32_t version) { streamVersion_ = version; }

    // True for a new buffer and once any cluster has been written.
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }
    // Set by a memory image when it allocates or writes a cluster.
    bool imageChanged() const { return imageChanged_; }
    void setImageChanged(bool changed) { imageChanged_ = changed; }

    uint16_t clusterSize() const { return clusterSize_; }
    uint32_t clusterCount() const { return Count(); }
    const Claster& cluster(uint32_t index) const { return (*this)[index]; }

    // --- kinds -------------------------------------------------------------

    // Length of the file on disk (0 for a memory image).
    virtual uint32_t DOSFileLen() const { return 0; }
    // Name of the open file (empty for a memory image).
    virtual std::string DOSFileName() const { return {}; }
    // The file layer's code (storage/ios.h: 3 disk full, 9 access denied, 12
    // device error, ...) of the first read, write, sync or close of the file
    // that failed; 0 when none did (always for a memory image).
    virtual int fileError() const { return 0; }
    // Merges contiguous clusters (up to 16384 bytes) and drops trailing free
    // space (files only).
    virtual void smooth() {}

protected:
    iobuf(uint16_t clusterSize, uint8_t mode, uint32_t version);

    // Prepares the window for the next cluster of the current stream.
    virtual bool setup() = 0;
    // Writes out what was written into the window.
    virtual bool flush() = 0;
    // Gives a cluster back to the free list.
    virtual void free(int cluster);
    // A cut stream keeps `keep` bytes of its last cluster: the rest must not
    // come back when the stream grows again.
    virtual void cutCluster(int cluster, uint16_t keep);
    // The stream offset at which the next cluster's window starts: the
    // current window's end, or (without a window) the lengths of the clusters
    // up to the current one. Kinds set winBase_ to it when they move on.
    uint32_t nextWindowBase() const;
    // Sum of the stream's bytes in its clusters [0, end).
    uint32_t prefixLength(const FileSpace& stream, int end) const;

    // Bytes of a stream's cluster at index i that belong to the stream (the
    // used length for the last one).
    uint16_t bytesIn(const FileSpace& stream, uint32_t i) const;
    bool atLastCluster() const { return current_ && curIndex_ + 1 >= int(current_->Count()); }
    bool validCluster(int number) const { return number >= 0 && uint32_t(number) < Count(); }
    // Whether a cluster belongs to a stream or the free list.
    bool claimed(int number) const;
    void setClaimed(int number, bool claimed);
    // Appends a cluster to the table (claimed by the caller's list); its
    // number.
    int addCluster(uint32_t offset, uint16_t length, bool claimed = true);
    // Removes cluster k from the table and renumbers the lists (decIndexes).
    void removeCluster(uint32_t k);
    // After cluster number k was removed from the table: numbers above k in
    // the free list and every known stream go down by one.
    void decIndexes(int k);
    // Forgets every stream but the system stream.
    void forgetStreams();
    // Empties the table, the lists and the streams (the system stream stays
    // known).
    void resetTable();
    // Takes a table read and checked by the caller: the clusters, the system
    // stream's and the free list's numbers (each a valid cluster, none twice).
    void installTable(const std::vector<Claster>& clusters, const std::vector<int>& system,
                      const std::vector<int>& free);
    void resetWindow() { bufStart_ = bufPos_ = bufEnd_ = nullptr; }

    uint8_t* bufStart_ = nullptr;
    uint8_t* bufPos_ = nullptr;
    uint8_t* bufEnd_ = nullptr;
    uint32_t winBase_ = 0;  // stream offset of bufStart_
    uint32_t readSize_ = 0; // length of a stream open for reading
    uint32_t version_;
    uint32_t streamVersion_;
    FileSpace system_;
    RPArray<FileSpace> streams_{0, 16};
    FileSpace free_;
    FileSpace* current_ = nullptr;
    int curIndex_ = -1;
    uint16_t clusterSize_;
    uint8_t mode_;
    uint8_t streamMode_ = kStreamNone;
    uint32_t state_ = 0;
    bool imageChanged_ = false;
    bool changed_ = true;

private:
    // One byte per table entry: 1 when the cluster belongs to a stream or the
    // free list. A cluster is owned once; registration checks against it.
    SArray<uint8_t> claims_{0, 16};
    // Error bits of a stream that failed while being written: closing a
    // stream does not clear them.
    uint32_t failedWrite_ = 0;
    friend class FileSpace;
};
