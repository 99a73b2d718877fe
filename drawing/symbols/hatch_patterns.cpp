// The built-in hatch patterns, compiled into the drawing library as RCDATA
// resources 14010-14024 (little-endian 16-bit words; lengths in thousandths
// of a millimetre, angles in whole degrees).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "drawing/model/module04.h"
#include "drawing/symbols/hatch_bank.h"

namespace {

constexpr int kThin = 1;                      // system line style 1, the thin line
// The two top bits set mark the word as a private list, the rest is the list's position in the
// same pattern: P(1) is 0xC001, the second Dash given to Linear.
constexpr int P(int k) { return 0xC000 | k; } // private dash list k

struct Family {
    int style, angle, offsetX, offsetY, shift, spacing;
};
struct Dash {
    std::vector<int> pairs; // dash, gap, dash, gap, ...
};

// Nothing in the words marks a field, so order and counts alone carry the meaning: flags, step,
// angle, width, family count, six words a family, list count, then each list. Pattern 14010 takes
// 4 + 4 + 6 + 1 = 15 words, 30 bytes.
std::vector<uint8_t> Linear(std::initializer_list<int> flags, int step, int angle, int width,
                            std::initializer_list<Family> families, std::initializer_list<Dash> dashes) {
    std::vector<int> w(flags);
    w.insert(w.end(), {step, angle, width, int(families.size())});
    for (const Family& f : families)
        w.insert(w.end(), {f.style, f.angle, f.offsetX, f.offsetY, f.shift, f.spacing});
    w.push_back(int(dashes.size()));
    for (const Dash& d : dashes) {
        // The count is in pairs, so a list needs an even number of lengths; an odd one would shift
        // every word after it.
        w.push_back(int(d.pairs.size() / 2));
        w.insert(w.end(), d.pairs.begin(), d.pairs.end());
    }
    std::vector<uint8_t> bytes;
    for (int v : w) {
        // Low byte first, and only the low 16 bits survive: 41000 - 65536 = -24536 gives the same
        // bytes 28 A0 as 41000.
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
    }
    return bytes;
}

const Dash kDashDot{{10000, 2000, 1000, 2000}};

} // namespace

void AddHatchPatterns() {
    // The initialiser of a static local runs once, so later calls register nothing again.
    static const bool added = [] {
        plat::HINSTANCE m = Z5View04Instance();
        auto add = [m](unsigned id, std::vector<uint8_t> bytes) {
            plat::AddRawResource(m, plat::RT_RCDATA, id, std::move(bytes));
        };
        const Family one{kThin, 0, 0, 0, 0, 1000};
        add(14010, Linear({0, 1, 1, 0}, 3000, 45, 0, {one}, {}));
        add(14011, Linear({0, 1, 1, 0}, 3000, 45, 0, {one, {kThin, 90, 0, 0, 0, 1000}}, {}));
        // The shift 1250 is half the dash period 1500 + 1000.
        add(14012, Linear({1, 1, 1, 0}, 3000, 45, 0, {{P(0), 0, 0, 0, 1250, 1000}}, {{{1500, 1000}}}));
        add(14013, Linear({0, 1, 1, 0}, 5000, 45, 0, {one, {kThin, 0, 0, 330, 0, 1000}}, {}));
        add(14014, Linear({0, 1, 1, 0}, 3000, 45, 0, {{P(0), 0, 0, 0, 0, 1000}}, {kDashDot}));
        // Both lists repeat after 1700 (1000 + 700 and 300 + 1400), which keeps the short dashes
        // in step with the long ones along the line; change the periods together.
        add(14015, Linear({1, 1, 1, 0}, 5000, 45, 0,
                          {{P(0), 0, 0, 0, 1000, 1000},
                           {P(1), 0, 500, -250, 1000, 1000},
                           {P(1), 0, 200, 250, 1000, 1000}},
                          {{{1000, 700}}, {{300, 1400}}}));
        add(14016, Linear({1, 1, 0, 0}, 3000, 0, 0, {{P(0), 0, 0, 0, 1250, 1000}}, {{{1500, 1000}}}));
        // Offsets 0, 250 and 500 with spacing 1000 give groups of three: at the 3 mm step, lines
        // at 0, 0.75 and 1.5 mm, then a gap up to 3 mm.
        add(14017, Linear({0, 1, 1, 1}, 3000, 45, 5000,
                          {one, {kThin, 0, 0, 250, 0, 1000}, {kThin, 0, 0, 500, 0, 1000}}, {}));
        // The solid lines take the first half of the step, the dashed ones lie an eighth of a step
        // apart in the second. The middle dashed family is moved along by 1250, half its 500 +
        // 2000 period.
        add(14018, Linear({0, 1, 1, 1}, 5000, 45, 5000,
                          {one,
                           {kThin, 0, 0, 250, 0, 1000},
                           {kThin, 0, 0, 500, 0, 1000},
                           {P(0), 0, 0, 625, 0, 1000},
                           {P(0), 0, 1250, 750, 0, 1000},
                           {P(0), 0, 0, 875, 0, 1000}},
                          {{{500, 2000}}}));
        add(14019, Linear({0, 1, 0, 0}, 3000, 45, 0, {one, {kThin, 90, 0, 0, 0, 1000}}, {}));
        add(14020, Linear({0, 1, 1, 0}, 3000, 45, 0, {one, {P(0), 0, 0, 500, 0, 1000}}, {kDashDot}));
        add(14021, Linear({0, 1, 1, 0}, 5000, 45, 0,
                          {one, {kThin, 0, 0, 200, 0, 1000}, {P(0), 0, 0, 600, 0, 1000}}, {kDashDot}));
        add(14022, Linear({0, 1, 0, 0}, 3000, 0, 0, {one}, {}));
        // Concentric arcs: step, angle, width, one family (style, centre
        // steps x and y, radius step).
        {
            // Built by hand because Linear would add flags and a list count, which this form
            // lacks. The radius step 1000 is one step, so the circles grow by 5 mm.
            std::vector<int> w{5000, 0, 0, 1, kThin, 0, 0, 1000};
            std::vector<uint8_t> bytes;
            for (int v : w) bytes.insert(bytes.end(), {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)});
            add(14023, std::move(bytes));
        }
        // With a step of 1000 the step units equal millimetres. The first five triples of families
        // each draw small scattered triangles: dashes of 2 mm at 0 and 90 degrees are closed by a
        // 2.828 mm diagonal, and 32000 / 1.41421 = 22627 is its line spacing. The offsets join the
        // sides: in the triple turned by 20 degrees the second side starts at 12000 + 2000 cos 20
        // = 13879 and 2000 sin 20 = 684, where the first ends. Changing one number of a triple
        // opens its triangles.
        add(14024, Linear({1, 0, 0, 0}, 1000, 40, 0,
                          {{P(0), 0, 10000, 0, 0, 32000},
                           {P(0), 90, 12000, 0, 0, 32000},
                           {P(1), 45, 10000, 0, 22627, 22627},
                           {P(0), 20, 12000, 0, 0, 32000},
                           {P(0), 110, 13879, 684, 0, 32000},
                           {P(1), 65, 12000, 0, 22627, 22627},
                           {P(2), 40, 22000, 0, 0, 26500},
                           {P(2), 130, 23149, 964, 0, 26500},
                           {P(3), 85, 22000, 0, 18738, 18738},
                           {P(4), 60, 41000 - 65536, 0, 0, 16000},
                           {P(4), 150, 41500 - 65536, 866, 0, 16000},
                           {P(5), 105, 41000 - 65536, 0, 11314, 11314},
                           {P(4), 30, 10000, 10000, 0, 16000},
                           {P(4), 120, 10866, 10500, 0, 16000},
                           {P(5), 75, 10000, 10000, 11314, 11314},
                           {P(6), 45, 0, 0, 7000, 10000},
                           {P(6), 25, 0, 0, 5000, 5000},
                           {P(7), 65, 0, 0, 9000, 4000},
                           {P(8), 70, 0, 0, 4000, 7000}},
                          {{{2000, 30000}},
                           {{2828, 42426}},
                           {{1500, 25000}},
                           {{2121, 35355}},
                           {{1000, 15000}},
                           {{1414, 21213}},
                           {{300, 10000}},
                           {{500, 12000}},
                           {{500, 7000}}}));
        return true;
    }();
    (void)added;
}
