// Writes the seed corpus of the annotation harness with the library's own
// writers: drawing_annotations_seeds <corpus dir>.
#include <cstdio>
#include <string>

#include "drawing/annotations/cut_line.h"
#include "drawing/annotations/leader.h"
#include "drawing/annotations/remote_element.h"
#include "drawing/annotations/base_table.h"
#include "drawing/annotations/centre_marker.h"
#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/rough_sign.h"
#include "drawing/annotations/shelf.h"
#include "drawing/annotations/tolerance_frame.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/annotations/view_pointer.h"
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_annotations/annotations_fuzz.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_text.h"

// Builds annotation objects in memory, writes them in groups into byte strings, and saves most
// groups several times under different option bytes. The bytes of such a group stay the same; what
// changes is the version PickVersion sets on the reader. The harness reads at most eight object
// pointers per input, so a group must not grow beyond eight or its tail goes unread.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    // Declared before the objects that are given it, so it is destroyed after them.
    MdAbstractView view;
    TaText free(MbPlacement(MbCartPoint(10, 20), MbVector(1, 0), MbVector(0, 1)), true, 1, "\xC0\xC1\xC2");
    free.alignMode = 2;
    // The axes (0, 1) and (-1, 0) turn this text a quarter turn anticlockwise, unlike the upright
    // one above.
    MdBaseText inner(MbPlacement(MbCartPoint(-3, 1), MbVector(0, 1), MbVector(-1, 0)), 3, "12");
    MdViewPointer pointer(&view);
    MbCartPoint a(0, 0), b(0, 40);
    pointer.Init(view, a, b, true, true);
    const MbCartPoint anchor(1, 2);
    MdShelfFlags flags;
    flags.InitFlags(MdShelfFlags::kVertical);
    MdShelf shelf(3, &anchor, &flags);

    // The stream is given the addresses of local objects, which stay owned by this function. The
    // harness gets them back in the order written here.
    const std::string objects = fuzz::StreamBytes([&](writer& out) {
        out.writeObjectPointer(&free);
        out.writeObjectPointer(&inner);
        out.writeObjectPointer(&pointer);
    });
    fuzz::SaveSeed(root + "/texts_and_pointer", 0, objects);
    // The same bytes read as the older layouts see them.
    fuzz::SaveSeed(root + "/texts_and_pointer_at_0x05000001", 1 << 1, objects);
    // The option byte is 4, and (4 >> 1) & 3 = 2 picks 0x05900001 from the first table of
    // PickVersion.
    fuzz::SaveSeed(root + "/texts_and_pointer_at_0x05900001", 2 << 1, objects);
    fuzz::SaveSeed(root + "/shelf_and_text", fuzz_annotations::kShelfFirst,
                   fuzz::StreamBytes([&](writer& out) {
                       // The shelf has to come first and be written with <<, because the harness
                       // takes it with >> before it starts reading object pointers. Its bit 0x08
                       // lies outside both version fields, so the version stays unchanged.
                       out << static_cast<const MdShelf*>(&shelf);
                       out.writeObjectPointer(&free);
                   }));

    // Leaders of each kind with branches, signs and texts; a remote element
    // and a cut line.
    auto branch = [](std::initializer_list<MbCartPoint> pts) {
        SArray<MbCartPoint> a(0, 4);
        for (const MbCartPoint& p : pts) a.Add(p);
        auto* b = new MdLeaderBranch(WsStyleId(51, WsStyleId::wsOptionStyle), a, 0);
        // The tip is the last point of the list, (40, 10) for the first leader below. The list
        // must therefore not be empty, or the index would fall before the array.
        b->tip = a[a.Count() - 1];
        return b;
    };
    MdLeader leader(view, WsStyleId(51, WsStyleId::wsOptionStyle));
    leader.leaderFlags = 0x03;
    leader.signStyle = WsStyleId(0, WsStyleId::wsOptionStyle);
    // Texts go into places 0 and 2 and place 1 is passed over, so the seed has a gap between them.
    // The texts are handed to the leader and not deleted here.
    leader.SetText(0, new TaText(MbPlacement(), false, 5, "M8"));
    leader.SetText(2, new TaText(MbPlacement(), false, 5, "2"));
    leader.branches.Add(branch({{0, 0}, {10, 10}, {40, 10}}));
    // Rebuild follows the texts and branches here and for the other leaders, so it works from the
    // finished contents, and it precedes the writing.
    leader.Rebuild(&view);
    MdMarkLeader mark(view);
    mark.branches.Add(branch({{0, 0}, {20, 30}}));
    mark.Rebuild(&view);
    // No branch is added to this one, which gives the group a leader without any added here.
    MdBrandLeader brand(view);
    brand.Rebuild(&view);
    MdChangeLeader change(view);
    change.signShape = 2;
    change.branches.Add(branch({{0, 0}, {2, 1}, {30, 5}, {40, 5}}));
    change.Rebuild(&view);
    MdPositionLeader position(view);
    position.SetPos(3);
    position.SetPos(12);
    position.branches.Add(branch({{0, 0}, {-20, -20}}));
    position.Rebuild(&view);
    MdRemoteElement remote(view);
    remote.shape = 1;
    remote.width = 20;
    remote.cornerRadius = 3;
    const MbCartPoint knee(30, 10);
    remote.SetShelfPosition(&knee, &view);
    MdCutLine cut(&view);
    // Two segments, 50 along x and then 40 along y, give the cut line a right-angled corner.
    for (const MbCartPoint& p : {MbCartPoint(0, 0), MbCartPoint(50, 0), MbCartPoint(50, 40)}) cut.AddPoint(p);

    const std::string leaders = fuzz::StreamBytes([&](writer& out) {
        out.writeObjectPointer(&leader);
        out.writeObjectPointer(&mark);
        out.writeObjectPointer(&brand);
        out.writeObjectPointer(&change);
        out.writeObjectPointer(&position);
    });
    fuzz::SaveSeed(root + "/leaders", 0, leaders);
    fuzz::SaveSeed(root + "/leaders_at_0x0590001E", 1 << 4, leaders);
    fuzz::SaveSeed(root + "/leaders_at_0x05900040", 2 << 4, leaders);
    const std::string marks = fuzz::StreamBytes([&](writer& out) {
        out.writeObjectPointer(&remote);
        out.writeObjectPointer(&cut);
    });
    fuzz::SaveSeed(root + "/remote_element_and_cut_line", 0, marks);
    // 3 << 4 is 48: bits 1-2 are zero, so the first table sets nothing, and bits 4-5 give 3, the
    // entry 0x0590004F.
    fuzz::SaveSeed(root + "/remote_element_and_cut_line_at_0x0590004F", 3 << 4, marks);

    // The signs, each after the curve it stands on (written shared, as a
    // view writes its curves).
    const WsStyleId solid(0, WsStyleId::wsOptionStyle);
    // The signs below hold plain pointers to these two curves, so the curves are declared first
    // and outlive them.
    MdGeoCircle circle(MbCartPoint(5, 5), 10, solid, nullptr);
    MdGeoLineSeg edge(MbCartPoint(0, 0), MbCartPoint(40, 0), solid, nullptr);
    MdCentreMarker marker(view, &circle);
    marker.SetFlags(0x06);
    MdBase datum(view, "\xC1");
    // The base curve must be in place before InitFromBaseCurve. The point passed is 3 above the
    // edge, which runs along y = 0 from x = 0 to 40; the rough sign further down uses a point 2
    // below it.
    datum.baseCurve = &edge;
    MbCartPoint onEdge(10, 3);
    datum.InitFromBaseCurve(&onEdge, nullptr);
    MdRough rough(view);
    rough.roughFlags = 0x06;
    rough.SetText(0, new TaText(MbPlacement(), false, 3, "Ra 3,2"));
    rough.SetText(1, new TaText(MbPlacement(), false, 3, "\xCF\xEE\xEB"));
    const MbCartPoint shelfAnchor(30, -10);
    rough.shelf = new MdShelf(0, &shelfAnchor, nullptr);
    rough.baseCurve = &edge;
    MbCartPoint onEdge2(30, -2);
    rough.InitFromBaseCurve(&onEdge2, nullptr);
    MdTolerance tolerance(view);
    auto* toleranceBranch = new MdToleranceBranch(0, 5, true);
    toleranceBranch->target = MbCartPoint(60, 20);
    toleranceBranch->leader.polyline.AddPoint(MbCartPoint());
    toleranceBranch->leader.polyline.AddPoint(MbCartPoint(50, 20));
    // The leader's polyline ends at (60, 20), the same point as the target; keep the two equal
    // when changing either.
    toleranceBranch->leader.polyline.AddPoint(MbCartPoint(60, 20));
    tolerance.branches.Add(toleranceBranch);
    // The second branch gets neither a target nor polyline points, so the frame holds one branch
    // with a leader line set up and one without.
    tolerance.branches.Add(new MdToleranceBranch(0, 8, false));
    tolerance.Rebuild(nullptr);
    TeTbl cells(1, 0, 30, -8);
    MdBaseTable table(MbPlacement(MbCartPoint(70, 0), MbVector(1, 0), MbVector(0, 1)), cells);
    const std::string signs = fuzz::StreamBytes([&](writer& out) {
        // The flag must be set before the first curve is written, and the curves come before the
        // signs that point to them. It is cleared again once the last object is out, so the local
        // curves are not destroyed while marked shared.
        circle.shared = edge.shared = true;
        out.writeObjectPointer(&circle);
        out.writeObjectPointer(&edge);
        out.writeObjectPointer(&marker);
        out.writeObjectPointer(&datum);
        out.writeObjectPointer(&rough);
        out.writeObjectPointer(&tolerance);
        out.writeObjectPointer(&table);
        circle.shared = edge.shared = false;
    });
    fuzz::SaveSeed(root + "/signs", 0, signs);
    // Below the gates of the branch array and of the base curves.
    fuzz::SaveSeed(root + "/signs_at_0x05900001", 2 << 1, signs);
    // The table is not in ascending order: 3 << 1 picks its last entry, 0x05100000, which is lower
    // than the 0x05900001 of the seed before.
    fuzz::SaveSeed(root + "/signs_at_0x05100000", 3 << 1, signs);
    return 0;
}
