#pragma once
// The curves of a seed of the kernel's fuzz targets: byte 0 holds the
// harness's options (0: the current stream widths), the bytes after it one
// object stream of curves. Tests and benchmarks take the slow and wrong
// inputs the fuzzers found from there.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace z5test {

// The first count curves of the seed at path (a path inside the source
// tree), each held by a reference while this lives; fewer when the file is
// missing or holds fewer.
class SeedCurves {
public:
    SeedCurves(const std::string& path, int count) {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() < 2 || bytes[0] != '\0') return;
        membuf image;
        {
            writer out(image, iobuf::kModeWrite);
            out.writeBytes(bytes.data() + 1, bytes.size() - 1);
        }
        reader in(image, iobuf::kModeRead);
        for (int i = 0; i < count && in.good(); ++i) {
            auto* curve = dynamic_cast<MbCurve2D*>(in.readObjectPointer());
            if (!curve) break;
            curve->AddRef();
            curves_.push_back(curve);
        }
    }
    ~SeedCurves() {
        for (MbCurve2D* c : curves_) c->Release();
    }
    SeedCurves(const SeedCurves&) = delete;
    SeedCurves& operator=(const SeedCurves&) = delete;

    size_t Count() const { return curves_.size(); }
    MbCurve2D* operator[](size_t i) const { return i < curves_.size() ? curves_[i] : nullptr; }

private:
    std::vector<MbCurve2D*> curves_;
};

} // namespace z5test
