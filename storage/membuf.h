#pragma once
// Memory images: the compound buffer held in memory.
//
// A membuf has the cluster table, streams and free list of a compound file,
// each cluster being a block of memory. A new image is closed; an object
// stream opens it (reader, writer, rw over a membuf) and closes it again when
// it ends. The whole-image operations (toMemory, fromMemory, the OLE stream
// form, the object-stream form) work only on a closed image.
//
// Flat image (toMemory / fromMemory; little-endian, fields packed):
//   4  buffer version
//   2  cluster size
//   4  number of clusters N, then N times: length L (2), L bytes
//   4  number of system-stream clusters S, 4 x S cluster numbers, 2 used length
//   4  number of free clusters F, 4 x F cluster numbers, 2 used length
// Its size is 10 + sum(2 + L) + 4 S + 4 F + 12.
//
// The OLE stream form holds the same fields in the same order.
#include <memory>
#include <vector>

#include "storage/iobuf.h"

namespace plat {
class TOcStream;
}
class reader;
class writer;

class membuf : public iobuf {
public:
    static constexpr uint16_t kDefaultClusterSize = 256;

    // An empty, closed image (cluster size 256 when 0 is given).
    explicit membuf(uint16_t clusterSize = 0);
    // The same, then fromMemory(image, length).
    membuf(const uint8_t* image, std::size_t length, uint16_t clusterSize = 0);
    // Reads a flat image in place: its clusters are the image's own bytes,
    // which must stay unchanged while the membuf lives. A cluster is copied
    // before it is first written, so the image itself is never written.
    struct InPlace {};
    membuf(InPlace, const uint8_t* image, std::size_t length);
    ~membuf() override;

    // Closes the stream, forgets every stream but the system stream and sets
    // the closed bit.
    void closeBuff() override;

    // Empties the image for reading a new one of the given version.
    void PrepareToRead(uint32_t version);
    // Closes the current stream unless it is open in a mode the object stream
    // needs (kModeRead, kModeWrite or both), and takes that mode as the buffer
    // mode; for the object-stream constructors.
    membuf& prepareForStream(unsigned mode);

    // Size of the flat image.
    std::size_t getMemLen() const;
    // Writes the flat image. With image null: allocates (new[]) a block of
    // size + getMemLen bytes, zeroes the first size bytes, writes the image
    // after them and returns the block's size (0 and kNoMemory when allocation
    // fails). With a caller's block of size bytes: writes the image at its end
    // and returns size (0 when the image does not fit). An open image: nothing,
    // size returned.
    std::size_t toMemory(uint8_t*& image, std::size_t size);
    // Reads a flat image of `length` bytes. False (the image left empty and
    // bad format set) for a malformed image; false with nothing changed for
    // null or an open image.
    bool fromMemory(const uint8_t* image, std::size_t length);

    // The OLE stream form; false on a failed transfer or an open image.
    bool write(plat::TOcStream& stream) const;
    bool read(plat::TOcStream& stream);

    // The object-stream form: cluster count (unsigned int), cluster size
    // (u16), each cluster as length (u16) and bytes, then the system stream
    // and the free list as FileSpace. No version is stored: the image takes
    // the reading stream's version. Refused (kImageToTape / kImageFromTape in
    // the stream's buffer) for an open image or the stream's own buffer.
    void write(writer& out);
    void read(reader& in);

protected:
    bool setup() override;
    bool flush() override;
    // Takes a free cluster or a new one for the current stream.
    bool alloc();
    void cutCluster(int cluster, uint16_t keep) override;

public:
    class Source; // bytes of an image being loaded (membuf.cpp)

protected:
    // Replaces the contents with an image in the flat or the object-stream
    // form; false (empty image, bad format) for a malformed one. In place,
    // the clusters are the source's own bytes where it can lend them.
    bool load(Source& source, bool flat, uint32_t version, bool inPlace = false);

    // The block of each cluster, parallel to the table. A block read from an
    // image or a file is as long as its cluster; one that takes writing is
    // cluster-size bytes long. A borrowed block's bytes belong to an image
    // read in place (or to backing_) and are never written.
    struct Block {
        std::unique_ptr<uint8_t[]> owned;
        uint8_t* data = nullptr; // owned's bytes, or borrowed ones
        uint32_t capacity = 0;
        bool Borrowed() const { return data && !owned; }
        // Bytes of its own (none and false when memory is short).
        bool Own(uint32_t size);
        void Borrow(const uint8_t* bytes, uint32_t size);
        void Clear();
    };
    // Makes the block writable: a borrowed block becomes a copy of its own,
    // cluster-size bytes long. False when memory is short.
    bool ensureWritable(Block& block);
    std::vector<Block> blocks_;
    // Bytes the blocks may borrow from, held by the image itself.
    std::unique_ptr<uint8_t[]> backing_;
    friend class FileMemBuf;
};

// A bool (false for null), then the image.
writer& operator<<(writer& out, membuf* image);
writer& operator<<(writer& out, membuf& image);
// A bool: true gives a new image read from the stream, false null.
reader& operator>>(reader& in, membuf*& image);
// A bool (ignored), then the image.
reader& operator>>(reader& in, membuf& image);

// An image filled with the whole contents of a compound file, read once; its
// clusters keep the lengths of the file, so every stream has its size there.
class FileMemBuf : public membuf {
public:
    explicit FileMemBuf(const char* name);
};
