#pragma once
// The painters: how a curve and a line style become pen moves.
//
// A painter holds a current and a target point and moves the pen through its
// own virtual operations (GoUp, GoDn for points in object coordinates,
// GoToPaperPoint for points on paper). GrBaseLinesegPainter walks a dash
// pattern along a path in paper millimetres: at every change between stroke
// and gap the pen is lifted or lowered, and the pictures of the pattern are
// drawn where the walk passes their anchors. GrBaseCurvePainter carries the
// walk to every kernel curve, from the curve's approximation or from the
// polygon cache of its drawing object. The geometric and annotation painters
// map the protocol to the current drawing tool (GrDraw::Tool); the extent
// calculator maps it to a rectangle.
//
// The walk state of a painter is reused from one path to the next, so
// painting is not reentrant: one pass at a time on the GUI thread.
#include <cstdint>
#include <vector>

#include "drawing/model/dash.h"
#include "geometry/curves/mb_cart_point.h"
#include "gui/values/values.h"
#include "storage/containers/sarray.h"

class GDC;
class MbCurve2D;
class MbLineSeg;
class MbPolyCurve;
class MdDrawPolygon;
class WsStyleId;
struct MdCalcGabData;

// A stretch of a segment that stays undrawn: start and end parameters.
struct MdHidePair {
    double t1 = 0.0;
    double t2 = 0.0;
};

// The last few path points in paper coordinates, from which pictures on
// curved paths take their direction.
class GrCurvePointsStack {
public:
    explicit GrCurvePointsStack(const MbCartPoint& start) : previous(start), current(start) {}
    GrCurvePointsStack(const GrCurvePointsStack&) = delete;
    GrCurvePointsStack& operator=(const GrCurvePointsStack&) = delete;
    ~GrCurvePointsStack() {
        delete older;
        delete next;
    }

    // Records the next path point and the one after it (null: unknown).
    void Push(const MbCartPoint& point, const MbCartPoint* nextPoint);
    // The direction of the path at a point near the latest points, along the
    // circle through three of them; false when there is no such circle.
    bool GetDirection(const MbCartPoint& at, MbDirection& result) const;

    MbCartPoint* older = nullptr;
    MbCartPoint previous;
    MbCartPoint current;
    MbCartPoint* next = nullptr;
};

// The state of a pattern walk.
class GrPainterData {
public:
    GrPainterData() = default;
    GrPainterData(const GrPainterData&) = delete;
    GrPainterData& operator=(const GrPainterData&) = delete;
    ~GrPainterData() { delete pointsStack; }

    // Element 0, in its stroke, nothing walked, no path length.
    void Init(GrDashCurveData& dash);
    // To the next part (stroke or gap) of the pattern, forward or backward.
    void NextPart(bool forward);
    // Advances the pattern by a length without drawing.
    void Skip(double length, bool forward);
    // Turns the walk round inside the current part.
    void Reverse();
    // A points stack for curved paths whose pattern has pictures.
    void CreatePointsStack(const MbCurve2D& curve, const MbCartPoint& start);
    // The length of the current part.
    double PartLength() const;

    GrCurvePointsStack* pointsStack = nullptr; // owned
    GrDashCurveData* pattern = nullptr;
    uint32_t element = 0;
    bool inStroke = true;
    double rest = 0.0;
    double runInElement = 0.0;
    double runTotal = 0.0;
    double pathLength = 0.0;
    bool unbounded = true;
    // Where along the path the last picture was drawn (it is drawn once even
    // when its anchor lies on the border of two steps).
    double lastPictureAt = -1.0;
};

class GrBaseLinesegPainter {
public:
    GrBaseLinesegPainter() = default;
    GrBaseLinesegPainter(const GrBaseLinesegPainter&) = delete;
    GrBaseLinesegPainter& operator=(const GrBaseLinesegPainter&) = delete;
    virtual ~GrBaseLinesegPainter() { delete data_; }

    // ---- the protocol ----
    // True: styles are drawn solid.
    virtual bool SimplifyDrawing() const = 0;
    // Move (GoUp) or draw (GoDn) to the current point, in object coordinates.
    virtual void GoUp() {}
    virtual void GoDn() {}
    virtual void PointToPaper(MbCartPoint&) const {}
    virtual void PPtoLP(double x, double y, double& lx, double& ly) const = 0;
    // Move or draw to the current point, in paper coordinates.
    virtual void GoToPaperPoint(bool down) {
        if (down)
            GoDn();
        else
            GoUp();
    }
    virtual double GetSumScale() const = 0;
    // The context pictures are filled into; null: nothing is filled.
    virtual GDC* GetDrawDC() const = 0;

    // ---- segments ----
    void PutLineSeg(const WsStyleId& style, const MbLineSeg& seg, const SArray<MdHidePair>* pairs = nullptr);
    void PutContLineSeg(const MbCartPoint& p1, const MbCartPoint& p2);
    void PutContLineSeg(const MbLineSeg& seg);
    void PutContLineSeg(const MbLineSeg& seg, const SArray<MdHidePair>& pairs);
    void PutNoncontLineSeg(GrDashCurveData& dash, const MbLineSeg& seg);
    void PutNoncontLineSeg(GrDashCurveData& dash, const MbLineSeg& seg, const SArray<MdHidePair>& pairs);
    // Whether the pattern would look solid on the current output.
    bool PossibleSolidDrawing(const GrDashCurveData& dash) const;
    bool DistanceMorePixels(double distance, double limit, const double* x0 = nullptr,
                            const double* y0 = nullptr) const;

    // ---- the walk ----
    GrPainterData& Begin(GrDashCurveData& dash);
    void Step(GrPainterData& data, double length, bool forward);
    void CheckDrawPicture(GrPainterData& data, double step);
    void DrawPicture(const GrCurveFontPicture& picture, double distance, const GrCurvePointsStack* stack);
    // Stretches the strokes so that the pattern fits the path length.
    static void CorrectPartLen(GrDashCurveData& dash, double length, bool closed);

    MbCartPoint current;
    MbCartPoint target;
    // 0 painting; 1 extent calculation (pictures are walked, not filled).
    int32_t mode = 0;

protected:
    GrPainterData* data_ = nullptr; // owned

private:
    void FillPicture(const GrCurveFontPicture& picture, const class MbMatrix& m);
};

class GrBaseCurvePainter : public GrBaseLinesegPainter {
public:
    // Paper millimetres per object unit.
    virtual double GetCurScale() const = 0;
    // An object point as a rounded logical point.
    virtual void XYtoLP(double x, double y, Point_<long>& p) const = 0;

    void PutCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon);
    void PutContCurve(const MbCurve2D& curve, MdDrawPolygon* polygon);
    void PutNoncontCurve(GrDashCurveData& dash, const MbCurve2D& curve, MdDrawPolygon* polygon);
    void PutPartOfSpline(const MbPolyCurve& spline, double t1, double t2);

    // Half a device pixel in object units.
    double Sag() const;

protected:
    // Draws a solid curve as cubic Bezier pieces when the output takes
    // curves; false when it is to be drawn as a polyline.
    virtual bool PutBeziers(const MbCurve2D&) { return false; }

private:
    // Brings the cache to the sag; false when it holds no points.
    bool RefreshPolygon(const MbCurve2D& curve, MdDrawPolygon& polygon, double sag);
};

// While one is alive, the tool painters gather their pen moves into
// polylines; the outermost one draws them when it ends.
class GrPaintBatch {
public:
    GrPaintBatch();
    ~GrPaintBatch();
    GrPaintBatch(const GrPaintBatch&) = delete;
    GrPaintBatch& operator=(const GrPaintBatch&) = delete;
    // Draws what is gathered now.
    static void Flush();
};

// The dash patterns the painters walk are counted for each object and for
// each page; a stretch that would take either count past its cap is drawn
// solid, so that no object (hide pairs and axes multiply its stretches) and
// no page walks patterns without end.
class GrPatternBudget {
public:
    // The caps: 200,000 patterns an object, 10 million a page.
    static double perObject;
    static double perPage;

    // A new page: both counts start again.
    static void BeginPage();
    // While one is alive, the painter calls count against one object; without
    // one, each outermost painter call is an object of its own.
    class Object {
    public:
        Object();
        ~Object();
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;
    };
    // Counts the patterns of a stretch (against the page too when painting);
    // false, counting nothing, when they would pass a cap.
    static bool Take(double patterns, bool painting);
    // Called when an outermost painter call begins.
    static void PainterCall();
};

// Cubic Bezier pieces of a curve that is an affine image of a circular arc
// parametrised by its angle (arcs, circles, ellipses and their arcs), in the
// curve's coordinates: the first point, then three points a piece. The
// pieces keep within `sag` of the curve; false when the curve is not of that
// kind or would need too many pieces.
bool ArcBeziers(const MbCurve2D& curve, double sag, std::vector<MbCartPoint>& points);

// Rounds a logical coordinate half away from zero into the 32-bit range
// (not a number gives 0).
long RoundToLong(double v);

// The painter of geometric objects: model coordinates through the tool's
// geometry matrix stack.
class GrGeoCurvePainter : public GrBaseCurvePainter {
public:
    bool SimplifyDrawing() const override;
    void GoUp() override { CurrentTo(false); }
    void GoDn() override { CurrentTo(true); }
    void PointToPaper(MbCartPoint& p) const override;
    void PPtoLP(double x, double y, double& lx, double& ly) const override;
    void GoToPaperPoint(bool down) override;
    double GetSumScale() const override;
    GDC* GetDrawDC() const override;
    double GetCurScale() const override;
    void XYtoLP(double x, double y, Point_<long>& p) const override;

protected:
    // On printers (vector pages) arcs, circles and ellipses go out as curves;
    // on pixels the polyline of half-pixel sag is kept.
    bool PutBeziers(const MbCurve2D& curve) override;
    virtual bool Geometric() const { return true; }
    void PenTo(double lx, double ly, bool down) const;
    // Moves or draws to the current point, in object coordinates.
    void CurrentTo(bool down) const;
};

// The painter of annotation objects: the annotation matrix stack.
class GrAnnCurvePainter : public GrGeoCurvePainter {
protected:
    bool Geometric() const override { return false; }
};

// The two painters through which every curve object paints itself.
class CurvePainters {
public:
    static GrBaseCurvePainter* Geo;
    static GrBaseCurvePainter* Ann;

    static void PutGeoLineSeg(const MbCartPoint& p1, const MbCartPoint& p2);
    static void PutGeoLineSeg(const WsStyleId& style, const MbLineSeg& seg);
    static void PutAnnLineSeg(const MbCartPoint& p1, const MbCartPoint& p2);
    static void PutAnnLineSeg(const WsStyleId& style, const MbLineSeg& seg);
    static void PutContGeoLineSeg(const MbLineSeg& seg);
    static void PutContGeoCurve(const MbCurve2D& curve, MdDrawPolygon* polygon);
    static void PutContAnnCurve(const MbCurve2D& curve, MdDrawPolygon* polygon);
    static void PutGeoCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon);
    static void PutAnnCurve(const WsStyleId& style, const MbCurve2D& curve, MdDrawPolygon* polygon);
    static void PutPartOfSpline(const MbPolyCurve& spline, double t1, double t2);
};

// Walks a styled curve without drawing to find how far the pictures of its
// pattern reach; the extent grows by every pen move.
class GrCurveGabCalculator : public GrBaseCurvePainter {
public:
    GrCurveGabCalculator(MdCalcGabData* data, GrDashCurveData* dash, const MbCurve2D* curve, bool geometric);

    bool SimplifyDrawing() const override { return false; }
    void GoUp() override { Extend(); }
    void GoDn() override { Extend(); }
    void PointToPaper(MbCartPoint& p) const override;
    void PPtoLP(double x, double y, double& lx, double& ly) const override {
        lx = x;
        ly = y;
    }
    void GoToPaperPoint(bool down) override;
    double GetSumScale() const override { return 1.0; }
    GDC* GetDrawDC() const override { return nullptr; }
    double GetCurScale() const override { return 1.0; }
    void XYtoLP(double x, double y, Point_<long>& p) const override;

private:
    void Extend();

    MdCalcGabData* calc_;
    bool geometric_;
    MbCartPoint last_;
};

// Adds the reach of the pictures of the style's pattern along the curve.
void AddPicturesGabarit(const WsStyleId& style, const MbCurve2D& curve, MdCalcGabData& data, bool geometric);
