// Arbitrary bytes as up to eight curve objects of a drawing (circles, arcs,
// ellipses, elliptic arcs, splines, polylines, contours, polygons and
// rectangles in every stored form, offsets, or anything else the registry
// knows). Each curve makes its values and constraints, answers its
// equations over solver indices it is given, is rebuilt, transformed,
// assigned from the next one, duplicated, painted and written back; each
// offset is rebuilt, painted, transformed, copied and written back.
//
// Byte 0: bit 0 old stream widths; bits 1-2 the stream version (current,
// 0x05400000, 0x05400002, 0x05900029; with bit 5: 0x05000000, 0x05900050,
// 0x80000000, 0x05400001); bit 3 the curves lie in a read-only owner; bit 4
// the official constraint list is set while reading.
#include <memory>
#include <unordered_set>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/equid_obj.h"
#include "fuzz/support/object_input.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

struct ReadOnlyOwner : MdObjOwner {
    bool IsReadOnly() const override { return true; }
};

// Painting walks the dash pattern along the whole curve: only extents of a
// sheet's size are painted.
bool SheetSized(TaSimpObj& obj) {
    MbRect extent;
    obj.AddYourGabaritTo(extent);
    return !extent.IsEmpty() && extent.GetWidth() < 1000 && extent.GetHeight() < 1000;
}

void Exercise(std::vector<TaCurve*>& curves) {
    RPArray<Constraint> constraints;
    std::vector<ParCoord*> indexed;
    model_test::PaintScope scope;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        TaCurve& c = *curves[i];
        c.CreateAllParCoords(&constraints);
        (void)c.GetOrCreateParPoint(int(i % 8) - 1, &constraints);
        ParCoordList used;
        c.GetUsedCoords(&used);
        // The solver's indices for what the curve uses; the senses keep -2.
        for (ParCoord* u : used)
            if (u->GetIndex() == -1 && indexed.size() < 64) {
                u->SetIndex(int(indexed.size()));
                indexed.push_back(u);
            }
        std::vector<double> derivs(indexed.size() + 1);
        for (int p = 0; p < 8; ++p) {
            ParPoint* point = c.GetOrCreateParPoint(p, nullptr);
            if (!point) continue;
            double residual = 0;
            int maxIndex = -1;
            (void)c.PointOn(*point, derivs.data(), residual, maxIndex);
            for (unsigned char axis = 0; axis < 2; ++axis)
                (void)c.PointOnPercent(0.25 * p, *point, axis, derivs.data(), residual, maxIndex);
            ParCoordList derived;
            c.GetDerivedCoordsPointOnPercent(*point, 1, &derived);
            c.GetDerivedCoordsPointOn(&derived);
        }
        MbCartPoint end;
        int index = 0;
        (void)c.GetLimitPoint(2, end, &index);
        c.ParamCoordChanged();
        MbMatrix m;
        m.Move(1, -1);
        c.Transform(m, m);
        if (i + 1 < curves.size()) c.Assign(*curves[i + 1]);
        delete c.Duplicate();
        if (SheetSized(c)) c.Out();
        c.WritingBeginEnd(true);
    }
    membuf image;
    {
        writer out(image, 0);
        for (TaCurve* c : curves) out.writeObjectPointer(c);
    }
    for (TaCurve* c : curves) c->WritingBeginEnd(false);
    for (ParCoord* u : indexed) u->SetIndex(-1);
    for (Constraint* k : constraints) delete k;
}

void ExerciseOffsets(std::vector<MdEquid*>& offsets) {
    model_test::PaintScope scope;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        MdEquid& e = *offsets[i];
        // Offsets of any size: the kernel is asked only at a sheet's scale.
        if (e.Base() && std::fabs(e.distance1) < 1000 && std::fabs(e.distance2) < 1000) {
            TaSimpObj* base = e.Base();
            if (SheetSized(*base)) e.Rebuild(nullptr);
        }
        if (SheetSized(e)) e.Out();
        (void)e.IsDegenerate();
        MbMatrix m;
        m.Move(1, -1);
        e.Transform(m, m);
        if (i + 1 < offsets.size()) e.Assign(*offsets[i + 1]);
        delete e.Duplicate();
        e.WritingBeginEnd(true);
    }
    membuf image;
    {
        writer out(image, 0);
        for (MdEquid* e : offsets) out.writeObjectPointer(e);
    }
    for (MdEquid* e : offsets) e->WritingBeginEnd(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    static const uint32_t versions[] = {0,          0x05400000, 0x05400002, 0x05900029,
                                        0x05000000, 0x05900050, 0x80000000, 0x05400001};
    if (uint32_t v = versions[((input.options() >> 1) & 3) | ((input.options() >> 3) & 4)]) in.setVersion(v);
    RPArray<Constraint> official;
    if (input.options() & 16) MdGeoEllipse::oficialConstraintsArray = &official;
    std::vector<TaCurve*> curves;
    std::vector<MdEquid*> offsets;
    std::vector<TapeBase*> others;
    // Kernel curves read on their own are held by a reference at once: a
    // curve read later may share one and release it.
    std::vector<std::unique_ptr<fuzz::HeldObject<MbCurve2D>>> held;
    std::vector<ParCoord*> coords;
    // Holds the coordinates read on their own, which curves read later may
    // take and release.
    MdViewObj holder(nullptr, 0);
    for (int n = 0; n < 8 && in.good() && in.remaining(); ++n) {
        // New objects only: a reference could name a part of one read before.
        TapeBase* obj = in.readOwnedObjectPointer();
        if (auto* c = dynamic_cast<TaCurve*>(obj)) {
            curves.push_back(c);
        } else if (auto* e = dynamic_cast<MdEquid*>(obj)) {
            offsets.push_back(e);
        } else if (auto* coord = dynamic_cast<ParCoord*>(obj)) {
            coord->AddUser(holder);
            coords.push_back(coord);
        } else if (obj) {
            others.push_back(obj);
            held.push_back(std::make_unique<fuzz::HeldObject<MbCurve2D>>(obj));
        }
    }
    MdGeoEllipse::oficialConstraintsArray = nullptr;
    // Coordinates that came in place and that nothing took: shared ones
    // from the table, and those of points read on their own.
    std::unordered_set<ParCoord*> unclaimed;
    std::unordered_set<const TapeBase*> top(coords.begin(), coords.end());
    auto claim = [&](ParCoord* c) {
        if (c && !top.count(c) && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0)
            unclaimed.insert(c);
    };
    for (std::size_t i = 0; i < in.objects().Count(); ++i) claim(dynamic_cast<ParCoord*>(in.objects()[i]));
    for (TapeBase* obj : others)
        if (auto* p = dynamic_cast<ParPoint*>(obj)) {
            claim(p->x);
            claim(p->y);
        }
    ReadOnlyOwner readOnly;
    if (input.options() & 8)
        for (TaCurve* c : curves) c->SetOwner(&readOnly);
    Exercise(curves);
    ExerciseOffsets(offsets);
    for (MdEquid* e : offsets) delete e;
    for (Constraint* k : official) delete k;
    for (TaCurve* c : curves) delete c;
    held.clear();
    for (ParCoord* c : coords) {
        c->RemoveUser(holder);
        if (c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0) delete c;
    }
    for (ParCoord* c : unclaimed) delete c;
    return 0;
}
