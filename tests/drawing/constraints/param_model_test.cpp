// The parametric model of a view and the parametric variables: stream form,
// registration flags, release of coordinates, and their bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/param_model.h"
#include "tests/drawing/constraints/dim_samples.h"

namespace param_model_test {

using namespace constraints_test;
using model_test::PutU32;

namespace {

// Three coordinates of a segment and a variable registered in a model; the
// second has no own constraint.
struct ThreeRows {
    ThreeRows() : seg({1, 2}, {3, 4}, kSegStyle, nullptr), var("width", 12.5) {
        coords = {Pt(seg, 0)->x, Pt(seg, 1)->y, var.GetCoord()};
        for (ParCoord* c : coords) model.Register(*c);
        coords[0]->SetFreeCoordinate();
        CoFixedCoordinate fixed(*coords[2]);
        coords[2]->SetConstraint(&fixed);
    }
    // The objects first, then the model, as a view writes them.
    void Write(writer& out) {
        seg.WritingBeginEnd(true);
        model.SetRegistrableObjects(true);
        out << static_cast<const MdGeoLineSeg*>(&seg) << static_cast<const ParVariable*>(&var);
        model.Write(out);
        model.SetRegistrableObjects(false);
        seg.WritingBeginEnd(false);
    }

    MdGeoLineSeg seg;
    ParVariable var;
    ParamModel model;
    std::vector<ParCoord*> coords;
};

// What a view reads back: the objects, then the model.
struct ReadBack {
    ~ReadBack() {
        model.reset(); // the model before the objects, as a view is destroyed
        delete seg;
        delete var;
    }
    void Read(reader& in) {
        in >> seg >> var;
        model = std::make_unique<ParamModel>();
        model->Read(in);
    }
    MdGeoLineSeg* seg = nullptr;
    ParVariable* var = nullptr;
    std::unique_ptr<ParamModel> model;
};

TEST(ParamModel, RoundTripGivesIndicesInPositionOrderAndTheOwnConstraints) {
    ThreeRows rows;
    ReadBack back;
    RoundTrip([&](writer& out) { rows.Write(out); }, [&](reader& in) { back.Read(in); });
    ASSERT_TRUE(back.seg && back.var);
    ASSERT_EQ(back.model->Count(), 3u);
    ParCoord* c0 = back.model->GetCoord(0);
    EXPECT_EQ(c0, back.seg->GetOrCreateParPoint(0, nullptr)->x);
    EXPECT_EQ(back.model->GetCoord(1), back.seg->GetOrCreateParPoint(1, nullptr)->y);
    EXPECT_EQ(back.model->GetCoord(2), back.var->GetCoord());
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(back.model->GetCoord(i)->GetIndex(), int(i));
    EXPECT_EQ(c0->GetConstrType(), 0);
    ASSERT_NE(c0->GetConstraint(), nullptr);
    EXPECT_EQ(c0->GetConstraint()->IsOnlyOneCoord(), c0);
    EXPECT_EQ(back.model->GetCoord(1)->GetConstraint(), nullptr);
    EXPECT_TRUE(back.model->GetCoord(2)->IsFixed());
    EXPECT_EQ(back.var->GetValue(), 12.5);
    // Unregistered coordinates of the objects keep -1.
    EXPECT_EQ(back.seg->GetOrCreateParPoint(0, nullptr)->y->GetIndex(), -1);
    // Flags set for the write are all cleared again.
    for (ParCoord* c : rows.coords) EXPECT_FALSE(c->shared);
}

TEST(ParamModel, StreamFormIsOwnsCountCoordinatesThenConstraints) {
    ParamModel model;
    const std::vector<uint8_t> empty = Bytes([&](writer& out) { model.Write(out); });
    EXPECT_EQ(empty, (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    // Coordinates only the model holds: its destructor deletes them.
    auto *a = new ParCoord(1.0), *b = new ParCoord(2.0);
    model.Register(*a);
    model.Register(*b);
    EXPECT_EQ(model.Register(*a), 0); // already there: keeps its position
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { model.Write(out); });
    // u8 owns, u32 2, two new coordinate records (1 + 1 + 2 + 8), two nulls.
    ASSERT_EQ(bytes.size(), 1u + 4 + 2 * 12 + 2);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[5], 2);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
}

// A model's bytes cut after `keep` bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

TEST(ParamModel, ATruncatedStreamLeavesMinusOneFromTheBreakOn) {
    // Three coordinates only the model holds, each with a free equation.
    ParamModel model;
    for (int i = 0; i < 3; ++i) {
        auto* c = new ParCoord(double(i));
        model.Register(*c);
        c->SetFreeCoordinate();
    }
    model.SetRegistrableObjects(true);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { model.Write(out); });
    model.SetRegistrableObjects(false);
    const std::size_t afterCoords = 1 + 4 + 3 * 12;
    const std::size_t firstConstraint = 1 + 1 + 2 + 1 + 2; // pointer, flag, tag, head, back-reference
    struct Case {
        std::size_t keep;
        std::vector<int> indices;
        std::vector<bool> constraints;
    } cases[] = {
        {afterCoords, {-1, -1, -1}, {false, false, false}},
        {afterCoords + firstConstraint, {0, -1, -1}, {true, false, false}},
        {afterCoords + firstConstraint + 3, {0, -1, -1}, {true, false, false}},
    };
    for (const Case& k : cases) {
        ParamModel back;
        FromBytes(Cut(bytes, k.keep), [&](reader& in) {
            back.Read(in);
            EXPECT_FALSE(in.good());
        });
        ASSERT_EQ(back.Count(), 3u) << k.keep;
        for (uint32_t i = 0; i < 3; ++i) {
            ParCoord* c = back.GetCoord(i);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetIndex(), k.indices[i]) << k.keep << " " << i;
            EXPECT_EQ(c->GetConstraint() != nullptr, k.constraints[i]) << k.keep << " " << i;
        }
    }
}

TEST(ParamModel, DestructorUnregistersAndDeletesOnlyWhatNothingHolds) {
    MdGeoLineSeg seg({0, 0}, {1, 1}, kSegStyle, nullptr);
    ParCoord* held = Pt(seg, 0)->x;
    auto* alone = new ParCoord(5.0);
    {
        ParamModel model;
        model.Register(*held);
        model.Register(*alone);
        alone->SetFreeCoordinate();
        EXPECT_EQ(held->GetIndex(), 0);
    }
    EXPECT_EQ(held->GetIndex(), -1); // alive, unregistered; `alone` is gone (ASan checks)
}

TEST(ParamModel, SetRegistrableObjectsFlagsTheCoordinatesAndEveryReferenceOfTheirConstraints) {
    MdGeoLineSeg seg({0, 0}, {5, 0}, kSegStyle, nullptr);
    ParPoint* p = Pt(seg, 0);
    ParPoint* q = Pt(seg, 1);
    ParamModel model;
    model.Register(*p->y);
    model.Register(*q->x);
    CoPointOnPercent onPercent(0.5, *p, seg, 1);
    p->y->SetConstraint(&onPercent);
    model.SetRegistrableObjects(true);
    EXPECT_TRUE(p->y->shared);
    EXPECT_TRUE(q->x->shared);
    EXPECT_TRUE(p->shared);
    EXPECT_TRUE(seg.shared);
    EXPECT_FALSE(q->shared);
    model.SetRegistrableObjects(false);
    for (TapeBase* obj : std::initializer_list<TapeBase*>{p->y, q->x, p, &seg}) EXPECT_FALSE(obj->shared);
}

TEST(ParamModel, IsPointOnCurveSeesOnlyPointOnCurveConstraints) {
    MdGeoLineSeg seg({0, 0}, {5, 0}, kSegStyle, nullptr), other({0, 1}, {5, 1}, kSegStyle, nullptr);
    ParPoint* p = Pt(other, 0);
    ParamModel model;
    model.Register(*p->x);
    model.Register(*p->y);
    CoPointOnPercent onPercent(0.5, *p, seg, 0);
    p->x->SetConstraint(&onPercent);
    EXPECT_FALSE(model.IsPointOnCurve(*p, seg));
    CoPointOnCurve on(*p, seg, false);
    p->y->SetConstraint(&on);
    EXPECT_TRUE(model.IsPointOnCurve(*p, seg));
    EXPECT_FALSE(model.IsPointOnCurve(*p, other));
}

TEST(ParamModel, ACoordinateReadAtTwoPositionsIsKeptAtTheFirstOnly) {
    // Hand-built: owns 0, count 2, a new shared coordinate, a back-reference
    // to it, then two free-coordinate constraints on it.
    const uint16_t coordTag = hash("ParCoord"), freeTag = hash("CoFreeCoordinate");
    std::vector<uint8_t> b = {0};
    PutU32(b, 2);
    b.insert(b.end(), {2, 0x80, uint8_t(coordTag), uint8_t(coordTag >> 8)});
    model_test::PutDouble(b, 7.0);
    b.insert(b.end(), {3, 0});
    for (int i = 0; i < 2; ++i) b.insert(b.end(), {2, 0, uint8_t(freeTag), uint8_t(freeTag >> 8), 0, 3, 0});
    ParamModel model;
    FromBytes(b, [&](reader& in) {
        model.Read(in);
        EXPECT_TRUE(in.good());
    });
    ASSERT_EQ(model.Count(), 2u);
    ASSERT_NE(model.GetCoord(0), nullptr);
    EXPECT_EQ(model.GetCoord(1), nullptr);
    EXPECT_EQ(model.GetCoord(0)->GetIndex(), 0);
    EXPECT_EQ(model.GetCoord(0)->GetValue(), 7.0);
    // The destructor deletes it once (ASan checks).
}

TEST(ParamModel, AConstraintCutInItsOwnCoordinateLeavesNothingBehind) {
    // One coordinate, then a free-coordinate row whose coordinate comes in
    // place, shared, and is cut inside its value (ASan checks that it goes).
    const uint16_t coordTag = hash("ParCoord"), freeTag = hash("CoFreeCoordinate");
    std::vector<uint8_t> b = {0};
    PutU32(b, 1);
    b.insert(b.end(), {2, 0x80, uint8_t(coordTag), uint8_t(coordTag >> 8)});
    model_test::PutDouble(b, 1.0);
    b.insert(b.end(), {2, 0, uint8_t(freeTag), uint8_t(freeTag >> 8), 0, 2, 0x80, uint8_t(coordTag),
                       uint8_t(coordTag >> 8), 0, 0, 0});
    ParamModel model;
    FromBytes(b, [&](reader& in) {
        model.Read(in);
        EXPECT_FALSE(in.good());
    });
    ASSERT_EQ(model.Count(), 1u);
    EXPECT_EQ(model.GetCoord(0)->GetIndex(), -1);
    EXPECT_EQ(model.GetCoord(0)->GetConstraint(), nullptr);
}

TEST(ParamModel, ASegmentWhereACoordinateBelongsGoesWithItsPartsAndLeavesNoEntry) {
    // A whole segment record, its point and coordinates shared, in a
    // coordinate's place: refused, deleted with what it holds (ASan checks),
    // and nothing of it left in the stream's table to be named again.
    MdGeoLineSeg seg({1, 2}, {3, 4}, kSegStyle, nullptr);
    Pt(seg, 0)->x->SetIndex(0); // written: registered
    seg.shared = Pt(seg, 0)->shared = Pt(seg, 0)->x->shared = Pt(seg, 0)->y->shared = true;
    std::vector<uint8_t> b = {0};
    PutU32(b, 1);
    const std::vector<uint8_t> record =
        Bytes([&](writer& out) { out << static_cast<const MdGeoLineSeg*>(&seg); });
    Pt(seg, 0)->x->SetIndex(-1);
    b.insert(b.end(), record.begin(), record.end());
    ParamModel model;
    FromBytes(b, [&](reader& in) {
        model.Read(in);
        EXPECT_FALSE(in.good());
        for (std::size_t i = 0; i < in.objects().Count(); ++i) EXPECT_EQ(in.objects()[i], nullptr) << i;
    });
    EXPECT_EQ(model.Count(), 0u);
}

TEST(ParamModel, HugeCountsAllocateNothingAndRereadingKeepsHeldCoordinates) {
    std::vector<uint8_t> b = {1};
    PutU32(b, 0xFFFFFFFFu);
    ParamModel model;
    FromBytes(b, [&](reader& in) {
        model.Read(in);
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(model.Count(), 0u);

    // A model told it owns its coordinates, read again, never deletes one
    // that an object still holds.
    MdGeoLineSeg seg({0, 0}, {1, 1}, kSegStyle, nullptr);
    ParamModel owning;
    owning.Register(*Pt(seg, 0)->x);
    Pt(seg, 0)->x->shared = true;
    std::vector<uint8_t> again = {1};
    PutU32(again, 0);
    FromBytes(again, [&](reader& in) { owning.Read(in); });
    EXPECT_EQ(Pt(seg, 0)->x->GetIndex(), -1);
    EXPECT_EQ(Pt(seg, 0)->x->GetOwners()[0], &seg);
}

TEST(ParVariable, StreamFormAndTheFlagGate) {
    ParVariable var("depth", 3.0);
    var.SetText("note");
    var.SetVarFlags(3);
    const std::vector<uint8_t> body = Bytes([&](writer& out) { ParVariable::Write(out, &var); });
    // name (u16 5 + bytes), new coordinate (12 bytes), text (u16 4 + bytes), bool.
    ASSERT_EQ(body.size(), 2u + 5 + 12 + 2 + 4 + 1);
    EXPECT_EQ(body.back(), 1);
    struct Case {
        uint32_t version;
        uint8_t flags;
    } cases[] = {{0x05400003, 0}, {0x05400004, 1}, {0, 1}};
    for (const Case& k : cases) {
        std::unique_ptr<ParVariable> back;
        RoundTrip([&](writer& out) { out << static_cast<const ParVariable*>(&var); },
                  [&](reader& in) { back.reset(in.readPointer<ParVariable>()); }, k.version);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), "depth");
        EXPECT_EQ(back->GetText(), "note");
        EXPECT_EQ(back->GetVarFlags(), k.flags) << std::hex << k.version;
        ASSERT_NE(back->GetCoord(), nullptr);
        EXPECT_EQ(back->GetValue(), 3.0);
        EXPECT_EQ(back->GetCoord()->GetOwners()[0], back.get());
    }
}

TEST(ParVariable, ValuesDuplicateAndAMissingCoordinate) {
    ParVariable var("a", 10.0);
    EXPECT_TRUE(var.IsEqualValue(10.0000005));
    EXPECT_FALSE(var.IsEqualValue(10.00001));
    var.SetVarFlags(0xFF);
    std::unique_ptr<ParVariable> copy(static_cast<ParVariable*>(var.Duplicate()));
    EXPECT_EQ(copy->GetVarFlags(), 3);
    EXPECT_NE(copy->GetCoord(), var.GetCoord());
    EXPECT_EQ(copy->GetValue(), 10.0);
    EXPECT_EQ(copy->GetCoord()->GetOwners()[0], copy.get());
    ParCoordList used;
    var.GetUsedCoords(&used);
    ASSERT_EQ(used.Count(), 1u);
    EXPECT_EQ(used[0], var.GetCoord());

    // A variable read with a null coordinate.
    std::vector<uint8_t> body = {1, 0, 'v', 0, 0xFF, 0xFF, 0};
    ParVariable empty{TapeInit{}};
    FromBytes(body, [&](reader& in) {
        ParVariable::Read(in, &empty);
        EXPECT_TRUE(in.good());
    });
    EXPECT_EQ(empty.GetName(), "v");
    EXPECT_EQ(empty.GetCoord(), nullptr);
    EXPECT_EQ(empty.GetValue(), 0.0);
    empty.SetValue(4.0);
    EXPECT_FALSE(empty.IsEqualValue(0.0));
    std::unique_ptr<ParVariable> emptyCopy(static_cast<ParVariable*>(empty.Duplicate()));
    EXPECT_EQ(emptyCopy->GetCoord(), nullptr);
    ParCoordList none;
    empty.GetUsedCoords(&none);
    EXPECT_EQ(none.Count(), 0u);
}

} // namespace

namespace {

// Residuals of every row, NaN where a row fails or is missing.
std::vector<double> Residuals(ParamModel& model) {
    std::vector<double> out;
    std::vector<double> cells(model.Count() + 1);
    for (uint32_t i = 0; i < model.Count(); ++i) {
        Constraint* k = model.GetCoord(i) ? model.GetCoord(i)->GetConstraint() : nullptr;
        double residual = 0;
        int maxIndex = 0;
        out.push_back(k && k->CalculateDerives(cells.data(), residual, maxIndex) ? residual : std::nan(""));
    }
    return out;
}

TEST(ParamModel, AViewsParametricPartReadsBackWithTheSameRows) {
    for (void (*fill)(SampleView&) : {FillPointConstraints, FillDimensions}) {
        SampleView view;
        fill(view);
        SampleView back;
        RoundTrip([&](writer& out) { view.Write(out); },
                  [&](reader& in) {
                      back.Read(in);
                      EXPECT_TRUE(in.good());
                  });
        ASSERT_EQ(back.objects.size(), view.objects.size());
        ASSERT_EQ(back.model->Count(), view.model->Count());
        const std::vector<double> before = Residuals(*view.model), after = Residuals(*back.model);
        for (std::size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(std::isnan(after[i]), std::isnan(before[i])) << i;
            if (!std::isnan(before[i])) {
                EXPECT_DOUBLE_EQ(after[i], before[i]) << i;
            }
            EXPECT_EQ(back.model->GetCoord(uint32_t(i))->GetConstrType(),
                      view.model->GetCoord(uint32_t(i))->GetConstrType());
        }
    }
}

} // namespace

}  // namespace param_model_test
