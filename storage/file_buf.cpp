#include "storage/file_buf.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <numeric>

#include "platform/kernel/files.h"
#include "storage/ios.h"
#include "storage/membuf.h"
#include "storage/xfile.h"

namespace {

constexpr int kIOSAccessDenied = 9;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Positioned read of exactly n bytes: 0, kIOError on a failing file, or
// kBadFormat when the file ends first (it is shorter than its header says).
uint32_t readExact(XFile& file, uint64_t offset, void* buffer, uint32_t n) {
    if (n == 0) return 0;
    if (offset + n > file.Size()) return iobuf::kBadFormat;
    uint32_t done = 0;
    if (file.XSeek(int64_t(offset), IOS_SEEK_BEGIN) != 0 || file.XRead(buffer, n, &done) != 0)
        return iobuf::kIOError;
    return done == n ? 0 : iobuf::kBadFormat;
}

// The header and table of a compound file, read and checked.
struct CompoundTable {
    uint32_t version = 0;
    uint16_t clusterSize = 0; // at least 4096
    uint32_t tableOffset = 0; // the data end
    uint32_t tableBytes = 0;
    std::vector<Claster> clusters;
    std::vector<int> system;
    std::vector<int> free;
};

// Reads the header and the table and checks them against each other and the
// file: the magic, the version, the counts against the bytes the file holds,
// every cluster inside the data area and no longer than the cluster size, no
// two clusters overlapping, every list number inside the table and no cluster
// in two lists. Returns 0 or the state bits of the fault. Nothing is
// allocated beyond what the file's own bytes back.
uint32_t readCompoundTable(XFile& file, CompoundTable& t) {
    const uint64_t fileLength = file.Size();
    uint8_t header[24];
    if (uint32_t bits = readExact(file, 0, header, 12)) return bits;
    if (le16(header) != file_buf::kMagic) return iobuf::kBadFormat;
    t.version = le32(header + 2);
    if (t.version > iobuf::defaultVersion()) return iobuf::kNewerVersion;
    t.clusterSize = std::max(le16(header + 6), file_buf::kClusterSize);
    t.tableOffset = le32(header + 8);
    const bool wide = t.version >= iobuf::kWideVersion;
    const uint32_t headerSize = file_buf::headerSize(t.version);
    if (uint32_t bits = readExact(file, 12, header + 12, headerSize - 12)) return bits;
    uint32_t n, s, f;
    if (wide) {
        n = le32(header + 12), s = le32(header + 16), f = le32(header + 20);
    } else {
        n = le16(header + 12), s = le16(header + 14), f = le16(header + 16);
    }
    if (t.tableOffset < headerSize) return iobuf::kBadFormat;
    // Each cluster belongs to one list at most.
    if (uint64_t(s) + f > n) return iobuf::kBadFormat;
    const unsigned width = wide ? 4 : 2;
    const uint64_t tableBytes = 6 * uint64_t(n) + width * (uint64_t(s) + f);
    if (t.tableOffset + tableBytes > fileLength) return iobuf::kBadFormat;
    t.tableBytes = uint32_t(tableBytes);
    std::vector<uint8_t> raw(t.tableBytes);
    if (uint32_t bits = readExact(file, t.tableOffset, raw.data(), t.tableBytes)) return bits;

    const uint8_t* p = raw.data();
    t.clusters.resize(n);
    for (Claster& c : t.clusters) {
        c.offset = le32(p);
        c.length = le16(p + 4);
        p += 6;
        if (c.offset < headerSize || uint64_t(c.offset) + c.length > t.tableOffset ||
            c.length > t.clusterSize)
            return iobuf::kBadFormat;
    }
    // No two clusters share a byte.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return t.clusters[a].offset < t.clusters[b].offset; });
    uint64_t end = 0;
    for (uint32_t i : order) {
        const Claster& c = t.clusters[i];
        if (c.length == 0) continue;
        if (c.offset < end) return iobuf::kBadFormat;
        end = uint64_t(c.offset) + c.length;
    }
    std::vector<uint8_t> owned(n, 0);
    for (auto [list, count] : {std::pair{&t.system, s}, std::pair{&t.free, f}}) {
        list->reserve(count);
        for (uint32_t i = 0; i < count; ++i, p += width) {
            uint32_t number = wide ? le32(p) : le16(p);
            if (number >= n || owned[number]) return iobuf::kBadFormat;
            owned[number] = 1;
            list->push_back(int(number));
        }
    }
    // The free list is kept in ascending file offset.
    std::stable_sort(t.free.begin(), t.free.end(),
                     [&](int a, int b) { return t.clusters[a].offset < t.clusters[b].offset; });
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// opening

uint32_t file_buf::headerSize(uint32_t version) { return version < kWideVersion ? 18 : 24; }

file_buf::file_buf(const char* name, unsigned mode, const char* /*text: not used*/)
    : iobuf(kClusterSize, uint8_t(mode), defaultVersion()), name_(name ? name : "") {
    const uint8_t access = mode_ & (kModeRead | kModeWrite);
    if (access == 0) {
        // Neither reading nor writing: nothing is opened or created.
        state_ |= kBadFormat | kClosed;
        return;
    }
    uint32_t flags = access == kModeRead ? 0u : uint32_t(XFILE_READWRITE);
    flags |= XFileDisposition((mode >> 8) & 0xFF);
    file_ = std::make_unique<XFile>(name_.c_str(), flags);
    if (!file_->IsOpen()) {
        state_ |= (file_->Error() == kIOSAccessDenied ? kAccessDenied : kIOError) | kClosed;
        fileError_ = file_->Error() ? file_->Error() : 11;
        file_.reset();
        return;
    }
    bool ok;
    if (access == kModeRead) {
        changed_ = false;
        ok = inputInit();
    } else if (access == kModeWrite) {
        changed_ = true;
        ok = outputInit();
    } else if (file_->Size() != 0) {
        changed_ = false;
        ok = inputInit();
        if (!ok) state_ |= kBadFormat;
    } else {
        changed_ = true;
        ok = outputInit();
    }
    if (!ok) {
        // The buffer stays in its error state, closed: it refuses every
        // stream, and the file is left as it was.
        closeFile();
        state_ |= kClosed;
    }
}

file_buf::~file_buf() { closeBuff(); }

bool file_buf::inputInit() {
    CompoundTable t;
    if (uint32_t bits = readCompoundTable(*file_, t)) {
        if (bits & kIOError) ioFailed();
        state_ |= bits;
        return false;
    }
    version_ = streamVersion_ = t.version;
    clusterSize_ = t.clusterSize;
    installTable(t.clusters, t.system, t.free);
    // New clusters go after the old table, so that the file keeps a valid
    // header and table until the new ones are written at closing.
    oldTableOffset_ = t.tableOffset;
    oldTableBytes_ = t.tableBytes;
    dataEnd_ = t.tableOffset + t.tableBytes;
    // Where the stored tree's last cluster in use ends: what lies between
    // there and the stored table is free in it, and a new table may go there.
    std::vector<uint8_t> storedFree(t.clusters.size(), 0);
    for (int number : t.free) storedFree[uint32_t(number)] = 1;
    storedUsedEnd_ = headerSize(t.version);
    for (std::size_t k = 0; k < t.clusters.size(); ++k)
        if (!storedFree[k])
            storedUsedEnd_ = std::max(storedUsedEnd_, t.clusters[k].offset + t.clusters[k].length);
    if (Count() == 0 || system_.Count() == 0) changed_ = true;
    return allocWindow();
}

bool file_buf::outputInit() {
    version_ = streamVersion_ = defaultVersion();
    clusterSize_ = kClusterSize;
    dataEnd_ = headerSize(version_);
    oldTableOffset_ = dataEnd_;
    oldTableBytes_ = 0;
    storedUsedEnd_ = dataEnd_;
    if (!allocWindow()) return false;
    // A file only written is composed in memory until closing; a read-write
    // session on an empty file keeps its empty tree on the disk until its
    // new one is complete, as any session keeps its stored tree.
    composing_ = (mode_ & (kModeRead | kModeWrite)) == kModeWrite;
    std::vector<uint8_t> header;
    put16(header, kMagic);
    put32(header, version_);
    put16(header, clusterSize_);
    put32(header, dataEnd_);
    header.resize(dataEnd_, 0); // zero counts
    return writeAt(0, header.data(), header.size());
}

bool file_buf::allocWindow() {
    cbuf_.reset(new (std::nothrow) uint8_t[clusterSize_]);
    cbufSize_ = cbuf_ ? clusterSize_ : 0;
    if (!cbuf_) state_ |= kNoMemory;
    return cbuf_ != nullptr;
}

// ---------------------------------------------------------------------------
// file access

bool file_buf::readAt(uint32_t offset, void* buffer, std::size_t n) {
    if (!file_) {
        state_ |= kIOError;
        return false;
    }
    if (uint64_t(offset) + n > dataEnd_) {
        state_ |= kBadFormat;
        return false;
    }
    if (composing_) {
        if (uint64_t(offset) + n > imageSize_) {
            state_ |= kBadFormat;
            return false;
        }
        auto* out = static_cast<uint8_t*>(buffer);
        eachImagePiece(offset, n, [&](uint8_t* piece, std::size_t length) {
            std::memcpy(out, piece, length);
            out += length;
        });
        return true;
    }
    uint32_t bits = readExact(*file_, offset, buffer, uint32_t(n));
    if (bits & kIOError) ioFailed();
    state_ |= bits;
    return bits == 0;
}

void file_buf::ioFailed() {
    state_ |= kIOError;
    if (!fileError_) fileError_ = IOSGetLastError() ? IOSGetLastError() : 11;
}

bool file_buf::sync() {
    if (!file_ || file_->XSync() != 0) {
        ioFailed();
        return false;
    }
    return true;
}

bool file_buf::writeAt(uint32_t offset, const void* data, std::size_t n) {
    if (composing_ && file_ && uint64_t(offset) + n > kComposeLimit && !writeImage()) return false;
    if (composing_ && file_) {
        const uint64_t end = uint64_t(offset) + n;
        try {
            while (uint64_t(image_.size()) * kImageBlock < end)
                image_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kImageBlock));
        } catch (const std::bad_alloc&) {
            state_ |= kNoMemory;
            return false;
        }
        // What lies between the image's end and the write reads as zeros,
        // as a file's hole does.
        if (offset > imageSize_)
            eachImagePiece(imageSize_, std::size_t(offset - imageSize_),
                           [](uint8_t* piece, std::size_t length) { std::memset(piece, 0, length); });
        const auto* in = static_cast<const uint8_t*>(data);
        eachImagePiece(offset, n, [&](uint8_t* piece, std::size_t length) {
            std::memcpy(piece, in, length);
            in += length;
        });
        imageSize_ = std::max(imageSize_, end);
        return true;
    }
    uint32_t done = 0;
    if (!file_ || file_->XSeek(offset, IOS_SEEK_BEGIN) != 0 || file_->XWrite(data, uint32_t(n), &done) != 0 ||
        done != n) {
        ioFailed();
        return false;
    }
    return true;
}

std::size_t file_buf::save(int cluster, const uint8_t* data, std::size_t n) {
    if (n == 0 || !validCluster(cluster)) return 0;
    const Claster& c = (*this)[uint32_t(cluster)];
    std::size_t m = std::min<std::size_t>(n, c.length);
    if (uint64_t(c.offset) + m > dataEnd_) {
        state_ |= kBadFormat; // never beyond the data area
        return 0;
    }
    if (!writeAt(c.offset, data, m)) return 0;
    changed_ = true;
    return m;
}

// ---------------------------------------------------------------------------
// the window

bool file_buf::setup() {
    if (!current_) return false;
    if (!flush()) {
        close();
        return false;
    }
    if (streamMode_ == kStreamWrite) {
        // The window follows everything written so far (flush empties it).
        if (!bufStart_) winBase_ = size();
        bufStart_ = bufPos_ = cbuf_.get();
        bufEnd_ = bufStart_ + clusterSize_;
        return bufStart_ != nullptr;
    }
    if (atLastCluster()) {
        state_ |= kEndOfStream | kPastEnd;
        return false;
    }
    try {
        winBase_ = nextWindowBase();
        ++curIndex_;
        int number = (*current_)[uint32_t(curIndex_)];
        uint16_t bytes = validCluster(number) ? bytesIn(*current_, uint32_t(curIndex_)) : 0;
        if (bytes > cbufSize_) {
            // Merged clusters may be longer than the window.
            cbuf_.reset(new uint8_t[bytes]);
            cbufSize_ = bytes;
        }
        if (!validCluster(number) || !readAt((*this)[uint32_t(number)].offset, cbuf_.get(), bytes)) {
            state_ |= kIOError;
            curIndex_ = -1;
            streamMode_ = kStreamNone;
            resetWindow();
            return false;
        }
        bufStart_ = bufPos_ = cbuf_.get();
        bufEnd_ = bufStart_ + bytes;
        return true;
    } catch (const std::exception&) {
        state_ |= kLoadFailed;
        resetWindow();
        return false;
    }
}

bool file_buf::flush() {
    if (streamMode_ != kStreamWrite || !current_ || !bufStart_) return !error();
    const uint8_t* data = bufStart_;
    std::size_t left = std::size_t(bufPos_ - bufStart_);
    bufPos_ = bufStart_;
    winBase_ += uint32_t(left);
    if (left == 0 || error()) return !error();
    // Free clusters first, in ascending file offset; a partly used one is
    // split so that its rest stays free.
    while (left > 0 && !error() && free_.Count() > 0) {
        int cluster = free_[0];
        if (!validCluster(cluster) || (*this)[uint32_t(cluster)].length == 0) {
            free_.RemoveAt(0); // holds nothing to reuse
            continue;
        }
        std::size_t n = save(cluster, data, left);
        if (n == 0) break;
        current_->Add(cluster);
        split(cluster, uint16_t(n));
        data += n;
        left -= n;
    }
    // The rest goes into one new cluster at the data end.
    if (left > 0 && !error()) {
        if (uint64_t(dataEnd_) + left > UINT32_MAX) {
            state_ |= kIOError; // the format addresses 4 GB
            return false;
        }
        int cluster = addCluster(dataEnd_, uint16_t(left));
        dataEnd_ += uint32_t(left);
        current_->Add(cluster);
        save(cluster, data, left);
    }
    // Every cluster written is used to its full length.
    current_->setUsedLength(0);
    return !error();
}

void file_buf::split(int cluster, uint16_t used) {
    if (!free_.IsEmpty() && free_[0] == cluster) free_.RemoveAt(0);
    Claster& c = (*this)[uint32_t(cluster)];
    if (used >= c.length) return;
    uint32_t restOffset = c.offset + used;
    uint16_t restLength = uint16_t(c.length - used);
    c.length = used;
    free_.InsertAt(0, addCluster(restOffset, restLength));
}

void file_buf::free(int cluster) {
    if (!validCluster(cluster)) return;
    changed_ = true;
    // Space the stored tree may use waits for the next session; space added
    // after the stored table is free at once.
    if ((*this)[uint32_t(cluster)].offset < storedEnd()) {
        held_.push_back(cluster);
        return;
    }
    freeNow(cluster);
}

void file_buf::freeNow(int cluster) {
    if (!validCluster(cluster)) return;
    // Before the first free cluster with a larger offset (the list is sorted).
    const uint32_t offset = (*this)[uint32_t(cluster)].offset;
    const int* first = free_.begin();
    const int* at =
        std::upper_bound(first, static_cast<const int*>(free_.end()), offset,
                         [this](uint32_t off, int k) { return off < (*this)[uint32_t(k)].offset; });
    free_.InsertAt(uint32_t(at - first), cluster);
}

void file_buf::cutCluster(int cluster, uint16_t keep) {
    if (!validCluster(cluster)) return;
    Claster& c = (*this)[uint32_t(cluster)];
    if (keep >= c.length) return;
    uint32_t restOffset = c.offset + keep;
    uint16_t restLength = uint16_t(c.length - keep);
    c.length = keep;
    free(addCluster(restOffset, restLength));
    changed_ = true;
}

// ---------------------------------------------------------------------------
// closing

uint32_t file_buf::DOSFileLen() const {
    if (!file_) return 0;
    return composing_ ? uint32_t(imageSize_) : uint32_t(file_->Size());
}

template <class F>
void file_buf::eachImagePiece(uint64_t offset, std::size_t n, F&& piece) {
    while (n > 0) {
        const std::size_t at = std::size_t(offset % kImageBlock);
        const std::size_t length = std::min(n, kImageBlock - at);
        piece(image_[std::size_t(offset / kImageBlock)].get() + at, length);
        offset += length;
        n -= length;
    }
}

bool file_buf::writeImage() {
    composing_ = false;
    std::vector<std::unique_ptr<uint8_t[]>> blocks = std::move(image_);
    image_.clear();
    uint64_t left = imageSize_;
    imageSize_ = 0;
    // Block after block from the start, each let go once it is written.
    for (std::size_t i = 0; left > 0; ++i) {
        const std::size_t n = std::size_t(std::min<uint64_t>(left, kImageBlock));
        if (!writeAt(uint32_t(i * kImageBlock), blocks[i].get(), n)) return false;
        blocks[i].reset();
        left -= n;
    }
    return true;
}

std::string file_buf::DOSFileName() const { return file_ ? file_->Name() : std::string(); }

void file_buf::closeFile() { file_.reset(); }

void file_buf::deleteFile() {
    std::string name = file_ ? file_->Name() : name_;
    file_.reset();
    // Removing a file that failed tells nothing of why it failed (and a
    // replacement's new file, named through /proc, cannot be removed by
    // name): the reason stays.
    const uint32_t why = plat::GetLastError();
    const int iosWhy = IOSGetLastError();
    IOSDeleteFile(name.c_str());
    plat::SetLastError(why);
    IOSSetLastError(iosWhy);
}

void file_buf::closeBuff() {
    close();
    if (file_) {
        const bool onlyWrites = (mode_ & (kModeRead | kModeWrite)) == kModeWrite;
        if ((mode_ & kModeScratch) || (onlyWrites && error()) ||
            ((mode_ & kModeDeleteIfEmpty) && system_.Count() == 0)) {
            deleteFile();
        } else {
            if ((mode_ & kModeWrite) && !error() && changed_) {
                for (int cluster : held_) freeNow(cluster);
                held_.clear();
                releaseOldTable();
                if (mode_ & kModeSmooth) smoothImpl(true);
                placeTable();
                if (!saveSys() && onlyWrites) {
                    // A new file that could not be completed goes.
                    deleteFile();
                    state_ |= kClosed;
                    return;
                }
            }
            // The file's last window (the header and table among it) is
            // written only now: a failure is the buffer's input/output error.
            if (file_->XClose() != 0) ioFailed();
            closeFile();
        }
    }
    state_ |= kClosed;
}

void file_buf::releaseOldTable() {
    // The new table goes after the old one (smoothing keeps the data end
    // there), whose bytes are free in the new tree.
    dataEnd_ = std::max(dataEnd_, storedEnd());
    uint32_t offset = oldTableOffset_, left = oldTableBytes_;
    while (left > 0) {
        uint16_t length = uint16_t(std::min<uint32_t>(left, clusterSize_));
        freeNow(addCluster(offset, length));
        offset += length;
        left -= length;
    }
}

bool file_buf::saveSys() {
    if (!(mode_ & kModeWrite) || error() || !file_) return false;
    const bool wide = version_ >= kWideVersion;
    if (!wide && (Count() > 0xFFFF)) {
        state_ |= kBadFormat; // the old form cannot count that many clusters
        return false;
    }
    uint16_t largest = clusterSize_;
    for (const Claster& c : *static_cast<SArray<Claster>*>(this)) largest = std::max(largest, c.length);
    auto count = [&](std::vector<uint8_t>& out, uint32_t v) {
        wide ? put32(out, v) : put16(out, uint16_t(v));
    };

    std::vector<uint8_t> header;
    put16(header, kMagic);
    put32(header, version_);
    put16(header, largest);
    put32(header, dataEnd_);
    count(header, Count());
    count(header, system_.Count());
    count(header, free_.Count());

    std::vector<uint8_t> table;
    table.reserve(6 * std::size_t(Count()) + 4 * std::size_t(system_.Count() + free_.Count()));
    for (const Claster& c : *static_cast<SArray<Claster>*>(this)) {
        put32(table, c.offset);
        put16(table, c.length);
    }
    for (const FileSpace* list : {&system_, &free_})
        for (int number : *list) count(table, uint32_t(number));
    if (uint64_t(dataEnd_) + table.size() > UINT32_MAX) {
        state_ |= kIOError;
        return false;
    }
    const uint64_t end = uint64_t(dataEnd_) + table.size();
    if (!writeAt(dataEnd_, table.data(), table.size())) return false;
    if (composing_) {
        // A new file: its header as it stands in the end, then the whole
        // file once, from its first byte to its last.
        if (!writeAt(0, header.data(), header.size())) return false;
        imageSize_ = std::min(imageSize_, end);
        if (!writeImage() || !sync()) return false;
    } else if (!sync() || !writeAt(0, header.data(), header.size()) || !sync()) {
        // The stored header keeps pointing to the stored table until the
        // new table and every cluster of the new tree are on the disk.
        return false;
    }
    oldTableOffset_ = dataEnd_;
    oldTableBytes_ = uint32_t(table.size());
    if (file_->Size() > end && file_->XSetSize(end) != 0) {
        state_ |= kIOError;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// compaction

void file_buf::smooth() { smoothImpl(false); }

int file_buf::highestOtherCluster() const {
    // Clusters of the system stream and the free list are listed in the
    // table; every other cluster is listed elsewhere (a catalog's directory).
    std::vector<uint8_t> listed(Count(), 0);
    for (const FileSpace* list : {&system_, &free_})
        for (int number : *list)
            if (validCluster(number)) listed[uint32_t(number)] = 1;
    for (int k = int(Count()) - 1; k >= 0; --k)
        if (!listed[uint32_t(k)]) return k;
    return -1;
}

bool file_buf::dropCluster(int k, int lowestRemovable) {
    if (k < lowestRemovable) return false;
    removeCluster(uint32_t(k));
    for (int& number : held_)
        if (number > k) --number;
    return true;
}

void file_buf::condense(FileSpace& list, int lowestRemovable) {
    for (uint32_t i = list.Count(); i-- > 1;) {
        int later = list[i], earlier = list[i - 1];
        if (!validCluster(later) || !validCluster(earlier)) continue;
        Claster& e = (*this)[uint32_t(earlier)];
        const Claster l = (*this)[uint32_t(later)];
        if (uint64_t(e.offset) + e.length != l.offset || uint32_t(e.length) + l.length > kMergeLimit)
            continue;
        if (later < lowestRemovable) continue;
        const bool last = i + 1 == list.Count();
        if (last && list.usedLength() != 0)
            list.setUsedLength(uint16_t(e.length + std::min(list.usedLength(), l.length)));
        e.length = uint16_t(e.length + l.length);
        list.RemoveAt(i);
        dropCluster(later, lowestRemovable);
    }
}

void file_buf::smoothImpl(bool keepNumbers) {
    close(); // cluster numbers and lengths change under an open stream
    // Closing after a catalog has written its directory must not renumber a
    // cluster listed there: only clusters above every such one may go.
    const int lowestRemovable = keepNumbers ? highestOtherCluster() + 1 : 0;
    if (keepNumbers) {
        condense(system_, lowestRemovable);
    } else {
        for (uint32_t i = 0; i < streams_.Count(); ++i) condense(*streams_[i], lowestRemovable);
    }
    condense(free_, lowestRemovable);
    cutFreeTail(lowestRemovable);
    // The stored tree and its table stay as they are until closing.
    dataEnd_ = std::max(clusterEnd(), storedEnd());
    changed_ = true;
}

void file_buf::placeTable() {
    const unsigned width = version_ >= kWideVersion ? 4 : 2;
    const uint64_t size = 6 * uint64_t(Count()) + width * uint64_t(system_.Count() + free_.Count());
    std::vector<uint8_t> isFree(Count(), 0);
    for (int number : free_)
        if (validCluster(number)) isFree[uint32_t(number)] = 1;
    uint32_t used = headerSize(version_);
    for (uint32_t k = 0; k < Count(); ++k)
        if (!isFree[k]) used = std::max(used, (*this)[k].offset + (*this)[k].length);
    // Never over the stored tree or the stored table. Before the stored
    // table when the free space at the end can give way to it, so that tables
    // take turns in two places and the file does not grow from session to
    // session; else after every cluster, free ones included.
    uint64_t at = std::max(used, storedUsedEnd_);
    if (at + size > oldTableOffset_) {
        at = std::max<uint64_t>(clusterEnd(), storedUsedEnd_);
        if (at < storedEnd() && at + size > oldTableOffset_) at = storedEnd();
        dataEnd_ = uint32_t(std::min<uint64_t>(at, UINT32_MAX));
        return;
    }
    // Free clusters reaching past that place leave the table; one that a
    // directory's numbers keep moves the place behind it.
    const int lowestRemovable = highestOtherCluster() + 1;
    for (uint32_t i = free_.Count(); i-- > 0;) {
        const int k = free_[i];
        if (!validCluster(k)) continue;
        const uint64_t end = uint64_t((*this)[uint32_t(k)].offset) + (*this)[uint32_t(k)].length;
        if (end <= at) continue;
        if (k >= lowestRemovable) {
            free_.RemoveAt(i);
            dropCluster(k, lowestRemovable);
        } else {
            at = end;
            if (at < storedEnd() && at + size > oldTableOffset_) at = storedEnd();
        }
    }
    dataEnd_ = uint32_t(std::min<uint64_t>(at, UINT32_MAX));
}

uint32_t file_buf::clusterEnd() const {
    uint32_t end = headerSize(version_);
    for (const Claster& c : *static_cast<const SArray<Claster>*>(this))
        end = std::max(end, c.offset + c.length);
    return end;
}

void file_buf::cutFreeTail(int lowestRemovable) {
    if (free_.IsEmpty()) return;
    // Free clusters after the start of the last cluster in use go.
    std::vector<uint8_t> isFree(Count(), 0);
    for (int number : free_)
        if (validCluster(number)) isFree[uint32_t(number)] = 1;
    int64_t lastUsedStart = -1;
    for (uint32_t k = 0; k < Count(); ++k)
        if (!isFree[k]) lastUsedStart = std::max<int64_t>(lastUsedStart, (*this)[k].offset);
    while (!free_.IsEmpty()) {
        int k = free_[free_.Count() - 1];
        // Space below the stored table stays listed: it is where the next
        // sessions write (placeTable lets it go when the new table can take
        // its place).
        if (!validCluster(k) || int64_t((*this)[uint32_t(k)].offset) <= lastUsedStart ||
            k < lowestRemovable || (*this)[uint32_t(k)].offset < storedEnd())
            break;
        free_.RemoveAt(free_.Count() - 1);
        dropCluster(k, lowestRemovable);
    }
}

// ---------------------------------------------------------------------------
// FileMemBuf: the image of a whole compound file

FileMemBuf::FileMemBuf(const char* name) : membuf(kDefaultClusterSize) {
    mode_ = kModeRead;
    XFile file(name, XFileDisposition(plat::OPEN_EXISTING));
    if (!file.IsOpen()) {
        state_ |= kIOError;
        return;
    }
    CompoundTable t;
    if (uint32_t bits = readCompoundTable(file, t)) {
        state_ |= bits;
        return;
    }
    version_ = streamVersion_ = t.version;
    // Blocks that take writing later are as long as the file's largest
    // cluster, so that the image's own flat form stays consistent.
    clusterSize_ = t.clusterSize;
    installTable(t.clusters, t.system, t.free);
    blocks_.resize(Count());
    // The clusters' bytes are read at once into one block they borrow from;
    // cluster by cluster when that fails.
    uint32_t first = UINT32_MAX, end = 0;
    for (uint32_t i = 0; i < Count(); ++i) {
        const Claster& c = (*this)[i];
        if (c.length == 0) continue;
        first = std::min(first, c.offset);
        end = std::max(end, c.offset + c.length);
    }
    if (end > first) {
        backing_.reset(new (std::nothrow) uint8_t[end - first]);
        if (backing_ && readExact(file, first, backing_.get(), end - first) == 0) {
            for (uint32_t i = 0; i < Count(); ++i) {
                const Claster& c = (*this)[i];
                if (c.length) blocks_[i].Borrow(backing_.get() + (c.offset - first), c.length);
            }
            changed_ = system_.Count() == 0;
            return;
        }
        backing_.reset();
    }
    for (uint32_t i = 0; i < Count(); ++i) {
        Claster& c = (*this)[i];
        if (c.length == 0) continue;
        Block& block = blocks_[i];
        const bool owned = block.Own(c.length);
        if (!owned || readExact(file, c.offset, block.data, c.length) != 0) {
            // The rest stays without bytes.
            state_ |= owned ? kIOError : kNoMemory | kIOError;
            block.Clear();
            for (uint32_t j = i; j < Count(); ++j) (*this)[j].length = 0;
            break;
        }
    }
    changed_ = system_.Count() == 0;
}
