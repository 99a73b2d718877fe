#include "geometry/curves/mb_polygon.h"

#include <cfloat>
#include <cmath>

#include "storage/stream.h"

namespace {

// Beyond this size a coordinate no longer fits a float to a tenth of a
// micrometre, and the polygon switches to double precision.
constexpr double kFloatLimit = 1e6;
// 2^-23: smaller float coordinates are stored as exact zero.
constexpr double kFloatZero = 1.1920928955078125e-07;

// Streams from this version on carry the precision byte.
constexpr uint32_t kModeByteVersion = 0x05900032;

float ToFloat(double v) {
    if (std::fabs(v) > FLT_MAX) return v > 0.0 ? FLT_MAX : -FLT_MAX;
    if (std::fabs(v) <= kFloatZero) return 0.0f;
    return static_cast<float>(v);
}

MbFloatPoint ToFloatPoint(const MbCartPoint& p) { return {ToFloat(p.x), ToFloat(p.y)}; }

MbCartPoint Widen(const MbFloatPoint& p) { return {p.x, p.y}; }

} // namespace

MbPolygon& MbPolygon::operator=(const MbPolygon& other) {
    if (this != &other) {
        SimpleFlushPoints();
        AddPolygon(other);
    }
    return *this;
}

uint32_t MbPolygon::Count() const {
    return std::visit([](const auto& a) { return a.Count(); }, points_);
}

uint32_t MbPolygon::Capacity() const {
    return std::visit([](const auto& a) { return a.Capacity(); }, points_);
}

uint16_t MbPolygon::Delta() const {
    return std::visit([](const auto& a) { return a.Delta(); }, points_);
}

MbCartPoint MbPolygon::GetPoint(uint32_t i) const {
    if (const auto* f = std::get_if<FloatArray>(&points_)) return Widen((*f)[i]);
    return std::get<DoubleArray>(points_)[i];
}

void MbPolygon::Reserve(uint32_t n) {
    std::visit([n](auto& a) { a.Reserve(n); }, points_);
}

void MbPolygon::SetMaxDelta(uint16_t d) {
    std::visit([d](auto& a) { a.SetMaxDelta(d); }, points_);
}

void MbPolygon::Adjust() {
    std::visit([](auto& a) { a.Adjust(); }, points_);
}

void MbPolygon::HardFlushPoints() {
    if (auto* f = std::get_if<FloatArray>(&points_)) {
        // Small arrays are kept for the next paint; large ones are given back.
        const bool large = f->Count() > 49;
        f->ReallocItems(large ? 0 : f->Capacity(), true);
    } else {
        points_.emplace<FloatArray>();
    }
}

void MbPolygon::SimpleFlushPoints() {
    std::visit([](auto& a) { a.ReallocItems(a.Capacity(), true); }, points_);
}

void MbPolygon::ConvertArrayToDouble() {
    auto* f = std::get_if<FloatArray>(&points_);
    if (!f) return;
    DoubleArray d(f->Count(), 1);
    for (const MbFloatPoint& p : *f) d.Add(Widen(p));
    points_.emplace<DoubleArray>(d);
}

void MbPolygon::AddPoint(double x, double y) {
    if (auto* f = std::get_if<FloatArray>(&points_)) {
        // Both signs count: a far negative coordinate loses as much precision
        // as a far positive one.
        if (!(std::fabs(x) > kFloatLimit || std::fabs(y) > kFloatLimit)) {
            f->Add(MbFloatPoint{ToFloat(x), ToFloat(y)});
            return;
        }
        ConvertArrayToDouble();
    }
    std::get<DoubleArray>(points_).Add(MbCartPoint(x, y));
}

void MbPolygon::AddPolygon(const MbPolygon& other) {
    if (&other == this) {
        const MbPolygon copy(other);
        AddPolygon(copy);
        return;
    }
    if (IsSinglePrecision() && other.IsSinglePrecision()) {
        std::get<FloatArray>(points_).AddArray(std::get<FloatArray>(other.points_));
        return;
    }
    if (!IsSinglePrecision() && !other.IsSinglePrecision()) {
        std::get<DoubleArray>(points_).AddArray(std::get<DoubleArray>(other.points_));
        return;
    }
    ConvertArrayToDouble();
    auto& d = std::get<DoubleArray>(points_);
    const uint32_t n = other.Count();
    d.Reserve(n);
    for (uint32_t i = 0; i < n; ++i) d.Add(other.GetPoint(i));
}

void MbPolygon::RemovePoint(long i) {
    // Compared unsigned: a negative index is far beyond the count.
    const auto index = static_cast<unsigned long>(i);
    if (index < Count()) std::visit([index](auto& a) { a.RemoveAt(uint32_t(index)); }, points_);
}

void MbPolygon::Move(const MbVector& u) {
    if (auto* f = std::get_if<FloatArray>(&points_)) {
        for (MbFloatPoint& p : *f) p = ToFloatPoint(Widen(p) + u);
    } else {
        for (MbCartPoint& p : std::get<DoubleArray>(points_)) p += u;
    }
}

void MbPolygon::Rotate(const MbCartPoint& c, const MbDirection& d) {
    const MbCartPoint centre = c; // c may be one of the points being rotated
    if (auto* f = std::get_if<FloatArray>(&points_)) {
        for (MbFloatPoint& p : *f) {
            MbCartPoint q = Widen(p);
            q.Rotate(centre, d);
            p = ToFloatPoint(q);
        }
    } else {
        for (MbCartPoint& p : std::get<DoubleArray>(points_)) p.Rotate(centre, d);
    }
}

writer& operator<<(writer& out, const MbPolygon* p) {
    if (!p) {
        out << static_cast<unsigned char>(0);
        return out;
    }
    const bool single = p->IsSinglePrecision();
    const uint32_t n = p->Count();
    out << static_cast<unsigned char>(1) << static_cast<unsigned char>(single ? 1 : 0)
        << static_cast<unsigned int>(n);
    for (uint32_t i = 0; i < n && out.good(); ++i) {
        const MbCartPoint q = p->GetPoint(i);
        if (single)
            out << static_cast<float>(q.x) << static_cast<float>(q.y);
        else
            out << q.x << q.y;
    }
    return out;
}

reader& operator>>(reader& in, MbPolygon*& p) {
    p = nullptr;
    unsigned char present = 0;
    in >> present;
    if (present == 0 || !in.good()) return in;
    auto* poly = new MbPolygon;
    p = poly;
    bool single = true;
    if (in.version() >= kModeByteVersion) {
        unsigned char mode = 1;
        in >> mode;
        single = mode != 0;
    }
    unsigned int count = 0;
    in >> count;
    // Points are added as they arrive: a damaged count cannot ask for memory
    // the record does not hold. A record that ends early keeps the points read
    // so far; the read past the end stays in the stream's state.
    if (!single) poly->ConvertArrayToDouble();
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        if (single) {
            float x = 0.0f, y = 0.0f;
            in >> x >> y;
            if (!in.good()) break;
            // The stream folds a stored NaN double to 0; floats get the same.
            poly->AddPoint(std::isnan(x) ? 0.0f : x, std::isnan(y) ? 0.0f : y);
        } else {
            double x = 0.0, y = 0.0;
            in >> x >> y;
            if (!in.good()) break;
            std::get<MbPolygon::DoubleArray>(poly->points_).Add(MbCartPoint(x, y));
        }
    }
    return in;
}
