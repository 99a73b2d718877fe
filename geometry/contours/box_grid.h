#pragma once

// Boxes in a uniform grid over all of them: the boxes that come near a box or
// hold a point are found by the cells these cover, not by looking at every
// box. A box that is empty or not finite, or that covers many cells, is
// offered to every query. Answers are indices into the boxes given,
// ascending, each once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/curves/mb_rect.h"

class BoxGrid {
public:
    // margin widens every box (and the box or point asked about meets a box
    // within it).
    BoxGrid(std::vector<MbRect> boxes, double margin)
        : boxes_(std::move(boxes)), stamp_(boxes_.size(), 0), margin_(margin) {
        const size_t n = boxes_.size();
        MbRect all;
        for (const MbRect& b : boxes_)
            if (Finite(b)) all.Include(b);
        side_ = std::clamp(int(std::ceil(std::sqrt(double(n)))), 1, 1024);
        if (Finite(all)) {
            x0_ = all.xmin;
            y0_ = all.ymin;
            cw_ = all.xmax > all.xmin ? (all.xmax - all.xmin) / side_ : 1.0;
            ch_ = all.ymax > all.ymin ? (all.ymax - all.ymin) / side_ : 1.0;
        }
        cells_.resize(size_t(side_) * size_t(side_));
        for (uint32_t j = 0; j < n; ++j) {
            int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
            if (!Cells(boxes_[j], c0, c1, r0, r1) || (c1 - c0 + 1) * (r1 - r0 + 1) > 4 * side_) {
                everywhere_.push_back(j);
                continue;
            }
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) cells_[size_t(r) * size_t(side_) + size_t(c)].push_back(j);
        }
    }

    const MbRect& Box(uint32_t j) const { return boxes_[j]; }

    // The boxes that meet r (within the margin).
    const std::vector<uint32_t>& Near(const MbRect& r) {
        Start();
        auto offer = [&](uint32_t j) {
            if (Fresh(j) && Meet(r, boxes_[j])) found_.push_back(j);
        };
        for (uint32_t j : everywhere_) offer(j);
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        if (!Cells(r, c0, c1, r0, r1)) {
            for (uint32_t j = 0; j < boxes_.size(); ++j) offer(j);
        } else {
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col)
                    for (uint32_t j : cells_[size_t(row) * size_t(side_) + size_t(col)]) offer(j);
        }
        std::sort(found_.begin(), found_.end());
        return found_;
    }

    // The boxes that hold p (within the margin).
    const std::vector<uint32_t>& At(const MbCartPoint& p) {
        MbRect r;
        r.Include(p);
        return Near(r);
    }

    static bool Finite(const MbRect& r) {
        return !r.IsEmpty() && std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) &&
               std::isfinite(r.ymax);
    }

private:
    void Start() {
        found_.clear();
        if (++round_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0u);
            round_ = 1;
        }
    }
    bool Fresh(uint32_t j) {
        if (stamp_[j] == round_) return false;
        stamp_[j] = round_;
        return true;
    }
    bool Meet(const MbRect& a, const MbRect& b) const {
        if (!Finite(a) || !Finite(b)) return true;
        return a.xmin - margin_ <= b.xmax && b.xmin - margin_ <= a.xmax && a.ymin - margin_ <= b.ymax &&
               b.ymin - margin_ <= a.ymax;
    }
    int Cell(double v, double origin, double size) const {
        const double k = std::floor((v - origin) / size);
        return int(std::clamp(k, 0.0, double(side_ - 1)));
    }
    // The cells a box covers (with the margin), false for a box not finite.
    bool Cells(const MbRect& r, int& c0, int& c1, int& r0, int& r1) const {
        if (!Finite(r)) return false;
        c0 = Cell(r.xmin - margin_, x0_, cw_);
        c1 = Cell(r.xmax + margin_, x0_, cw_);
        r0 = Cell(r.ymin - margin_, y0_, ch_);
        r1 = Cell(r.ymax + margin_, y0_, ch_);
        return true;
    }

    std::vector<MbRect> boxes_;
    std::vector<unsigned> stamp_;
    unsigned round_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<uint32_t> everywhere_, found_;
    int side_ = 1;
    double x0_ = 0.0, y0_ = 0.0, cw_ = 1.0, ch_ = 1.0, margin_ = 0.0;
};
