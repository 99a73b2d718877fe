// The sheet that the preparation builds on the 2D view module's drawing
// document: its views, their editors and hatches, the arrangement, the undo
// history and change bracket, and the .zdr it is saved as.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "drawing/annotations/base_text.h"
#include "drawing/model/objects_list.h"
#include "drawing/symbols/hatch.h"
#include "drawing/symbols/hatch_bank.h"
#include "platform/resources/codepage.h"
#include "predraft/zdr_sheet.h"
#include "tests/predraft/predraft_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/engine/te_line.h"
#include "tools/layouts/layout_library.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "viewmodules/view2d/quiet_reader.h"
#include "viewmodules/view2d/sample_curves.h"

namespace sheet_test {

using namespace predraft_test;
using suite::Model3D;
using suite::Primitive;

namespace {

class NoProgress : public ProjectionProgress {
public:
    void SetCaption(const std::string&) override {}
    void SetGauge(int) override {}
};

// A section of the view along the cut line (front-view plane points).
SectionParameters* AddSection(DraftViewParameters* view, std::initializer_list<MbCartPoint> line, const char* name,
                              const GrHatchNumbData* hatch) {
    auto* s = new SectionParameters(hatch, 0x00FF00);
    s->kind = SectionParameters::kSection;
    PlainView plane;
    s->SetCutLine(NewCut(&plane, line, name));
    view->AddSectionItem(s);
    return s;
}

// The drawing of a file as the view module reads it; null when it does not.
std::unique_ptr<ZdrDocument> ReadDrawing(const std::string& path) {
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    ZdrQuietReader reader(catalog);
    return std::unique_ptr<ZdrDocument>(dynamic_cast<ZdrDocument*>(reader.ReadDocument()));
}

template <class T>
std::vector<T*> ObjectsOf(const MdAbstractView& view) {
    std::vector<T*> found;
    view.GetObjects().ForEach([&](MdViewObj& o) {
        if (auto* t = dynamic_cast<T*>(&o)) found.push_back(t);
    });
    return found;
}

// The view's extent on the sheet.
MbRect OnSheet(ZdrView& view, GrSheetVisualEditor& sheet) {
    MbRect r;
    static_cast<GrSheetViewEditor*>(sheet.GetViewEditor(view.number))->GetSelfGabarit(r, false);
    const MbCartPoint o = view.GetSheetPlacement().GetOrigin();
    return MbRect(r.xmin + o.x, r.ymin + o.y, r.xmax + o.x, r.ymax + o.y);
}

// The model of the solids, written as a STEP file and read back.
std::unique_ptr<Model3D> Solids(const z5test::TempDir& dir, const std::vector<Primitive>& solids) {
    const std::string path = dir.file("solids.step");
    if (!Model3D::WriteStep(path, solids)) return nullptr;
    return Model3D::ReadStep(path);
}

Primitive Box(double a, double b, double c) {
    Primitive p;
    p.kind = Primitive::Box;
    p.a = a, p.b = b, p.c = c;
    return p;
}

// The views' extents on the sheet lie inside the room they were given (the
// sheet, or the room its form leaves them) by the margins and the margins
// apart at least.
void ExpectApartAndInside(const std::vector<MbRect>& placed, GrSheetVisualEditor& sheet, double mx, double my) {
    const MbRect room = sheet.room;
    EXPECT_GE(room.xmin, 0.0);
    EXPECT_GE(room.ymin, 0.0);
    EXPECT_LE(room.xmax, sheet.Document().Width());
    EXPECT_LE(room.ymax, sheet.Document().Height());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GE(placed[i].xmin, room.xmin + mx - 1e-6) << i;
        EXPECT_LE(placed[i].xmax, room.xmax - mx + 1e-6) << i;
        EXPECT_LE(placed[i].ymax, room.ymax - my + 1e-6) << i;
        EXPECT_GE(placed[i].ymin, room.ymin + my - 1e-6) << i;
        for (size_t j = 0; j < i; ++j) {
            const bool apart = placed[i].xmin >= placed[j].xmax + mx - 1e-6 ||
                               placed[j].xmin >= placed[i].xmax + mx - 1e-6 ||
                               placed[i].ymin >= placed[j].ymax + my - 1e-6 ||
                               placed[j].ymin >= placed[i].ymax + my - 1e-6;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
}

// The views' extents together are centred in the room.
void ExpectCentred(const std::vector<MbRect>& placed, const MbRect& room) {
    MbRect whole;
    for (const MbRect& r : placed) whole.Include(r);
    EXPECT_NEAR(whole.xmin + whole.xmax, room.xmin + room.xmax, 1e-6);
    EXPECT_NEAR(whole.ymin + whole.ymax, room.ymin + room.ymax, 1e-6);
}

struct Built {
    explicit Built(int solids) : model(Boxes(dir, solids)), window(model.get()) {}
    explicit Built(const std::vector<Primitive>& solids) : model(Solids(dir, solids)), window(model.get()) {}
    GrSheetVisualEditor* Build(DraftParameters& params, const WsStyleDefinitionContainer* library = nullptr) {
        PrWindow* w = nullptr;
        GrSheetEditor* sheet = nullptr;
        BuildDrawingSheet(&window, &params, library, progress, SheetFactory::Make, &factory, &w, &sheet);
        if (sheet) { EXPECT_EQ(w, sheet->GetFirstWindow()); }
        return static_cast<GrSheetVisualEditor*>(sheet);
    }
    z5test::TempDir dir;
    std::unique_ptr<Model3D> model;
    D3Window window;
    NoProgress progress;
    SheetFactory factory;
};

} // namespace

TEST(PreDraftSheet, ViewsSectionsArrangementUndoAndTheSavedDrawing) {
    Built b(1);
    DraftParameters params;
    params.marginX = 12;
    params.marginY = 7;
    DraftViewParameters* front = params.SelectView(1);
    front->scale = 2.0f;
    AddSection(front, {{10, -5}, {10, 35}}, "Б", nullptr);
    params.SelectView(3);
    WsStyleDefinitionContainer library{"hatch user style library", "", true};
    library.Add(*new GrUserHatchStyleLibDefinition(nullptr, "/styles/user.lhs"), false, WsStyleId::wsLocalStyle);
    GrSheetVisualEditor* sheet = b.Build(params, &library);
    ASSERT_NE(sheet, nullptr);
    // The sheet's hatch definitions are a copy of the library.
    ASSERT_EQ(sheet->hatchDefinitions.Count(), 1u);
    EXPECT_NE(sheet->hatchDefinitions[0], library[0]);

    std::string frontName, topName;
    MbPlacement3D place;
    Model3D::GetProjectionParameters(1, place, &frontName);
    Model3D::GetProjectionParameters(3, place, &topName);
    const auto& views = sheet->Page().views;
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0]->number, 0);
    struct Expect {
        uint8_t number;
        std::string name;
        float scale;
    } expected[] = {{1, frontName, 2.0f}, {2, frontName + " Б", 2.0f}, {3, topName, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i + 1]->number, expected[i].number);
        EXPECT_EQ(views[i + 1]->name, expected[i].name);
        EXPECT_EQ(views[i + 1]->GetScale(), expected[i].scale);
        EXPECT_GT(views[i + 1]->GetObjects().Count(), 0);
    }
    // The front view carries its cut line, the section its title and hatch.
    EXPECT_EQ(ObjectsOf<MdCutLine>(*views[1]).size(), 1u);
    EXPECT_EQ(ObjectsOf<TaText>(*views[2]).size(), 1u);
    EXPECT_EQ(ObjectsOf<MdHatch>(*views[2]).size(), 1u);
    EXPECT_EQ(sheet->updates, (std::vector<std::pair<int, int>>{{10, 9}, {10, 10}}));

    // Arranged: inside the sheet by the margins, apart by them at least.
    std::vector<MbRect> placed;
    for (size_t i = 1; i < views.size(); ++i) placed.push_back(OnSheet(*views[i], *sheet));
    ExpectApartAndInside(placed, *sheet, 12, 7);
    EXPECT_TRUE(sheet->undo.IsEmpty());
    EXPECT_EQ(sheet->changeDepth, 0);
    EXPECT_EQ(sheet->changesClosed, 1);
    EXPECT_EQ(sheet->GetFirstWindow()->posted, std::vector<unsigned>{20026});

    // Saved and read back by the view module.
    const std::string path = b.dir.file("sheet.zdr");
    ASSERT_TRUE(sheet->Save(path));
    auto read = ReadDrawing(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Pages().size(), 1u);
    ASSERT_EQ(read->Pages()[0].views.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        const ZdrView& v = *read->Pages()[0].views[i + 1];
        EXPECT_EQ(v.number, expected[i].number);
        EXPECT_EQ(v.name, expected[i].name);
        EXPECT_EQ(v.GetScale(), expected[i].scale);
        EXPECT_EQ(v.GetObjects().Count(), views[i + 1]->GetObjects().Count());
    }
}

TEST(PreDraftSheet, NoCutLineNoUpdateAndTheViewLimit) {
    Built b(1);
    DraftParameters params;
    for (int n : {1, 3, 5}) params.SelectView(n);
    b.factory.sheets.clear();
    GrSheetVisualEditor* sheet = b.Build(params);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Page().views.size(), 4u);
    EXPECT_TRUE(sheet->updates.empty());

    // A sheet that takes one more view: the first projector's alone.
    GrSheetVisualEditor small(nullptr, nullptr);
    small.viewLimit = 1;
    MdSheetViewParameters p;
    p.number = small.GetNewViewNumber();
    EXPECT_EQ(p.number, 1);
    EXPECT_TRUE(small.PossibleNewView());
    EXPECT_EQ(small.CreateNewView(p, 0), 1u);
    EXPECT_FALSE(small.PossibleNewView());
    p.number = 2;
    EXPECT_EQ(small.CreateNewView(p, 0), 0u);
}

TEST(PreDraftSheet, NewViewsAreRefusedForATakenNumberOrAnUnusableScale) {
    GrSheetVisualEditor sheet(nullptr, nullptr);
    MdSheetViewParameters p;
    p.number = 1;
    p.name = "a";
    ASSERT_EQ(sheet.CreateNewView(p, 0), 1u);
    EXPECT_EQ(sheet.GetNewViewNumber(), 2);
    struct Case {
        uint8_t number;
        double scale;
    } refused[] = {{1, 1.0}, {0, 1.0}, {3, 0.0}, {3, -1.0}, {3, std::nan("")}};
    for (const Case& c : refused) {
        p.number = c.number;
        p.scale = c.scale;
        EXPECT_EQ(sheet.CreateNewView(p, 0), 0u) << int(c.number) << " " << c.scale;
    }
    EXPECT_EQ(sheet.Page().views.size(), 2u);
    EXPECT_EQ(sheet.GetViewEditor(2), nullptr);
}

// A sheet with views of one segment each, of the sizes (mm on the sheet) at
// the scales.
struct SizedView {
    double w, h;
    float scale;
};
void AddViews(GrSheetVisualEditor& sheet, const std::vector<SizedView>& sizes) {
    for (const SizedView& v : sizes) {
        MdSheetViewParameters p;
        p.number = sheet.GetNewViewNumber();
        p.scale = v.scale;
        const unsigned id = sheet.CreateNewView(p, 0);
        ASSERT_NE(id, 0u);
        sheet.GetViewEditor(id)->AddObj(
            NewSampleSegment(MbCartPoint(-5, -5), MbCartPoint(v.w / v.scale - 5, v.h / v.scale - 5)), true, nullptr);
    }
}

// The lower-left corner of a view's extent on the sheet.
MbCartPoint Corner(GrSheetVisualEditor& sheet, unsigned number) {
    const MbRect r = OnSheet(*sheet.FindView(number), sheet);
    return MbCartPoint(r.xmin, r.ymin);
}

// The first view (when none is a front view) is the main one, the others
// in columns beside it, level with its top; when they do not fit there, from
// the room's top; then rows under the main view are taken; else the next
// format. The whole is centred in the room. Margins 10 and 5, no form: the
// room is the sheet.
TEST(PreDraftSheet, TheCompositionIsCentredWithTheOthersBesideTheMainView) {
    struct Case {
        const char* what;
        std::vector<SizedView> views;
        double width, height;
        std::vector<MbCartPoint> corners;
    } cases[] = {
        {"columns level with the main view's top", {{100, 50, 1}, {30, 20, 1}, {20, 10, 1}}, 210, 297,
         {{35, 123.5}, {145, 153.5}, {145, 138.5}}},
        {"centred together", {{100, 50, 1}, {60, 40, 1}}, 210, 297, {{20, 123.5}, {130, 133.5}}},
        {"under the main view", {{180, 50, 1}, {150, 30, 1}}, 210, 297, {{15, 141}, {15, 106}}},
        {"beside it on the next format", {{180, 250, 1}, {100, 100, 1}}, 420, 297, {{65, 23.5}, {255, 173.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        AddViews(sheet, c.views);
        EXPECT_EQ(sheet.undo.Count(), c.views.size());
        sheet.ArrangeViews(true, true, 10, 5);
        EXPECT_DOUBLE_EQ(sheet.Document().Width(), c.width);
        EXPECT_DOUBLE_EQ(sheet.Document().Height(), c.height);
        EXPECT_FALSE(sheet.viewsOverflow);
        EXPECT_FALSE(sheet.marginsShrunk);
        std::vector<MbRect> placed;
        for (unsigned n = 1; n <= c.corners.size(); ++n) {
            EXPECT_NEAR(Corner(sheet, n).x, c.corners[n - 1].x, 1e-6) << n;
            EXPECT_NEAR(Corner(sheet, n).y, c.corners[n - 1].y, 1e-6) << n;
            placed.push_back(OnSheet(*sheet.FindView(n), sheet));
        }
        ExpectApartAndInside(placed, sheet, 10, 5);
        ExpectCentred(placed, sheet.room);
        // Undo keeps the additions until it is cleared.
        sheet.ClearUndo();
        EXPECT_TRUE(sheet.undo.IsEmpty());
    }
}

TEST(PreDraftSheet, TheTitleBlockWritesScalesAsRatios) {
    const struct {
        double scale;
        const char* text;
    } cases[] = {{1, "1:1"},         {0.5, "1:2"},        {2, "2:1"},     {2.5, "2.5:1"},
                 {0.4, "1:2.5"},     {double(0.2f), "1:5"}, {0.001, "1:1000"}, {1e-5, "1:100000"},
                 {1000, "1000:1"},   {0, ""},             {-1, ""},       {std::nan(""), ""}};
    for (const auto& c : cases) EXPECT_EQ(ScaleText(c.scale), c.text) << c.scale;
}

// A4 is upright only, A3 to A0 landscape only; beyond A0 the margins shrink
// first, then the views run past the sheet.
TEST(PreDraftSheet, TheSheetIsTheSmallestIsoFormatThatHoldsTheViews) {
    struct Case {
        SizedView view;
        double width, height;
        bool shrunk, overflow;
    } cases[] = {
        {{100, 50, 1}, 210, 297, false, false},    // A4 upright
        {{150, 250, 1}, 210, 297, false, false},   // A4 upright
        {{250, 100, 1}, 420, 297, false, false},   // too wide for A4: A3 landscape
        {{250, 290, 1}, 594, 420, false, false},   // A3 upright would hold it: A2
        {{500, 300, 1}, 594, 420, false, false},   // A2
        {{700, 500, 1}, 841, 594, false, false},   // A1
        {{1000, 700, 1}, 1189, 841, false, false}, // A0
        {{1180, 100, 1}, 1189, 841, true, false},  // A0 without the margins
        {{1200, 100, 1}, 1189, 841, false, true},  // beyond A0: A0, overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.w);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        AddViews(sheet, {c.view});
        sheet.ArrangeViews(true, true, 10, 5);
        EXPECT_DOUBLE_EQ(sheet.Document().Width(), c.width);
        EXPECT_DOUBLE_EQ(sheet.Document().Height(), c.height);
        EXPECT_EQ(sheet.marginsShrunk, c.shrunk);
        EXPECT_EQ(sheet.viewsOverflow, c.overflow);
        // Centred on the sheet, whatever its size.
        const MbRect r = OnSheet(*sheet.FindView(1), sheet);
        EXPECT_NEAR(r.xmin + r.xmax, c.width, 1e-6);
        EXPECT_NEAR(r.ymin + r.ymax, c.height, 1e-6);
    }
}

// Margins larger than any sheet: A0, the views as far apart as it allows,
// inside it and apart, centred.
TEST(PreDraftSheet, MarginsLargerThanTheSheetShrinkToFitA0) {
    GrSheetVisualEditor sheet(nullptr, nullptr);
    AddViews(sheet, {{50, 50, 1}, {50, 50, 1}, {50, 50, 1}});
    sheet.ArrangeViews(true, true, 2000, 3000);
    EXPECT_DOUBLE_EQ(sheet.Document().Width(), 1189);
    EXPECT_TRUE(sheet.marginsShrunk);
    EXPECT_FALSE(sheet.viewsOverflow);
    std::vector<MbRect> placed;
    for (unsigned n = 1; n <= 3; ++n) placed.push_back(OnSheet(*sheet.FindView(n), sheet));
    ExpectApartAndInside(placed, sheet, 0, 0);
    ExpectCentred(placed, sheet.room);
    // Far apart: the shrunk margins are still wide.
    EXPECT_GT(placed[1].xmin - placed[0].xmax, 100);
}

TEST(PreDraftSheet, AComponentKeepsItsHatchOnEveryView) {
    Built b(2);
    DraftParameters params;
    DraftViewParameters* front = params.SelectView(1);
    GrHatchNumbData first(WsStyleId(0), 3.0f, 45.0f, 0.0f, nullptr, kFreeColor, true);
    GrHatchNumbData second(WsStyleId(0), 5.0f, -45.0f, 0.0f, nullptr, kFreeColor, true);
    // Both cut across both boxes (x 0..20 and 30..50), the second only the
    // second box.
    AddSection(front, {{-5, 4}, {55, 4}}, "А", &first);
    AddSection(front, {{40, -5}, {40, 15}}, "Б", &second);
    GrSheetVisualEditor* sheet = b.Build(params);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Page().views.size(), 4u);
    auto steps = [&](size_t v) {
        std::vector<float> s;
        for (MdHatch* h : ObjectsOf<MdHatch>(*sheet->Page().views[v])) {
            GrHatchNumbData* data = nullptr;
            unsigned long colour = 0;
            h->GetStyleParameters(data, colour);
            s.push_back(data ? data->data.step : 0.0f);
            delete data;
        }
        return s;
    };
    EXPECT_EQ(steps(2), (std::vector<float>{3.0f, 3.0f}));
    // The second box was hatched on the first section: it keeps that hatch.
    EXPECT_EQ(steps(3), (std::vector<float>{3.0f}));
}

// The projection's view among the sheet's, by the name the 3D window gives it.
ZdrView* ViewOf(GrSheetVisualEditor& sheet, int projection) {
    std::string name;
    MbPlacement3D place;
    Model3D::GetProjectionParameters(projection, place, &name);
    for (const auto& v : sheet.Page().views)
        if (v->name == name) return v.get();
    return nullptr;
}

TEST(PreDraftSheet, TheViewsAreAlignedWithTheFrontInFirstOrThirdAngle) {
    Built b({Box(80, 50, 30)});
    ASSERT_TRUE(b.model);
    DraftParameters params;
    params.marginX = 12;
    params.marginY = 7;
    for (int n : {1, 3, 5, 7}) params.SelectView(n);
    GrSheetVisualEditor* sheet = b.Build(params);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->projectionMethod, ProjectionMethod::FirstAngle);
    for (ProjectionMethod method : {ProjectionMethod::FirstAngle, ProjectionMethod::ThirdAngle}) {
        const bool first = method == ProjectionMethod::FirstAngle;
        SCOPED_TRACE(first ? "first angle" : "third angle");
        sheet->projectionMethod = method;
        sheet->ArrangeViews(true, true, 12, 7);
        ZdrView* views[4] = {ViewOf(*sheet, 1), ViewOf(*sheet, 3), ViewOf(*sheet, 5), ViewOf(*sheet, 7)};
        for (ZdrView* v : views) ASSERT_NE(v, nullptr);
        const MbRect front = OnSheet(*views[0], *sheet), top = OnSheet(*views[1], *sheet),
                     left = OnSheet(*views[2], *sheet), iso = OnSheet(*views[3], *sheet);
        EXPECT_NEAR(front.xmax - front.xmin, 80, 1e-6);
        EXPECT_NEAR(front.ymax - front.ymin, 30, 1e-6);
        EXPECT_NEAR(top.ymax - top.ymin, 50, 1e-6);
        EXPECT_NEAR(left.xmax - left.xmin, 50, 1e-6);
        // The top view under (first angle) or over (third) the front, its
        // x-extent the front's; the left view right of it (first) or left.
        EXPECT_NEAR(top.xmin, front.xmin, 1e-6);
        EXPECT_NEAR(top.xmax, front.xmax, 1e-6);
        EXPECT_NEAR(left.ymin, front.ymin, 1e-6);
        EXPECT_NEAR(left.ymax, front.ymax, 1e-6);
        if (first) {
            EXPECT_NEAR(top.ymax, front.ymin - 7, 1e-6);
            EXPECT_NEAR(left.xmin, front.xmax + 12, 1e-6);
        } else {
            EXPECT_NEAR(top.ymin, front.ymax + 7, 1e-6);
            EXPECT_NEAR(left.xmax, front.xmin - 12, 1e-6);
        }
        // The aligned views and the isometric apart from them centred
        // together on the (unframed) A4 sheet.
        EXPECT_DOUBLE_EQ(sheet->Document().Width(), 210);
        EXPECT_DOUBLE_EQ(sheet->Document().Height(), 297);
        ExpectCentred({front, top, left, iso}, sheet->room);
        EXPECT_FALSE(sheet->viewsOverflow);
        ExpectApartAndInside({front, top, left, iso}, *sheet, 12, 7);
    }
}

namespace {

std::string ProjectionName(int projection) {
    std::string name;
    MbPlacement3D place;
    Model3D::GetProjectionParameters(projection, place, &name);
    return name;
}

// A view of the name at scale 1 holding one segment across the corners of
// the extent (none for an empty extent); its number.
unsigned AddNamed(GrSheetVisualEditor& sheet, const std::string& name, const MbRect& extent, float scale = 1) {
    MdSheetViewParameters p;
    p.number = sheet.GetNewViewNumber();
    p.name = name;
    p.scale = scale;
    const unsigned id = sheet.CreateNewView(p, 0);
    EXPECT_NE(id, 0u);
    if (id && !extent.IsEmpty())
        sheet.GetViewEditor(id)->AddObj(NewSampleSegment(MbCartPoint(extent.xmin / scale, extent.ymin / scale),
                                                         MbCartPoint(extent.xmax / scale, extent.ymax / scale)),
                                        true, nullptr);
    return id;
}

struct NamedView {
    std::string name;
    MbRect extent;
    float scale = 1;
};

// The views arranged on a new sheet, margins 10 and 5; their extents on the
// sheet (empty for a view with no edges), checked apart and inside it.
std::vector<MbRect> Arranged(const std::vector<NamedView>& views) {
    GrSheetVisualEditor sheet(nullptr, nullptr);
    std::vector<unsigned> ids;
    for (const NamedView& v : views) ids.push_back(AddNamed(sheet, v.name, v.extent, v.scale));
    sheet.ArrangeViews(true, true, 10, 5);
    EXPECT_FALSE(sheet.viewsOverflow);
    std::vector<MbRect> placed, drawn;
    for (size_t i = 0; i < ids.size(); ++i) {
        placed.push_back(views[i].extent.IsEmpty() ? MbRect() : OnSheet(*sheet.FindView(ids[i]), sheet));
        if (!placed.back().IsEmpty()) drawn.push_back(placed.back());
    }
    ExpectApartAndInside(drawn, sheet, 10, 5);
    return placed;
}

} // namespace

// Views that cannot be aligned are still laid out apart; a section stands
// beside the view it cuts.
TEST(PreDraftSheet, ViewsThatCannotBeAlignedAndSections) {
    const std::string front = ProjectionName(1), top = ProjectionName(3), left = ProjectionName(5),
                      iso = ProjectionName(7);
    struct Case {
        const char* what;
        std::vector<NamedView> views;
        // Whether the second view is aligned under the first.
        bool topAligned;
        // The main view and the order the others stand in beside it, by
        // index: the first right of the main one, each next under the one
        // before in its column or in a column further out.
        std::vector<size_t> order = {};
    } cases[] = {
        {"only the isometric", {{iso, {0, 0, 60, 40}}}, false},
        {"an edge-on plate and a top view", {{front, {0, 0, 80, 0}}, {top, {0, -50, 80, 0}}}, true},
        {"a view with no edges", {{front, {0, 0, 80, 30}}, {top, MbRect()}, {left, {-50, 0, 0, 30}}}, false},
        {"no front view", {{top, {0, -50, 80, 0}}, {left, {-50, 0, 0, 30}}, {iso, {0, 0, 90, 70}}}, false},
        {"a section of the front is no front",
         {{front + " А-А", {0, 0, 80, 30}}, {top, {0, -50, 80, 0}}, {front, {0, 0, 80, 30}}},
         false},
        {"a section of the top view, aligned with the front",
         {{iso, {0, 0, 60, 40}}, {top + " А-А", {0, 0, 80, 30}}, {front, {0, 0, 80, 30}}, {top, {0, -50, 80, 0}}},
         false,
         {2, 1, 0}},
        {"a section of a view that is not aligned",
         {{left + " Б-Б", {0, 0, 40, 30}}, {iso, {0, 0, 60, 40}}, {left, {-50, 0, 0, 30}, 2}},
         false,
         {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MbRect> placed = Arranged(c.views);
        if (c.topAligned) {
            EXPECT_NEAR(placed[1].xmin, placed[0].xmin, 1e-6);
            EXPECT_NEAR(placed[1].ymax, placed[0].ymin - 5, 1e-6);
        }
        if (c.order.size() > 1) { EXPECT_NEAR(placed[c.order[1]].xmin, placed[c.order[0]].xmax + 10, 1e-6); }
        for (size_t i = 2; i < c.order.size(); ++i) {
            const MbRect &a = placed[c.order[i - 1]], &b = placed[c.order[i]];
            const bool under = std::fabs(b.xmin - a.xmin) < 1e-6 && b.ymax <= a.ymin - 5 + 1e-6;
            EXPECT_TRUE(under || b.xmin >= a.xmax + 10 - 1e-6) << i;
        }
    }
}

namespace {

// What a view draws of the model on the sheet, without its annotations.
MbRect EdgesOnSheet(GrSheetVisualEditor& sheet, const ZdrView& view) {
    MbRect r;
    static_cast<GrSheetViewEditor*>(sheet.GetViewEditor(view.number))->GetModelGabarit(r);
    const MbCartPoint o = view.GetSheetPlacement().GetOrigin();
    return MbRect(r.xmin + o.x, r.ymin + o.y, r.xmax + o.x, r.ymax + o.y);
}

// The texts of a view (their first lines) with their extents on the sheet.
std::vector<std::pair<std::string, MbRect>> TextsOf(const ZdrView& view) {
    std::vector<std::pair<std::string, MbRect>> texts;
    view.GetObjects().ForEach([&](MdViewObj& o) {
        auto* t = dynamic_cast<TaText*>(&o);
        if (!t) return;
        MdCalcGabData data(view.GetModelMatrixFrom() * view.GetSheetPlacement().LocalToWorld(),
                           view.GetSheetPlacement().LocalToWorld());
        o.AddYourGabarit(data);
        const TeBaseText* text = t->GetText();
        texts.emplace_back(text && text->lines.Count() ? text->lines[0]->text : "", data.gabarit);
    });
    return texts;
}

// In projection with the front view whatever the scales: the top view under
// it (first angle) with the middle of its edges on the front view's centre
// line, the left view right of it likewise; both the margins (10 and 5)
// clear of it at least, and of each other.
void ExpectInProjection(GrSheetVisualEditor& sheet, unsigned frontId, unsigned topId, unsigned leftId) {
    ZdrView &front = *sheet.FindView(frontId), &top = *sheet.FindView(topId), &left = *sheet.FindView(leftId);
    const MbRect f = EdgesOnSheet(sheet, front), t = EdgesOnSheet(sheet, top), l = EdgesOnSheet(sheet, left);
    EXPECT_NEAR(t.xmin + t.xmax, f.xmin + f.xmax, 1e-6);
    EXPECT_NEAR(l.ymin + l.ymax, f.ymin + f.ymax, 1e-6);
    const MbRect fAll = OnSheet(front, sheet), tAll = OnSheet(top, sheet), lAll = OnSheet(left, sheet);
    EXPECT_LE(tAll.ymax, fAll.ymin - 5 + 1e-6);
    EXPECT_GE(lAll.xmin, fAll.xmax + 10 - 1e-6);
    ExpectApartAndInside({fAll, tAll, lAll}, sheet, 10, 5);
}

} // namespace

// Views of other scales than the front view's stay aligned with it, and the
// views of the group keep the margins from every other view of it they would
// reach: a top view under a left view that reaches down is set further
// down, still aligned.
TEST(PreDraftSheet, ViewsOfAnyScaleStayInProjection) {
    const std::string front = ProjectionName(1), top = ProjectionName(3), left = ProjectionName(5);
    struct Case {
        const char* what;
        NamedView front, top, left;
    } cases[] = {
        {"one scale", {front, {0, 0, 80, 30}}, {top, {0, -50, 80, 0}}, {left, {-50, 0, 0, 30}}},
        {"the front view at 2:1", {front, {0, 0, 160, 60}, 2}, {top, {0, -50, 80, 0}}, {left, {-50, 0, 0, 30}}},
        {"the front view at 1:2, its neighbours larger",
         {front, {0, 0, 40, 15}, 0.5f},
         {top, {0, -50, 80, 0}},
         {left, {-50, 0, 0, 30}}},
        {"the top and left views at 1:10", {front, {0, 0, 80, 30}}, {top, {0, -5, 8, 0}, 0.1f},
         {left, {-5, 0, 0, 3}, 0.1f}},
        {"a left view reaching under the front view", {front, {0, 0, 10, 10}}, {top, {-45, -10, 55, 0}},
         {left, {-10, -45, 0, 55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        const unsigned f = AddNamed(sheet, c.front.name, c.front.extent, c.front.scale),
                       t = AddNamed(sheet, c.top.name, c.top.extent, c.top.scale),
                       l = AddNamed(sheet, c.left.name, c.left.extent, c.left.scale);
        sheet.ArrangeViews(true, true, 10, 5);
        EXPECT_FALSE(sheet.viewsOverflow);
        ExpectInProjection(sheet, f, t, l);
        ExpectCentred({OnSheet(*sheet.FindView(f), sheet), OnSheet(*sheet.FindView(t), sheet),
                       OnSheet(*sheet.FindView(l), sheet)},
                      sheet.room);
    }
}

// Bad input gives views apart, the margins between them, or the warnings of
// a sheet too small: scales at both ends of the dialog's range in one group,
// margins of 0 and of 100, a section that shows nothing but its title.
TEST(PreDraftSheet, ExtremeScalesAndMarginsKeepTheViewsApart) {
    const std::string front = ProjectionName(1), top = ProjectionName(3), left = ProjectionName(5),
                      iso = ProjectionName(7);
    const std::vector<NamedView> group = {
        {front, {0, 0, 80, 30}}, {top, {0, -50, 80, 0}}, {left, {-50, 0, 0, 30}}, {iso, {0, 0, 90, 70}}};
    struct Case {
        const char* what;
        std::vector<NamedView> views;
        double margin;
        bool overflow;
        bool titleOnly = false; // the last view holds a title and nothing else
    } cases[] = {
        {"the front at 1000:1, the top at 1:1000",
         {{front, {0, 0, 80000, 30000}, 1000}, {top, {0, -0.05, 0.08, 0}, 0.001f}}, 10, true},
        {"the front at 1:1000, the top at 1000:1",
         {{front, {0, 0, 0.08, 0.03}, 0.001f}, {top, {0, -50000, 80000, 0}, 1000}}, 10, true},
        {"margins of 0", group, 0, false},
        {"margins of 100", group, 100, false},
        {"a section of nothing but its title", {group[0], group[1], {front + " А", MbRect()}}, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        std::vector<unsigned> ids;
        for (const NamedView& v : c.views) ids.push_back(AddNamed(sheet, v.name, v.extent, v.scale));
        if (c.titleOnly)
            sheet.GetViewEditor(ids.back())->AddObj(new TaText(MbPlacement(), false, 12, "\xC0"), true, nullptr);
        sheet.ArrangeViews(true, true, c.margin, c.margin);
        EXPECT_EQ(sheet.viewsOverflow, c.overflow);
        std::vector<MbRect> placed;
        for (unsigned id : ids) placed.push_back(OnSheet(*sheet.FindView(id), sheet));
        // The margins apart (as far as they were kept), inside the room when
        // the views fit it.
        const double kept = sheet.marginsShrunk ? 0 : c.margin;
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const MbRect &a = placed[i], &b = placed[j];
                const double e = 1e-9 * std::max({1.0, std::fabs(a.xmax), std::fabs(b.xmax), std::fabs(a.ymin)});
                EXPECT_TRUE(a.xmin >= b.xmax + kept - e || b.xmin >= a.xmax + kept - e ||
                            a.ymin >= b.ymax + kept - e || b.ymin >= a.ymax + kept - e)
                    << i << " " << j;
            }
        if (!c.overflow) ExpectApartAndInside(placed, sheet, kept, kept);
    }
}

Primitive Holed(double a, double b, double c, double r, double d) {
    Primitive p = Box(a, b, c);
    p.kind = Primitive::HoledBox;
    p.r = r, p.d = d;
    return p;
}

// The README's example on a holed box 80 x 50 x 30: the front view at 2:1,
// the top and left views at 1:1, margins 15 and 10, on the framed sheet. The
// top and left views stay in projection and say their scale over them; the
// title block keeps the front view's; a section of the top view says its
// scale after its title. Arranged again, each view keeps one label.
TEST(PreDraftSheet, TheReadmeExampleKeepsItsProjectionAndSaysTheScales) {
    Built b({Holed(80, 50, 30, 10, 20)});
    ASSERT_TRUE(b.model);
    ASSERT_TRUE(layouts::WriteLayoutLibrary(b.dir.file("zorven.lyt")));
    b.factory.formLibrary = b.dir.file("zorven.lyt");
    b.factory.formNumber = SheetForm::kDrawingForm;
    DraftParameters params;
    params.SelectView(1)->scale = 2.0f;
    params.SelectView(3);
    params.SelectView(5);
    params.marginX = 15;
    params.marginY = 10;
    AddSection(params.FindView(3), {{40, -5}, {40, 55}}, "Б", nullptr);
    GrSheetVisualEditor* sheet = b.Build(params);
    ASSERT_NE(sheet, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round) sheet->ArrangeViews(true, true, 15, 10);
        ZdrView *front = ViewOf(*sheet, 1), *top = ViewOf(*sheet, 3), *left = ViewOf(*sheet, 5);
        ASSERT_TRUE(front && top && left);
        const MbRect f = EdgesOnSheet(*sheet, *front), t = EdgesOnSheet(*sheet, *top),
                     l = EdgesOnSheet(*sheet, *left);
        EXPECT_NEAR(f.xmax - f.xmin, 160, 1e-3);
        EXPECT_NEAR(t.xmax - t.xmin, 80, 1e-3);
        EXPECT_NEAR(l.ymax - l.ymin, 30, 1e-3);
        EXPECT_NEAR(t.xmin + t.xmax, f.xmin + f.xmax, 1e-6);
        EXPECT_NEAR(l.ymin + l.ymax, f.ymin + f.ymax, 1e-6);
        EXPECT_LT(t.ymax, f.ymin);
        EXPECT_GT(l.xmin, f.xmax);
        // The left view the margin from the front view: its label starts
        // at its left edge.
        EXPECT_NEAR(l.xmin, f.xmax + 15, 1e-6);
        // The labels: 2 mm over all else the view draws (the top view's
        // cut line reaches past its edges), centred on it, the left view's
        // from its left edge.
        EXPECT_TRUE(TextsOf(*front).empty());
        for (auto [view, text] : {std::pair{top, "Вид сверху (1:1)"}, {left, "Вид слева (1:1)"}}) {
            const auto texts = TextsOf(*view);
            ASSERT_EQ(texts.size(), 1u) << text;
            EXPECT_EQ(texts[0].first, plat::Utf8ToCodePage(text));
            const MbRect& label = texts[0].second;
            MdCalcGabData rest(view->GetModelMatrixFrom() * view->GetSheetPlacement().LocalToWorld(),
                               view->GetSheetPlacement().LocalToWorld());
            view->GetObjects().ForEach([&](MdViewObj& o) {
                if (!dynamic_cast<TaText*>(&o)) o.AddYourGabarit(rest);
            });
            EXPECT_NEAR(label.ymin, rest.gabarit.ymax + 2, 1e-6) << text;
            if (view == top) {
                EXPECT_NEAR(label.xmin + label.xmax, rest.gabarit.xmin + rest.gabarit.xmax, 1e-6);
            } else {
                EXPECT_NEAR(label.xmin, rest.gabarit.xmin, 1e-6);
            }
        }
        // The section's title and its scale on one line after it.
        ZdrView* section = nullptr;
        for (const auto& v : sheet->Page().views)
            if (v->name.rfind(top->name + " ", 0) == 0) section = v.get();
        ASSERT_NE(section, nullptr);
        auto texts = TextsOf(*section);
        ASSERT_EQ(texts.size(), 2u);
        std::sort(texts.begin(), texts.end(), [](auto& a, auto& c) { return a.second.xmin < c.second.xmin; });
        EXPECT_EQ(section->name, top->name + " " + texts[0].first);
        EXPECT_EQ(texts[1].first, "(1:1)");
        EXPECT_GT(texts[1].second.xmin, texts[0].second.xmax);
        EXPECT_NEAR(texts[1].second.ymin + texts[1].second.ymax, texts[0].second.ymin + texts[0].second.ymax, 1e-6);
        // The sheet's scale is the front view's.
        EXPECT_EQ(sheet->title.scale, "2:1");
        std::vector<MbRect> placed;
        for (size_t i = 1; i < sheet->Page().views.size(); ++i) placed.push_back(OnSheet(*sheet->Page().views[i], *sheet));
        ExpectApartAndInside(placed, *sheet, 15, 10);
        ExpectCentred(placed, sheet->room);
    }
}

// With the isometric the whole composition, not the aligned group alone, is
// centred in the room the frame and title block leave: a holed box (A3) and
// a plate with two cylinders (A1).
TEST(PreDraftSheet, TheCompositionWithTheIsometricIsCentredInTheRoom) {
    Primitive left = Box(0, 0, 0), right = Box(0, 0, 0);
    left.kind = right.kind = Primitive::Cylinder;
    left.r = right.r = 20, left.c = right.c = 120;
    left.at = {60, 60, 20};
    right.at = {240, 60, 20};
    const struct {
        const char* what;
        std::vector<Primitive> solids;
        std::vector<int> views;
        double width;
    } cases[] = {
        {"a holed box", {Holed(80, 50, 30, 10, 20)}, {1, 3, 5, 7}, 420},
        {"a plate with cylinders", {Box(300, 120, 20), left, right}, {1, 3, 5, 7}, 841},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Built b(c.solids);
        ASSERT_TRUE(b.model);
        ASSERT_TRUE(layouts::WriteLayoutLibrary(b.dir.file("zorven.lyt")));
        b.factory.formLibrary = b.dir.file("zorven.lyt");
        b.factory.formNumber = SheetForm::kDrawingForm;
        DraftParameters params;
        for (int n : c.views) params.SelectView(n);
        GrSheetVisualEditor* sheet = b.Build(params);
        ASSERT_NE(sheet, nullptr);
        EXPECT_DOUBLE_EQ(sheet->Document().Width(), c.width);
        std::vector<MbRect> placed;
        for (size_t i = 1; i < sheet->Page().views.size(); ++i) placed.push_back(OnSheet(*sheet->Page().views[i], *sheet));
        ASSERT_EQ(placed.size(), c.views.size());
        ExpectApartAndInside(placed, *sheet, params.marginX, params.marginY);
        ExpectCentred(placed, sheet->room);
    }
}

namespace {

// The segments and the texts (their first lines) of a view, with their
// extents on the sheet.
struct Drawn {
    std::vector<MbRect> segments;
    std::vector<std::pair<std::string, MbRect>> texts;
};
Drawn DrawnOn(const ZdrView& view) {
    Drawn d;
    view.GetObjects().ForEach([&](MdViewObj& o) {
        MdCalcGabData data(view.GetModelMatrixFrom() * view.GetSheetPlacement().LocalToWorld(),
                           view.GetSheetPlacement().LocalToWorld());
        o.AddYourGabarit(data);
        if (auto* t = dynamic_cast<TaText*>(&o)) {
            const TeBaseText* text = t->GetText();
            d.texts.emplace_back(text && text->lines.Count() ? text->lines[0]->text : "", data.gabarit);
        } else {
            d.segments.push_back(data.gabarit);
        }
    });
    return d;
}

bool Inside(const MbRect& r, const MbRect& in) {
    return r.xmin >= in.xmin - 1e-6 && r.xmax <= in.xmax + 1e-6 && r.ymin >= in.ymin - 1e-6 &&
           r.ymax <= in.ymax + 1e-6;
}

// The sheet's own view: the outline, the frame line (20 mm from the left
// edge, 5 from the others) and the title block of the library's drawing
// form (185 x 55 mm in the frame's bottom right corner) with the name and
// the scale (none: the scale cell stays empty).
void ExpectForm(GrSheetVisualEditor& sheet, const std::string& name, const std::string& scale = "1:1") {
    const double W = sheet.Document().Width(), H = sheet.Document().Height();
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    const Drawn d = DrawnOn(*sheet.FindView(0));
    // Four outline and four frame segments, the table's outline and its
    // eight inner lines.
    EXPECT_EQ(d.segments.size(), 20u);
    auto drawn = [&](const MbRect& r) {
        return std::any_of(d.segments.begin(), d.segments.end(), [&](const MbRect& s) {
            return std::fabs(s.xmin - r.xmin) < 1e-6 && std::fabs(s.xmax - r.xmax) < 1e-6 &&
                   std::fabs(s.ymin - r.ymin) < 1e-6 && std::fabs(s.ymax - r.ymax) < 1e-6;
        });
    };
    EXPECT_TRUE(drawn(MbRect(0, 0, 0, H)));          // the outline's left side
    EXPECT_TRUE(drawn(MbRect(0, H, W, H)));          // its top
    EXPECT_TRUE(drawn(MbRect(20, 5, 20, H - 5)));    // the frame's left line
    EXPECT_TRUE(drawn(MbRect(20, H - 5, W - 5, H - 5)));
    EXPECT_TRUE(drawn(MbRect(W - 190, 60, W - 5, 60))); // the title block's top
    EXPECT_TRUE(drawn(MbRect(W - 190, 5, W - 190, 60)));
    // The three labels, the name in its cell, the sheet's number and count
    // and its scale.
    std::map<std::string, MbRect> texts(d.texts.begin(), d.texts.end());
    EXPECT_EQ(d.texts.size(), scale.empty() ? 6u : 7u);
    if (!scale.empty()) {
        ASSERT_TRUE(texts.count(scale));
        EXPECT_TRUE(Inside(texts[scale], MbRect(W - 35, 5, W - 5, 19)));
    }
    ASSERT_TRUE(texts.count(name));
    EXPECT_TRUE(Inside(texts[name], MbRect(W - 125, 20, W - 73, 45)));
    ASSERT_TRUE(texts.count(plat::Utf8ToCodePage("Листов")));
    EXPECT_TRUE(Inside(texts[plat::Utf8ToCodePage("Листов")], MbRect(W - 73, 19, W - 35, 32)));
    EXPECT_EQ(texts.count("1"), 1u);
}

// The text kind of table cells.
constexpr int kCellTextKind = 10;

// The height of a line of the text of the kind at its style's size (mm).
double LineHeight(int kind, const std::string& text) {
    TaText line(MbPlacement(), false, kind, text.c_str());
    MbRect r;
    line.GetLocalGabarit(r);
    return r.ymax - r.ymin;
}

} // namespace

// The title block's cells hold their texts: each text inside its cell, clear
// of its lines; the labels "Лист", "Листов" and "Масштаб" and a scale of
// three characters at the form's text height, a longer scale made to fit.
TEST(PreDraftSheet, TheTitleBlocksCellsHoldTheirTexts) {
    z5test::TempDir dir;
    const std::string library = dir.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    // The cells on the sheet: the table's top-left corner is its origin, its
    // bottom right corner on the frame's (5 mm in from the A4 sheet's).
    std::vector<MbRect> cells;
    const std::unique_ptr<TeTbl> table = layouts::TitleTable();
    for (const TeRectMM* r : table->rects) {
        const TeRectMM c = r->Normalized();
        cells.emplace_back(210 - 5 - 185 + c.left, 5 + 55 + c.bottom, 210 - 5 - 185 + c.right, 5 + 55 + c.top);
    }
    for (float scale : {1.0f, 2.5f, 0.001f}) {
        SCOPED_TRACE(scale);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        sheet.formLibrary = library;
        sheet.formNumber = SheetForm::kDrawingForm;
        sheet.SetModelName("Bracket");
        AddViews(sheet, {{100, 50, scale}});
        sheet.ArrangeViews(true, true, 10, 5);
        ASSERT_DOUBLE_EQ(sheet.Document().Width(), 210);
        std::map<std::string, double> heights;
        for (const auto& [text, r] : DrawnOn(*sheet.FindView(0)).texts) {
            SCOPED_TRACE(text);
            const MbCartPoint middle((r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2);
            auto cell = std::find_if(cells.begin(), cells.end(), [&](const MbRect& c) { return c.Contains(middle); });
            ASSERT_NE(cell, cells.end());
            EXPECT_GE(r.ymin, cell->ymin + 0.5);
            EXPECT_LE(r.ymax, cell->ymax - 0.5);
            EXPECT_GE(r.xmin, cell->xmin + 0.5);
            EXPECT_LE(r.xmax, cell->xmax - 0.5);
            heights[text] = r.ymax - r.ymin;
        }
        const std::string sheetLabel = plat::Utf8ToCodePage("Лист"), sheetsLabel = plat::Utf8ToCodePage("Листов"),
                          scaleLabel = plat::Utf8ToCodePage("Масштаб");
        for (const std::string& label : {sheetLabel, sheetsLabel, scaleLabel}) {
            ASSERT_TRUE(heights.count(label));
            EXPECT_NEAR(heights[label], LineHeight(kCellTextKind, label), 1e-6);
        }
        const std::string text = ScaleText(scale);
        ASSERT_TRUE(heights.count(text));
        if (text.size() <= 3) {
            EXPECT_NEAR(heights[text], LineHeight(kCellTextKind, text), 1e-6);
        }
    }
}

// The form leaves the views the frame less the title block's band; the
// format is the smallest whose room holds them, and the sheet's own view
// draws the form of that format.
TEST(PreDraftSheet, TheSheetCarriesTheFormOfTheFormatChosen) {
    z5test::TempDir dir;
    const std::string library = dir.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    struct Case {
        const char* what;
        SizedView view;
        double width, height;
        MbRect room;
    } cases[] = {
        {"A4 upright", {150, 180, 1}, 210, 297, MbRect(20, 60, 205, 292)},
        // A4 landscape would hold it: A3.
        {"A3 landscape, wide", {200, 100, 1}, 420, 297, MbRect(20, 60, 415, 292)},
        // It would fit the bare A4 sheet, not the room the form leaves.
        {"A3 landscape", {250, 150, 1}, 420, 297, MbRect(20, 60, 415, 292)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrSheetVisualEditor sheet(nullptr, nullptr);
        sheet.formLibrary = library;
        sheet.formNumber = SheetForm::kDrawingForm;
        sheet.SetModelName("Bracket");
        AddViews(sheet, {c.view});
        sheet.ArrangeViews(true, true, 10, 5);
        EXPECT_FALSE(sheet.formMissing);
        EXPECT_DOUBLE_EQ(sheet.Document().Width(), c.width);
        EXPECT_DOUBLE_EQ(sheet.Document().Height(), c.height);
        EXPECT_NEAR(sheet.room.xmin, c.room.xmin, 1e-4);
        EXPECT_NEAR(sheet.room.ymin, c.room.ymin, 1e-4);
        EXPECT_NEAR(sheet.room.xmax, c.room.xmax, 1e-4);
        EXPECT_NEAR(sheet.room.ymax, c.room.ymax, 1e-4);
        ExpectApartAndInside({OnSheet(*sheet.FindView(1), sheet)}, sheet, 10, 5);
        ExpectForm(sheet, "Bracket");
        // Arranged again, the form is drawn once.
        sheet.ArrangeViews(true, true, 10, 5);
        ExpectForm(sheet, "Bracket");
    }

    // Views with nothing drawn (a flat face seen edge-on from nowhere): the
    // smallest sheet, framed all the same.
    {
        GrSheetVisualEditor sheet(nullptr, nullptr);
        sheet.formLibrary = library;
        sheet.formNumber = SheetForm::kDrawingForm;
        sheet.SetModelName("Bracket");
        AddNamed(sheet, ProjectionName(7), MbRect());
        sheet.ArrangeViews(true, true, 10, 5);
        EXPECT_DOUBLE_EQ(sheet.Document().Width(), 210);
        EXPECT_FALSE(sheet.viewsOverflow);
        ExpectForm(sheet, "Bracket", "");
    }

    // A library without the form: the sheet unframed, the views on all of it.
    GrSheetVisualEditor sheet(nullptr, nullptr);
    sheet.formLibrary = dir.file("missing.lyt");
    sheet.formNumber = SheetForm::kDrawingForm;
    AddViews(sheet, {{100, 50, 1}});
    sheet.ArrangeViews(true, true, 10, 5);
    EXPECT_TRUE(sheet.formMissing);
    EXPECT_EQ(sheet.FindView(0)->GetObjects().Count(), 0);
    EXPECT_DOUBLE_EQ(sheet.room.xmax, 210);
    EXPECT_DOUBLE_EQ(sheet.room.ymax, 297);
}

// A single thin plate seen edge-on from the front and the isometric alone,
// on a framed sheet: the views apart inside the frame, clear of the title
// block, which names the model after its file.
TEST(PreDraftSheet, AThinPlateAndTheIsometricAloneOnTheSheet) {
    Built b({Box(80, 50, 0.5)});
    ASSERT_TRUE(b.model);
    ASSERT_TRUE(layouts::WriteLayoutLibrary(b.dir.file("zorven.lyt")));
    b.factory.formLibrary = b.dir.file("zorven.lyt");
    b.factory.formNumber = SheetForm::kDrawingForm;
    for (std::vector<int> chosen : {std::vector<int>{1, 3, 5, 7}, std::vector<int>{7}}) {
        DraftParameters params;
        for (int n : chosen) params.SelectView(n);
        GrSheetVisualEditor* sheet = b.Build(params);
        ASSERT_NE(sheet, nullptr);
        std::vector<MbRect> placed;
        for (size_t i = 1; i < sheet->Page().views.size(); ++i)
            placed.push_back(OnSheet(*sheet->Page().views[i], *sheet));
        EXPECT_EQ(placed.size(), chosen.size());
        ExpectApartAndInside(placed, *sheet, params.marginX, params.marginY);
        EXPECT_FALSE(sheet->formMissing);
        ExpectForm(*sheet, "solids");
    }
}

}  // namespace sheet_test
