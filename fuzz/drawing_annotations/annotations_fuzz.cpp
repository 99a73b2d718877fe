// Arbitrary bytes as a text shelf and a few annotation objects (texts on a
// drawing, view pointers, cut lines, leaders, remote elements, tables, signs,
// tolerance frames, centre markers, and the curves they stand on); each object
// is then measured, painted clipped and unclipped, transformed (mirrors
// included), copied, told of option changes, and written back.
#include <memory>
#include <set>
#include <vector>

#include "drawing/annotations/cut_line.h"
#include "drawing/annotations/leader.h"
#include "drawing/annotations/remote_element.h"
#include "drawing/annotations/centre_marker.h"
#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/rough_sign.h"
#include "drawing/annotations/shelf.h"
#include "drawing/annotations/view_pointer.h"
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_annotations/annotations_fuzz.h"
#include "fuzz/support/drawing_objects.h"
#include "fuzz/support/object_input.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

void Exercise(MdViewObj& obj, MdAbstractView& view) {
    obj.ReadingEnd(view);
    MbRect box;
    if (auto* simple = dynamic_cast<TaSimpObj*>(&obj)) simple->AddYourGabaritTo(box);
    MdCalcGabData data;
    obj.AddYourGabarit(data);
    (void)obj.IsDegenerate();
    (void)obj.IsVisibleInRect(MbRect(-50, -50, 50, 50), MbRect(-50, -50, 50, 50), false);
    {
        model_test::PaintScope scope(4.0);
        obj.Out();
        scope.tool.AnnClips().Add(new MbRect(-5, -5, 5, 5));
        obj.Out();
    }
    if (auto* vpl = dynamic_cast<MdVplAnnObj*>(&obj)) {
        for (long id : {1L, 2L, 6L, 7L, 12L}) (void)vpl->OptionChanged(id);
        (void)vpl->BaseObjectChanged();
        vpl->Rebuild(&view);
    }
    if (auto* leader = dynamic_cast<MdBaseLeader*>(&obj)) {
        leader->SortText();
        leader->SetPos(7);
        leader->signStyle = WsStyleId(0, WsStyleId::wsOptionStyle);
        {
            model_test::PaintScope scope(4.0);
            leader->Out();
        }
    }
    if (auto* remote = dynamic_cast<MdRemoteElement*>(&obj)) {
        std::unique_ptr<MbCurve2D> contour(remote->CreateSignContour());
        MbCartPoint s, e(1, 1);
        (void)remote->CalculateLeaderPoints(s, e, true);
    }
    if (auto* cut = dynamic_cast<MdCutLine*>(&obj)) {
        std::string name;
        cut->GetCutLineName(name, true);
        cut->AddPoint(MbCartPoint(3, 4));
    }
    fuzz::CopyChangeAndTransform(obj, {0L, 9L, 10L, 12L, 14L});
    obj.OwnerParametersChanged(true, true, 2.0f);
    obj.ViewOwnerChanged(view, true, 0.5f);
    fuzz::WriteBack(&obj);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    fuzz_annotations::PickVersion(in, input.options());
    if (input.options() & fuzz_annotations::kShelfFirst) {
        MdShelf* shelf = nullptr;
        in >> shelf;
        if (shelf) {
            MdShelfOwner owner;
            owner.shelf = shelf;
            MbCartPoint p;
            (void)owner.GetShelfPoint(3, p);
            const double two = 2.0;
            owner.ScaleShelf(nullptr, 1.0, &two);
            MbMatrix mirror;
            mirror.ScaleX(-1.0);
            (void)IsShelfDirectionReversed(nullptr, mirror, !shelf->IsVertical(), shelf->IsReversed());
            membuf image;
            writer out(image, 0);
            out << static_cast<const MdShelf*>(shelf);
        }
    }
    MdAbstractView view;
    std::vector<std::unique_ptr<TapeBase>> objects;
    for (int i = 0; i < 8 && in.good() && in.remaining(); ++i)
        objects.emplace_back(in.readOwnedObjectPointer());
    // A view owns the curves its signs stand on; those that came in only
    // through a sign are freed here, as the view would free them.
    std::set<TapeBase*> orphans;
    for (auto& obj : objects) {
        TaCurve* base = nullptr;
        if (auto* m = dynamic_cast<MdCentreMarker*>(obj.get())) base = m->baseCurve;
        if (auto* b = dynamic_cast<MdBase*>(obj.get())) base = b->baseCurve;
        if (auto* r = dynamic_cast<MdRough*>(obj.get())) base = r->baseCurve;
        if (base) orphans.insert(base);
    }
    for (auto& obj : objects) orphans.erase(obj.get());
    for (auto& obj : objects)
        if (auto* v = dynamic_cast<MdViewObj*>(obj.get())) Exercise(*v, view);
    objects.clear();
    for (TapeBase* orphan : orphans) delete orphan;
    return 0;
}
