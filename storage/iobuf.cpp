/*
 * Common machinery of a buffer that holds byte streams as lists of numbered clusters. The cluster
 * table (the base array) and claims_ run in parallel, and streams and the free list refer to
 * clusters by index into both. A stream must be made known with addStream before open accepts it;
 * reads and writes then go through one window, with the derived kind's setup supplying the next
 * cluster and flush storing a written one. Errors gather in state_, which the transfer functions
 * test first, so a caller can check once after a batch. Closing a written stream flushes it.
 */
#include "storage/iobuf.h"

#include <algorithm>
#include <cstring>

namespace {
// The version of new buffers; a file newer than it is refused.
uint32_t g_defaultVersion = 0x0590005C;
} // namespace

uint32_t iobuf::defaultVersion() { return g_defaultVersion; }
void iobuf::SetDefaultVersion(uint32_t version) { g_defaultVersion = version; }

// ---------------------------------------------------------------------------
// FileSpace

FileSpace& FileSpace::operator=(const FileSpace& other) {
    if (this != &other) {
        SArray<int>::operator=(other);
        // owner_ keeps its value: assigning makes this stream neither known to the other's buffer
        // nor forgotten by its own.
        used_ = other.used_;
    }
    return *this;
}

FileSpace::~FileSpace() {
    if (owner_) owner_->forgetStream(this);
}

// ---------------------------------------------------------------------------
// iobuf: construction and streams

iobuf::iobuf(uint16_t clusterSize, uint8_t mode, uint32_t version)
    : SArray<Claster>(0, 16), version_(version), streamVersion_(version), clusterSize_(clusterSize),
      mode_(mode) {
    streams_.Add(&system_);
    system_.owner_ = this;
}

iobuf::~iobuf() {
    // Clearing the owners first keeps the destructors of system_ and of streams that outlive the
    // buffer from calling back into it.
    for (FileSpace* stream : streams_) stream->owner_ = nullptr;
    streams_.DetachAll();
}

// A number outside the table reads as unclaimed, so callers that must reject it test validCluster
// as well.
bool iobuf::claimed(int number) const { return validCluster(number) && claims_[uint32_t(number)] != 0; }

void iobuf::setClaimed(int number, bool claimed) {
    if (validCluster(number)) claims_[uint32_t(number)] = claimed ? 1 : 0;
}

int iobuf::addCluster(uint32_t offset, uint16_t length, bool claimed) {
    Add(Claster{offset, length});
    claims_.Add(uint8_t(claimed ? 1 : 0));
    return int(Count() - 1);
}

void iobuf::removeCluster(uint32_t k) {
    RemoveAt(k);
    claims_.RemoveAt(k);
    // The lists must have dropped k already: renumbering leaves an entry equal to k alone, and it
    // would then mean the following cluster. Removing 3 turns the list 1, 5 into 1, 4.
    decIndexes(int(k));
}

void iobuf::decIndexes(int k) {
    auto renumber = [k](FileSpace& list) {
        for (int& number : list)
            if (number > k) --number;
    };
    renumber(free_);
    for (FileSpace* stream : streams_) renumber(*stream);
}

bool iobuf::knowsStream(const FileSpace* stream) const { return stream && stream->owner_ == this; }

bool iobuf::addStream(FileSpace* stream) {
    if (!stream) return false;
    if (stream->owner_ == this) return true;
    if (stream->owner_) {
        // A stream belongs to one buffer: its numbers mean nothing here.
        setState(kBadFormat);
        return false;
    }
    // Every cluster must lie in the table and belong to nothing yet: a cluster
    // in two streams would let one stream overwrite the other.
    uint32_t i = 0;
    for (; i < stream->Count(); ++i) {
        int number = (*stream)[i];
        // Claiming while walking also catches a number listed twice in this same stream: its
        // second occurrence finds the claim made by the first. The rollback below then releases
        // just the claims made here.
        if (!validCluster(number) || claimed(number)) break;
        setClaimed(number, true);
    }
    if (i < stream->Count()) {
        while (i-- > 0) setClaimed((*stream)[i], false);
        setState(kBadFormat);
        return false;
    }
    streams_.Add(stream);
    stream->owner_ = this;
    return true;
}

void iobuf::forgetStream(FileSpace* stream) {
    if (!knowsStream(stream) || stream == &system_) return;
    // Closing comes first because it may flush, which needs the stream still known and its
    // clusters claimed. The clusters stay in the table, unclaimed and not on the free list, so the
    // same list can be added again.
    if (current_ == stream) close();
    for (int number : *stream) setClaimed(number, false);
    streams_.Remove(stream);
    stream->owner_ = nullptr;
}

void iobuf::forgetStreams() {
    // The system stream is the first item from construction on.
    while (streams_.Count() > 1) forgetStream(streams_[streams_.Count() - 1]);
}

void iobuf::resetTable() {
    close();
    // Streams are forgotten while the table still exists, since setClaimed ignores numbers outside
    // it. State bits already set in state_ are not cleared here; only failedWrite_ is.
    forgetStreams();
    SetCapacity(0, true);
    claims_.SetCapacity(0, true);
    system_.SetCapacity(0, true);
    system_.setUsedLength(0);
    free_.SetCapacity(0, true);
    free_.setUsedLength(0);
    failedWrite_ = 0;
}

void iobuf::installTable(const std::vector<Claster>& clusters, const std::vector<int>& system,
                         const std::vector<int>& free) {
    resetTable();
    ReserveExact(uint32_t(clusters.size()));
    // Clusters go in before the lists, because claiming a number not yet in the table does
    // nothing. Those in neither list stay unclaimed until addStream registers the stream that
    // holds them.
    for (const Claster& c : clusters) addCluster(c.offset, c.length, false);
    for (auto [list, numbers] : {std::pair{&system_, &system}, std::pair{&free_, &free}}) {
        list->ReserveExact(uint32_t(numbers->size()));
        for (int number : *numbers) {
            list->Add(number);
            setClaimed(number, true);
        }
    }
}

bool iobuf::open(FileSpace* stream, unsigned mode, uint32_t version) {
    if (isClosed() || (mode & mode_) == 0 || !knowsStream(stream)) return false;
    // Reading wins when both bits are given.
    uint8_t streamMode = (mode & kModeRead) ? kStreamRead : (mode & kModeWrite) ? kStreamWrite : kStreamNone;
    if (streamMode == kStreamNone) return false;
    if (mode & kModeEmpty) {
        // del forgets a stream other than the system stream, so it has to be registered again; its
        // list is empty by then, so no claim can clash.
        if (!del(stream) || !addStream(stream)) return false;
    }
    close();
    if (state_ & ~kStreamBits) return false;
    current_ = stream;
    streamMode_ = streamMode;
    // The index names the cluster before the next one to set up: the last one when writing, so
    // that new data is appended, and -1 when reading, so that the first setup reaches cluster 0.
    curIndex_ = streamMode == kStreamWrite ? int(stream->Count()) - 1 : -1;
    streamVersion_ = version ? version : version_;
    readSize_ = streamMode == kStreamRead ? length(*stream) : 0;
    if (stream->Count() == 0 && stream->usedLength() == 0) state_ |= kEndOfStream;
    return true;
}

void iobuf::close() {
    if (!current_) return;
    bool writing = streamMode_ == kStreamWrite;
    if (writing) flush();
    current_ = nullptr;
    curIndex_ = -1;
    streamMode_ = kStreamNone;
    resetWindow();
    // A stream that failed while being written leaves damaged contents: its
    // error stays for the life of the buffer, so that closing the buffer does
    // not save them as good.
    if (writing) failedWrite_ |= state_ & (kNoMemory | kBadFormat);
    // With failedWrite_ at 0x8 the mask cleared is 0x17, so kBadFormat survives while the other
    // stream bits go.
    state_ &= ~(kStreamBits & ~failedWrite_);
    streamVersion_ = version_;
}

void iobuf::closeBuff() {
    close();
    state_ |= kClosed;
}

void iobuf::free(int cluster) {
    // The claim stays set, as the cluster merely passes from a stream to the free list, which
    // counts as an owner too.
    if (validCluster(cluster)) free_.Add(cluster);
}

void iobuf::cutCluster(int cluster, uint16_t keep) {
    if (validCluster(cluster)) (*this)[uint32_t(cluster)].length = keep;
}

bool iobuf::del(FileSpace* stream) {
    if (!(mode_ & (kModeRead | kModeWrite)) || !knowsStream(stream)) return false;
    if (current_ == stream) close();
    // Free in stream order; the kind keeps its free list in its own order.
    SArray<int> numbers(*stream);
    stream->SetCapacity(0, true);
    stream->setUsedLength(0);
    for (int number : numbers) free(number);
    if (stream != &system_) {
        streams_.Remove(stream);
        stream->owner_ = nullptr;
    }
    return true;
}

bool iobuf::truncate(FileSpace* stream, uint32_t length) {
    if (!(mode_ & (kModeRead | kModeWrite)) || !knowsStream(stream)) return false;
    if (length == 0) return del(stream);
    if (current_ == stream) close();
    // Past this test the stream has at least one cluster, so indexing it below is valid.
    if (length >= this->length(*stream)) return false; // nothing to cut
    uint32_t before = 0, i = 0;
    for (; i + 1 < stream->Count(); ++i) {
        uint16_t bytes = bytesIn(*stream, i);
        // A cut on a cluster boundary keeps the earlier cluster whole. With three full clusters of
        // 4096, length 5000 stops at i = 1 with before = 4096: the third cluster is freed and the
        // second keeps 904 bytes.
        if (length <= before + bytes) break;
        before += bytes;
    }
    // Clusters wholly after the cut go back to the free list.
    while (stream->Count() > i + 1) {
        int number = (*stream)[stream->Count() - 1];
        stream->RemoveAt(stream->Count() - 1);
        free(number);
    }
    // The cluster in which the cut falls keeps the bytes before it; its rest
    // must not reappear when the stream grows again.
    int last = (*stream)[i];
    uint16_t keep = uint16_t(length - before);
    if (validCluster(last) && keep < (*this)[uint32_t(last)].length) cutCluster(last, keep);
    stream->setUsedLength(keep);
    return true;
}

// ---------------------------------------------------------------------------
// iobuf: the current stream

uint16_t iobuf::bytesIn(const FileSpace& stream, uint32_t i) const {
    int number = stream[i];
    if (!validCluster(number)) return 0;
    uint16_t length = (*this)[uint32_t(number)].length;
    // A used length of 0 means the whole cluster, and one larger than the cluster is ignored.
    if (i + 1 == stream.Count() && stream.usedLength() != 0 && stream.usedLength() < length)
        return stream.usedLength();
    return length;
}

uint32_t iobuf::prefixLength(const FileSpace& stream, int end) const {
    uint32_t total = 0;
    for (int i = 0; i < end && uint32_t(i) < stream.Count(); ++i) total += bytesIn(stream, uint32_t(i));
    return total;
}

uint32_t iobuf::length(const FileSpace& stream) const { return prefixLength(stream, int(stream.Count())); }

uint32_t iobuf::size() const {
    if (!current_) return 0;
    // A stream being read does not change; one being written grows.
    return streamMode_ == kStreamRead ? readSize_ : length(*current_);
}

uint32_t iobuf::nextWindowBase() const {
    // Counts the full window, not just the part consumed so far.
    if (bufStart_) return winBase_ + uint32_t(bufEnd_ - bufStart_);
    return current_ ? prefixLength(*current_, curIndex_ + 1) : 0;
}

uint32_t iobuf::tell() const {
    if (!current_) return 0;
    if (bufStart_) return winBase_ + uint32_t(bufPos_ - bufStart_);
    if (streamMode_ == kStreamWrite) return size();
    // Reading without a window: every cluster up to the current one is read.
    return prefixLength(*current_, curIndex_ + 1);
}

int iobuf::gc() {
    if (error() || streamMode_ != kStreamRead) return -1;
    // A loop, because setup may succeed with a cluster that holds no bytes.
    while (bufPos_ >= bufEnd_)
        if (!setup()) return -1;
    int c = *bufPos_++;
    // The end is flagged together with the last byte, not by the read after it.
    if (bufPos_ == bufEnd_ && atLastCluster()) state_ |= kEndOfStream;
    return c;
}

int iobuf::ch() {
    // error() leaves out the end of stream, so it is tested separately here.
    if (error() || streamMode_ != kStreamRead || (state_ & kEndOfStream)) return -1;
    while (bufPos_ >= bufEnd_)
        if (!setup()) return -1;
    return *bufPos_;
}

std::size_t iobuf::getn(char* buffer, std::size_t n) {
    std::size_t done = 0;
    for (; done < n; ++done) {
        int c = gc();
        if (c < 0) break;
        buffer[done] = char(c);
    }
    return done;
}

// Copies raw bytes a window at a time and does not stop at line ends; the end of stream is flagged
// as in gc.
std::size_t iobuf::getln(char* buffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (error() || streamMode_ != kStreamRead) break;
        if (bufPos_ >= bufEnd_) {
            if (!setup()) break;
            continue; // a cluster may hold no bytes
        }
        std::size_t k = std::min(n - done, std::size_t(bufEnd_ - bufPos_));
        std::memcpy(buffer + done, bufPos_, k);
        bufPos_ += k;
        done += k;
        if (bufPos_ == bufEnd_ && atLastCluster()) state_ |= kEndOfStream;
    }
    return done;
}

std::size_t iobuf::putln(const char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (error() || streamMode_ != kStreamWrite) break;
        if (bufPos_ >= bufEnd_) {
            // An empty window after a successful setup ends the write, where retrying could loop
            // forever.
            if (!setup() || bufPos_ >= bufEnd_) break;
        }
        std::size_t k = std::min(n - done, std::size_t(bufEnd_ - bufPos_));
        std::memcpy(bufPos_, data + done, k);
        bufPos_ += k;
        done += k;
    }
    // The count covers bytes placed in the window; the last of them are flushed only later, so the
    // state is worth testing after close.
    return done;
}

std::size_t iobuf::putn(const char* data, std::size_t n) { return putln(data, n); }

bool iobuf::seek(uint32_t position) {
    if (error() || streamMode_ != kStreamRead || !current_) return false;
    uint32_t before = 0, i = 0, n = current_->Count();
    for (; i < n; ++i) {
        uint16_t bytes = bytesIn(*current_, i);
        // A position on a boundary belongs to the following cluster. With clusters of 4096, 4096
        // and 100 bytes, 4096 gives i = 1 and offset 0, while 8292 runs through the loop and is
        // the very end.
        if (position < before + bytes) break;
        before += bytes;
    }
    if (i == n && position != before) return false; // beyond the end
    state_ &= ~kEndOfStream;
    resetWindow();
    if (i == n) { // at the very end
        curIndex_ = int(n) - 1;
        state_ |= kEndOfStream;
        return true;
    }
    // Set one short of the target, since setup moves on to the next cluster.
    curIndex_ = int(i) - 1;
    if (!setup()) return false;
    winBase_ = before;
    bufPos_ = bufStart_ + (position - before);
    return true;
}
