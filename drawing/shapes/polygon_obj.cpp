/*
 * Builds regular polygons and rectangles as closed contours from a few stored numbers, then cuts a
 * fillet or chamfer at chosen vertices. Init stores the numbers, derives the plain vertices,
 * remakes the contour through them and has ResetCorners run the shared ApplyCorners over the
 * corner list. Contour, parameters and corner list describe the same shape, so moves and
 * transforms have to update them together. The polygon transforms its existing contour in place,
 * while the rectangle transforms its parameters and builds again. Reading restores the contour
 * through the base class and the parameters after it, without a rebuild.
 */
#include "drawing/shapes/polygon_obj.h"

#include <cmath>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/mb_matrix.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoRegularPolygon);
IMP_PERSISTENT_CLASS(MdGeoRectangle);

namespace {

constexpr double kPi = std::numbers::pi;
// The smallest radius and the margin by which a treatment must fit its side.
constexpr double kEps = 1.1920929e-7;
constexpr int kMinSides = 3;
constexpr int kMaxSides = 48;

// Wraps an index into 0 .. n - 1, negatives included: the plain remainder of -1 by 4 is -1, and
// adding 4 and reducing again gives 3. n must be positive.
int Cyclic(int i, int n) { return ((i % n) + n) % n; }

// The length of the matrix's image of the unit x vector.
double ScaleOf(const MbMatrix& m) { return std::hypot(m.El(0, 0), m.El(0, 1)); }

// The length of the matrix's image of (x, y).
double ImageLength(const MbMatrix& m, double x, double y) {
    // A vector takes only the linear part of the matrix, so a translation does not change the
    // length.
    MbVector v(x, y);
    v.Transform(m);
    return v.Length();
}

// Applies the corner list to a closed contour of `vertices` segments:
// segment j ends at vertex j + 1. fits(record, needPrevious, needNext) tells
// whether a treatment fits on its two sides.
template <class Fits>
void ApplyCorners(MbContour* contour, const MdCornerList& list, int vertices, double filletFactor,
                  Fits fits) {
    // The contour must still have its plain sides, one segment per side. Records are taken in list
    // order, descending by vertex: a cut adds a segment after j, which shifts only the indices of
    // vertices already handled. In ascending order every later index would be off.
    if (!contour || vertices < 1) return;
    bool changed = false;
    for (const MdCorner& r : list.corners) {
        // SetNewCorner does not check the vertex against the shape, so a record without a matching
        // vertex is passed over here.
        if (r.vertex < 0 || r.vertex >= vertices) continue;
        double previousUse = 0, nextUse = 0;
        list.GetNeighbourParameters(r.vertex, vertices, filletFactor, previousUse, nextUse);
        const double f = r.fillet ? filletFactor : 1.0;
        // Both needs are compared with the full side, so each adds what the neighbour's record
        // takes from the shared side. The neighbour counts even if its own treatment was skipped:
        // on a side of 10, chamfers taking 6 and 5 from its two ends need 11, and neither is
        // applied.
        const double needPrevious = r.length2 * f + kEps + previousUse;
        const double needNext = r.length1 * f + kEps + nextUse;
        if (!fits(r, needPrevious, needNext)) continue; // kept for the next build
        // Vertex 0 closes the contour, so the segment ending there is the last one. Its index is
        // taken from the current count because earlier cuts have added segments: a square already
        // cut at vertex 3 has 5 segments, and j is 4.
        int j = r.vertex == 0 ? int(contour->GetSegmentsCount()) - 1 : r.vertex - 1;
        // Segment j is the side from the previous vertex, so the chamfer passes length2 first and
        // length1, for the side to the next vertex, second.
        if (r.fillet)
            contour->FilletTwoSegments(j, r.length1);
        else
            contour->ChamferTwoSegments(j, r.length2, r.length1, false, true);
        changed = true;
    }
    if (changed) contour->Refresh();
}

// The nearest of the points by squared distance, ties to the lower index.
int Nearest(const MbCartPoint* points, int count, const MbCartPoint& p) {
    // Stays -1 when there are no points; otherwise the first point is taken unconditionally as the
    // starting best.
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const double d = (points[i] - p).Length2();
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// ---- MdCornerList ----

void MdCornerList::SetNewCorner(int vertex, double length1, double length2, bool fillet) {
    MdCorner r{vertex, uint8_t(fillet ? 1 : 0), float(length1), float(fillet ? length1 : length2)};
    // Keeps the list in descending order with one record per vertex, which ApplyCorners relies on.
    // With vertices 5 and 2 present, a record for 3 goes in before 2; a vertex lower than all
    // others is added at the end.
    for (uint32_t i = 0; i < corners.Count(); ++i) {
        if (corners[i].vertex == vertex) {
            corners[i] = r;
            return;
        }
        if (corners[i].vertex < vertex) {
            corners.InsertAt(i, r);
            return;
        }
    }
    corners.Add(r);
}

// Gives what the two neighbours take from the sides meeting at this vertex. The previous vertex
// reaches the shared side with its length1, the next one with its length2.
void MdCornerList::GetNeighbourParameters(int vertex, int count, double filletFactor, double& previousUse,
                                          double& nextUse) const {
    previousUse = nextUse = 0;
    if (count < 1) return;
    // Neighbours wrap around: with 4 vertices, vertex 0 has 3 before it and 1 after it.
    const int previous = Cyclic(vertex - 1, count), next = Cyclic(vertex + 1, count);
    for (const MdCorner& r : corners) {
        const double f = r.fillet ? filletFactor : 1.0;
        if (r.vertex == previous) previousUse = r.length1 * f;
        if (r.vertex == next) nextUse = r.length2 * f;
    }
}

void MdCornerList::ReadCorners(reader& in, int vertices) {
    corners.SetCapacity(0, true);
    const uint32_t count = in.readU32();
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        MdCorner r;
        // The signed conversion brings a stored 0xFFFF back as -1, which the range check below
        // then refuses.
        r.vertex = int16_t(in.readU16());
        r.fillet = in.readU8();
        in >> r.length1 >> r.length2;
        // Checked before the record is used, so one cut short by the end of the stream is not
        // added.
        if (!in.good()) break;
        // The vertex picks the segments the treatment cuts.
        if (r.vertex < 0 || r.vertex >= vertices || !std::isfinite(r.length1) || !std::isfinite(r.length2)) {
            in.setState(iobuf::kBadFormat);
            break;
        }
        corners.Add(r);
    }
}

void MdCornerList::WriteCorners(writer& out) const {
    out.writeU32(corners.Count());
    for (const MdCorner& r : corners) {
        if (!out.good()) break;
        out.writeU16(uint16_t(int16_t(r.vertex)));
        out.writeU8(r.fillet);
        out << r.length1 << r.length2;
    }
}

// ---- MdGeoRegularPolygon ----

MdGeoRegularPolygon::MdGeoRegularPolygon(const WsStyleId& style) : MdGeoContour(new MbContour(), style) {}

// TapeBase is a virtual base, so each constructor of the most derived class has to initialise it
// itself; otherwise its default constructor would be chosen.
MdGeoRegularPolygon::MdGeoRegularPolygon(const MdGeoRegularPolygon& other)
    : TapeBase(other), MdGeoContour(other), MdCornerList(other), sideCount(other.sideCount),
      centre(other.centre), radius(other.radius), direction(other.direction), described(other.described) {}

MdGeoRegularPolygon::MdGeoRegularPolygon(TapeInit init) : TapeBase(init), MdGeoContour(init) {}

// The base part is assigned first. If the other object is not a regular polygon, the parameters
// and corners here stay as they were.
void MdGeoRegularPolygon::Assign(const PrObject& other) {
    MdGeoContour::Assign(other);
    const auto* o = dynamic_cast<const MdGeoRegularPolygon*>(&other);
    if (!o || o == this) return;
    sideCount = o->sideCount;
    centre = o->centre;
    radius = o->radius;
    direction = o->direction;
    described = o->described;
    corners = o->corners;
}

// The negated comparison also makes a NaN radius degenerate.
bool MdGeoRegularPolygon::IsDegenerate() { return sideCount < kMinSides || !(radius >= kEps); }

// The radius has two meanings: centre to vertex normally, centre to the middle of a side when
// described. For a hexagon of radius 10 the side is 2 * 10 * sin 30° = 10 in the first case and 2
// * 10 * tan 30° = 11.55 in the second.
double MdGeoRegularPolygon::GetSide() const {
    if (sideCount < kMinSides) return 0;
    const double a = kPi / sideCount;
    return 2 * radius * (described ? std::tan(a) : std::sin(a));
}

// On false the sine and cosine are left untouched, so the caller must not use them.
bool MdGeoRegularPolygon::GetFirstPoint(MbCartPoint& point, double& sinStep, double& cosStep) const {
    point = centre;
    if (sideCount <= 2 || !(radius > kEps)) return false;
    const double a = 2 * kPi / sideCount;
    sinStep = std::sin(a);
    cosStep = std::cos(a);
    if (!described) {
        point = centre + MbVector(direction) * radius;
    } else {
        // When described, direction points to the middle of the side joining the last vertex to
        // the first. The first vertex therefore lies half a step further round, at the larger
        // distance radius / cos(a / 2); for a square of radius 10 that is 14.14 at 45°.
        point = centre + MbVector(direction) * (radius / std::cos(a / 2));
        point.Rotate(centre, MbDirection(a / 2));
    }
    return true;
}

void MdGeoRegularPolygon::GetCornerPoints(SArray<MbCartPoint>& points) const {
    // Appends to whatever the array holds. The bounds keep an unusual side count from turning into
    // a huge or negative reservation.
    if (sideCount > 0 && sideCount <= kMaxSides) points.Reserve(points.Count() + uint32_t(sideCount));
    MbCartPoint p;
    double s = 0, c = 0;
    if (!GetFirstPoint(p, s, c)) return;
    const MbDirection step(c, s);
    points.Add(p);
    for (int i = 1; i < sideCount; ++i) {
        // Each vertex is the previous one turned by the same step, so the sine and cosine are
        // computed only once.
        p.Rotate(centre, step);
        points.Add(p);
    }
}

// The plain contour has to be in place before ResetCorners, which finds sides by their original
// numbers.
void MdGeoRegularPolygon::Build() {
    SArray<MbCartPoint> points;
    GetCornerPoints(points);
    if (!Contour()) SetContour(new MbContour());
    Contour()->Init(points);
    ResetCorners();
    FlushPolygon();
}

bool MdGeoRegularPolygon::Init(int sides, const MbCartPoint& c, double r, const MbCartPoint& point, bool d) {
    // Checked before any member changes, so a refused call leaves the old shape whole; the negated
    // test also refuses a NaN radius.
    if (sides < kMinSides || sides > kMaxSides || !(r >= kEps)) return false;
    // Corner records are tied to vertex numbers, so another side count drops them. With the same
    // count they are kept and applied to the new contour.
    if (sides != sideCount) corners.SetCapacity(0, true);
    sideCount = sides;
    centre = c;
    radius = r;
    direction.Calculate(c, point);
    described = d ? 1 : 0;
    Build();
    return true;
}

bool MdGeoRegularPolygon::Init(int sides, const MbCartPoint& p1, const MbCartPoint& p2, bool d) {
    const double length = p1.DistanceToPoint(p2);
    if (sides < kMinSides || sides > kMaxSides || !(length >= kEps)) return false;
    if (sides != sideCount) corners.SetCapacity(0, true);
    sideCount = sides;
    described = d ? 1 : 0;
    const MbDirection u(p2, p1);
    const MbDirection m = u.Perpendicular();
    // First the distance from the centre to the middle of the side, with direction pointing there,
    // which is already the described form. For a square on a side of 10 that is 5 / tan 45° = 5.
    radius = (length / 2) / std::tan(kPi / sides);
    centre = MbCartPoint((p1.x + p2.x) / 2, (p1.y + p2.y) / 2) - MbVector(m) * radius;
    direction = m;
    // Otherwise radius and direction are measured again to p1, which makes it the first vertex;
    // the square above then gets radius 7.07.
    if (!described) {
        radius = centre.DistanceToPoint(p1);
        direction.Calculate(centre, p1);
    }
    Build();
    return true;
}

void MdGeoRegularPolygon::GetParameters(int& sides, MbCartPoint& c, double& r, MbCartPoint& point,
                                        bool& d) const {
    sides = sideCount;
    c = centre;
    r = radius;
    // The point lies at the stored radius along direction, a vertex or the middle of a side, so
    // passing these values to the first Init describes the same polygon.
    point = centre + MbVector(direction) * radius;
    d = described != 0;
}

void MdGeoRegularPolygon::GetPlace(MbPlacement& place) const {
    place.Init(centre, MbVector(direction), MbVector(direction.Perpendicular()));
}

bool MdGeoRegularPolygon::GetParametersForAxes(MbPlacement& place, double& alongAxis,
                                               double& acrossAxis) const {
    if (sideCount < 4 || sideCount % 2) return false;
    GetPlace(place);
    alongAxis = acrossAxis = radius;
    // With a multiple of 4 sides, a quarter turn leads from vertex to vertex or from side to side,
    // so both half-axes are equal. Otherwise it leads from one kind to the other: a hexagon of
    // radius 10 gives 10 along and 8.66 across, or 11.55 across when described.
    if (sideCount % 4) {
        const double c = std::cos(kPi / sideCount);
        if (described)
            acrossAxis /= c;
        else
            acrossAxis *= c;
    }
    return true;
}

void MdGeoRegularPolygon::GetNeighbourParameters(int vertex, double& previousUse, double& nextUse) const {
    // A fillet of radius r touches each side r * tan(pi / n) from the vertex, hence this factor;
    // radius 5 on a hexagon takes 2.89 from each side.
    const double t = sideCount >= kMinSides ? std::tan(kPi / sideCount) : 0.0;
    MdCornerList::GetNeighbourParameters(vertex, sideCount, t, previousUse, nextUse);
}

void MdGeoRegularPolygon::ResetCorners() {
    if (sideCount < kMinSides || sideCount > kMaxSides) return;
    const double side = GetSide();
    ApplyCorners(Contour(), *this, sideCount, std::tan(kPi / sideCount),
                 [&](const MdCorner&, double needPrevious, double needNext) {
                     // All sides are equal, so one length serves both tests.
                     return side > needPrevious && side > needNext;
                 });
}

// Measures to the vertices before any cut, so a filleted or chamfered corner is still found by its
// original position.
int MdGeoRegularPolygon::FindNearestCorner(const MbCartPoint& point) const {
    SArray<MbCartPoint> points;
    GetCornerPoints(points);
    return Nearest(points.begin(), int(points.Count()), point);
}

void MdGeoRegularPolygon::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
    centre.Transform(geoMatrix);
    direction.Transform(geoMatrix);
    const double s = ScaleOf(geoMatrix);
    radius *= s;
    for (MdCorner& r : corners) {
        r.length1 = float(r.length1 * s);
        if (!r.fillet) r.length2 = float(r.length2 * s);
    }
}

void MdGeoRegularPolygon::MoveVect(const MbVector& v) {
    MdCurveWithPolygon::MoveVect(v);
    centre = centre + v;
}

void MdGeoRegularPolygon::Read(reader& in, MdGeoRegularPolygon* obj) {
    MdGeoContour::Read(in, obj);
    obj->sideCount = int16_t(in.readU16());
    in >> obj->centre.x >> obj->centre.y >> obj->radius >> obj->direction.x >> obj->direction.y;
    obj->described = in.readU8();
    // The side count sets the step angle and the vertex of every corner.
    if (in.good() && (obj->sideCount < kMinSides || obj->sideCount > kMaxSides)) {
        // The side count is cleared so that the object is degenerate and no later step uses the
        // refused value; the corners are left unread.
        in.setState(iobuf::kBadFormat);
        obj->sideCount = 0;
        return;
    }
    obj->ReadCorners(in, obj->sideCount);
}

// The order and widths of the fields must match Read exactly, since nothing in the stream labels
// them.
void MdGeoRegularPolygon::Write(writer& out, const MdGeoRegularPolygon* obj) {
    MdGeoContour::Write(out, obj);
    out.writeU16(uint16_t(int16_t(obj->sideCount)));
    out << obj->centre.x << obj->centre.y << obj->radius << obj->direction.x << obj->direction.y;
    out.writeU8(obj->described);
    obj->WriteCorners(out);
}

// ---- MdGeoRectangle ----

MdGeoRectangle::MdGeoRectangle(const WsStyleId& style) : MdGeoContour(new MbContour(), style) {}

MdGeoRectangle::MdGeoRectangle(const MdGeoRectangle& other)
    : TapeBase(other), MdGeoContour(other), MdCornerList(other), height(other.height), width(other.width),
      origin(other.origin), direction(other.direction) {}

MdGeoRectangle::MdGeoRectangle(TapeInit init) : TapeBase(init), MdGeoContour(init) {}

void MdGeoRectangle::Assign(const PrObject& other) {
    MdGeoContour::Assign(other);
    const auto* o = dynamic_cast<const MdGeoRectangle*>(&other);
    if (!o || o == this) return;
    height = o->height;
    width = o->width;
    origin = o->origin;
    direction = o->direction;
    corners = o->corners;
}

// The array must have room for 4 points. Origin (0, 0), width 10, height 5 and direction along x
// give (0, 0), (10, 0), (10, 5), (0, 5). A negative height or width extends the shape to the other
// side of the origin.
void MdGeoRectangle::GetCornerPoints(MbCartPoint* points) const {
    const MbVector u(direction), n(direction.Perpendicular());
    points[0] = origin;
    points[1] = points[0] + u * width;
    points[2] = points[1] + n * height;
    points[3] = points[2] - u * width;
}

void MdGeoRectangle::Init(const MbCartPoint& o, double h, double w, const MbDirection& d) {
    FlushPolygon();
    origin = o;
    height = h;
    width = w;
    direction = d;
    MbCartPoint points[4];
    GetCornerPoints(points);
    if (!Contour()) SetContour(new MbContour());
    Contour()->InitAsRectangle(points);
    // Runs after the contour is remade, since the corners are cut into its four plain sides.
    ResetCorners();
}

void MdGeoRectangle::GetParameters(MbPlacement& place, double& h, double& w) const {
    const MbVector u(direction), n(direction.Perpendicular());
    // The centre uses the signed sizes, so it is right for negative ones too; only the returned
    // sizes are made positive. The overload below returns them with their signs.
    place.Init(origin + u * (width / 2) + n * (height / 2), u, n);
    h = std::fabs(height);
    w = std::fabs(width);
}

void MdGeoRectangle::GetParameters(MbCartPoint& first, MbCartPoint& opposite, double& h, double& w) const {
    MbCartPoint points[4];
    GetCornerPoints(points);
    first = points[0];
    opposite = points[2];
    h = height;
    w = width;
}

void MdGeoRectangle::GetNeighbourParameters(int vertex, double& previousUse, double& nextUse) const {
    // The factor is 1 because in a right angle a fillet of radius r touches both sides at distance
    // r from the vertex.
    MdCornerList::GetNeighbourParameters(vertex, 4, 1.0, previousUse, nextUse);
}

void MdGeoRectangle::ResetCorners() {
    ApplyCorners(Contour(), *this, 4, 1.0, [&](const MdCorner& r, double needPrevious, double needNext) {
        // The sides before vertices 1 and 3 run along the width.
        if (r.vertex % 2) std::swap(needPrevious, needNext);
        // needPrevious now belongs to the height and needNext to the width. Absolute values are
        // used since either size may be negative.
        return std::fabs(height) > needPrevious && std::fabs(width) > needNext;
    });
}

int MdGeoRectangle::FindNearestCorner(const MbCartPoint& point) const {
    MbCartPoint points[4];
    GetCornerPoints(points);
    return Nearest(points, 4, point);
}

void MdGeoRectangle::Transform(const MbMatrix& geoMatrix, const MbMatrix&) {
    // The corner lengths are converted before Init at the end, which applies them to the new
    // contour.
    for (MdCorner& r : corners) {
        if (r.fillet) {
            r.length1 = float(ImageLength(geoMatrix, r.length1, 0));
        } else if (r.vertex % 2 == 0) {
            // At vertices 0 and 2 the next side runs along the width and the previous one along
            // the height; at 1 and 3 it is the other way round.
            r.length1 = float(ImageLength(geoMatrix, r.length1, 0));
            r.length2 = float(ImageLength(geoMatrix, 0, r.length2));
        } else {
            r.length1 = float(ImageLength(geoMatrix, 0, r.length1));
            r.length2 = float(ImageLength(geoMatrix, r.length2, 0));
        }
    }
    MbCartPoint o = origin;
    o.Transform(geoMatrix);
    MbDirection d = direction;
    d.Transform(geoMatrix);
    // ImageLength gives no sign, so the old one is put back.
    double h = std::copysign(ImageLength(geoMatrix, 0, height), height);
    const double w = std::copysign(ImageLength(geoMatrix, width, 0), width);
    // The height is laid off along the perpendicular of direction, which does not follow a mirror.
    // Mirroring y on a rectangle along x leaves direction unchanged, so a height of 5 must become
    // -5.
    if (geoMatrix.IsLeft()) h = -h;
    Init(o, h, w, d);
}

// A shift changes neither sizes nor direction, so only the origin follows the contour and no
// rebuild is needed.
void MdGeoRectangle::MoveVect(const MbVector& v) {
    MdCurveWithPolygon::MoveVect(v);
    origin = origin + v;
}

void MdGeoRectangle::Read(reader& in, MdGeoRectangle* obj) {
    MdGeoContour::Read(in, obj);
    in >> obj->height >> obj->width >> obj->origin.x >> obj->origin.y >> obj->direction.x >> obj->direction.y;
    // A rectangle has 4 vertices by definition, so no count is stored and 4 is the limit for
    // corner records.
    obj->ReadCorners(in, 4);
}

void MdGeoRectangle::Write(writer& out, const MdGeoRectangle* obj) {
    MdGeoContour::Write(out, obj);
    out << obj->height << obj->width << obj->origin.x << obj->origin.y << obj->direction.x
        << obj->direction.y;
    obj->WriteCorners(out);
}
