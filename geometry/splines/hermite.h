#pragma once

// MbHermit: the piecewise cubic Hermite curve through points carrying node
// parameters t0 < t1 < ... < t_nSplines.
//
// Span i runs from point i to point (i + 1) mod count over [t_i, t_(i+1)];
// a closed curve has one node more than points, its last span returning to
// point 0. The derivatives at the span ends are not stored: each is
// estimated when the span is first evaluated, by central differences of the
// neighbouring points, or at the ends of an open curve by the given end
// direction (its sign following the chord, its length the chord's per unit
// parameter) or by the natural condition (zero second derivative). The data
// of the span last evaluated is cached, keyed by its index in evalParam.
//
// Stream record, after the point-curve body:
//   int      nSplines (4 bytes from version 0x05100000 on, else 2)
//   versions above 0x05900053:
//     (nSplines + 1) x f64 nodes, 2 x f64 start tangent, 2 x f64 end tangent
//   older: nothing more; their point array holds every point twice and is
//     thinned, the nodes read as 0, 1, ..., nSplines.
// The tangent flags are not stored: an open curve reads a tangent as given
// when it is longer than paramEpsilon. A span count that does not fit the
// points, or nodes that do not increase, read back as an empty curve.

#include "geometry/splines/poly_curve.h"

class MbHermit : public MbPolyCurve {
public:
    // Streams above this version store the nodes and the end tangents.
    static constexpr uint32_t kNodesVersion = 0x05900053;

    MbHermit() = default;
    explicit MbHermit(TapeInit init) : MbPolyCurve(init) {}
    // The span cache is not copied.
    MbHermit(const MbHermit& other);
    MbHermit(const SArray<MbCartPoint>& pts, bool isClosed, const MbVector& dirStart, const MbVector& dirEnd);
    MbHermit(const SArray<MbCartPoint>& pts, const SArray<double>& nodes, bool isClosed,
             const MbVector& dirStart, const MbVector& dirEnd);
    // The open curve p1, p2 over the nodes 0, 1.
    MbHermit(const MbCartPoint& p1, const MbCartPoint& p2);
    ~MbHermit() override = default;

    // Chord-length nodes mapped onto [0, nSplines]; the end directions (open
    // curves only) count when longer than paramEpsilon.
    void Init(const SArray<MbCartPoint>& pts, bool isClosed, const MbVector& dirStart,
              const MbVector& dirEnd);
    // The given nodes; chord-length ones when their count does not fit or
    // they do not increase.
    void Init(const SArray<MbCartPoint>& pts, const SArray<double>& nodes, bool isClosed,
              const MbVector& dirStart, const MbVector& dirEnd);
    // Assignment; the cached length and box of other are kept.
    void Init(const MbHermit& other);

    int GetNSplines() const { return nSplines; }
    const SArray<double>& GetNodes() const { return nodeParams; }
    bool HasStartTangent() const { return hasStartTangent; }
    bool HasEndTangent() const { return hasEndTangent; }
    const MbVector& GetStartTangent() const { return startTangent; }
    const MbVector& GetEndTangent() const { return endTangent; }

    // The span to the left of t: at a node t_k (k > 0) span k - 1.
    int GetIndex(double t) const;
    // Normalises t; the span (points i1, i2, nodes ta, tb) and the local
    // weights w1 = 1 at ta, w2 = 1 at tb. False for a curve without spans.
    bool LocalCoordinate(double& t, int& i1, int& i2, double& w1, double& w2, double& ta, double& tb) const;
    // The four Hermite basis values (or derivatives) multiplying A, B, TA, TB.
    static void ParamPoint(double w1, double w2, double ta, double tb, double* basis);
    static void ParamFirst(double w1, double w2, double ta, double tb, double* basis);
    static void ParamSecond(double w1, double w2, double ta, double tb, double* basis);
    static void ParamThird(double ta, double tb, double* basis);
    // Fills the span cache for the span from point i1 to point i2.
    void CalculateCurve(int i1, int i2, double ta, double tb) const;

    // The piece t1..t2 into out (open, the nodes of this curve, the end
    // tangents at the cuts); false for an empty piece of an open curve.
    bool Break(MbHermit& out, double t1, double t2) const;

    // --- the Hermite curve's own slots ---------------------------------------------
    virtual void Rotate(const MbCartPoint& centre, const MbDirection& dir);
    // A new contour of one cubic Bezier NURBS per span, each on [0, 1]; null
    // without spans. The caller owns it. Defined beside the contour
    // (geometry/contours/contour_conversions.cpp).
    virtual MbCurve2D* NurbsContour() const;
    // The point nearest to p (the first on ties); -1 without points.
    virtual int GetNearPointIndex(const MbCartPoint& p) const;
    using MbPolyCurve::InsertPoint;
    // Inserts p at the parameter t (wrapped into the range when closed), or
    // replaces the point of a node within paramRegion of t.
    virtual void InsertPoint(double t, const MbCartPoint& p);
    // The parameters of the spans on both sides of point i.
    virtual void GetRuleInterval(int i, double& t1, double& t2) const;

    // --- curve protocol ---------------------------------------------------------------
    int IsA() const override { return ct_Hermit; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbHermit(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    double GetTMax() const override;
    double GetTMin() const override { return nodeParams.Count() > 0 ? nodeParams[0] : 0.0; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void Inverse() override;
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    // Every node, kind 2.
    bool GetBreakInfo(MbBreakInfo& info) const override;
    // The exact order-4 NURBS through the nodes with their derivatives; false
    // for an empty curve. The piece form cuts t1..t2 (sense < 1 reversed).
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    // Null when the piece is empty.
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    // The nearest point over every segment, each bounded by the hull of its
    // Bezier poles.
    double PointProjection(const MbCartPoint& p) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;

    void GetPoint(int i, MbCartPoint& p) const override;
    void Rebuild() override;
    // Closing adds a closing node, opening drops it.
    void SetClosed(bool c) override;
    void RemovePoint(int i) override;
    void AddPoint(const MbCartPoint& p) override;
    void InsertPoint(int i, const MbCartPoint& p) override;
    void ChangePoint(int i, const MbCartPoint& p) override;

    static void Read(reader& in, MbHermit* hermit);
    static void Write(writer& out, const MbHermit* hermit);

private:
    // The result of one evaluation: basis (by fill) times the span cache.
    template <class Fill>
    MbVector Evaluate(double& t, Fill fill, bool& ok) const;
    // Chord length, never below paramRegion.
    static double Chord(const MbCartPoint& a, const MbCartPoint& b);
    // Chord-length nodes for the current points and closed flag.
    void ChordNodes();
    // The end directions (open curves), flags cleared first.
    void SetTangents(const MbVector& dirStart, const MbVector& dirEnd);
    // Nodes 0, 1, ... for a curve of at most one span whose nodes are missing.
    void StartNodes();
    // Whether the counts and nodes describe a curve that can be evaluated.
    bool Usable() const;
    // Whether the span count fits the points and the nodes increase.
    bool Consistent() const;
    const MbCartPoint& Pt(int i) const { return points[uint32_t(i)]; }
    double Nd(int i) const { return nodeParams[uint32_t(i)]; }

    int nSplines = 0;
    SArray<double> nodeParams{0, 4};
    bool hasStartTangent = false;
    bool hasEndTangent = false;
    MbVector startTangent;
    MbVector endTangent;
    mutable MbCartPoint spanStart;
    mutable MbCartPoint spanEnd;
    mutable MbVector spanStartDer;
    mutable MbVector spanEndDer;
};
