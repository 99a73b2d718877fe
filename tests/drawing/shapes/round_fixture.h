#pragma once
// Helpers of the round-curve tests: a read-only owner, solver indices, one
// equation evaluated into zeroed cells, and the bytes of object records.
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "storage/stream.h"
#include "tests/drawing/model/model_fixture.h"

namespace round_test {

struct ReadOnlyOwner : MdObjOwner {
    bool IsReadOnly() const override { return true; }
};

// One equation call into 16 zeroed cells.
struct Eq {
    bool ok = false;
    double residual = -99;
    int maxIndex = -99;
    std::vector<double> d = std::vector<double>(16, 0.0);
    // The cell of a coordinate's index.
    double At(const ParCoord* c) const { return d[std::size_t(c->GetIndex())]; }
    bool Untouched() const {
        for (double v : d)
            if (v != 0.0) return false;
        return residual == -99 && maxIndex == -99;
    }
};

template <class F>
Eq Evaluate(F f) {
    Eq e;
    e.ok = f(e.d.data(), e.residual, e.maxIndex);
    return e;
}

// Gives the coordinates the indices first, first + 1, ...
inline void Index(std::initializer_list<ParCoord*> coords, int first = 0) {
    for (ParCoord* c : coords) c->SetIndex(first++);
}

// The coordinates a curve uses, in its order.
template <class Curve>
std::vector<ParCoord*> Used(Curve& curve) {
    ParCoordList used;
    curve.GetUsedCoords(&used);
    return std::vector<ParCoord*>(used.begin(), used.end());
}

// Takes the indices back (coordinates with one outlive their holders).
inline void Unindex(std::initializer_list<ParCoord*> coords) {
    for (ParCoord* c : coords) c->SetIndex(-1);
}

// Deletes every constraint of a list.
struct Constraints {
    RPArray<Constraint> list;
    ~Constraints() {
        for (Constraint* k : list) delete k;
    }
    int Count(uint16_t type) const {
        int n = 0;
        for (const Constraint* k : list) n += k->GetConstrType() == type;
        return n;
    }
    bool AllOwnMade() const {
        for (const Constraint* k : list)
            if (!k->IsOwnMade()) return false;
        return true;
    }
};

// Bytes of a record head: pointer byte 2, shared flag 0, class tag.
inline void PutHead(std::vector<uint8_t>& b, const char* cls, bool pointer = true) {
    if (pointer) b.push_back(2);
    b.push_back(0);
    model_test::PutU16(b, hash(cls));
}

// The curve part: u8 layer, u16 style.
inline void PutCurvePart(std::vector<uint8_t>& b, uint8_t layer, uint16_t style) {
    b.push_back(layer);
    model_test::PutU16(b, style);
}

inline void PutDoubles(std::vector<uint8_t>& b, std::initializer_list<double> values) {
    for (double v : values) model_test::PutDouble(b, v);
}

// Reads one object pointer of class T from the bytes at a version (0: the
// current one); reports whether the stream stayed good and was read whole.
template <class T>
std::unique_ptr<T> ReadBack(const std::vector<uint8_t>& bytes, uint32_t version, bool* good = nullptr,
                            std::size_t* left = nullptr) {
    T* obj = nullptr;
    model_test::FromBytes(
        bytes,
        [&](reader& in) {
            obj = dynamic_cast<T*>(in.readObjectPointer());
            if (good) *good = in.good();
            if (left) *left = in.remaining();
        },
        version);
    return std::unique_ptr<T>(obj);
}

template <class T>
std::vector<uint8_t> RecordOf(const T& obj) {
    return model_test::Bytes([&](writer& out) { out.writeObjectPointer(&obj); });
}

} // namespace round_test
