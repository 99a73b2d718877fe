// The contents of the system symbols bank, symbol by symbol, and the names of
// the point symbols in the library's string table (20240-20248).
#include <cmath>
#include <initializer_list>

#include "drawing/model/module04.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/model/curve_styles.h"
#include "gui/object_pens.h"
#include "system/opt_pens.h"
#include "system/res_strings.h"

namespace {

const plat::StringDecl kNames[] = {
    {20240, "Вспом.точка"}, {20241, "Крест"},       {20242, "Звезда"},
    {20243, "Круг"},        {20244, "Квадрат"},     {20245, "Треугольник"},
    {20246, "Конверт"},     {20247, "Плюс тонкий"}, {20248, "Плюс основной"},
};

// The static initializer adds the strings exactly once, before the first name is looked up through
// the returned instance.
plat::HINSTANCE Lib() {
    static const plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View04Instance();
        plat::AddStrings(i, kNames);
        return i;
    }();
    return instance;
}

const WsStyleId kMainLine(0, WsStyleId::wsOptionStyle);

// Stands in for the option pens while no object options exist.
GrPen g_noOptionPen;

// The index is not checked. The callers here pass 0 to 6, one for each of the first seven symbols.
GrPen* SymbolPen(int i) {
    PenCacheOptContainer* o = PenCacheOptContainer::opt;
    return o ? &o->symbolPens[i] : &g_noOptionPen;
}

// The pen of system line style 0 (main) or 1 (thin).
GrPen* LinePen(int style) {
    PenCacheOptContainer* o = PenCacheOptContainer::opt;
    return o ? &o->systemPens[style] : &g_noOptionPen;
}

// The symbol size S in force when the bank is built; the default 4 mm while
// the options hold no usable size (not read yet, or damaged).
float SymbolSize() {
    const float s = ObjsOpt::opt ? float(ObjsOpt::opt->symbolValue) : 0.0f;
    return std::isfinite(s) && s > 0.0f ? s : 4.0f;
}

// A symbol being built: its coordinates are multiples of S, taken from
// h = S / 2 in single precision.
class Builder {
public:
    // With h = 0 every S() point falls on the origin, so symbols built that way must give their
    // points in plain millimetres, as CreateSystemSymbols2 does.
    Builder(MdAnnSymbol* symbol, float h) : symbol_(symbol), h_(h) {}
    MdAnnSymbol* Done() { return symbol_; }

    // A point of the symbol, in multiples of S.
    MbCartPoint S(double x, double y) const { return MbCartPoint(float(2.0 * x) * h_, float(2.0 * y) * h_); }

    // For a closed polyline the first point is not repeated at the end; the square and the
    // triangle list each corner once.
    Builder& Polyline(std::initializer_list<MbCartPoint> points, bool closed,
                      const WsStyleId& style = kThinLineStyle) {
        SArray<MbCartPoint> list(uint32_t(points.size()), 1);
        for (const MbCartPoint& p : points) list.Add(p);
        symbol_->AddItem(*new MdAnnPolyline(list, closed, style));
        return *this;
    }
    Builder& Segment(const MbCartPoint& a, const MbCartPoint& b, const WsStyleId& style = kThinLineStyle) {
        symbol_->AddItem(*new MdAnnLineSeg(style, a, b));
        return *this;
    }
    Builder& Circle(const MbCartPoint& centre, double radius, const WsStyleId& style = kThinLineStyle) {
        symbol_->AddItem(*new MdAnnCircle(style, centre, radius));
        return *this;
    }
    // The cross of hidden symbols 0-4 and of the plus signs.
    Builder& Cross(bool verticalDown) {
        // The flag changes only the direction in which the vertical stroke is drawn, not the
        // picture.
        Segment(S(-0.5, 0), S(0.5, 0));
        return verticalDown ? Segment(S(0, 0.5), S(0, -0.5)) : Segment(S(0, -0.5), S(0, 0.5));
    }

private:
    // Not owned: builders are copied and reassigned freely, and the symbol stays with the array it
    // is added to.
    MdAnnSymbol* symbol_;
    float h_;
};

} // namespace

// Fills slots 0 to 8 in order. The position in the array is the symbol's number, so the blocks
// below must not be reordered. It also creates options_, to which CreateSystemSymbols2 appends, so
// it has to run first.
void GrSysSymbolsBank::CreateSystemSymbols1() {
    options_ = new PArray<WsStyle>(31, 1, true);
    // With the default size of 4 mm h is 2, and S(0.5, 0) gives x = 2 * 0.5 * 2 = 2 mm, half the
    // symbol's width.
    const float h = 0.5f * SymbolSize();
    auto symbol = [&](unsigned slot, GrPen* pen) {
        // The slot also picks the name: slot 3, the circle, takes string 20243.
        const char* name = ItResId(20240u + slot, nullptr, Lib()); // translated
        return Builder(new MdAnnSymbol(name, pen, 0), h);
    };
    // Each symbol must be added before b is assigned the next one, because b holds the only
    // pointer to it.
    auto add = [&](Builder& b) { options_->Add(b.Done()); };

    Builder b = symbol(0, SymbolPen(0));
    // Fixed millimetres: two diamonds joined at (0.3, 0)-(0.6, 0).
    b.Polyline({{0.3, 0},
                {0, 0.3},
                {-0.3, 0},
                {0, -0.3},
                {0.3, 0},
                {0.6, 0},
                {0, 0.6},
                {-0.6, 0},
                {0, -0.6},
                {0.6, 0}},
               false);
    add(b);
    b = symbol(1, SymbolPen(1));
    b.Segment(b.S(-0.5, -0.5), b.S(0.5, 0.5)).Segment(b.S(-0.5, 0.5), b.S(0.5, -0.5));
    add(b);
    b = symbol(2, SymbolPen(2));
    // Two diagonals and a horizontal stroke make the star; there is no vertical one.
    b.Segment(b.S(-0.5, -0.5), b.S(0.5, 0.5))
        .Segment(b.S(0.5, 0), b.S(-0.5, 0))
        .Segment(b.S(-0.5, 0.5), b.S(0.5, -0.5));
    add(b);
    b = symbol(3, SymbolPen(3));
    // The radius is half of S, 2 mm at the default size. The circle is drawn in the main line
    // style, unlike the thin default of the other shapes.
    b.Circle(MbCartPoint(0, 0), b.S(0.5, 0).x, kMainLine);
    add(b);
    b = symbol(4, SymbolPen(4));
    b.Polyline({b.S(-0.5, -0.5), b.S(-0.5, 0.5), b.S(0.5, 0.5), b.S(0.5, -0.5)}, true);
    add(b);
    b = symbol(5, SymbolPen(5));
    b.Polyline({b.S(-0.5, -0.5), b.S(0, 0.5), b.S(0.5, -0.5)}, true);
    add(b);
    b = symbol(6, SymbolPen(6));
    // The fifth point closes the square by hand so that the same stroke can go on along one
    // diagonal; the segment adds the other. That is why the polyline is left open.
    b.Polyline(
         {b.S(-0.5, -0.5), b.S(-0.5, 0.5), b.S(0.5, 0.5), b.S(0.5, -0.5), b.S(-0.5, -0.5), b.S(0.5, 0.5)},
         false)
        .Segment(b.S(-0.5, 0.5), b.S(0.5, -0.5));
    add(b);
    // The two plus signs take the pens of the system lines, so they follow the thin and main line
    // settings and not a symbol colour.
    b = symbol(7, LinePen(1));
    b.Cross(true);
    add(b);
    b = symbol(8, LinePen(0));
    b.Cross(true);
    add(b);
    SetOptionsStyles(options_);
}

// Appends twenty symbols, numbered 50 to 69 in the remarks. The numbers come only from the order
// of the add calls, so a symbol without curves still needs its place.
void GrSysSymbolsBank::CreateSystemSymbols2() {
    constexpr uint8_t fixed = MdAnnSymbol::kFixedSize, path = MdAnnSymbol::kFixedSize | MdAnnSymbol::kByPath;
    auto add = [&](GrPen* pen, uint8_t flags) {
        auto* s = new MdAnnSymbol(nullptr, pen, flags);
        // The symbol goes into the array before its shapes are drawn, so the returned builder can
        // be dropped or chained.
        options_->Add(s);
        return Builder(s, 0.0f);
    };
    GrPen* thin = LinePen(1);
    GrPen* main = LinePen(0);
    add(thin, fixed); // 50: nothing
    // These get no curves here. VertexAt in terminators.cpp holds vertex paths for the same
    // numbers 51 to 56, and further down for 58 and 62 to 66.
    for (int id = 51; id <= 56; ++id) add(thin, path);
    // Each arm is 4 mm long at 45 degrees, as 2.828 * 1.4142 = 4.
    add(thin, fixed).Polyline({{2.828, 2.828}, {0, 0}, {2.828, -2.828}}, false); // 57
    add(thin, path);                                                             // 58
    add(thin, path);                                                             // 59
    add(thin, path);                                                             // 60
    add(thin, fixed).Circle(MbCartPoint(0, 0), 2.0);                             // 61
    for (int id = 62; id <= 66; ++id) add(main, path);
    add(thin, fixed).Polyline({{-2, 5}, {0, 5}, {0, 0}}, false);                  // 67
    // A stroke at 45 degrees, 2 * 1.06 * 1.4142 = 3 mm long.
    add(thin, fixed).Segment(MbCartPoint(1.06, 1.06), MbCartPoint(-1.06, -1.06)); // 68
    // The only one here without the fixed size flag. Its second polyline is an open bar under the
    // triangle, with the short left side left out.
    add(thin, 0)                                                                  // 69
        .Polyline({{0, 0}, {-1.5, -3}, {1.5, -3}}, true)
        .Polyline({{-1.6, -3.3}, {1.6, -3.3}, {1.6, -3.5}, {-1.6, -3.5}}, false);
}

// Makes ten symbols: five crosses with a character at the lower right, then the same five framed.
// hidden_ must be empty at the start, because the second half finds the first by index 0 to 4.
void GrSysSymbolsBank::CreateHiddenSymbols() {
    const float h = 0.5f * SymbolSize();
    auto cross = [&]() {
        auto* s = new MdAnnSymbol(nullptr, SymbolPen(0), 0);
        hidden_.Add(s);
        Builder b(s, h);
        b.Cross(false);
        return b;
    };
    Builder b = cross(); // digit 0
    b.Polyline({b.S(0.7, -0.7), b.S(0.7, -0.3), b.S(0.58, -0.2), b.S(0.42, -0.2), b.S(0.3, -0.3),
                b.S(0.3, -0.7), b.S(0.42, -0.8), b.S(0.58, -0.8)},
               true);
    b = cross(); // digit 1
    b.Polyline({b.S(0.3, -0.4), b.S(0.5, -0.2), b.S(0.5, -0.8)}, false)
        .Segment(b.S(0.3, -0.8), b.S(0.7, -0.8));
    b = cross(); // digit 2
    b.Polyline({b.S(0.3, -0.2), b.S(0.64, -0.2), b.S(0.64, -0.4), b.S(0.3, -0.8), b.S(0.7, -0.8)}, false);
    b = cross(); // digit 3
    b.Polyline({b.S(0.36, -0.2), b.S(0.64, -0.2), b.S(0.36, -0.5), b.S(0.68, -0.5), b.S(0.68, -0.8),
                b.S(0.3, -0.82)},
               false);
    b = cross(); // letter C
    b.Polyline(
        {b.S(0.7, -0.3), b.S(0.58, -0.2), b.S(0.3, -0.2), b.S(0.3, -0.8), b.S(0.58, -0.8), b.S(0.7, -0.7)},
        false);
    // Hidden 5 + k: hidden k framed by a square of side 1.2 S.
    for (uint32_t k = 0; k < 5; ++k) {
        // The copy takes the cross and character drawn so far, so the first five must be complete
        // by now. The frame is then added to the copy alone.
        auto* s = static_cast<MdAnnSymbol*>(hidden_[k]->Duplicate());
        hidden_.Add(s);
        Builder f(s, h);
        f.Polyline({f.S(0.6, 0.6), f.S(-0.6, 0.6), f.S(-0.6, -0.6), f.S(0.6, -0.6)}, true);
    }
}
