#pragma once
// Test objects of the drawing object model: a settable simple object, a plain
// owner, a concrete drawing tool that maps through its matrix stacks, and
// stream helpers.
#include <string>
#include <vector>

#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/view_obj.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace model_test {

// The ANSI (Cyrillic) form of a UTF-8 text of ASCII and the letters
// U+0410..U+044F, as the library's resource strings come out.
inline std::string Ansi(const char* utf8) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            out += char(*p++);
            continue;
        }
        const unsigned code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        out += char(0xC0 + (code - 0x410));
        p += 2;
    }
    return out;
}

// A simple object whose kind, type, extent and answers the test sets.
// Stream form ("FixtureObj"): u8 layer, i32 kind, i32 type, the extent.
class FixtureObj : public TaSimpObj {
public:
    FixtureObj(int kind, MdeObjectType type, const MbRect& extent = MbRect(), unsigned char layer = 0)
        : TaSimpObj(nullptr, layer), kind_(kind), type_(type), extent_(extent) {}
    explicit FixtureObj(TapeInit init) : TapeBase(init), TaSimpObj(init) {}
    FixtureObj(const FixtureObj& other) = default;

    PrObject* Duplicate() const override { return new FixtureObj(*this); }
    int GetType() const override { return kind_; }
    MdeObjectType GetObjType() const override { return type_; }
    bool IsDegenerate() override { return degenerate; }
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool) override;
    void AddYourGabaritTo(MbRect& r) override { AddRect(r, extent_); }
    void Out() override;
    bool OptionChanged(long) override { return optionAnswer; }
    void Transform(const MbMatrix& geo, const MbMatrix& ann) override;
    void ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) override {
        TaSimpObj::ViewOwnerChanged(owner, changed, scale);
        ++ownerChanges;
        lastScale = scale;
    }
    void OwnerParametersChanged(bool, bool, float) override { ++parameterChanges; }
    void ReadingEnd(MdObjOwner& owner) override {
        TaSimpObj::ReadingEnd(owner);
        ++readingEnds;
    }

    void SetExtent(const MbRect& r) { extent_ = r; }
    const MbRect& Extent() const { return extent_; }

    static void Read(reader& in, FixtureObj* obj);
    static void Write(writer& out, const FixtureObj* obj);

    bool degenerate = false;
    bool optionAnswer = false;
    int outs = 0;
    int readingEnds = 0;
    int ownerChanges = 0;
    int parameterChanges = 0;
    float lastScale = 0.0f;
    MbMatrix lastGeoTransform, lastAnnTransform;
    // Every Out of any fixture object appends its object here.
    static std::vector<const FixtureObj*> outLog;

private:
    int kind_ = mdk_Geometric;
    MdeObjectType type_ = mdt_LineSeg;
    MbRect extent_;
};

// A plain owner: neither a view nor an object.
class PlainOwner : public MdObjOwner {};

// Bytes of a memory image written by `write`.
template <class Write>
std::vector<uint8_t> Bytes(Write write) {
    membuf image;
    {
        writer out(image, 0);
        write(out);
    }
    reader in(image, 0);
    std::vector<uint8_t> bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// Little-endian helpers for hand-built bytes.
inline void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}
void PutDouble(std::vector<uint8_t>& b, double v);
// An empty object list: two empty extents and four empty owning groups.
void PutEmptyList(std::vector<uint8_t>& b);
// A record of a new FixtureObj: pointer byte 2, flag, tag and fields.
void PutFixture(std::vector<uint8_t>& b, int kind, MdeObjectType type, unsigned char layer = 0);

// A tool whose logical coordinates are paper millimetres (PPtoLP the
// identity) mapped through the top of the stack of each kind.
class TestTool : public GrDraw {
public:
    void PPtoLP(double x, double y, double& lx, double& ly) override {
        lx = x;
        ly = y;
    }
    void AnnXYtoLP(double x, double y, double& lx, double& ly) override { Map(false, x, y, lx, ly); }
    void GeoXYtoLP(double x, double y, double& lx, double& ly) override { Map(true, x, y, lx, ly); }
    void AnnMatrixChanged() override { ++annChanges; }
    void GeoMatrixChanged() override { ++geoChanges; }
    double GetAnnSumScale() const override { return 1.0; }
    double GetGeoSumScale() const override { return 1.0; }

    int annChanges = 0, geoChanges = 0;

private:
    void Map(bool geometric, double x, double y, double& lx, double& ly);
};

// Writes with `write` into a memory image and reads it back with `read` at
// the given version (0: the current one).
template <class Write, class Read>
void RoundTrip(Write write, Read read, uint32_t version = 0) {
    membuf image;
    {
        writer out(image, 0);
        write(out);
    }
    reader in(image, 0);
    if (version) in.setVersion(version);
    read(in);
}

// Reads hand-built bytes at a version (0: the current one).
template <class Read>
void FromBytes(const std::vector<uint8_t>& bytes, Read read, uint32_t version = 0) {
    RoundTrip([&](writer& out) { out.writeBytes(bytes.data(), bytes.size()); }, read, version);
}

} // namespace model_test
