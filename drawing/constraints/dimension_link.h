#pragma once
// What the driving dimension constraints read of the dimension objects.
//
// The dimension objects live above the constraints (drawing/dimensions); each
// kind implements the interface of its kind next to the drawing-object
// protocol, from which the constraints also use GetObjType, GetUsedCoords and
// GetOrCreateParPoint (with a null collection: the existing point or null).
// A constraint holds its dimension as a drawing object and refuses, when it
// reads one, an object that does not implement the interface of its kind.
class MbCurve2D;
class MdViewObj;
class ParCoord;

// A linear dimension: points 0 and 1 are the measured points; a dimension
// between two objects also has point 2, which fixes with point 0 the line to
// which the distance of point 1 is measured.
class LinDimensionLink {
public:
    virtual ~LinDimensionLink() = default;
    // Flag bit 0: the straight distance between the points is measured.
    virtual bool IsStraightDistance() const = 0;
    // Whether the dimension is one between two objects.
    virtual bool IsBetweenTwoObjects() const = 0;
    // The direction coordinate (angle of the dimension line in radians,
    // solver index -2); with create false the existing one or null.
    virtual ParCoord* GetOrCreateParamDir(bool create) = 0;
};

// A radius or diameter dimension (object type 22 is the diameter).
class CircleDimensionLink {
public:
    virtual ~CircleDimensionLink() = default;
    // The radius coordinate of the dimensioned circle or arc; with a null
    // collection the existing one, or null.
    virtual ParCoord* GetParamRadius(void* constraints) = 0;
};

// An angular dimension (object type 21 is the angular break dimension).
class AngDimensionLink {
public:
    virtual ~AngDimensionLink() = default;
    // The kernel curve of the dimension-line arc: a trimmed curve from t1 to
    // t2; null when there is none.
    virtual const MbCurve2D* GetDimLineCurve() = 0;
    // Base line 1 (index 0) or 2 (index 1): a parametric line segment whose
    // points 0 and 1 are its start and end; null when missing.
    virtual MdViewObj* GetBaseLine(int index) = 0;
    // Bit 0 for base line 1, bit 1 for base line 2: set, the line runs from
    // its start to its end; clear, the reverse.
    virtual unsigned char GetBaseLineFlags() const = 0;
};

// An ordinate dimension: point 0 the origin, point 1 the measured point.
class OrdinateDimensionLink {
public:
    virtual ~OrdinateDimensionLink() = default;
};
