// z5sample: writes drawings through the 2D view module's own writer.
//
//   z5sample FILE.zdr               the demonstration drawing (A3)
//   z5sample --objects N FILE.zdr   the benchmark drawing of N objects (A1)
//   z5sample [--layouts LIB] [--pages N] FILE.zdw
//                                   the demonstration text document (three
//                                   text pages unless N is given) with the
//                                   forms of the layout library LIB (the
//                                   standard "zorven.lyt" when not given)
//
// The benchmark drawing's objects: benchmark_drawing.h; the text document:
// text_document.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "drawing/annotations/cut_line.h"
#include "drawing/annotations/leader.h"
#include "drawing/annotations/remote_element.h"
#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/rough_sign.h"
#include "drawing/annotations/tolerance_frame.h"
#include "drawing/annotations/view_pointer.h"
#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/arc_dim.h"
#include "drawing/dimensions/break_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/dimensions/ordinate_dim.h"
#include "drawing/model/objects_list.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/point_obj.h"
#include "drawing/symbols/hatch.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "documents/doc_info.h"
#include "documents/doc_writer.h"
#include "documents/external_files.h"
#include "system/screen_options.h"
#include "text/documents/te_edit_doc.h"
#include "tools/cli.h"
#include "tools/z5sample/benchmark_drawing.h"
#include "viewmodules/view2d/zsp_document.h"
#include "tools/z5sample/specification.h"
#include "tools/z5sample/text_document.h"
#include "tools/z5tolmake/iso286.h"
#include "viewmodules/view2d/sample_curves.h"
#include "viewmodules/view2d/zdr_document.h"

namespace {

void Add(ZdrView& view, MdViewObj* obj) { view.GetObjects().Add(*obj, view); }

void Segment(ZdrView& view, double x1, double y1, double x2, double y2) {
    Add(view, NewSampleSegment(MbCartPoint(x1, y1), MbCartPoint(x2, y2)));
}

void Rectangle(ZdrView& view, double x1, double y1, double x2, double y2) {
    Segment(view, x1, y1, x2, y1);
    Segment(view, x2, y1, x2, y2);
    Segment(view, x2, y2, x1, y2);
    Segment(view, x1, y2, x1, y1);
}

// A free text at the sheet point (Windows Cyrillic), of the drawing-text kind
// or another.
void Text(ZdrView& view, double x, double y, const char* text, int kind = 1) {
    Add(view, new TaText(MbPlacement(MbCartPoint(x, y), MbVector(1, 0), MbVector(0, 1)), false, kind, text));
}

// A leader at origin with one branch to the model point tip, rebuilt.
MdBaseLeader* Leader(ZdrView& view, MdBaseLeader* leader, const MbCartPoint& origin, const MbCartPoint& tip) {
    leader->SetPlacement(MbPlacement(origin, MbVector(1, 0), MbVector(0, 1)));
    SArray<MbCartPoint> points(0, 2);
    points.Add(MbCartPoint());
    points.Add(MbCartPoint(tip.x - origin.x, tip.y - origin.y));
    auto* branch = new MdLeaderBranch(leader->arrowStyle, points, 0);
    branch->tip = tip;
    leader->branches.Add(branch);
    leader->Rebuild(&view);
    return leader;
}

void Leaders(ZdrView& view) {
    auto* plain = new MdLeader(view, WsStyleId(51, WsStyleId::wsOptionStyle));
    plain->SetText(0, new TaText(MbPlacement(), false, 5, "M8"));
    Add(view, Leader(view, plain, MbCartPoint(385, 240), MbCartPoint(365, 206)));
    Add(view, Leader(view, new MdMarkLeader(view), MbCartPoint(398, 165), MbCartPoint(378, 192)));
    Add(view, Leader(view, new MdBrandLeader(view), MbCartPoint(45, 268), MbCartPoint(92, 218)));
    Add(view, Leader(view, new MdChangeLeader(view), MbCartPoint(215, 272), MbCartPoint(240, 222)));
    auto* position = new MdPositionLeader(view);
    position->SetPos(2);
    Add(view, Leader(view, position, MbCartPoint(188, 268), MbCartPoint(147, 218)));
}

void RemoteElementAndCutLine(ZdrView& view, const MbCartPoint& flange, const MbCartPoint& nut) {
    auto* remote = new MdRemoteElement(view);
    remote->radius = 24;
    remote->SetPlacement(MbPlacement(nut, MbVector(1, 0), MbVector(0, 1)));
    const MbCartPoint knee(nut.x - 48, nut.y + 24);
    remote->SetShelfPosition(&knee, &view);
    Add(view, remote);
    auto* cut = new MdCutLine(&view);
    // Its designations (the 10 mm cut-line style) stay inside the frame.
    cut->AddPoint(MbCartPoint(flange.x - 70, flange.y));
    cut->AddPoint(MbCartPoint(flange.x + 70, flange.y));
    Add(view, cut);
}

// A hatch of the style over the rectangle (x1, y1)-(x2, y2), its outline
// drawn beside it.
void RectHatch(ZdrView& view, uint16_t style, float step, float angle, float width, double x1, double y1, double x2,
               double y2) {
    auto* hatch = new MdHatch(view, GrHatchNumbData(WsStyleId(style, WsStyleId::wsOptionStyle), step, angle, width,
                                                    nullptr, kFreeColor, style == 14));
    const MbCartPoint p[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int i = 0; i < 4; ++i)
        hatch->AddBoundary(*new MdGeoLineSeg(MbLineSeg(p[i], p[(i + 1) % 4]),
                                             WsStyleId(0, WsStyleId::wsOptionStyle), nullptr),
                           true);
    hatch->Rebuild(true);
    Add(view, hatch);
    Rectangle(view, x1, y1, x2, y2);
}

// A closed circle as a contour of two half arcs.
MbContour* CircleContour(const MbCartPoint& c, double r) {
    auto* contour = new MbContour;
    contour->AddSegment(new MbArc(c, r, 0.0, M_PI, 1));
    contour->AddSegment(new MbArc(c, r, M_PI, 2 * M_PI, 1));
    return contour;
}

// Hatches of four styles (plain lines, a band along the boundary, concentric
// arcs, the stone pattern) and a colour-fill ring round the flange's bore.
void Hatches(ZdrView& view, const MbCartPoint& flange) {
    RectHatch(view, 0, 3, 45, 0, 205, 102, 238, 135);
    RectHatch(view, 7, 2, 45, 3, 205, 66, 238, 97);
    RectHatch(view, 13, 4, 0, 0, 368, 102, 408, 135);
    RectHatch(view, 14, 1, 40, 0, 368, 66, 408, 97);
    auto* ring = new MdHatch(view, 0x00C8A000ul);
    ring->FillArea().assContours.Add(CircleContour(flange, 45));
    ring->FillArea().assContours.Add(CircleContour(flange, 30));
    ring->FillArea().contoursDerived = false; // stored with the hatch
    ring->Rebuild(true);
    Add(view, ring);
}

// An A3 sheet: the frame and a title block with its texts, and a flange seen
// from the front (circles of the rim, the bore and the bolt holes) with a
// slotted lever beside it, which a view pointer "A" looks at from the right.
// A linear dimension between two model points with its line through where.
void LinearDimension(ZdrView& view, const MbCartPoint& p1, const MbCartPoint& p2, MbCartPoint where,
                     const char* fit) {
    auto* dim = new MdLinDim(view, fit);
    Add(view, dim);
    dim->BaseInit(p1, p2);
    dim->InitDimLineAndText(where);
}

// The other dimension kinds, bound to the curves they measure: a diameter of
// the bore, a radius and an arc length of the lever's ends, a stepped radius
// of the rim, the angle of a bolt hole's radial line from the horizontal
// centre line (full and as a break dimension), a break dimension on the
// lever's upper edge and a level mark on the rim's top.
void OtherDimensions(ZdrView& view, MdGeoLineSeg& axis, MdGeoLineSeg& edge, MdGeoCircle& bore,
                     MdGeoCircle& rim, MdGeoArc& leftEnd, MdGeoArc& rightEnd) {
    const MbCartPoint c = bore.circle.centre;
    const auto polar = [](const MbCartPoint& o, double degrees, double r) {
        return MbCartPoint(o.x + r * std::cos(degrees * M_PI / 180), o.y + r * std::sin(degrees * M_PI / 180));
    };
    auto* radial = static_cast<MdGeoLineSeg*>(NewSampleSegment(c, polar(c, 60, 55)));
    Add(view, radial);

    auto* diameter = new MdDiamDim(&view, "H7");
    Add(view, diameter);
    diameter->SetBaseCurve(&bore, true);
    const MbCartPoint onBore = polar(c, 225, 20);
    diameter->ConstructAllPrimitives(&view, &onBore, nullptr);

    auto* radius = new MdRadiusDim(&view, "");
    Add(view, radius);
    radius->SetBaseCurve(&leftEnd, true);
    const MbCartPoint onLeft = polar(leftEnd.arc.Circle().centre, 200, 40);
    radius->ConstructAllPrimitives(&view, &onLeft, nullptr);

    auto* stepped = new MdRadBreakDim(&view, "");
    Add(view, stepped);
    stepped->SetBaseCurve(&rim, true);
    const MbCartPoint onRim = polar(c, 135, 80);
    stepped->ConstructAllPrimitives(&view, &onRim, nullptr);

    auto* length = new MdArcDim(&view);
    Add(view, length);
    length->InitFromArc(&view, rightEnd.arc, 30, false);
    length->SetBaseCurve(&rightEnd, false);

    const double r = 92;
    auto* angle = new MdAngDim(&view, true);
    Add(view, angle);
    angle->baseSegment1 = &axis;
    angle->baseSegment2 = radial;
    // The editor's choice of sense: counter-clockwise.
    arc_text::DimArc(*angle)->Init(MbCartPoint(), 0.0, 0.1, r, false);
    angle->InitFromBaseCurves(nullptr, &r);
    const double r2 = 102;
    auto* half = new MdAngBreakDim(&view);
    Add(view, half);
    half->baseSegment1 = &axis;
    half->baseSegment2 = radial;
    arc_text::DimArc(*half)->Init(MbCartPoint(), 0.0, 0.1, r2, false);
    half->InitFromBaseCurves(nullptr, &r2);

    auto* broken = new MdLinBreakDim(&view, "");
    Add(view, broken);
    if (MdDimensionTextLine* line = broken->text.FirstLine()) line->SetStrNominal("100");
    broken->text.CalculateTextGabarit(nullptr);
    broken->Init(&edge, MbCartPoint(), MbCartPoint(), MbCartPoint(250, 245));

    auto* level = new MdOrdinateDim(&view);
    Add(view, level);
    level->BaseInit(&view, polar(c, 90, 80), &c);
    level->InitTextPos(&view, MbCartPoint(c.x - 8, c.y + 110));
}

// What the document information shows of the demonstration: its author, a
// comment of two lines, and as its one external file the standard layout
// library of the system folder, when there is one.
void DescribeDemonstration(ZdrDocument& doc) {
    ZorvenDocInfo& info = doc.InfoOrNew();
    info.author = "\xCF\xE5\xF2\xF0\xEE\xE2 \xC8. \xC8.";                                  // "Petrov I. I."
    info.comment.Add(new std::string("\xD4\xEB\xE0\xED\xE5\xF6 \xE8 \xF0\xFB\xF7\xE0\xE3")); // "Flange and lever"
    info.comment.Add(new std::string("\xC4\xE5\xEC\xEE\xED\xF1\xF2\xF0\xE0\xF6\xE8\xFF")); // "Demonstration"
    const std::string layouts = InSystemFolder("zorven.lyt");
    struct stat st;
    if (!layouts.empty() && stat(layouts.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        doc.Libraries().push_back({zdeLayouts, layouts});
}

// fits: a scratch file for the fits library that gives the dimensions their
// deviations; false (nothing drawn) when the library cannot be written there.
bool Demonstration(ZdrDocument& doc, const std::string& fits) {
    if (!WriteQualityLib(fits, Iso286Fits())) return false;
    GrQualityBank::SetLibraryPath(fits);

    ZdrView& view = doc.AddPage("Sheet 1");
    Rectangle(view, 20, 5, 415, 292);
    Rectangle(view, 230, 5, 415, 60);
    for (double y : {15.0, 25.0, 35.0, 45.0}) Segment(view, 230, y, 415, y);
    Segment(view, 300, 5, 300, 60);

    const MbCartPoint c(120, 170);
    auto* rim = static_cast<MdGeoCircle*>(NewSampleCircle(c, 80));
    Add(view, rim);
    auto* bore = static_cast<MdGeoCircle*>(NewSampleCircle(c, 30));
    Add(view, bore);
    Add(view, NewSampleCircle(c, 55));
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        Add(view, NewSampleCircle(MbCartPoint(c.x + 55 * std::cos(a), c.y + 55 * std::sin(a)), 8));
    }
    auto* axis = static_cast<MdGeoLineSeg*>(NewSampleSegment(MbCartPoint(c.x - 95, c.y), MbCartPoint(c.x + 95, c.y)));
    Add(view, axis);
    Segment(view, c.x, c.y - 88, c.x, c.y + 88);

    // The lever: two rounded ends joined by tangent lines.
    const MbCartPoint a(260, 200), b(360, 200);
    auto* leftEnd = static_cast<MdGeoArc*>(NewSampleArc(a, 30, 90, 270));
    Add(view, leftEnd);
    auto* rightEnd = static_cast<MdGeoArc*>(NewSampleArc(b, 20, 270, 90));
    Add(view, rightEnd);
    auto* edge = static_cast<MdGeoLineSeg*>(NewSampleSegment(MbCartPoint(a.x, a.y + 30), MbCartPoint(b.x, b.y + 20)));
    Add(view, edge);
    Segment(view, a.x, a.y - 30, b.x, b.y - 20);
    Add(view, NewSampleCircle(a, 12));
    Add(view, NewSampleCircle(b, 8));

    // Linear dimensions with fits: the lever's centre distance and the
    // flange's rim.
    LinearDimension(view, a, b, MbCartPoint(310, 262), "H7");
    LinearDimension(view, MbCartPoint(c.x - 80, c.y), MbCartPoint(c.x + 80, c.y), MbCartPoint(c.x, 72),
                    "h14");
    OtherDimensions(view, *axis, *edge, *bore, *rim, *leftEnd, *rightEnd);
    GrQualityBank::Drop();
    GrQualityBank::SetLibraryPath("");

    Text(view, 235, 48, "\xD4\xEB\xE0\xED\xE5\xF6");          // "Flange"
    Text(view, 305, 48, "\xCB\xE8\xF1\xF2 1");                // "Sheet 1"
    Text(view, 300, 245, "\xC0", MdViewPointer::kLetterKind); // the view it points to
    auto* pointer = new MdViewPointer(&view);
    MbCartPoint tip(388, 200), tail(410, 200);
    pointer->Init(view, tip, tail, false, true);
    Add(view, pointer);

    // Signs: a roughness sign on the lever's upper edge, a datum sign under
    // its lower edge and a tolerance frame whose arrow points at the bore.
    {
        const double upper = std::atan2(-10.0, 100.0), lower = std::atan2(10.0, 100.0);
        auto* rough = new MdRough(view);
        rough->SetText(1, new TaText(MbPlacement(), false, 3, "Ra 3,2"));
        MbCartPoint onUpper(330, 224);
        rough->InitWithoutBaseCurve(onUpper, upper, true);
        rough->Rebuild(&view);
        Add(view, rough);
        auto* datum = new MdBase(view, "\xC1");
        MbCartPoint onLower(300, 174);
        datum->InitWithoutBaseCurve(onLower, lower + M_PI, true);
        datum->Rebuild(&view);
        Add(view, datum);
        auto* frame = new MdTolerance(view);
        frame->SetPlacement(MbPlacement(MbCartPoint(130, 280), MbVector(1, 0), MbVector(0, 1)));
        auto* branch = new MdToleranceBranch(0, 1, true);
        branch->target = MbCartPoint(120, 200);
        for (const MbCartPoint& p : {MbCartPoint(), MbCartPoint(-10, 0), MbCartPoint(-10, -80)})
            branch->leader.polyline.AddPoint(p);
        frame->branches.Add(branch);
        frame->Rebuild(&view);
        Add(view, frame);
    }

    // A hexagon nut and a rounded cover plate with a break line across it.
    const MbCartPoint nut(70, 38);
    Add(view, NewSamplePolygon(6, nut, 18, MbCartPoint(nut.x + 1, nut.y)));
    Add(view, NewSampleCircle(nut, 9));
    Add(view, NewSampleRoundedRectangle(MbCartPoint(115, 18), 90, 40, 6));
    Add(view, NewSampleSpline({{150, 14}, {158, 28}, {150, 40}, {160, 52}, {152, 62}}));

    // The system symbols: the nine point symbols in a row, and thin
    // annotation segments ending in each terminator, in two columns.
    for (uint16_t i = 0; i < 9; ++i)
        Add(view, new MdAnnPoint(MbCartPoint(250 + 18 * i, 145), WsStyleId(i, WsStyleId::wsOptionStyle)));
    for (uint16_t id = 51; id <= 69; ++id) {
        const int row = (id - 51) % 10, column = (id - 51) / 10;
        const double x = 245 + 85 * column, y = 132 - 6.5 * row;
        auto* seg = new MdAnnLineSeg(WsStyleId(1, WsStyleId::wsOptionStyle), MbCartPoint(x, y),
                                     MbCartPoint(x + 30, y));
        seg->endTerminator = WsStyleId(id, WsStyleId::wsOptionStyle);
        Add(view, seg);
    }

    // A picture right of the point symbols.
    if (MdViewObj* picture = NewSamplePicture(MbCartPoint(320, 160), 60)) Add(view, picture);

    // Leaders of each kind, a remote element round the nut and a cut line
    // across the flange.
    Leaders(view);
    RemoteElementAndCutLine(view, c, nut);
    Hatches(view, c);
    return true;
}

void Benchmark(ZdrDocument& doc, long n) {
    ZdrView& view = doc.AddPage("Sheet 1");
    using z5sample::Primitive;
    for (long i = 0; i < n; ++i) {
        Primitive p = z5sample::BenchmarkPrimitive(i);
        if (p.kind == Primitive::Segment)
            Segment(view, p.x, p.y, p.x2, p.y2);
        else if (p.kind == Primitive::Arc)
            Add(view, NewSampleArc(MbCartPoint(p.x, p.y), p.radius, p.startDegrees, p.endDegrees));
        else
            Add(view, NewSampleCircle(MbCartPoint(p.x, p.y), p.radius));
    }
}

constexpr const char kUsage[] = "usage: z5sample [--objects N] FILE.zdr\n"
                                "       z5sample [--layouts LIB] [--pages N] FILE.zdw\n"
                                "       z5sample [--layouts LIB] FILE.zsp\n"
                                "       z5sample -h | --help\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Names the files that the document written refers to under a changed name:
// it holds file names in code page 1251, which lacks some of their characters.
void ReportUnkeptNames(const char* path, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        std::fprintf(stderr, "z5sample: %s keeps the name %s with '?' for the characters outside code page 1251\n",
                     path, name.c_str());
}

// Writes the document, with the names inside relative to its file.
int WriteDocument(ZorvenDocument& doc, const char* path) {
    ZorvenDocWriter out(doc, path, false, false);
    if (!out.Write(false, true)) return toolcli::ReportUnwritten("z5sample", path);
    ReportUnkeptNames(path, out.UnkeptNames());
    return 0;
}

int WriteTextDocument(const char* path, long pages, const std::string& layouts) {
    std::unique_ptr<TeEditDoc> doc = z5sample::MakeTextDocument(int(pages), layouts);
    return WriteDocument(*doc, path);
}

} // namespace

int main(int argc, char** argv) {
    long objects = -1;
    long pages = 3;
    std::string layouts;
    const char* path = nullptr;
    if (int answer = toolcli::AnswerCommandLine("z5sample", kUsage, "", argc, argv,
                                                {{"--objects", true}, {"--pages", true}, {"--layouts", true}});
        answer >= 0)
        return answer;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--objects") == 0 && i + 1 < argc) {
            char* end = nullptr;
            objects = std::strtol(argv[++i], &end, 10);
            if (!end || *end || objects < 0 || objects > 10000000) return Usage();
        } else if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            char* end = nullptr;
            pages = std::strtol(argv[++i], &end, 10);
            if (!end || *end || pages < 1 || pages > 10000) return Usage();
        } else if (std::strcmp(argv[i], "--layouts") == 0 && i + 1 < argc) {
            layouts = argv[++i];
        } else if (argv[i][0] == '-') {
            // A switch it does not know (or one without its value) names no file.
            return Usage();
        } else if (!path) {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path) return Usage();
    if (EndsWith(path, ".zsp")) {
        if (objects >= 0) return Usage();
        if (!z5sample::MakeSpecification(layouts)->WriteFile(path)) return toolcli::ReportUnwritten("z5sample", path);
        return 0;
    }
    if (EndsWith(path, ".zdw")) return objects >= 0 ? Usage() : WriteTextDocument(path, pages, layouts);
    ZdrDocument doc(sdtSheet, objects >= 0 ? z5sample::kBenchmarkSheetWidth : 420,
                    objects >= 0 ? z5sample::kBenchmarkSheetHeight : 297);
    if (objects >= 0) {
        Benchmark(doc, objects);
    } else {
        // The fits library goes to a private scratch file of the temporary
        // folder: a drawing that would lack its deviations is not written.
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) folder = "/tmp";
        std::string fits = (folder / "z5sample-fits-XXXXXX").string();
        const int scratch = mkstemp(fits.data());
        const bool drawn = scratch >= 0 && close(scratch) == 0 && Demonstration(doc, fits);
        if (scratch >= 0) std::remove(fits.c_str());
        if (!drawn) return toolcli::ReportUnwritten("z5sample", fits);
        DescribeDemonstration(doc);
    }
    return WriteDocument(doc, path);
}
