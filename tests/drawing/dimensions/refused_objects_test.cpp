// Drawing objects that a reader refuses (a slot of another class) or that
// break off: each goes as what it is with the curves and coordinates it
// brought along, each of them once, however often it names one; what it owns
// goes with it alone, and what was read before it stays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/annotations/rough_sign.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/ang_dim.h"
#include "drawing/model/layers.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/drawing/annotations/ann_fixture.h"

namespace refused_objects_test {

using namespace ann_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(writer&)>& write) {
    membuf image;
    {
        writer out(image, 0);
        write(out);
    }
    reader in(image, 0);
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// The slots that refuse a drawing object of another class: the filling of a
// hatch, the point of a curve object, a layer of a view's layers (which
// skips it), and an owned slot of the object's own class that the stream
// breaks off in.
enum class Slot { Filling, Point, Layer, Own };

void ReadIn(Slot slot, reader& in) {
    switch (slot) {
    case Slot::Filling: EXPECT_EQ(in.readPointer<MdFilling>(true), nullptr); break;
    case Slot::Point: EXPECT_EQ(ReadTyped<ParPoint>(in), nullptr); break;
    case Slot::Layer: EXPECT_EQ(in.readOwnedOf<MdLayer>(), nullptr); break;
    case Slot::Own: in.drop(in.readOwnedObjectPointer(), 0); break; // whole, it goes all the same
    }
}

MdGeoLineSeg* Segment(double y) {
    return new MdGeoLineSeg(MbLineSeg(MbCartPoint(0, y), MbCartPoint(10, y)), WsStyleId(0), nullptr);
}

// A record of one refused object, written by its own writer, as the object
// and what it names stand when the record is written; the objects the test
// made are freed by the test.
struct Case {
    std::string name;
    Bytes bytes;
    bool point = false; // a point: the point slot takes it
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    MdAbstractView view;
    GrHatchNumbData data(WsStyleId(0), 3, 45, 0, nullptr, 0, false);
    {
        // The same curve followed twice; it comes in with the hatch.
        std::unique_ptr<MdGeoLineSeg> c(Segment(0));
        MdHatch h(view, data);
        h.FillArea().assCurves.Add(c.get());
        h.FillArea().assCurves.Add(c.get());
        h.WritingBeginEnd(true);
        cases.push_back({"a hatch following one curve twice", Written([&](writer& o) { o << &h; })});
        h.WritingBeginEnd(false);
        h.FillArea().assCurves.DetachAll();
    }
    {
        // One curve followed and a segment of a point region on it.
        std::unique_ptr<MdGeoLineSeg> c(Segment(0));
        MdHatch h(view, data);
        h.FillArea().assCurves.Add(c.get());
        auto* region = new PointBoundaries(TapeInit{});
        region->segments.Add(MdCurveSegment{c.get(), 0});
        region->segments.Add(MdCurveSegment{c.get(), 1});
        h.FillArea().pntBoundaries.Add(region);
        h.WritingBeginEnd(true);
        cases.push_back({"a hatch following a curve and its region's segments on it",
                         Written([&](writer& o) { o << &h; })});
        h.WritingBeginEnd(false);
        h.FillArea().assCurves.DetachAll();
    }
    {
        // Its own boundary, followed as well: the boundary is the hatch's.
        MdHatch h(view, data);
        MdGeoLineSeg* own = Segment(0);
        h.AddBoundary(*own, true);
        h.FillArea().assCurves.Add(own);
        h.WritingBeginEnd(true);
        cases.push_back({"a hatch following its own boundary", Written([&](writer& o) { o << &h; })});
        h.WritingBeginEnd(false);
        h.FillArea().assCurves.DetachAll();
    }
    {
        // Both coordinates of a point are one coordinate.
        ParCoord* c = new ParCoord(0.5);
        c->shared = true;
        ParPoint p{TapeInit{}};
        p.x = p.y = c;
        cases.push_back({"a point of one coordinate twice", Written([&](writer& o) { o << &p; }), true});
        delete c;
    }
    return cases;
}

} // namespace

// Each refused object in each slot, whole and cut short at every length.
TEST(RefusedDrawingObjects, GoWithWhatCameInWithThemOnce) {
    for (const Case& c : Cases()) {
        for (Slot slot : {Slot::Filling, Slot::Point, Slot::Layer, Slot::Own}) {
            if (slot == Slot::Point && c.point) continue;
            SCOPED_TRACE(c.name + ", slot " + std::to_string(int(slot)));
            for (std::size_t keep = 1; keep <= c.bytes.size(); ++keep) {
                membuf image;
                {
                    writer out(image, 0);
                    out.writeBytes(c.bytes.data(), keep);
                }
                reader in(image, 0);
                ReadIn(slot, in);
                if (keep < c.bytes.size()) {
                    EXPECT_FALSE(in.good());
                }
                // Nothing of it is left for a later reference to name.
                for (std::size_t i = 0; i < in.objects().Count(); ++i) EXPECT_EQ(in.objects()[i], nullptr);
            }
        }
    }
}

// A refused record that brought in a curve and then an object naming it
// twice (an angular dimension on one segment twice, a sign on it): the curve
// goes once; read before the record, it stays.
TEST(RefusedDrawingObjects, ACurveNamedTwiceGoesOnce) {
    TestView view;
    std::unique_ptr<MdGeoLineSeg> seg(Segment(0));
    seg->shared = true;
    MdAngDim dim(&view, true);
    dim.baseSegment1 = dim.baseSegment2 = seg.get();
    MdRough rough(view);
    rough.baseCurve = seg.get();
    const std::pair<const char*, TapeBase*> namers[] = {{"angular dimension", &dim}, {"roughness sign", &rough}};
    for (const auto& namer : namers) {
        const char* name = namer.first;
        TapeBase* obj = namer.second;
        const Bytes bytes = Written([&](writer& o) {
            o << seg.get();
            o.writeObjectPointer(obj);
        });
        for (std::size_t mark : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (mark ? ", curve before" : ", curve with it"));
            membuf image;
            {
                writer out(image, 0);
                out.writeBytes(bytes.data(), bytes.size());
            }
            reader in(image, 0);
            TapeBase* curve = in.readObjectPointer();
            ASSERT_TRUE(dynamic_cast<MdGeoLineSeg*>(curve));
            TapeBase* read = in.readObjectPointer();
            ASSERT_TRUE(read && in.good());
            // mark 0: the curve counts as part of the record refused.
            in.drop(read, mark);
            if (mark == 1) {
                EXPECT_EQ(in.objects().IndexOf(curve), 0);
                delete curve;
            } else {
                EXPECT_EQ(in.objects()[0], nullptr);
            }
        }
    }
    dim.baseSegment1 = dim.baseSegment2 = nullptr;
    rough.baseCurve = nullptr;
}

}  // namespace refused_objects_test
