#pragma once
// A device-independent bitmap kept in object streams in the bitmap file
// layout: an optional 14-byte file header ("BM", file size, two zero words,
// offset of the rows), the information header, the colour masks of a
// bit-field bitmap, the colour table and the rows. There is no length prefix:
// a reader learns the length from the headers.
//
// Reading accepts a 40-byte information header or a 12-byte core header
// (3-byte colours), which is widened. Every size is checked against what the
// source still holds before anything is allocated, so a corrupt stream is
// refused without reading or reserving past its end.
#include <cstddef>

#include "platform/gdi/tgdi.h"

class reader;
class writer;

class ItDib : public plat::TDib {
public:
    // A byte source: reads n bytes, true when all of them came.
    class ItdFileIn {
    public:
        virtual ~ItdFileIn() = default;
        virtual bool Read(void* buffer, std::size_t n) = 0;
        // Bytes the source still holds; SIZE_MAX when it cannot tell.
        virtual std::size_t Available() const { return SIZE_MAX; }
    };
    // A byte sink: writes n bytes, true when all of them went.
    class ItdFileOut {
    public:
        virtual ~ItdFileOut() = default;
        virtual bool Write(const void* buffer, std::size_t n) = 0;
    };
    // Raw bytes through an object stream's compound buffer; a transfer
    // succeeds when the buffer shows no error bit afterwards.
    class ItStreamIn : public ItdFileIn {
    public:
        explicit ItStreamIn(reader& in) : in_(in) {}
        bool Read(void* buffer, std::size_t n) override;
        std::size_t Available() const override;

    private:
        reader& in_;
    };
    class ItStreamOut : public ItdFileOut {
    public:
        explicit ItStreamOut(writer& out) : out_(out) {}
        bool Write(const void* buffer, std::size_t n) override;

    private:
        writer& out_;
    };

    // Largest block a source of unknown length may make the bitmap allocate.
    static constexpr std::size_t kMaxUnboundedBlock = std::size_t(256) << 20;

    ItDib() = default;
    // Reads the bitmap; throws plat::TXGdi (message 32735) when it cannot.
    ItDib(reader& in, bool fileHeader);

    // False when the stream holds no bitmap; the stream's buffer then shows
    // an error (bad format when no read ran short), so the record around the
    // bitmap fails too.
    bool Read(reader& in, bool fileHeader);
    bool Read(ItdFileIn& in, bool fileHeader);
    bool Write(writer& out, bool fileHeader) const;
    bool Write(ItdFileOut& out, bool fileHeader) const;
};
