#pragma once
// Regular polygons (object type 12) and rectangles (11): contour objects
// that keep the numbers their contour is built from and a list of corner
// treatments, a fillet or a chamfer per vertex.
//
// The contour is remade from the parameters by Init, and the corner list is
// then applied record by record; a treatment that no longer fits on its
// sides is skipped and kept for the next build. Vertices are numbered from 0
// in the order they are built (counter-clockwise for a polygon).
//
// Stream forms, after the contour object's:
//   MdGeoRegularPolygon  i16 side count (3 to 48), f64 centre x, y, f64
//                        radius, f64 direction x, y, u8 described, corners
//   MdGeoRectangle       f64 height, f64 width, f64 origin x, y, f64
//                        direction x, y, corners
//   corners              u32 count; per record i16 vertex, u8 fillet, f32
//                        length1, f32 length2. Reading keeps the records
//                        read before the stream failed.
// A side count outside 3 to 48 or a corner of a vertex the shape does not
// have is refused as bad format: both choose sides and segments.
#include "drawing/shapes/contour_obj.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_placement.h"
#include "storage/containers/sarray.h"

struct MdCorner {
    int32_t vertex = 0;
    uint8_t fillet = 0; // 1 rounded by an arc, 0 cut by a chamfer
    // Fillet: the radius (both). Chamfer: length1 is cut from the side to the
    // next vertex, length2 from the side from the previous one.
    float length1 = 0.0f;
    float length2 = 0.0f;
};

// The corner list shared by both shapes: at most one record per vertex, in
// descending order of vertex.
class MdCornerList {
public:
    // A record from the arguments (a fillet's length2 is its length1); one
    // for the same vertex is overwritten.
    void SetNewCorner(int vertex, double length1, double length2, bool fillet);
    // length1 of the previous vertex's record and length2 of the next one's
    // (vertices taken cyclically among count), 0 where none; a fillet's value
    // is multiplied by filletFactor.
    void GetNeighbourParameters(int vertex, int count, double filletFactor, double& previousUse,
                                double& nextUse) const;
    const SArray<MdCorner>& Corners() const { return corners; }

    // Reads the list; a vertex outside 0 .. vertices - 1 is bad format.
    void ReadCorners(reader& in, int vertices);
    void WriteCorners(writer& out) const;

    SArray<MdCorner> corners;
};

class MdGeoRegularPolygon : public MdGeoContour, public MdCornerList {
public:
    explicit MdGeoRegularPolygon(const WsStyleId& style);
    MdGeoRegularPolygon(const MdGeoRegularPolygon& other);
    explicit MdGeoRegularPolygon(TapeInit init);

    PrObject* Duplicate() const override { return new MdGeoRegularPolygon(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_RegularPolygon; }
    bool IsDegenerate() override;
    // The contour and the parameters together; no rebuild.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void MoveVect(const MbVector& v) override;

    // About the centre, the first vertex (described: the first side's
    // middle) towards point. False, nothing changed, for a side count outside
    // 3 to 48 or a radius below 2^-23.
    bool Init(int sides, const MbCartPoint& centre, double radius, const MbCartPoint& point, bool described);
    // On the side p1-p2, to its left; p1 is the first vertex unless described.
    bool Init(int sides, const MbCartPoint& p1, const MbCartPoint& p2, bool described);
    double GetSide() const;
    // The first vertex and the sine and cosine of the step angle; false
    // (point = centre) for fewer than 3 sides or no radius.
    bool GetFirstPoint(MbCartPoint& point, double& sinStep, double& cosStep) const;
    void GetCornerPoints(SArray<MbCartPoint>& points) const;
    void GetParameters(int& sides, MbCartPoint& centre, double& radius, MbCartPoint& point,
                       bool& described) const;
    void GetPlace(MbPlacement& place) const;
    // The half-lengths of the axes of symmetry along and across direction;
    // false for an odd side count.
    bool GetParametersForAxes(MbPlacement& place, double& alongAxis, double& acrossAxis) const;
    // Applies the corner list to the present contour.
    void ResetCorners();
    void GetNeighbourParameters(int vertex, double& previousUse, double& nextUse) const;
    // The nearest vertex (ties to the lower number); -1 without vertices.
    int FindNearestCorner(const MbCartPoint& point) const;

    static void Read(reader& in, MdGeoRegularPolygon* obj);
    static void Write(writer& out, const MdGeoRegularPolygon* obj);

    int sideCount = 0;
    MbCartPoint centre;
    double radius = 0.0;
    MbDirection direction;
    uint8_t described = 0;

private:
    // The contour through the vertices, then the corners.
    void Build();
};

class MdGeoRectangle : public MdGeoContour, public MdCornerList {
public:
    explicit MdGeoRectangle(const WsStyleId& style);
    MdGeoRectangle(const MdGeoRectangle& other);
    explicit MdGeoRectangle(TapeInit init);

    PrObject* Duplicate() const override { return new MdGeoRectangle(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Rectangle; }
    // Rebuilt from the transformed parameters; a mirror negates the height.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void MoveVect(const MbVector& v) override;

    // Sets the parameters as given and rebuilds.
    void Init(const MbCartPoint& origin, double height, double width, const MbDirection& direction);
    void GetCornerPoints(MbCartPoint* points) const;
    void GetParameters(MbPlacement& place, double& height, double& width) const;
    void GetParameters(MbCartPoint& first, MbCartPoint& opposite, double& height, double& width) const;
    void ResetCorners();
    void GetNeighbourParameters(int vertex, double& previousUse, double& nextUse) const;
    int FindNearestCorner(const MbCartPoint& point) const;

    static void Read(reader& in, MdGeoRectangle* obj);
    static void Write(writer& out, const MdGeoRectangle* obj);

    double height = 0.0;
    double width = 0.0;
    MbCartPoint origin;
    MbDirection direction;
};
