// Writes the reproducers of damaged contour records into the corpus
// (run by hand: geometry_polycurve_reproducers <corpus dir>). Each is a sound
// record written by the project's writer in which one segment or basis is
// replaced by a back-reference to the outer contour, whose record is still
// being read when the reference comes:
//   contour_inner_refers_to_outer  an inner contour's segment refers to the
//                                  outer contour and its next segment is
//                                  missing (the inner read fails)
//   contour_basis_refers_to_outer  an offset curve's basis refers to the
//                                  contour that holds it (a loop of owners)
// and one sound record that used to run for many seconds:
//   offsets_of_contours_of_offsets eight levels of an offset of a contour
//                                  holding an offset, over a wavy Bezier
//                                  curve (every level evaluated the one below
//                                  it two or three times)
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "fuzz/support/object_input.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/offset_curve.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/support/nested_offsets.h"

namespace {

const auto Written = [](const std::function<void(writer&)>& body) { return fuzz::StreamBytes(body); };

// `whole` with the first copy of `part` replaced by a back-reference to
// object 0, cut there when `cut`.
bool Save(const std::string& path, std::string whole, const std::string& part, bool cut) {
    const std::size_t at = whole.find(part);
    if (at == std::string::npos) return false;
    const std::string reference("\x03\x00", 2);
    whole = cut ? whole.substr(0, at) + reference : whole.replace(at, part.size(), reference);
    std::ofstream(path, std::ios::binary) << '\0' << whole; // option byte 0: current widths
    std::printf("%s: %zu bytes\n", path.c_str(), whole.size() + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const MbCartPoint a(0, 0), b(12345.5, 0), c(12345.5, 678.25);
    bool ok = true;
    {
        // Contours are flattened when they are built: the inner contour's
        // record takes the place of a segment's in the outer one's.
        auto* inner = new MbContour;
        inner->AddSegment(new MbLineSegment(a, b));
        inner->AddSegment(new MbLineSegment(b, c));
        MbContour outer;
        outer.AddSegment(new MbLineSegment(c, a));
        outer.shared = true;
        std::string whole = Written([&](writer& out) { out << static_cast<MbCurve2D*>(&outer); });
        const std::string innerBytes = Written([&](writer& out) { out << static_cast<MbCurve2D*>(inner); });
        inner->AddRef();
        inner->Release();
        MbLineSegment placeholder(c, a), first(a, b);
        const std::string segment =
            Written([&](writer& out) { out << static_cast<MbCurve2D*>(&placeholder); });
        const std::size_t at = whole.find(segment);
        if (at == std::string::npos) return 1;
        whole.replace(at, segment.size(), innerBytes);
        const std::string part = Written([&](writer& out) { out << static_cast<MbCurve2D*>(&first); });
        ok = Save(dir + "/contour_inner_refers_to_outer", whole, part, true) && ok;
    }
    {
        auto* basis = new MbLineSegment(a, c);
        auto* offset = new MbOffsetCurve(basis, 2.5, true);
        MbContour outer;
        outer.AddSegment(offset);
        outer.shared = true;
        const std::string whole = Written([&](writer& out) { out << static_cast<MbCurve2D*>(&outer); });
        MbLineSegment alone(a, c);
        const std::string part = Written([&](writer& out) { out << static_cast<MbCurve2D*>(&alone); });
        ok = Save(dir + "/contour_basis_refers_to_outer", whole, part, false) && ok;
    }
    {
        MbCurve2D* top = z5test::NestedOffsets();
        top->AddRef();
        const std::string whole = Written([&](writer& out) { out << top; });
        top->Release();
        const std::string path = dir + "/offsets_of_contours_of_offsets";
        std::ofstream(path, std::ios::binary) << '\0' << whole;
        std::printf("%s: %zu bytes\n", path.c_str(), whole.size() + 1);
    }
    return ok ? 0 : 1;
}
