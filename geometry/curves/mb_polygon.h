#pragma once

// The polyline into which a curve is approximated for painting.
//
// Points are kept in single precision while the coordinates are small (half
// the memory; polygons are refilled for every curve on every paint) and
// switch once, for good, to double precision when a coordinate lies beyond
// one million in size. Only HardFlushPoints brings a double polygon back to
// single precision. The array is reused between paints: SimpleFlushPoints
// keeps the storage, HardFlushPoints keeps it unless more than 49 points were
// held.
//
// Stream form of a polygon pointer:
//   u8   present: 0 for a null pointer, nothing follows
//   u8   1 single precision, 0 double (only from stream version 0x05900032;
//        older streams are single precision)
//   uint count (the stream's unsigned int: 2 bytes up to version 0x050FFFFF)
//   count x (x, y): two floats per point, or two doubles

#include <cstdint>
#include <variant>

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

class reader;
class writer;

struct MbFloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class MbPolygon {
public:
    // Single precision, empty, growth step 1.
    MbPolygon() = default;
    // Same mode, growth step and capacity as the source.
    MbPolygon(const MbPolygon& other) = default;
    // SimpleFlushPoints, then AddPolygon of the source: this polygon's mode
    // stays unless the source forces double precision.
    MbPolygon& operator=(const MbPolygon& other);

    bool IsSinglePrecision() const { return std::holds_alternative<FloatArray>(points_); }
    uint32_t Count() const;
    uint32_t Capacity() const;
    uint16_t Delta() const;
    // Point i (below the count), widened to double.
    MbCartPoint GetPoint(uint32_t i) const;
    void GetPoint(uint32_t i, MbCartPoint& p) const { p = GetPoint(i); }

    // Grows to exactly count + n when fewer than n slots are free and n
    // exceeds the free slots plus one growth step.
    void Reserve(uint32_t n);
    // Raises the growth step; never lowers it.
    void SetMaxDelta(uint16_t d);
    // Shrinks the capacity to the count.
    void Adjust();

    // Single precision: count 0, storage freed when more than 49 points were
    // held. Double precision: back to a new empty single-precision array.
    void HardFlushPoints();
    // Count 0; storage and mode stay.
    void SimpleFlushPoints();

    void AddPoint(double x, double y);
    void AddPoint(const MbCartPoint& p) { AddPoint(p.x, p.y); }
    void AddPolygon(const MbPolygon& other);
    // Removes point i when i lies below the count; nothing otherwise.
    void RemovePoint(long i);

    void Move(const MbVector& u);
    void Rotate(const MbCartPoint& c, const MbDirection& d);

    // Single precision only: every point widened into a new double array
    // (growth step 1, capacity the count). Nothing in double precision.
    void ConvertArrayToDouble();

private:
    using FloatArray = SArray<MbFloatPoint>;
    using DoubleArray = SArray<MbCartPoint>;

    std::variant<FloatArray, DoubleArray> points_;

    friend reader& operator>>(reader& in, MbPolygon*& p);
};

// A null pointer is the single byte 0.
writer& operator<<(writer& out, const MbPolygon* p);
// Sets p to a new polygon that the caller owns, or to null. The previous
// value of p is not deleted. A short or damaged record keeps the points read
// so far and leaves the error in the stream.
reader& operator>>(reader& in, MbPolygon*& p);
