// STAND-IN: until the drawing library has its segment, arc and circle objects
// and their curve painters, the sample curves are polylines of the object
// class below. Replacing them is a change of this file alone: the three
// functions then make the real objects, and the class goes away (drawings
// written with it then no longer read, which only the samples of this stage
// hold).
#include "viewmodules/view2d/sample_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/model/draw_tool.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "storage/iobuf.h"

// A polyline in model coordinates. Stream form: the simple object's, u32
// point count (at most kMaxPoints), then x and y of each point (doubles).
class MdStandInCurve : public TaSimpObj {
public:
    static constexpr uint32_t kMaxPoints = 1u << 16;

    explicit MdStandInCurve(std::vector<MbCartPoint> points)
        : TaSimpObj(nullptr, 0), points_(std::move(points)) {}
    explicit MdStandInCurve(TapeInit init) : TaSimpObj(init) {}

    PrObject* Duplicate() const override { return new MdStandInCurve(*this); }
    int GetType() const override { return mdk_Geometric; }

    void AddYourGabaritTo(MbRect& r) override {
        for (const MbCartPoint& p : points_) r.Include(p.x, p.y);
    }

    void Transform(const MbMatrix& geoMatrix, const MbMatrix&) override {
        for (MbCartPoint& p : points_) p.Transform(geoMatrix);
    }

    // Draws the polyline with a black pen about 0.35 mm wide on the device.
    void Out() override {
        GrDraw* tool = GrDraw::Tool;
        if (!tool || !tool->GetDC() || points_.size() < 2) return;
        plat::HDC dc = tool->GetDC()->GetHDC();
        int dpi = std::max(1, plat::GetDeviceCaps(dc, plat::LOGPIXELSX));
        int width = std::max(1, int(std::lround(0.35 * dpi / 25.4)));
        std::vector<plat::POINT> device(points_.size());
        for (std::size_t i = 0; i < points_.size(); ++i) {
            double x = 0, y = 0;
            tool->GeoXYtoLP(points_[i].x, points_[i].y, x, y);
            device[i] = {int(std::lround(std::clamp(x, -1e6, 1e6))),
                         int(std::lround(std::clamp(y, -1e6, 1e6)))};
        }
        plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, width, plat::RGB(0, 0, 0));
        plat::HGDIOBJ old = plat::SelectObject(dc, pen);
        plat::Polyline(dc, device.data(), int(device.size()));
        plat::SelectObject(dc, old);
        plat::DeleteObject(pen);
    }

    static void Read(reader& in, MdStandInCurve* obj) {
        TaSimpObj::Read(in, obj);
        uint32_t count = in.readU32();
        if (count > kMaxPoints) {
            in.setState(iobuf::kBadFormat);
            return;
        }
        obj->points_.clear();
        for (uint32_t i = 0; i < count && in.good(); ++i) {
            MbCartPoint p;
            in >> p.x >> p.y;
            obj->points_.push_back(p);
        }
    }

    static void Write(writer& out, const MdStandInCurve* obj) {
        TaSimpObj::Write(out, obj);
        out.writeU32(uint32_t(obj->points_.size()));
        for (const MbCartPoint& p : obj->points_) out << p.x << p.y;
    }

private:
    std::vector<MbCartPoint> points_;
};

IMP_PERSISTENT_CLASS(MdStandInCurve);

namespace {

// Points of an arc, counter-clockwise from a0 to a1 (radians, a1 > a0), with
// chords short enough to look round.
std::vector<MbCartPoint> ArcPoints(const MbCartPoint& c, double r, double a0, double a1) {
    int n = std::clamp(int(std::ceil((a1 - a0) / (2 * std::numbers::pi) * 72)), 2, 720);
    std::vector<MbCartPoint> points;
    points.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        points.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return points;
}

} // namespace

MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b) { return new MdStandInCurve({a, b}); }

MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees) {
    double a0 = startDegrees * std::numbers::pi / 180, a1 = endDegrees * std::numbers::pi / 180;
    while (a1 <= a0) a1 += 2 * std::numbers::pi;
    return new MdStandInCurve(ArcPoints(centre, radius, a0, a1));
}

MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius) {
    return new MdStandInCurve(ArcPoints(centre, radius, 0, 2 * std::numbers::pi));
}
