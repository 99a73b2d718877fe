#pragma once

// The suite's 3D services that the drawing preparation stands on, on Linux:
// a model read from a STEP file, the projections its 3D window lists, the
// hidden-line projection of its solids and their sections.
//
// Everything here speaks in plain numbers: a 3D placement is an origin and
// three axes, a projected edge is a line, a circle, an ellipse or a B-spline
// in the 2D frame of the plane it was projected on. The drawing preparation
// turns those into its own kernel curves.

#include <memory>
#include <string>
#include <vector>

namespace suite {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct Point2 {
    double x = 0.0, y = 0.0;
};

// A plane placement: the origin, the plane's axes x and y, and z = x × y, the
// direction towards the viewer (the view looks along -z).
struct Placement3D {
    Vec3 origin;
    Vec3 x{1.0, 0.0, 0.0};
    Vec3 y{0.0, 1.0, 0.0};
    Vec3 z{0.0, 0.0, 1.0};
};

// One projected edge in the 2D frame of a plane.
struct Edge2D {
    enum Kind { Line, Circle, Ellipse, BSpline };
    Kind kind = Line;
    // Line: from p1 to p2.
    Point2 p1, p2;
    // Circle and ellipse: centre and axes (y may be on the left of x: the
    // curve then runs clockwise); radius, or the semi-axes a along x and b
    // along y; the parameter range t1 < t2, a whole turn for a closed edge.
    Point2 centre;
    Point2 axisX{1.0, 0.0}, axisY{0.0, 1.0};
    double a = 0.0, b = 0.0;
    double t1 = 0.0, t2 = 0.0;
    bool closed = false;
    // B-spline: degree, poles, weights (empty when not rational), knots with
    // their multiplicities repeated, periodic flag.
    int degree = 0;
    std::vector<Point2> poles;
    std::vector<double> weights;
    std::vector<double> knots;
    bool periodic = false;
};

// Where the hidden-line projection puts each class of edges.
struct ProjectedEdges {
    std::vector<Edge2D> visible, hidden, transition, hiddenTransition;
};

// A piece of a projected edge of a cut view: its whole projection, the piece
// as visible or hidden, and whether the edge is a smooth transition.
struct EdgeVestige {
    Edge2D whole;
    bool visible = true;
    bool transition = false;
};

// The loops of one solid's cut faces.
struct CutContour {
    int number = 0; // the solid's place in the lump list, from 1
    std::vector<std::vector<Edge2D>> loops;
};

struct SectionResult {
    std::vector<CutContour> contours;
    std::vector<EdgeVestige> vestiges;
};

// A simple solid: a box of size (a, b, c) from its corner `at`; a cylinder of
// radius r and height c on the z axis through `at`; a box with a blind hole of
// radius r and depth d bored along y from its back face (y = b) through the
// middle of that face; a box whose four edges along z are rounded with r.
struct Primitive {
    enum Kind { Box, Cylinder, HoledBox, FilletBox };
    Kind kind = Box;
    Vec3 at;
    double a = 0.0, b = 0.0, c = 0.0;
    double r = 0.0, d = 0.0;
};

class Model3D {
public:
    ~Model3D();
    Model3D(const Model3D&) = delete;
    Model3D& operator=(const Model3D&) = delete;

    // The model of a STEP file; null with a message in error when the file
    // does not read or holds no solid.
    static std::unique_ptr<Model3D> ReadStep(const std::string& path, std::string* error = nullptr);
    // Writes simple solids as one STEP file, for tests and tools; false when
    // the file cannot be written.
    static bool WriteStep(const std::string& path, const std::vector<struct Primitive>& solids);

    int SolidCount() const;
    // The model's name: its file's name without folder and extension, in the
    // system's code page.
    std::string Name() const;
    bool IsAssembly() const { return SolidCount() > 1; }
    // An assembly has an exploded arrangement of its solids.
    bool HasExplodedView() const { return IsAssembly(); }

    // The projection planes the 3D window lists: 0 is not offered, 1 front
    // (looking along +y, z up), 2 back, 3 top, 4 bottom, 5 left, 6 right,
    // 7 isometric. Names in the system's code page.
    static int ProjectionCount() { return 8; }
    static void ProjectionNames(std::vector<std::string>& names);
    static bool GetProjectionParameters(int number, Placement3D& place, std::string* name);

    // Hidden-line projection of the solids (exploded on request) onto the
    // plane. With removeHidden false every edge counts as visible. Classes
    // whose want flag is false are left empty.
    void DetachVisibleLines(const Placement3D& place, bool exploded, bool removeHidden, bool wantHidden,
                            bool wantTransition, bool wantHiddenTransition, ProjectedEdges& out) const;

    // Sections along a cut line drawn in the plane's 2D frame: the cutting
    // surface is the line extruded along the view direction. The section is
    // seen along the arrows (to the right of the first segment's direction,
    // or to its left when arrowsLeft), on the plane of the first segment;
    // `sectionPlace` receives that plane. A cut also projects the model less
    // its part on the arrows' tail side. False when the line is unusable or
    // nothing is cut.
    bool Section(const Placement3D& place, const std::vector<Point2>& cutLine, bool arrowsLeft, bool cut,
                 SectionResult& out, Placement3D* sectionPlace = nullptr) const;

    struct Impl;

private:
    explicit Model3D(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace suite
