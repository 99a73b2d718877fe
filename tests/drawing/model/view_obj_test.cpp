// The object protocol: flags after reading, parametric capability, climbing
// owners to the view, and the extent of a simple object in the frame of its kind.
#include <gtest/gtest.h>

#include "drawing/model/abstract_view.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "tests/drawing/model/model_fixture.h"

namespace view_obj_test {

using model_test::FixtureObj;
using model_test::PlainOwner;

namespace {

TEST(MdViewObj, ReadObjectIsNotSelected) {
    FixtureObj written(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1), 7);
    // The selection and another flag bit are set before writing, so the zero flags after reading
    // show that neither came back, while the layer did.
    written.SetSelected(true);
    written.InitFlags(written.GetFlags() | 0x40);
    TapeBase* read = nullptr;
    model_test::RoundTrip([&](writer& out) { out.writeObjectPointer(&written); },
                          [&](reader& in) { read = in.readObjectPointer(); });
    auto* obj = dynamic_cast<FixtureObj*>(read);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetFlags(), 0);
    EXPECT_EQ(obj->GetLayer(), 7);
    EXPECT_EQ(obj->GetOwner(), nullptr);
    // The object that was read has no owner, so the test deletes it.
    delete read;
}

TEST(MdViewObj, ParametricCapability) {
    struct Case {
        int kind;
        MdeObjectType type;
        bool expected;
    };
    // Kind and type decide together: a circle is parametric as geometry but not as annotation,
    // while the linear dimension is parametric as annotation.
    const Case cases[] = {
        {mdk_Annotation, mdt_LinDim, true},        {mdk_Geometric, mdt_Circle, true},
        {mdk_Annotation, mdt_Text, false},         {mdk_Annotation, mdt_Circle, false},
        {mdk_Geometric, mdt_NurbsPolyCurve, true}, {mdk_Geometric, mdt_BezierPolyCurve, false},
        {mdk_Annotation, mdt_OrdinateDim, true},   {mdk_Annotation, mdt_BaseTable, false},
        {mdk_Geometric, mdt_GeomComposite, false}, {mdk_Geometric, mdt_Point, true},
    };
    for (const Case& c : cases) {
        FixtureObj obj(c.kind, c.type);
        EXPECT_EQ(obj.IsParametricEnable(), c.expected) << c.kind << " " << c.type;
    }
    MdMacroObj macro(nullptr, 0); // kind 2, type 16
    EXPECT_FALSE(macro.IsParametricEnable());
    // IsGeom does not follow the kind alone: a composite counts as geometry even under the
    // annotation kind.
    EXPECT_TRUE(FixtureObj(mdk_Annotation, mdt_GeomComposite).IsGeom());
    EXPECT_FALSE(FixtureObj(mdk_Annotation, mdt_Text).IsGeom());
}

TEST(MdViewObj, ClimbsOwnersToTheView) {
    MdAbstractView view;
    auto* outer = new MdMacroObj(&view, 0);
    auto* inner = new MdMacroObj(nullptr, 0);
    auto* deep = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    auto* direct = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    // Builds view > outer > inner > deep, with direct placed straight in the view. Add also sets
    // the owner, which is how inner, made with a null one, joins the chain.
    view.GetObjects().Add(*outer, view);
    view.GetObjects().Add(*direct, view);
    outer->GetObjs()->Add(*inner, *outer);
    inner->GetObjs()->Add(*deep, *inner);

    MdAbstractView* v = nullptr;
    MdViewObj* general = nullptr;
    deep->GetViewAndGeneralOwner(v, general);
    EXPECT_EQ(v, &view);
    // The general owner is the outermost object below the view, not the nearest one, which would
    // be inner.
    EXPECT_EQ(general, outer);
    EXPECT_EQ(deep->GetView(), &view);

    direct->GetViewAndGeneralOwner(v, general);
    EXPECT_EQ(v, &view);
    // The variable still held outer from the call before, so null here shows that the call resets
    // it when no object stands between.
    EXPECT_EQ(general, nullptr);

    FixtureObj free(mdk_Geometric, mdt_LineSeg);
    free.GetViewAndGeneralOwner(v, general);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(free.GetView(), nullptr);

    PlainOwner plain;
    // An owner that is not a view and leads to none ends the climb with null, the same as having
    // no owner.
    free.SetOwner(&plain);
    EXPECT_EQ(free.GetView(), nullptr);
    EXPECT_FALSE(free.IsReadOnly());

    view.SetReadOnly(5);
    EXPECT_TRUE(direct->IsReadOnly());
    EXPECT_FALSE(deep->IsReadOnly()); // asks its own owner only
}

TEST(TaSimpObj, ExtentInTheFrameOfItsKind) {
    // The two matrices differ so that the result shows which was used: geometry moves by 100 in x,
    // annotation doubles in size.
    MbMatrix geo, ann;
    geo.Move(100, 0);
    ann.Scale(2.0);
    MdCalcGabData data;
    data.Push(geo, ann);

    FixtureObj empty(mdk_Geometric, mdt_LineSeg);
    empty.AddYourGabarit(data);
    // An object with an empty extent must add nothing; otherwise the moved origin would show up in
    // the sum.
    EXPECT_TRUE(data.gabarit.IsEmpty());

    FixtureObj geometric(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    geometric.AddYourGabarit(data);
    EXPECT_EQ(data.gabarit, MbRect(100, 0, 101, 1));

    // The extent accumulates, so the annotation object gets a fresh collector to keep the
    // geometric rectangle out of its result.
    MdCalcGabData annData;
    annData.Push(geo, ann);
    FixtureObj annotation(mdk_Annotation, mdt_Text, MbRect(0, 0, 1, 1));
    annotation.AddYourGabarit(annData);
    EXPECT_EQ(annData.gabarit, MbRect(0, 0, 2, 2));
}

TEST(TaSimpObj, ViewedExtentLeavesTheCounter) {
    FixtureObj obj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    GrFilter filter;
    // Raises the filter's counter to 1. CalcViewedGab has to leave it at that, or the caller's own
    // later exit would no longer balance.
    filter.EnterPassAll();
    MdCalcGabData data;
    obj.CalcViewedGab(data, &filter);
    EXPECT_EQ(filter.GetPassAll(), 1);
    EXPECT_EQ(data.gabarit, MbRect(0, 0, 1, 1));
    // A null filter is allowed; the check is that the call returns.
    obj.CalcViewedGab(data, nullptr);
}

TEST(MdViewObj, AssignTakesLayerAndOwner) {
    PlainOwner owner;
    FixtureObj a(mdk_Geometric, mdt_LineSeg, MbRect(), 3);
    a.SetOwner(&owner);
    a.SetSelected(true);
    FixtureObj b(mdk_Geometric, mdt_LineSeg);
    // Assign carries over the owner pointer and the selection as well as the layer, so the copy
    // names the same owner without being added to it.
    b.Assign(a);
    EXPECT_EQ(b.GetLayer(), 3);
    EXPECT_EQ(b.GetOwner(), &owner);
    EXPECT_TRUE(b.IsSelected());
    MdViewObj plain(nullptr, 0);
    // The base class returns null instead of a copy, so code that duplicates through a base
    // pointer has to check the result.
    EXPECT_EQ(plain.Duplicate(), nullptr);
    EXPECT_EQ(plain.GetType(), mdk_Geometric);
    EXPECT_EQ(plain.GetObjType(), mdt_Default);
}

} // namespace

}  // namespace view_obj_test
