#pragma once
// The compound buffer on a disk file, and the clustered file format.
//
// File layout (little-endian):
//   0   2    magic 0x465A ("ZF")
//   2   4    version of the buffer
//   6   2    cluster size: the largest cluster length, at least 4096
//   8   4    table offset = data end
//   12  2|4  number of clusters             (2 bytes below version 0x05100000,
//   14|16 2|4 clusters of the system stream   4 bytes from it: a header of 18
//   16|20 2|4 free clusters                   or 24 bytes)
//   then the data area (the clusters), and at the table offset:
//     the cluster table: offset (4) and length (2) of every cluster;
//     the system stream's cluster numbers, in stream order;
//     the free cluster numbers, in ascending file offset
//   (numbers 2 or 4 bytes by the version). Nothing follows the table.
//
// Streams other than the system stream are not listed: the catalog keeps their
// cluster lists in its directory, inside the system stream.
//
// A file opened only for writing (the new file of a save) is composed in
// memory and written once at closing, from its first byte to its last, its
// header as it finally stands among them: no byte of it is written twice (a
// file system that drops a rewrite of a small file's first bytes, as FAT
// through FUSE does, meets none), and it ends with the bytes it would hold
// had each piece gone to the disk as it came. A failure deletes it, so the
// order of its writes leaves nothing behind. One that grows beyond a few
// megabytes goes to the disk as it comes instead (kComposeLimit).
//
// A read-write session never disturbs the tree stored in the file until its
// new tree is complete and durable: new clusters are written after the stored
// table or into clusters that were free in the stored tree, and a cluster
// freed during the session (the stored tree may still point to it) is reused
// only by the next session. Closing a changed buffer writes the new table
// where neither the stored tree nor its table lies (after the stored table,
// or in stored free space before it, so that tables take turns in two places
// and the file does not grow from session to session), makes it durable, and
// only then rewrites the header to point to it and makes that durable too: a session that fails or is killed at any step leaves the file
// reading back as the stored tree or as the new one. Opening a file checks
// its whole table (every cluster inside the data area, none longer than the
// cluster size, no two overlapping, each owned once) and refuses a bad one
// with kBadFormat. A file opened only for reading is never written.
#include <memory>
#include <vector>

#include "storage/iobuf.h"

class XFile;

class file_buf : public iobuf {
public:
    static constexpr uint16_t kMagic = 0x465A;
    static constexpr uint16_t kClusterSize = 4096;
    // Contiguous clusters are merged on closing up to this length.
    static constexpr uint32_t kMergeLimit = 0x4000;

    // Opens or creates a file. The low byte of mode is the buffer mode
    // (kModeRead, kModeWrite, both: an empty or missing file is created); the
    // high byte is the creation disposition for the file layer (0: open existing
    // when only reading, open always otherwise). The text is not used.
    file_buf(const char* name, unsigned mode, const char* text = nullptr);
    ~file_buf() override;

    // Flushes the stream, then writes the header and table (after `smooth`
    // with kModeSmooth) or deletes the file (scratch mode, an error while only
    // writing, or an empty system stream with kModeDeleteIfEmpty).
    void closeBuff() override;
    uint32_t DOSFileLen() const override;
    std::string DOSFileName() const override;
    void smooth() override;
    int fileError() const override { return fileError_; }

    // Size of the header for a version: 18 below 0x05100000, else 24.
    static uint32_t headerSize(uint32_t version);
    // The data end: where the table starts.
    uint32_t dataEnd() const { return dataEnd_; }

protected:
    bool setup() override;
    bool flush() override;
    void free(int cluster) override;
    void cutCluster(int cluster, uint16_t keep) override;

private:
    bool inputInit();
    bool outputInit();
    // The window of one cluster.
    bool allocWindow();
    // Writes the new table at the data end and makes it durable, then the
    // header, made durable as well; cuts what follows the table.
    bool saveSys();
    // The stored table lies after the stored tree's data; clusters added
    // since are written after it, so that the file keeps a valid header and
    // table until closing. Its bytes become free clusters of the new tree
    // (never overwritten by the new table).
    void releaseOldTable();
    // The end of what the stored tree uses: its table's end.
    uint32_t storedEnd() const { return oldTableOffset_ + oldTableBytes_; }
    // Gives a cluster to the free list at once (ascending file offset).
    void freeNow(int cluster);
    // The end of the last cluster of the table (the header's end at least).
    uint32_t clusterEnd() const;
    // Drops the free clusters after the start of the last cluster in use,
    // those numbered lowestRemovable or above.
    void cutFreeTail(int lowestRemovable);
    // Chooses where the new table goes (the data end) at closing.
    void placeTable();

    // Raw positioned access, to the image of a new file while it is composed;
    // false with kIOError (or kBadFormat for a read outside the data area,
    // kNoMemory when the image cannot grow) set.
    bool readAt(uint32_t offset, void* buffer, std::size_t n);
    bool writeAt(uint32_t offset, const void* data, std::size_t n);
    // Writes the image of a new file to the file in one pass; from then on
    // writes go to the file.
    bool writeImage();
    // Hands `piece` the image's bytes from offset on, n of them, block by
    // block (the blocks are there).
    template <class F>
    void eachImagePiece(uint64_t offset, std::size_t n, F&& piece);
    // Makes everything written so far durable; false with kIOError set.
    bool sync();
    // The file failed: kIOError, and the file layer's code kept when it is
    // the first failure.
    void ioFailed();
    // Writes min(n, cluster length) bytes of a cluster; the count written.
    std::size_t save(int cluster, const uint8_t* data, std::size_t n);
    // The first free cluster took `used` bytes: it leaves the free list, and
    // a rest becomes a new free cluster at its head.
    void split(int cluster, uint16_t used);

    // Compaction. Cluster numbers below lowestRemovable stay as they are (a
    // cluster is removed from the table only at or above it).
    void smoothImpl(bool keepNumbers);
    void condense(FileSpace& list, int lowestRemovable);
    bool dropCluster(int k, int lowestRemovable);
    // The highest cluster number listed neither in the system stream nor in
    // the free list (-1 when none).
    int highestOtherCluster() const;
    void closeFile();
    void deleteFile();

    std::unique_ptr<XFile> file_;
    std::string name_;
    std::unique_ptr<uint8_t[]> cbuf_;
    uint32_t cbufSize_ = 0;
    uint32_t dataEnd_ = 0;
    uint32_t oldTableOffset_ = 0;
    uint32_t oldTableBytes_ = 0;
    // Clusters freed during the session that the stored tree may still use:
    // free only in the new tree.
    std::vector<int> held_;
    // Where the stored tree's last cluster in use ends.
    uint32_t storedUsedEnd_ = 0;
    // The bytes of a file only written, while it is composed in memory:
    // blocks that are never moved as it grows, imageSize_ bytes of them in use.
    static constexpr std::size_t kImageBlock = std::size_t(1) << 20;
    // A new file grown beyond this goes to the disk as it comes, its header
    // rewritten at closing: the memory a save takes stays bounded. A file
    // system that drops a rewrite does so in a file of one cluster (FAT
    // through FUSE), and a cluster is at most 64 KiB; the read-back after
    // the save catches any other.
    static constexpr uint64_t kComposeLimit = uint64_t(4) << 20;
    std::vector<std::unique_ptr<uint8_t[]>> image_;
    uint64_t imageSize_ = 0;
    bool composing_ = false;
    int fileError_ = 0;
};
