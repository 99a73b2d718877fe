#pragma once
// The drawing's parametric curves with every coordinate registered in a
// model, for the geometric constraints' tests.
#include <memory>
#include <vector>

#include "drawing/constraints/param_model.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace constraints_test {

class Scene {
public:
    // Takes the object, makes its parametric coordinates and registers every
    // used one (auxiliary ones, index -2, stay out).
    template <class T>
    T& Add(T* obj) {
        if (auto* curve = dynamic_cast<TaCurve*>(static_cast<MdViewObj*>(obj))) MakeParCoords(*curve);
        return Take(obj);
    }
    TaAuxLine& Line(double theta, double d) {
        auto& line = Add(new TaAuxLine(MbCartPoint(0, 0), 0.0, nullptr));
        Coord(line, 0).SetValue(theta);
        Coord(line, 1).SetValue(d);
        return line;
    }
    MdGeoLineSeg& Seg(const MbCartPoint& s, const MbCartPoint& e) { return Add(NewSegment(s, e)); }
    MdGeoCircle& Circle(const MbCartPoint& c, double r) {
        return Add(new MdGeoCircle(c, r, kSegStyle, nullptr));
    }
    MdGeoArc& Arc(const MbCartPoint& c, double r, double t1, double t2) {
        return Add(new MdGeoArc(MbArc(c, r, t1, t2, 1), kSegStyle));
    }
    MdGeoEllipse& Ellipse(double a, double b, const MbCartPoint& c, double angle) {
        return Add(new MdGeoEllipse(MbEllipse(a, b, c, angle), kSegStyle, nullptr));
    }
    // A cubic NURBS spline over the control points; control point `without`
    // (when given) has no parametric point.
    MdGeoPolyCurve& Spline(std::initializer_list<MbCartPoint> points, int without = -1) {
        SArray<MbCartPoint> pts;
        for (const MbCartPoint& p : points) pts.Add(p);
        auto* spline = new MdGeoPolyCurve(*new MbNurbs(4, pts, false), kSegStyle);
        if (without < 0) return Add(spline);
        RPArray<Constraint> made;
        for (int k = 0; k < int(pts.Count()); ++k)
            if (k != without) spline->GetOrCreateParPoint(k, &made);
        for (Constraint* c : made) delete c;
        return Take(spline);
    }
    // The i-th used coordinate of an object.
    static ParCoord& Coord(MdViewObj& obj, int i) {
        ParCoordList used;
        obj.GetUsedCoords(&used);
        return *used[uint32_t(i)];
    }
    std::size_t N() const { return model.Count(); }

    // Declared before the objects, it goes after them: they leave their
    // registered coordinates to it.
    ParamModel model;

private:
    // Takes the object and registers every used coordinate.
    template <class T>
    T& Take(T* obj) {
        objs_.emplace_back(obj);
        ParCoordList used;
        obj->GetUsedCoords(&used);
        for (ParCoord* c : used)
            if (c->GetIndex() == -1) model.Register(*c);
        return *obj;
    }

    std::vector<std::unique_ptr<MdViewObj>> objs_;
};

} // namespace constraints_test
