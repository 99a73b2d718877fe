#pragma once
// Dash patterns of line styles and the pictures they carry.
//
// A pattern is a repeating sequence of elements, each a visible stroke and
// the invisible gap after it, in paper millimetres. An element may carry a
// picture: outlines and fills in picture coordinates (mm, anchor at the
// origin, x along the line) placed `position` mm after the start of the
// element's stroke and `offset` mm to the left of the direction of travel.
//
// The painters may stretch the strokes of a pattern for one curve
// (ScaleVisibleDash); the unstretched values are kept and RestoreAfterScale
// puts them back before the painter returns.
//
// Stream form (little-endian):
//   u8 present (0: null pattern, nothing follows)
//   u8 owns (1), uint count, count elements:
//     u8 present (0: nothing follows; the reader drops the entry)
//     f32 stroke, f32 gap (the reader drops an element whose stroke or gap
//       is negative or not finite, so walks see only usable lengths)
//     u8 picture present (0: nothing follows)
//     f32 position, f32 offset
//     outlines: u8 owns, uint count, count polygon pointers
//     fills: the same
//     gabarit (MbRect)
//   u8 length-fitting flag
// Streams older than 0x05700006 hold uint count and count float pairs in
// place of the elements; streams older than 0x05800001 hold one more float
// (ignored) before the flag.
#include <cstdint>
#include <vector>

#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/mb_rect.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class reader;
class writer;

// Stream versions at which the pattern's form changed.
constexpr uint32_t kDashElementsVersion = 0x05700006;
constexpr uint32_t kDashNoExtraFloatVersion = 0x05800001;

class GrCurveFontPicture {
public:
    GrCurveFontPicture(float position = 0.0f, float offset = 0.0f) : position(position), offset(offset) {}
    GrCurveFontPicture(const GrCurveFontPicture& other);
    GrCurveFontPicture& operator=(const GrCurveFontPicture&) = delete;

    // Equal positions and offsets; gabarits, polygon counts, point counts
    // and every coordinate within LengthEps.
    bool operator==(const GrCurveFontPicture& other) const;
    // The bounding rectangle of every point of both arrays.
    void CalculateGabarit();

    float position = 0.0f;
    float offset = 0.0f;
    PArray<MbPolygon> outlines{0, 1, true};
    PArray<MbPolygon> fills{0, 1, true};
    MbRect gabarit;
};

class GrCurveFontPattern {
public:
    GrCurveFontPattern(float stroke = 0.0f, float gap = 0.0f) : stroke(stroke), gap(gap) {}
    GrCurveFontPattern(const GrCurveFontPattern& other);
    GrCurveFontPattern& operator=(const GrCurveFontPattern&) = delete;
    ~GrCurveFontPattern() { delete picture; }

    float stroke = 0.0f;
    float gap = 0.0f;
    GrCurveFontPicture* picture = nullptr; // owned
};

class GrDashCurveData {
public:
    explicit GrDashCurveData(bool fit = false, unsigned capacity = 0);
    // Every element with its picture and the flag; no saved lengths.
    GrDashCurveData(const GrDashCurveData& other);
    GrDashCurveData& operator=(const GrDashCurveData&) = delete;

    unsigned Count() const { return elements_.Count(); }
    const GrCurveFontPattern& Element(unsigned i) const { return *elements_[i]; }
    bool IsFitting() const { return fit_; }
    void SetFitting(bool fit) { fit_ = fit; }

    void AddPattern(float stroke, float gap);
    // The index must be below the count.
    void RemovePattern(unsigned index);
    // Strokes, gaps and picture positions times the factor.
    void ScaleDash(float factor);
    // Strokes times the factor; a picture keeps its place relative to the
    // end of a stroke when it lies in the gap. The unstretched values are kept.
    void ScaleVisibleDash(float factor);
    // Puts back what ScaleVisibleDash kept, when it still fits the elements;
    // forgets it in every case.
    void RestoreAfterScale();
    bool IsScaled() const { return !saved_.empty(); }

    float GetMaxGap() const;
    // Stroke (true) or gap of an element; 0 past the end.
    float GetPatternLength(unsigned index, bool stroke) const;
    // Ignored past the end.
    void SetPatternLength(unsigned index, float length, bool stroke);
    bool ExistPicture() const;
    bool ExistFilling() const;
    GrCurveFontPicture* GetPicture(unsigned index) const;
    // Takes the picture (null allowed), deleting the previous one; past the
    // end the picture is deleted.
    void SetPicture(unsigned index, GrCurveFontPicture* picture);
    // Sum of strokes and gaps in single precision; the sums of the strokes
    // and of the gaps go to the pointers when given.
    float GetFullLength(float* strokes = nullptr, float* gaps = nullptr) const;

    bool operator==(const GrDashCurveData& other) const;
    bool operator!=(const GrDashCurveData& other) const { return !(*this == other); }

    friend writer& operator<<(writer& out, const GrDashCurveData* dash);
    // Replaces p (the previous value is not deleted) by a new pattern or null.
    friend reader& operator>>(reader& in, GrDashCurveData*& p);

private:
    PArray<GrCurveFontPattern> elements_{0, 1, true};
    bool fit_ = false;
    std::vector<float> saved_;
};

writer& operator<<(writer& out, const GrDashCurveData* dash);
reader& operator>>(reader& in, GrDashCurveData*& p);
