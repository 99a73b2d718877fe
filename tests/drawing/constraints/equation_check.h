#pragma once
// Checks of constraint equations: loose coordinates with solver indices, one
// evaluation into zeroed cells, and the cells against central differences
// of the residual.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"

namespace constraints_test {

// Coordinates and points that belong to the test; each new coordinate takes
// the next solver index.
class Pool {
public:
    ParCoord& C(double value) {
        coords_.push_back(std::make_unique<ParCoord>(value));
        coords_.back()->SetIndex(int32_t(coords_.size() - 1));
        return *coords_.back();
    }
    ParPoint& P(double x, double y) {
        points_.push_back(std::make_unique<ParPoint>(TapeInit{}));
        points_.back()->x = &C(x);
        points_.back()->y = &C(y);
        return *points_.back();
    }
    std::size_t Count() const { return coords_.size(); }

private:
    std::vector<std::unique_ptr<ParCoord>> coords_;
    std::vector<std::unique_ptr<ParPoint>> points_;
};

struct Cells {
    bool ok = false;
    double residual = 0.0;
    int maxIndex = -99;
    std::vector<double> d;
};

// One evaluation into n zeroed cells.
inline Cells Eval(Constraint& k, std::size_t n) {
    Cells r;
    r.d.assign(n, 0.0);
    r.ok = k.CalculateDerives(r.d.data(), r.residual, r.maxIndex);
    return r;
}

// The residual with one coordinate moved by h (put back after).
inline double ResidualMoved(Constraint& k, ParCoord& c, double h, std::size_t n) {
    const double v = c.GetValue();
    c.SetValue(v + h);
    const Cells r = Eval(k, n);
    c.SetValue(v);
    EXPECT_TRUE(r.ok);
    return r.residual;
}

// Every used coordinate's cell is the central difference of the residual
// (with a relative tolerance); n covers every solver index.
inline void ExpectCellsAreDifferences(Constraint& k, std::size_t n, double tol = 1e-5, double h = 1e-6) {
    const Cells r = Eval(k, n);
    ASSERT_TRUE(r.ok);
    ParCoordList used;
    k.GetUsedCoords(used);
    for (ParCoord* c : used) {
        if (c->GetIndex() < 0) continue;
        const double fd = (ResidualMoved(k, *c, h, n) - ResidualMoved(k, *c, -h, n)) / (2 * h);
        EXPECT_NEAR(r.d[std::size_t(c->GetIndex())], fd, tol * (1 + std::fabs(fd)))
            << "type " << k.GetConstrType() << " coordinate " << c->GetIndex();
    }
}

// The empty object that the stream registry makes for a class name; null
// (with a failure) unless the name is registered for a constraint class of
// that very name.
inline std::unique_ptr<Constraint> MadeForReading(const char* name) {
    const TapeClass* cls = TapeClass::find(hash(name));
    EXPECT_NE(cls, nullptr) << name;
    std::unique_ptr<TapeBase> obj(cls ? cls->create() : nullptr);
    auto* k = dynamic_cast<Constraint*>(obj.get());
    EXPECT_NE(k, nullptr) << name;
    if (!k) return nullptr;
    EXPECT_NE(std::string(typeid(*k).name()).find(name), std::string::npos) << name;
    obj.release();
    return std::unique_ptr<Constraint>(k);
}

} // namespace constraints_test
