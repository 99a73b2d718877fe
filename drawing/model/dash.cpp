/*
 * Builds, copies, compares, stretches and streams dash patterns. Ownership runs in a chain from
 * pattern to elements to pictures to polygons, so a copy is deep at each level and deleting an
 * element frees everything below it. Stretching for one curve is a bracket: ScaleVisibleDash fills
 * saved_, RestoreAfterScale consumes it, and elements must not be added or removed between the
 * two. The writer produces just the newest stream layout, while the reader chooses among three by
 * the stream's version, so a change to one must be matched in the other.
 */
#include "drawing/model/dash.h"

#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

namespace {

void CopyPolygons(const PArray<MbPolygon>& from, PArray<MbPolygon>& to) {
    for (const MbPolygon* p : from) to.Add(new MbPolygon(*p));
}

// The comparison is strict, and a NaN on either side counts as different.
bool Near(double a, double b) { return std::fabs(a - b) < Math::LengthEps; }

// Order matters: the same polygons in another sequence, or the same outline begun at another
// point, compare as different.
bool SamePolygons(const PArray<MbPolygon>& a, const PArray<MbPolygon>& b) {
    if (a.Count() != b.Count()) return false;
    for (uint32_t i = 0; i < a.Count(); ++i) {
        const MbPolygon& p = *a[i];
        const MbPolygon& q = *b[i];
        if (p.Count() != q.Count()) return false;
        for (uint32_t k = 0; k < p.Count(); ++k) {
            const MbCartPoint u = p.GetPoint(k), v = q.GetPoint(k);
            if (!Near(u.x, v.x) || !Near(u.y, v.y)) return false;
        }
    }
    return true;
}

void WritePolygons(writer& out, const PArray<MbPolygon>& a) {
    // The leading 1 is the owns byte that ReadPolygons consumes before the count.
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(a.Count());
    for (const MbPolygon* p : a) out << p;
}

// The array always owns what it reads: the stored flag is consumed only.
void ReadPolygons(reader& in, PArray<MbPolygon>& a) {
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    // Testing the stream on each pass ends the loop at the first failed read, even when a damaged
    // count is huge.
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        MbPolygon* p = nullptr;
        in >> p;
        // Null entries are dropped, so the array may end up shorter than the stored count.
        if (p) a.Add(p);
    }
}

// Zero is accepted. The finite test is needed for infinity, which would pass the comparison alone.
bool Usable(float v) { return std::isfinite(v) && v >= 0.0f; }

} // namespace

GrCurveFontPicture::GrCurveFontPicture(const GrCurveFontPicture& other)
    : position(other.position), offset(other.offset), gabarit(other.gabarit) {
    CopyPolygons(other.outlines, outlines);
    CopyPolygons(other.fills, fills);
}

// The stored gabarit takes part, so pictures with equal polygons still differ if one gabarit is
// out of date.
bool GrCurveFontPicture::operator==(const GrCurveFontPicture& other) const {
    return position == other.position && offset == other.offset && Near(gabarit.xmin, other.gabarit.xmin) &&
           Near(gabarit.ymin, other.gabarit.ymin) && Near(gabarit.xmax, other.gabarit.xmax) &&
           Near(gabarit.ymax, other.gabarit.ymax) && SamePolygons(outlines, other.outlines) &&
           SamePolygons(fills, other.fills);
}

// The gabarit is a stored value and goes stale when the polygons are edited, until this is called.
// Emptying it first lets it shrink as well as grow.
void GrCurveFontPicture::CalculateGabarit() {
    gabarit.SetEmpty();
    for (const PArray<MbPolygon>* a : {&outlines, &fills})
        for (const MbPolygon* p : *a)
            for (uint32_t k = 0; k < p->Count(); ++k) gabarit.Include(p->GetPoint(k));
}

GrCurveFontPattern::GrCurveFontPattern(const GrCurveFontPattern& other)
    : stroke(other.stroke), gap(other.gap),
      picture(other.picture ? new GrCurveFontPicture(*other.picture) : nullptr) {}

GrDashCurveData::GrDashCurveData(bool fit, unsigned capacity) : elements_(capacity, 1, true), fit_(fit) {}

// Copying a stretched pattern takes the stretched strokes as the copy's own lengths, with nothing
// to restore them from.
GrDashCurveData::GrDashCurveData(const GrDashCurveData& other)
    : elements_(other.elements_.Count(), 1, true), fit_(other.fit_) {
    for (const GrCurveFontPattern* e : other.elements_) elements_.Add(new GrCurveFontPattern(*e));
}

// Lengths are stored as given. Only the stream reader filters them with Usable, so callers must
// pass finite, non-negative values.
void GrDashCurveData::AddPattern(float stroke, float gap) {
    elements_.Add(new GrCurveFontPattern(stroke, gap));
}

void GrDashCurveData::RemovePattern(unsigned index) {
    if (index < elements_.Count()) elements_.DetachAt(index, DelAlways);
}

// Picture offsets and polygons keep their size. Call this on an unstretched pattern, because a
// later RestoreAfterScale would bring back the strokes saved before it.
void GrDashCurveData::ScaleDash(float factor) {
    for (GrCurveFontPattern* e : elements_) {
        e->stroke *= factor;
        e->gap *= factor;
        if (e->picture) e->picture->position *= factor;
    }
}

void GrDashCurveData::ScaleVisibleDash(float factor) {
    // A second call without a restore between would save the already stretched strokes as the
    // originals.
    saved_.clear();
    saved_.reserve(2 * elements_.Count());
    for (GrCurveFontPattern* e : elements_) {
        const float s = e->stroke;
        e->stroke = s * factor;
        float p = 0.0f;
        if (e->picture) {
            p = e->picture->position;
            // With stroke 10 and factor 1.5, a picture at 12 lies 2 into the gap and moves to 15 +
            // 2 = 17, while one at 4 lies on the stroke and moves to 6. Both branches agree when p
            // equals s.
            e->picture->position = p >= s ? s * factor + (p - s) : p * factor;
        }
        // Two values are pushed even without a picture (p stays 0), so element i is always found
        // at 2i and 2i + 1.
        saved_.push_back(s);
        saved_.push_back(p);
    }
}

void GrDashCurveData::RestoreAfterScale() {
    // Without a preceding stretch saved_ is empty, so a pattern with elements is left alone. Gaps
    // need no restoring because stretching never changes them.
    if (saved_.size() == 2 * size_t(elements_.Count())) {
        for (uint32_t i = 0; i < elements_.Count(); ++i) {
            elements_[i]->stroke = saved_[2 * i];
            if (elements_[i]->picture) elements_[i]->picture->position = saved_[2 * i + 1];
        }
    }
    saved_.clear();
}

float GrDashCurveData::GetMaxGap() const {
    float g = 0.0f;
    for (const GrCurveFontPattern* e : elements_)
        if (e->gap > g) g = e->gap;
    return g;
}

float GrDashCurveData::GetPatternLength(unsigned index, bool stroke) const {
    if (index >= elements_.Count()) return 0.0f;
    return stroke ? elements_[index]->stroke : elements_[index]->gap;
}

void GrDashCurveData::SetPatternLength(unsigned index, float length, bool stroke) {
    if (index >= elements_.Count()) return;
    (stroke ? elements_[index]->stroke : elements_[index]->gap) = length;
}

bool GrDashCurveData::ExistPicture() const {
    for (const GrCurveFontPattern* e : elements_)
        if (e->picture) return true;
    return false;
}

bool GrDashCurveData::ExistFilling() const {
    for (const GrCurveFontPattern* e : elements_)
        if (e->picture && e->picture->fills.Count() > 0) return true;
    return false;
}

GrCurveFontPicture* GrDashCurveData::GetPicture(unsigned index) const {
    return index < elements_.Count() ? elements_[index]->picture : nullptr;
}

void GrDashCurveData::SetPicture(unsigned index, GrCurveFontPicture* picture) {
    if (index >= elements_.Count()) {
        // Ownership has already passed to this call, so a picture with no element to hold it must
        // be freed here.
        delete picture;
        return;
    }
    // Setting the picture already held must not delete it.
    if (elements_[index]->picture != picture) delete elements_[index]->picture;
    elements_[index]->picture = picture;
}

float GrDashCurveData::GetFullLength(float* strokes, float* gaps) const {
    // f is summed in drawing order instead of as s + g; float rounding depends on order, so the
    // two can differ in the last digits.
    float s = 0.0f, g = 0.0f, f = 0.0f;
    for (const GrCurveFontPattern* e : elements_) {
        s += e->stroke;
        g += e->gap;
        f += e->stroke;
        f += e->gap;
    }
    if (strokes) *strokes = s;
    if (gaps) *gaps = g;
    return f;
}

// Strokes and gaps must match exactly, unlike picture coordinates. The current strokes are
// compared, stretched or not, and saved_ is ignored.
bool GrDashCurveData::operator==(const GrDashCurveData& other) const {
    if (elements_.Count() != other.elements_.Count() || fit_ != other.fit_) return false;
    for (uint32_t i = 0; i < elements_.Count(); ++i) {
        const GrCurveFontPattern& a = *elements_[i];
        const GrCurveFontPattern& b = *other.elements_[i];
        if (a.stroke != b.stroke || a.gap != b.gap) return false;
        if ((a.picture == nullptr) != (b.picture == nullptr)) return false;
        if (a.picture && !(*a.picture == *b.picture)) return false;
    }
    return true;
}

// The current strokes are written, so a stretched pattern must be restored before it is stored.
writer& operator<<(writer& out, const GrDashCurveData* dash) {
    if (!dash) return out << static_cast<unsigned char>(0);
    out << static_cast<unsigned char>(1) << static_cast<unsigned char>(1)
        << static_cast<unsigned int>(dash->elements_.Count());
    for (const GrCurveFontPattern* e : dash->elements_) {
        out << static_cast<unsigned char>(1) << e->stroke << e->gap;
        if (!e->picture) {
            out << static_cast<unsigned char>(0);
            continue;
        }
        const GrCurveFontPicture& p = *e->picture;
        out << static_cast<unsigned char>(1) << p.position << p.offset;
        WritePolygons(out, p.outlines);
        WritePolygons(out, p.fills);
        out << p.gabarit;
    }
    return out << static_cast<unsigned char>(dash->fit_ ? 1 : 0);
}

reader& operator>>(reader& in, GrDashCurveData*& p) {
    p = nullptr;
    unsigned char present = 0;
    in >> present;
    if (!in.good() || present == 0) return in;
    auto* dash = new GrDashCurveData(false, 1);
    // Handing the pattern over before its contents are read leaves the caller owning whatever was
    // read if the stream fails later.
    p = dash;
    // Three layouts result: below kDashElementsVersion, float pairs plus the extra float; from
    // there up to kDashNoExtraFloatVersion, full elements plus the extra float; after that, full
    // elements alone.
    const uint32_t version = in.version();
    if (version < kDashElementsVersion) {
        unsigned int count = 0;
        in >> count;
        for (unsigned int i = 0; i < count && in.good(); ++i) {
            float stroke = 0.0f, gap = 0.0f;
            in >> stroke >> gap;
            // Here a pair cut off by a failed read is dropped, unlike an element of the newer
            // layout.
            if (in.good() && Usable(stroke) && Usable(gap)) dash->AddPattern(stroke, gap);
        }
    } else {
        unsigned char owns = 0;
        unsigned int count = 0;
        in >> owns >> count;
        for (unsigned int i = 0; i < count && in.good(); ++i) {
            unsigned char elementPresent = 0;
            in >> elementPresent;
            if (!in.good() || elementPresent == 0) continue;
            auto* e = new GrCurveFontPattern();
            unsigned char picturePresent = 0;
            in >> e->stroke >> e->gap >> picturePresent;
            if (picturePresent) {
                // Attached to the element at once, so deleting a rejected element frees the
                // picture and its polygons too.
                e->picture = new GrCurveFontPicture();
                in >> e->picture->position >> e->picture->offset;
                ReadPolygons(in, e->picture->outlines);
                ReadPolygons(in, e->picture->fills);
                in >> e->picture->gabarit;
            }
            // An element that failed half-way is kept (with what it read)
            // unless its lengths are unusable.
            if (Usable(e->stroke) && Usable(e->gap))
                dash->elements_.Add(e);
            else
                delete e;
        }
    }
    if (version < kDashNoExtraFloatVersion) {
        // The float must be consumed although unused, or the flag below would be read from its
        // first byte.
        float ignored = 0.0f;
        in >> ignored;
    }
    unsigned char fit = 0;
    in >> fit;
    dash->fit_ = fit != 0;
    return in;
}
