/*
 * Reads solids from a STEP file and turns them into flat edge descriptions for drawings:
 * projections with hidden lines sorted out, and sections with their cut contours. Reading first
 * scans the file as text, then translates it in a child process and takes back only the solids.
 * The drawing calls let the Open CASCADE kernel compute edges in the frame of a placement;
 * FlatEdge and Describe then reduce them to lines, circles, ellipses or B-splines. The stored
 * solids are filled while reading and only read afterwards. A small writer makes STEP files from
 * simple primitives.
 */
#include "platform/suite/model3d.h"

#include "platform/kernel/files.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BinTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI.hxx>
#include <GeomProjLib.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <gp_Vec2d.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "platform/kernel/child_run.h"
#include "platform/resources/codepage.h"
#include "platform/suite/math3d.h"

double Math3D::paramRegion = 1e-7;
double Math3D::constParamRegion = 1e-6;

namespace suite {

// ReadStep refuses a file without solids, so a model it returns has at least one.
struct Model3D::Impl {
    std::vector<TopoDS_Shape> solids; // with their locations, in file order
    std::string name;
};

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far the exploded arrangement moves each solid from the common centre,
// as a multiple of its offset from that centre.
constexpr double kExplode = 0.5;

gp_Pnt Pnt(const Vec3& v) { return gp_Pnt(v.x, v.y, v.z); }
gp_Dir Dir(const Vec3& v) { return gp_Dir(v.x, v.y, v.z); }
Vec3 V(const gp_XYZ& p) { return Vec3{p.X(), p.Y(), p.Z()}; }

// The y axis of the placement is not passed on: gp_Ax2 derives its own as z cross x. A placement
// must therefore be right-handed, or the kernel's frame differs from the one the caller described.
gp_Ax2 Axes(const Placement3D& p) { return gp_Ax2(Pnt(p.origin), Dir(p.z), Dir(p.x)); }

bool Finite(double v) { return std::isfinite(v); }

Point2 P2(const gp_Pnt2d& p) { return Point2{p.X(), p.Y()}; }

// A spline whose poles lie on one line (a curve seen edge on) as the segment
// between its outermost poles.
bool Straight(const Geom2d_BSplineCurve& spline, Edge2D& out) {
    const int n = spline.NbPoles();
    if (n < 2) return false;
    const gp_Pnt2d first = spline.Pole(1);
    // The pole farthest from the first one sets the direction, as the longest base line gives the
    // smallest error in angle.
    int far = 1;
    double reach = 0.0;
    for (int i = 2; i <= n; ++i) {
        const double d = first.Distance(spline.Pole(i));
        if (d > reach) reach = d, far = i;
    }
    // All poles fall on one point, so there is no direction to test against; the caller keeps the
    // spline as it is.
    if (reach <= 1e-9) return false;
    const gp_Dir2d dir(gp_Vec2d(first, spline.Pole(far)));
    // The tolerance grows with the size of the curve: 1e-7 up to a reach of 1, and 5e-5 at a reach
    // of 500.
    const double tolerance = 1e-7 * std::max(1.0, reach);
    // Both start at 0, the position of the first pole. Poles may also lie behind it: with
    // positions 0, -2 and 5 along the line, lo becomes -2 and hi 5.
    double lo = 0.0, hi = 0.0;
    for (int i = 1; i <= n; ++i) {
        const gp_Vec2d v(first, spline.Pole(i));
        // The direction has unit length, so this cross product is the distance of the pole from
        // the line.
        if (std::fabs(v.Crossed(gp_Vec2d(dir))) > tolerance) return false;
        const double along = v.Dot(gp_Vec2d(dir));
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    out.kind = Edge2D::Line;
    const gp_Pnt2d start = spline.StartPoint(), end = spline.EndPoint();
    const gp_Pnt2d a = first.Translated(gp_Vec2d(dir) * lo), b = first.Translated(gp_Vec2d(dir) * hi);
    // Keep the run of the spline: from the end nearer its start.
    const bool forward = a.Distance(start) + b.Distance(end) <= a.Distance(end) + b.Distance(start);
    out.p1 = P2(forward ? a : b);
    out.p2 = P2(forward ? b : a);
    return true;
}

// A 2D curve on [f, l] as a description; reversed runs it backwards.
bool Describe(const Handle(Geom2d_Curve)& curve, double f, double l, bool reversed, Edge2D& out) {
    // The range comes in separately as f and l, which hold for the basis curve too, so the
    // trimming wrappers can be dropped to see the real kind of curve.
    Handle(Geom2d_Curve) c = curve;
    while (c->IsKind(STANDARD_TYPE(Geom2d_TrimmedCurve)))
        c = Handle(Geom2d_TrimmedCurve)::DownCast(c)->BasisCurve();
    if (!Finite(f) || !Finite(l) || l - f <= 0.0) return false;
    if (c->IsKind(STANDARD_TYPE(Geom2d_Line))) {
        out.kind = Edge2D::Line;
        out.p1 = P2(c->Value(f));
        out.p2 = P2(c->Value(l));
        if (reversed) std::swap(out.p1, out.p2);
        return true;
    }
    // Reversal flips the y axis and negates the range. The point at -t on the flipped axes is the
    // point at t on the old ones, because the cosine stays and the sine changes sign twice. A
    // quarter from 0 to pi/2 becomes -pi/2 to 0 and so starts at its former end.
    auto conic = [&](const gp_Ax22d& pos, double a, double b, Edge2D::Kind kind) {
        out.kind = kind;
        out.centre = P2(pos.Location());
        out.axisX = Point2{pos.XDirection().X(), pos.XDirection().Y()};
        out.axisY = Point2{pos.YDirection().X(), pos.YDirection().Y()};
        out.a = a;
        out.b = b;
        out.t1 = f;
        out.t2 = l;
        // Closed means one full turn of the parameter, within 1e-9; the end points are not
        // compared.
        out.closed = std::fabs((l - f) - 2.0 * kPi) < 1e-9;
        if (reversed) {
            out.axisY = Point2{-out.axisY.x, -out.axisY.y};
            out.t1 = -l;
            out.t2 = -f;
        }
    };
    if (c->IsKind(STANDARD_TYPE(Geom2d_Circle))) {
        Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(c);
        conic(circle->Position(), circle->Radius(), circle->Radius(), Edge2D::Circle);
        return true;
    }
    if (c->IsKind(STANDARD_TYPE(Geom2d_Ellipse))) {
        Handle(Geom2d_Ellipse) e = Handle(Geom2d_Ellipse)::DownCast(c);
        const double a = e->MajorRadius(), b = e->MinorRadius();
        // The limit is relative for large ellipses and absolute below a major radius of 1.
        if (b <= 1e-9 * std::max(1.0, a)) {
            // A circle seen edge on: the stretch of its major axis that the
            // parameter range sweeps.
            const gp_Ax22d& pos = e->Position();
            // Tells whether t, shifted by whole turns, falls in [f, l]: k is the smallest number
            // of turns that brings it to f or beyond. For a range from 1.5 pi to 2.5 pi, t = 0
            // gives k = 1 and 2 pi, which is inside; t = pi gives 3 pi, which is not.
            const auto within = [&](double t) {
                const double k = std::ceil((f - t) / (2.0 * kPi));
                return t + k * 2.0 * kPi <= l;
            };
            // The cosine peaks at 0 and dips at pi. If the range misses such a point, the extreme
            // lies at one of its ends: for 1.5 pi to 2.5 pi, hi is 1 and lo is 0, so half the axis
            // is drawn.
            const double hi = within(0.0) ? 1.0 : std::max(std::cos(f), std::cos(l));
            const double lo = within(kPi) ? -1.0 : std::min(std::cos(f), std::cos(l));
            const gp_Pnt2d o = pos.Location();
            const gp_Dir2d x = pos.XDirection();
            out.kind = Edge2D::Line;
            out.p1 = Point2{o.X() + a * lo * x.X(), o.Y() + a * lo * x.Y()};
            out.p2 = Point2{o.X() + a * hi * x.X(), o.Y() + a * hi * x.Y()};
            if (reversed) std::swap(out.p1, out.p2);
            return true;
        }
        conic(e->Position(), a, b, Edge2D::Ellipse);
        return true;
    }
    // Curves of other kinds become a B-spline of just the stretch from f to l.
    Handle(Geom2d_BSplineCurve) spline =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c, f, l));
    if (spline.IsNull()) return false;
    // A periodic spline leaves out poles and knots that its period implies. Written out in full,
    // the lists below describe the curve by themselves.
    if (spline->IsPeriodic()) spline->SetNotPeriodic();
    if (reversed) spline->Reverse();
    if (Straight(*spline, out)) return true;
    out.kind = Edge2D::BSpline;
    out.degree = spline->Degree();
    out.periodic = false;
    out.poles.clear();
    out.weights.clear();
    out.knots.clear();
    for (int i = 1; i <= spline->NbPoles(); ++i) out.poles.push_back(P2(spline->Pole(i)));
    // An empty weight list stands for a non-rational spline; otherwise there is one weight per
    // pole, in the same order.
    if (spline->IsRational())
        for (int i = 1; i <= spline->NbPoles(); ++i) out.weights.push_back(spline->Weight(i));
    // Knots are written once per multiplicity. A cubic with 4 poles and knots 0 and 1, both of
    // multiplicity 4, gives 8 values, which is poles + degree + 1.
    for (int i = 1; i <= spline->NbKnots(); ++i)
        for (int m = 0; m < spline->Multiplicity(i); ++m) out.knots.push_back(spline->Knot(i));
    return true;
}

// An edge lying in (or to be flattened onto) the plane z = 0 of its own
// coordinates, as a 2D description.
bool FlatEdge(const TopoDS_Edge& edge, Edge2D& out) {
    double f = 0.0, l = 0.0;
    Handle(Geom_Curve) c3 = BRep_Tool::Curve(edge, f, l);
    // An edge can lack a curve in space, such as the degenerate edge at the tip of a cone. It has
    // nothing to draw and is left out by the callers.
    if (c3.IsNull()) return false;
    static const gp_Pln kPlane(gp::XOY());
    // The last argument keeps the parametrisation, so f and l of the edge still mark the same
    // stretch on the flattened curve. Without it they could not be passed on to Describe.
    Handle(Geom_Curve) flat = GeomProjLib::ProjectOnPlane(c3, new Geom_Plane(kPlane), gp::DZ(), true);
    if (flat.IsNull()) return false;
    Handle(Geom2d_Curve) c2 = GeomAPI::To2d(flat, kPlane);
    if (c2.IsNull()) return false;
    // A reversed edge runs against its curve. Passing this on keeps the edges of a loop running
    // head to tail.
    return Describe(c2, f, l, edge.Orientation() == TopAbs_REVERSED, out);
}

void CollectEdges(const TopoDS_Shape& shape, std::vector<Edge2D>& out) {
    // The hidden-line result gives a null shape for a kind of line that does not occur, so this is
    // an ordinary case.
    if (shape.IsNull()) return;
    // The projection's edges are made on the plane: give them their curves
    // in space first.
    BRepLib::BuildCurves3d(shape);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        Edge2D e;
        if (FlatEdge(TopoDS::Edge(it.Current()), e)) out.push_back(e);
    }
}

// The transformation that carries world coordinates into the frame of p.
gp_Trsf IntoFrame(const Placement3D& p) {
    // SetTransformation yields coordinates relative to the frame, not a move to it: with the
    // origin at (10, 0, 0) and unturned axes, the world point (12, 3, 0) becomes (2, 3, 0).
    gp_Trsf t;
    t.SetTransformation(gp_Ax3(Axes(p)));
    return t;
}

// With no shapes the box stays void, and asking a void box for its corners raises a kernel
// exception. Callers must have shapes or catch that.
Bnd_Box Bounds(const std::vector<TopoDS_Shape>& shapes) {
    Bnd_Box box;
    for (const TopoDS_Shape& s : shapes) BRepBndLib::Add(s, box);
    return box;
}

// Sorts the projected edges into the lists of out, adding to what is there. With removeHidden
// false, hidden edges join the visible ones and wantHidden has no effect; hiddenTransition is
// filled only when hidden lines are removed.
void Project(const std::vector<TopoDS_Shape>& shapes, const Placement3D& place, bool removeHidden, bool wantHidden,
             bool wantTransition, bool wantHiddenTransition, ProjectedEdges& out) {
    if (shapes.empty()) return;
    try {
        Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
        // All shapes go into one algorithm, so that they can hide each other and not just
        // themselves.
        for (const TopoDS_Shape& s : shapes) algo->Add(s);
        algo->Projector(HLRAlgo_Projector(Axes(place)));
        // Update projects the shapes and Hide then splits their edges into seen and covered parts,
        // so the order is fixed, with the projector set before both.
        algo->Update();
        algo->Hide();
        HLRBRep_HLRToShape result(algo);
        // Sharp edges and silhouettes come as separate compounds; a cylinder seen from the side
        // has its two long lines only in the second.
        CollectEdges(result.VCompound(), out.visible);
        CollectEdges(result.OutLineVCompound(), out.visible);
        if (!removeHidden) {
            CollectEdges(result.HCompound(), out.visible);
            CollectEdges(result.OutLineHCompound(), out.visible);
        } else if (wantHidden) {
            CollectEdges(result.HCompound(), out.hidden);
            CollectEdges(result.OutLineHCompound(), out.hidden);
        }
        // The Rg1 lines are smooth edges, where two faces meet without a crease, as at the border
        // of a fillet.
        if (wantTransition) {
            CollectEdges(result.Rg1LineVCompound(), out.transition);
            if (!removeHidden) CollectEdges(result.Rg1LineHCompound(), out.transition);
        }
        if (removeHidden && wantHiddenTransition) CollectEdges(result.Rg1LineHCompound(), out.hiddenTransition);
    } catch (const Standard_Failure&) {
        // Half a projection is not kept. This also drops whatever the caller had in out before the
        // call.
        out = ProjectedEdges();
    }
}

TopoDS_Shape MakePrimitive(const Primitive& p) {
    const gp_Pnt at(p.at.x, p.at.y, p.at.z);
    switch (p.kind) {
    case Primitive::Box: return BRepPrimAPI_MakeBox(at, p.a, p.b, p.c).Shape();
    case Primitive::Cylinder: return BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp::DZ()), p.r, p.c).Shape();
    case Primitive::HoledBox: {
        TopoDS_Shape box = BRepPrimAPI_MakeBox(at, p.a, p.b, p.c).Shape();
        // The hole starts in the middle of the face at the far end of Y and runs back towards -Y:
        // a box of 10 by 20 by 6 at the origin has its mouth at (5, 20, 3).
        const gp_Pnt mouth(at.X() + p.a / 2.0, at.Y() + p.b, at.Z() + p.c / 2.0);
        TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(mouth, -gp::DY()), p.r, p.d).Shape();
        return BRepAlgoAPI_Cut(box, hole).Shape();
    }
    case Primitive::FilletBox: {
        TopoDS_Shape box = BRepPrimAPI_MakeBox(at, p.a, p.b, p.c).Shape();
        BRepFilletAPI_MakeFillet fillet(box);
        for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(it.Current());
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(e, v1, v2);
            const gp_Pnt a = BRep_Tool::Pnt(v1), b = BRep_Tool::Pnt(v2);
            // Ends with equal X and Y mean an edge parallel to Z, so only the upright edges are
            // rounded. The explorer meets an edge once for each face it borders; the fillet
            // builder ignores one it already holds.
            if (std::fabs(a.X() - b.X()) < 1e-9 && std::fabs(a.Y() - b.Y()) < 1e-9) fillet.Add(p.r, e);
        }
        return fillet.Shape();
    }
    }
    // An unknown kind gives a null shape, which WriteStep takes as a failure.
    return TopoDS_Shape();
}

} // namespace

// The kernel's reports go nowhere: the caller says what failed.
static void Quiet() {
    // The initialiser of a local static runs once, so later calls cost nothing and printers added
    // afterwards stay in place.
    static const bool done = [] {
        Message::DefaultMessenger()->ChangePrinters().Clear();
        return true;
    }();
    (void)done;
}

Model3D::Model3D(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr can delete an Impl only where the type is complete.
Model3D::~Model3D() = default;

namespace {

// How long reading and translating one STEP file may take.
constexpr int kReadLimitMs = 120000;
constexpr const char kNotStep[] = "the file is not a readable STEP file";
constexpr const char kDamaged[] = "damaged STEP file";

// What makes a STEP file unfit for the kernel's reader, or "" when nothing
// does. Two faults are looked for before the file is handed over:
// - A number beyond the range of doubles (it would read as infinite). The
//   reader takes such a number as it comes and the translator then computes
//   with infinities for minutes.
// - A reference to an entity the file never defines. The reader numbers such
//   references from memory it never set, and the translator then follows
//   whatever that memory holds: it may crash or loop without end.
// Texts, comments, binaries, keywords and enumerations hold neither; a number
// is what the exchange syntax makes of a sign, digits, a point and an
// exponent, and an entity name followed by "=" defines that entity.
std::string PreScanFault(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Failing to open the file is not a fault of its contents; the reader that follows meets the
    // same file and reports it.
    if (!file) return "";
    enum class In { nothing, text, comment, binary, word, entity, afterEntity, enumeration, number };
    // The state, the collected token and the previous character live outside the read loop, so a
    // token may run across two buffers.
    In in = In::nothing;
    std::string number, found;
    // A number longer than this cannot be a sensible coordinate: it is taken
    // as out of range without its digits being kept.
    constexpr std::size_t kLongest = 4096;
    auto endNumber = [&] {
        // strtod sets errno only when something goes wrong, so an old value must be cleared first.
        errno = 0;
        const double value = number.size() < kLongest ? std::strtod(number.c_str(), nullptr) : HUGE_VAL;
        // ERANGE is also set for numbers too small to hold. 1E-400 comes out near zero and passes;
        // 1E400 comes out infinite and is a fault.
        if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0))
            found = "the number " + (number.size() > 40 ? number.substr(0, 40) + "..." : number) +
                    " is beyond the range of the reals";
        number.clear();
        in = In::nothing;
    };
    // Entity names too long for 64 bits all count as one name.
    constexpr std::uint64_t kHugeName = ~std::uint64_t(0);
    std::uint64_t name = 0;
    bool named = false;
    // An entity may be referred to before the line that defines it, so the two sets are compared
    // only after the whole file has been read.
    std::unordered_set<std::uint64_t> defined, referenced;
    char buffer[1 << 16];
    char previous = 0;
    std::size_t got = 0;
    while (found.empty() && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        for (std::size_t i = 0; i < got && found.empty(); previous = buffer[i++]) {
            const char c = buffer[i];
            const bool digit = c >= '0' && c <= '9';
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            // In the cases below, continue means that c belongs to the current token. A break ends
            // the token, and c is then looked at again as the possible start of the next one.
            switch (in) {
            case In::text:
                if (c == '\'') in = In::nothing; // a doubled quote reopens at once
                continue;
            case In::comment:
                if (previous == '*' && c == '/') in = In::nothing, previous = 0;
                continue;
            case In::binary:
                if (c == '"') in = In::nothing;
                continue;
            case In::word:
                // Digits and hyphens stay part of a word, otherwise "ISO-10303-21" would be taken
                // apart into signed numbers.
                if (letter || digit || c == '-') continue;
                break;
            case In::entity:
                if (digit) {
                    const std::uint64_t d = std::uint64_t(c - '0');
                    // The test is made before multiplying, so the value cannot wrap round. Once at
                    // kHugeName it stays there for further digits. Leading zeros vanish, so #007
                    // and #7 are one entity.
                    name = name > (kHugeName - d) / 10 ? kHugeName : name * 10 + d;
                    named = true;
                    continue;
                }
                if (!named) break; // a "#" without digits names nothing: the reader calls it bad syntax
                in = In::afterEntity;
                [[fallthrough]];
            case In::afterEntity:
                // Blanks may stand between a name and its "=", so the decision waits for the next
                // other character: "#12 = " defines, "#12," refers.
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
                (c == '=' ? defined : referenced).insert(name);
                break;
            case In::enumeration:
                if (c == '.') in = In::nothing;
                continue;
            case In::number: {
                const char last = number.back();
                const bool exponent = number.find_first_of("Ee") != std::string::npos;
                // Takes digits, one point before the exponent, one exponent letter, and a sign
                // only right after that letter. "1.5E-3" is one number, while in "1.5-3" the minus
                // sign ends the first.
                if (digit || (c == '.' && number.find('.') == std::string::npos && !exponent) ||
                    ((c == 'E' || c == 'e') && !exponent) ||
                    ((c == '+' || c == '-') && (last == 'E' || last == 'e'))) {
                    // Further digits are dropped, but the length stays at the limit, which is how
                    // endNumber knows the number was too long.
                    if (number.size() < kLongest) number += c;
                    continue;
                }
                endNumber();
                break;
            }
            case In::nothing: break;
            }
            in = In::nothing;
            if (c == '\'')
                in = In::text;
            else if (c == '"')
                in = In::binary;
            else if (c == '*' && previous == '/')
                in = In::comment;
            else if (c == '#')
                in = In::entity, name = 0, named = false;
            else if (letter || c == '!')
                in = In::word;
            else if (c == '.' && i + 1 < got &&
                     ((buffer[i + 1] >= 'A' && buffer[i + 1] <= 'Z') ||
                      (buffer[i + 1] >= 'a' && buffer[i + 1] <= 'z')))
                in = In::enumeration;
            else if (digit || c == '+' || c == '-' || c == '.')
                in = In::number, number.assign(1, c);
        }
    if (found.empty() && in == In::number) endNumber();
    // A name at the very end of the file has no "=" after it and so counts as a reference.
    if ((in == In::entity && named) || in == In::afterEntity) referenced.insert(name);
    std::fclose(file);
    if (!found.empty()) return found;
    std::uint64_t unresolved = 0;
    bool any = false;
    // The smallest missing name is reported, so the message does not depend on the order of the
    // set. kHugeName is the largest value and appears only when no other name is missing.
    for (std::uint64_t n : referenced)
        if (!defined.count(n) && (!any || n < unresolved)) unresolved = n, any = true;
    if (!any) return "";
    return unresolved == kHugeName ? std::string("an entity name is too long")
                                   : "the entity #" + std::to_string(unresolved) + " is referred to but never defined";
}

} // namespace

// Checks run from cheap to costly: can the file be read, does its text hold a known fault, and
// only then the translation. A failure returns null and puts the reason in error, if one was
// given.
std::unique_ptr<Model3D> Model3D::ReadStep(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<Model3D>();
    };
    if (plat::FileFault fault = plat::CheckReadableHostFile(path); fault != plat::FileFault::none)
        return fail(plat::FileFaultText(fault));
    if (std::string fault = PreScanFault(path); !fault.empty()) return fail(std::string(kDamaged) + ": " + fault);
    Quiet();
    // The kernel's STEP translator follows entity references without asking
    // whether they resolve: a damaged file makes it dereference null handles.
    // It reads and translates in a child process, which hands the solids back
    // in the kernel's binary shape stream.
    plat::ChildRun run = plat::RunInChild(
        [&path](std::string& out) {
            // Caught inside the child, a kernel exception comes back as an ordinary refusal with a
            // text.
            try {
                STEPControl_Reader reader;
                if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
                    out = kNotStep;
                    return false;
                }
                reader.TransferRoots();
                const TopoDS_Shape shape = reader.OneShape();
                BRep_Builder builder;
                TopoDS_Compound solids;
                builder.MakeCompound(solids);
                // Only solids are handed back; loose faces and curves are dropped. The explorer
                // applies the locations of the enclosing assemblies, so a nested structure becomes
                // a flat list with the parts still in place.
                for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) builder.Add(solids, it.Current());
                std::ostringstream stream(std::ios::binary);
                // Triangles and normals are left out of the stream, as the drawing code works on
                // the exact geometry.
                BinTools::Write(solids, stream, false, false, BinTools_FormatVersion_CURRENT);
                if (!stream) return false;
                out = stream.str();
                return true;
            } catch (const Standard_Failure&) {
                out = kNotStep;
                return false;
            }
        },
        kReadLimitMs);
    switch (run.end) {
    case plat::ChildRun::Done: break;
    // A refusal without a text, as when the stream could not be written, falls back to the general
    // message.
    case plat::ChildRun::Refused: return fail(run.output.empty() ? kNotStep : run.output);
    case plat::ChildRun::Crashed: return fail(kDamaged);
    case plat::ChildRun::TimedOut:
        return fail(std::string(kDamaged) + ": reading it took longer than " + std::to_string(kReadLimitMs / 1000) +
                    " s");
    case plat::ChildRun::NotRun: return fail("no process could be started to read the file");
    }
    auto impl = std::make_unique<Impl>();
    try {
        std::istringstream stream(run.output, std::ios::binary);
        TopoDS_Shape solids;
        BinTools::Read(solids, stream);
        if (!solids.IsNull())
            for (TopoDS_Iterator it(solids); it.More(); it.Next()) impl->solids.push_back(it.Value());
    } catch (const Standard_Failure&) {
        return fail(kDamaged);
    }
    if (impl->solids.empty()) return fail("the file holds no solid");
    // The stem drops the folder and the last extension only: "parts/gear.v2.stp" gives "gear.v2".
    impl->name = plat::Utf8ToCodePage(std::filesystem::path(path).stem().string());
    return std::unique_ptr<Model3D>(new Model3D(std::move(impl)));
}

// The primitives are gathered in one compound and transferred together. One that cannot be built
// ends the call before the file is touched.
bool Model3D::WriteStep(const std::string& path, const std::vector<Primitive>& solids) {
    Quiet();
    try {
        BRep_Builder builder;
        TopoDS_Compound all;
        builder.MakeCompound(all);
        for (const Primitive& p : solids) {
            TopoDS_Shape s = MakePrimitive(p);
            if (s.IsNull()) return false;
            builder.Add(all, s);
        }
        STEPControl_Writer writer;
        // The setting belongs to the STEP controller, which the writer sets up when it is made. It
        // must therefore come after the writer and before the transfer that uses it.
        Interface_Static::SetCVal("write.step.schema", "AP214IS");
        if (writer.Transfer(all, STEPControl_AsIs) != IFSelect_RetDone) return false;
        // The writer keeps no reason of its own when a write fails: it
        // writes to memory, and the file layer's write of that to the file
        // leaves the system's error of a failure as the last error.
        return plat::WriteKeepingReason(path, [&writer](const std::string& name) {
            return writer.Write(name.c_str()) == IFSelect_RetDone;
        });
    } catch (const Standard_Failure&) {
        return false;
    }
}

int Model3D::SolidCount() const { return int(impl_->solids.size()); }

std::string Model3D::Name() const { return impl_->name; }

void Model3D::ProjectionNames(std::vector<std::string>& names) {
    names.clear();
    std::string name;
    Placement3D p;
    // Entry 0 is an empty name, so that names[i] belongs to projection number i.
    names.push_back("");
    for (int i = 1; i < ProjectionCount(); ++i) {
        GetProjectionParameters(i, p, &name);
        names.push_back(name);
    }
}

bool Model3D::GetProjectionParameters(int number, Placement3D& place, std::string* name) {
    struct View {
        const char* name;
        Vec3 x, y, z;
    };
    static const double s = 1.0 / std::sqrt(3.0);
    // Isometric: seen from the front, right and top; z stays upright.
    static const Vec3 isoZ{s, -s, s};
    // Perpendicular to isoZ, since -1 - 1 + 2 = 0, and of unit length, since 1 + 1 + 4 = 6
    // explains the root. With isoX it forms a right-handed frame.
    static const Vec3 isoY = [] {
        const double k = 1.0 / std::sqrt(6.0);
        return Vec3{-k, k, 2.0 * k};
    }();
    static const Vec3 isoX{1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0), 0.0};
    // Rows follow the projection numbers, starting at 1. x points right on the page, y up and z
    // towards the viewer, with y = z cross x in each row; Axes relies on this, as it drops y.
    static const View views[] = {
        {"Спереди", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {"Сзади", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"Сверху", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {"Снизу", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {"Слева", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},  {"Справа", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"Изометрия", isoX, isoY, isoZ},
    };
    if (number < 1 || number >= ProjectionCount()) return false;
    // Seven rows serve the numbers 1 to 7, so ProjectionCount must not exceed 8 unless a row is
    // added.
    const View& v = views[number - 1];
    place = Placement3D{Vec3{}, v.x, v.y, v.z};
    if (name) *name = plat::Utf8ToCodePage(v.name);
    return true;
}

namespace {

// Moves solids away from the common centre in proportion to their distance from it: one whose
// centre is 100 away moves by a further 50. Solids centred on the common centre stay put, and a
// single solid is returned unmoved.
std::vector<TopoDS_Shape> Lumps(const std::vector<TopoDS_Shape>& solids, bool exploded) {
    if (!exploded || solids.size() < 2) return solids;
    Bnd_Box all = Bounds(solids);
    double x0, y0, z0, x1, y1, z1;
    all.Get(x0, y0, z0, x1, y1, z1);
    const gp_XYZ centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    std::vector<TopoDS_Shape> out;
    for (const TopoDS_Shape& s : solids) {
        Bnd_Box b;
        BRepBndLib::Add(s, b);
        b.Get(x0, y0, z0, x1, y1, z1);
        const gp_XYZ own((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
        gp_Trsf move;
        move.SetTranslation(gp_Vec((own - centre) * kExplode));
        // Moved returns a shape with a new location and shared geometry, so the stored solids keep
        // their places.
        out.push_back(s.Moved(TopLoc_Location(move)));
    }
    return out;
}

} // namespace

void Model3D::DetachVisibleLines(const Placement3D& place, bool exploded, bool removeHidden, bool wantHidden,
                                 bool wantTransition, bool wantHiddenTransition, ProjectedEdges& out) const {
    Project(Lumps(impl_->solids, exploded), place, removeHidden, wantHidden, wantTransition, wantHiddenTransition,
            out);
}

// Fails with an empty result when the line has fewer than two points, a coordinate that is not
// finite or a first segment without length, and also when the line cuts no solid.
bool Model3D::Section(const Placement3D& place, const std::vector<Point2>& cutLine, bool arrowsLeft, bool cut,
                      SectionResult& out, Placement3D* sectionPlace) const {
    out = SectionResult();
    if (cutLine.size() < 2) return false;
    for (const Point2& p : cutLine)
        if (!Finite(p.x) || !Finite(p.y)) return false;
    const double dx = cutLine[1].x - cutLine[0].x, dy = cutLine[1].y - cutLine[0].y;
    const double len = std::hypot(dx, dy);
    // The first segment gives the section plane its direction and is divided by its length below.
    if (!(len > 1e-9)) return false;
    const gp_Pnt o = Pnt(place.origin);
    const gp_Vec px(place.x.x, place.x.y, place.x.z), py(place.y.x, place.y.y, place.y.z);
    const gp_Vec pz(place.z.x, place.z.y, place.z.z);
    // Carries a point of the drawing into space: the origin plus its coordinates along the x and y
    // axes of the placement.
    auto on = [&](const Point2& p) { return o.Translated(px * p.x + py * p.y); };

    try {
        const Bnd_Box box = Bounds(impl_->solids);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        // The diagonal plus 1 stays above zero even for a tiny model. Adding the distance to its
        // middle lets the surface reach past the model on both sides: with a diagonal of 10 and a
        // middle 20 away, far is 31 long and the surface 62 deep.
        const double D = std::hypot(x1 - x0, y1 - y0, z1 - z0) + 1.0;
        const gp_Pnt middle((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
        const gp_Vec far = pz * (D + o.Distance(middle));

        // The cutting surface: the line drawn in the plane, extruded along the
        // view direction through the whole model.
        BRepBuilderAPI_MakePolygon polygon;
        for (const Point2& p : cutLine) polygon.Add(on(p).Translated(-far));
        if (!polygon.IsDone()) return false;
        TopoDS_Shape surface = BRepPrimAPI_MakePrism(polygon.Wire(), far * 2.0).Shape();

        // The section plane: through the first segment, seen along the arrows.
        const gp_Dir d3(px * (dx / len) + py * (dy / len));
        // The segment's direction turned clockwise on the drawing: a line drawn to the right has
        // its right side pointing down, along -y.
        const gp_Vec right = px * (dy / len) - py * (dx / len);
        const gp_Dir sight = arrowsLeft ? gp_Dir(-right) : gp_Dir(right);
        Placement3D sp;
        sp.origin = V(on(cutLine[0]).XYZ());
        const gp_Dir sz = -sight;
        gp_Dir sx, sy;
        // The axis nearer to the cut line follows it and is turned to point up or right, so the
        // section does not stand on its head when the line is drawn the other way. The remaining
        // axis comes from a cross product that keeps the frame right-handed. A line at exactly 45
        // degrees counts as upright.
        if (std::fabs(dy) >= std::fabs(dx)) {
            sy = dy > 0 ? d3 : -d3;
            sx = sy.Crossed(sz);
        } else {
            sx = dx > 0 ? d3 : -d3;
            sy = sz.Crossed(sx);
        }
        sp.x = V(sx.XYZ());
        sp.y = V(sy.XYZ());
        sp.z = V(sz.XYZ());
        // Written before the cutting starts, so the caller gets the placement even if no contour
        // is found.
        if (sectionPlace) *sectionPlace = sp;
        const gp_Trsf into = IntoFrame(sp);

        int number = 0;
        for (const TopoDS_Shape& solid : impl_->solids) {
            // Counted for solids that are not cut as well, so the number of a contour is the
            // position of its solid in the model, from 1.
            ++number;
            // The last argument puts off the computation, so that approximation can be switched on
            // before Build.
            BRepAlgoAPI_Section section(solid, surface, false);
            section.Approximation(true);
            section.Build();
            if (!section.IsDone()) continue;
            Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape();
            for (TopExp_Explorer it(section.Shape(), TopAbs_EDGE); it.More(); it.Next()) edges->Append(it.Current());
            if (edges->IsEmpty()) continue;
            Handle(TopTools_HSequenceOfShape) wires;
            // The section yields loose edges. They are joined where their ends lie within 1e-6 of
            // each other, whether or not they share a vertex.
            ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, false, wires);
            CutContour contour;
            contour.number = number;
            for (int w = 1; w <= wires->Length(); ++w) {
                // In the frame of the section the plane of the first segment is z = 0, which is
                // where FlatEdge flattens. Parts cut by later segments of a bent line are
                // projected onto that plane.
                const TopoDS_Wire wire = TopoDS::Wire(BRepBuilderAPI_Transform(wires->Value(w), into, true).Shape());
                std::vector<Edge2D> loop;
                // This explorer follows the wire from edge to edge, so the loop holds its edges in
                // the order they connect.
                for (BRepTools_WireExplorer it(wire); it.More(); it.Next()) {
                    Edge2D e;
                    if (FlatEdge(it.Current(), e)) loop.push_back(e);
                }
                if (!loop.empty()) contour.loops.push_back(std::move(loop));
            }
            if (!contour.loops.empty()) out.contours.push_back(std::move(contour));
        }
        if (out.contours.empty()) return false;

        if (cut) {
            // The model less what lies on the arrows' tail side of the plane.
            const gp_Dir tail = sz;
            const gp_Dir bx = d3;
            const gp_Dir by = tail.Crossed(bx);
            // The box sits with its base on the section plane and is centred on the start of the
            // cut line: if far is 31 long, it spans 31 to each side along the plane and 31 towards
            // the viewer.
            const gp_Pnt corner = on(cutLine[0]).Translated(gp_Vec(bx) * -far.Magnitude() - gp_Vec(by) * far.Magnitude());
            TopoDS_Shape halfSpace =
                BRepPrimAPI_MakeBox(gp_Ax2(corner, tail, bx), 2.0 * far.Magnitude(), 2.0 * far.Magnitude(),
                                    far.Magnitude())
                    .Shape();
            std::vector<TopoDS_Shape> rest;
            for (const TopoDS_Shape& solid : impl_->solids) {
                BRepAlgoAPI_Cut remain(solid, halfSpace);
                // A solid whose cut fails is missing from the view behind the plane, but its
                // contour stays in the result.
                if (remain.IsDone() && !remain.Shape().IsNull()) rest.push_back(remain.Shape());
            }
            ProjectedEdges seen;
            // With all kinds asked for, the four lists come back separate, and the calls below
            // turn each into its own pair of flags.
            Project(rest, sp, true, true, true, true, seen);
            auto add = [&](const std::vector<Edge2D>& list, bool visible, bool transition) {
                for (const Edge2D& e : list) out.vestiges.push_back(EdgeVestige{e, visible, transition});
            };
            add(seen.visible, true, false);
            add(seen.hidden, false, false);
            add(seen.transition, true, true);
            add(seen.hiddenTransition, false, true);
        }
    } catch (const Standard_Failure&) {
        // Contours found before the failure are dropped too, so false goes with an empty result.
        out = SectionResult();
        return false;
    }
    return true;
}

} // namespace suite
