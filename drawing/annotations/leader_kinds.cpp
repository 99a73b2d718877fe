// The five leader kinds: plain, mark, brand, change notation and position
// leaders, their geometry, their texts and their registration.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/annotations/ann_options.h"
#include "drawing/annotations/leader.h"
#include "drawing/annotations/shelf.h"
#include "drawing/model/module04.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/model/curve_styles.h"
#include "geometry/curves/math_tolerances.h"
#include "system/res_strings.h"
#include "text/documents/te_formater.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

// The registration order of the kinds.
IMP_PERSISTENT_CLASS(MdLeader);
IMP_PERSISTENT_CLASS(MdMarkLeader);
IMP_PERSISTENT_CLASS(MdChangeLeader);
IMP_PERSISTENT_CLASS(MdBrandLeader);
IMP_PERSISTENT_CLASS(MdPositionLeader);

namespace {

// Style number 0 serves here as a curve style for sign outlines; kArrow0 below is the same number
// passed as the arrow kind of branches.
const WsStyleId kMainLine(0, WsStyleId::wsOptionStyle);
const WsStyleId kNone(50, WsStyleId::wsOptionStyle);
const WsStyleId kArrow0(0, WsStyleId::wsOptionStyle);
const WsStyleId kShelfMark(61, WsStyleId::wsOptionStyle);

// Default sign texts, fetched by id in the constructors. Inside the leader classes the name kTexts
// means MdBaseLeader::kTexts, the number of text slots, and not this table.
const plat::StringDecl kTexts[] = {{20010, "п.1"}, {20011, "п.1"}, {20012, "1"}};

plat::HINSTANCE Lib() {
    // The static initialiser adds the table on the first call only. The constructors pass Lib() as
    // an argument of ItResId, so the strings are in place before the first lookup.
    static const plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View04Instance();
        plat::AddStrings(i, kTexts);
        return i;
    }();
    return instance;
}

// Gap separates a text from its line across the reading direction; Margin is left along the line
// at both ends of the text.
double Gap() { return AnnLengthOption(&DocDrawOpt::f14075, 1.0); }
double Margin() { return AnnLengthOption(&DocDrawOpt::f14077, 2.0); }

// The first frame of a text: width, top and bottom.
struct Frame {
    // The zeros are also the answer for a text without frames, so such a text adds no width to a
    // shelf.
    double left = 0, right = 0, top = 0, bottom = 0;
    double Width() const { return right - left; }
};
Frame FirstFrame(const MdBaseText& t) {
    Frame f;
    if (const TeBaseText* x = t.GetText(); x && x->frames.Count() && x->frames[0]) {
        f.left = x->frames[0]->left;
        f.right = x->frames[0]->right;
        f.top = x->frames[0]->top;
        f.bottom = x->frames[0]->bottom;
    }
    return f;
}
// Top and bottom of the first line; false without lines.
bool FirstLine(const MdBaseText& t, double& top, double& bottom) {
    // top and bottom are left untouched on failure, so callers set them to zero beforehand.
    const TeBaseText* x = t.GetText();
    if (!x || !x->lines.Count() || !x->lines[0]) return false;
    top = x->lines[0]->gabarit[1];
    bottom = x->lines[0]->gabarit[3];
    return true;
}
int LineCount(const MdBaseText& t) { return t.GetText() ? int(t.GetText()->lines.Count()) : 0; }

// Only the begin terminator can be chosen, because the symbol of a shelf sits at its start. The
// caller hands the new segment to AddPrimitive.
MdAnnLineSeg* Segment(const MbCartPoint& a, const MbCartPoint& b, const WsStyleId& begin = kNone) {
    auto* s = new MdAnnLineSeg(kThinLineStyle, a, b);
    s->beginTerminator = begin;
    s->endTerminator = kNone;
    return s;
}

MdAnnPolyline* Closed(std::initializer_list<MbCartPoint> pts, const WsStyleId& style) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    auto* p = new MdAnnPolyline(a, true, style);
    p->beginTerminator = kNone;
    p->endTerminator = kNone;
    return p;
}

// The crossing of segments p0-p1 and q0-q1; false when they do not cross in
// exactly one point.
bool Cross(const MbCartPoint& p0, const MbCartPoint& p1, const MbCartPoint& q0, const MbCartPoint& q1,
           MbCartPoint& at) {
    // Solves p0 + t*r = q0 + u*s through cross products. For (0,0)-(10,0) against
    // (3.5,-3.5)-(3.5,3.5), d is 70, t is 24.5/70 = 0.35 and u is 35/70 = 0.5, so the crossing is
    // (3.5, 0).
    const double rx = p1.x - p0.x, ry = p1.y - p0.y, sx = q1.x - q0.x, sy = q1.y - q0.y;
    const double d = rx * sy - ry * sx;
    // Parallel segments end here, including overlapping ones and those of zero length, which keeps
    // the divisions below defined.
    if (std::fabs(d) < 1e-12) return false;
    const double qx = q0.x - p0.x, qy = q0.y - p0.y;
    const double t = (qx * sy - qy * sx) / d, u = (qx * ry - qy * rx) / d;
    // The small tolerance lets a crossing exactly at a segment end count, such as a branch that
    // leaves through a corner of the sign.
    const double e = 1e-12;
    if (t < -e || t > 1 + e || u < -e || u > 1 + e) return false;
    at = MbCartPoint(p0.x + t * rx, p0.y + t * ry);
    return true;
}

} // namespace

// ---- MdLeader ----

void MdLeader::CorrectBranchBegin(MbPolyline& p) {
    if (!p.GetPointsCount()) return;
    MbCartPoint s;
    // Without shelf texts the shelf has zero length and only its symbol remains, so the branch
    // starts 2 units from the origin towards point 1. Otherwise it starts at the origin itself.
    if (p.GetPointsCount() >= 2 && (leaderFlags & kSymbolAtShelf) && !texts[0] && !texts[1]) {
        MbCartPoint q;
        p.GetPoint(1, q);
        s.MoveAlongLine(q, 2.0);
    }
    p.ChangePoint(0, s);
    SetGabaritDirty();
}

void MdLeader::ConstructAllPrimitives(MdAbstractView* view) {
    // The branches come first because PlaceSlantText, at the end, measures the finished branch
    // segments.
    InitBranches(view);
    const double g = Gap(), m = Margin();
    ClearPrimitives();
    double W = 0.0;
    // The wider of the two shelf texts sets the length: widths 12 and 20 with a margin of 2 give
    // 24. With no text W stays 0, and the margins are left out too.
    for (int i : {0, 1})
        if (texts[i]) W = std::max(W, FirstFrame(*texts[i]).Width());
    if (W > 0.0) W += 2 * m;
    const bool vertical = (leaderFlags & kVertical) != 0;
    const double sign = Reversed() ? -1.0 : 1.0;
    const MbCartPoint E = vertical ? MbCartPoint(0, sign * W) : MbCartPoint(sign * W, 0);
    // The axes turn only for a vertical shelf. Reversing moves the shelf end but not the reading
    // direction of the texts.
    const double a = vertical ? std::numbers::pi / 2 : 0.0;
    AddPrimitive(Segment(MbCartPoint(), E, (leaderFlags & kSymbolAtShelf) ? kShelfMark : kNone));
    const MbVector X(std::cos(a), std::sin(a)), N(-std::sin(a), std::cos(a));
    // A text starts one margin after the shelf end with the smaller coordinate, which is E when
    // reversed. With W = 24 and m = 2 a reversed text 20 wide runs from -22 to -2. The argument c
    // shifts it along the normal N.
    auto origin = [&](double c) {
        MbCartPoint o = Reversed() ? E : MbCartPoint();
        return MbCartPoint(o.x + m * X.x + c * N.x, o.y + m * X.y + c * N.y);
    };
    if (texts[0]) {
        double top = 0, bottom = 0;
        // A single line is measured by its own bottom, several lines by the bottom of the whole
        // frame. With a bottom of -5 and a gap of 1 the text is placed 6 above the shelf, and its
        // lowest edge is 1 above it.
        if (LineCount(*texts[0]) != 1 || !FirstLine(*texts[0], top, bottom))
            bottom = FirstFrame(*texts[0]).bottom;
        PlaceText(*texts[0], origin(std::fabs(bottom) + g), X, N);
    }
    if (texts[1]) {
        double top = 0, bottom = 0;
        FirstLine(*texts[1], top, bottom);
        // Lowering the text by its top plus the gap leaves the upper edge of its first line one
        // gap under the shelf.
        PlaceText(*texts[1], origin(-(g + top)), X, N);
    }
    PlaceSlantText(view);
    SetGabaritDirty();
}

void MdLeader::PlaceSlantText(MdAbstractView* view) {
    PlaceTextOnBranch(2, float(Gap()), view, true);
    PlaceTextOnBranch(3, float(Gap()), view, false);
}

// ---- MdMarkLeader ----

MdMarkLeader::MdMarkLeader(MdAbstractView& view) : MdBaseLeader(view, kArrow0) {
    texts[0] = NewText(6, ItResId(20010u, nullptr, Lib()));
}

void MdMarkLeader::CorrectBranchBegin(MbPolyline& p) {
    if (p.GetPointsCount() < 2) return;
    MbCartPoint q, s;
    p.GetPoint(1, q);
    // Moves the start from the centre to the circle. The distance must be the same option and
    // fallback as the radius in ConstructAllPrimitives, or the branch would cut into the circle or
    // stop short of it.
    s.MoveAlongLine(q, AnnLengthOption(&DocDrawOpt::f14122, 6.0));
    p.ChangePoint(0, s);
    SetGabaritDirty();
}

void MdMarkLeader::ConstructAllPrimitives(MdAbstractView* view) {
    InitBranches(view);
    ClearPrimitives();
    const double r = AnnLengthOption(&DocDrawOpt::f14122, 6.0);
    auto* c = new MdAnnCircle(kMainLine, MbCartPoint(), r);
    AddPrimitive(c);
    if (texts[0]) {
        // The limit is three quarters of the diameter, 9 for a radius of 6. Fitting comes before
        // placing because it changes the width and the frame used for centring.
        const double w = FitTextToWidth(*texts[0], 1.5 * r);
        PlaceText(*texts[0], MbCartPoint(-w / 2, -FirstFrame(*texts[0]).top / 2));
    }
    PlaceSlantText(view);
    SetGabaritDirty();
}

void MdMarkLeader::PlaceSlantText(MdAbstractView* view) {
    // The sign takes text 0, so the branch texts are 1 and 2 here, not 2 and 3 as in MdLeader.
    PlaceTextOnBranch(1, float(Gap()), view, true);
    PlaceTextOnBranch(2, float(Gap()), view, false);
}

// ---- MdBrandLeader ----

MdBrandLeader::MdBrandLeader(MdAbstractView& view) : MdBaseLeader(view, kArrow0) {
    texts[0] = NewText(6, ItResId(20011u, nullptr, Lib()));
}

void MdBrandLeader::ConstructAllPrimitives(MdAbstractView* view) {
    InitBranches(view);
    ClearPrimitives();
    const double h = AnnLengthOption(&DocDrawOpt::f14123, 15.0);
    // q is half the side of an equilateral triangle of height h. For h = 15 it is about 8.66, so
    // the base runs from the origin to 17.32, or to -17.32 when reversed, with the apex over its
    // middle.
    const double q = double(float(h) / std::tan(60.0f * float(std::numbers::pi / 180.0)));
    const double s = Reversed() ? -1.0 : 1.0;
    AddPrimitive(Closed({MbCartPoint(), MbCartPoint(2 * q * s, 0), MbCartPoint(q * s, h)}, kMainLine));
    if (texts[0]) {
        // The triangle is exactly q wide at half its height, so a text of that width fits as long
        // as its top stays below h/2.
        const double w = FitTextToWidth(*texts[0], q);
        double top = 0, bottom = 0;
        FirstLine(*texts[0], top, bottom);
        // The text sits one gap above the base, or lower when it is so tall that centring it in
        // the height gives less. For h = 15, a text height of 4 and a gap of 1, the smaller of 5.5
        // and 1 is taken.
        const double v = std::min((h - (top - bottom)) * 0.5, Gap());
        PlaceText(*texts[0], MbCartPoint(q * s - w / 2, v));
    }
    PlaceSlantText(view);
    SetGabaritDirty();
}

void MdBrandLeader::PlaceSlantText(MdAbstractView* view) {
    PlaceTextOnBranch(1, float(Gap()), view, true);
    PlaceTextOnBranch(2, float(Gap()), view, false);
}

// ---- MdChangeLeader ----

MdChangeLeader::MdChangeLeader(MdAbstractView& view) : MdBaseLeader(view, kNone) {
    // signText is the source and texts[0] is derived from it. The options must be taken before
    // CreateTextForSign, which reads the shape and the bracket kind.
    signText = NewText(14, ItResId(20012u, nullptr, Lib()));
    TakeOptions();
    CreateTextForSign();
}

MdChangeLeader::MdChangeLeader(const MdChangeLeader& other) : TapeBase(other), MdBaseLeader(other) {
    CopyValues(other);
}

MdChangeLeader::~MdChangeLeader() { delete signText; }

void MdChangeLeader::CopyValues(const MdChangeLeader& o) {
    signShape = o.signShape;
    bracketKind = o.bracketKind;
    signSize = o.signSize;
    fullLeader = o.fullLeader;
    stubLength = o.stubLength;
    // The old text is deleted before the other one is duplicated, so o must never be this object.
    // In the copy constructor signText is still null here.
    delete signText;
    signText = o.signText ? static_cast<TaText*>(o.signText->Duplicate()) : nullptr;
}

void MdChangeLeader::Assign(const PrObject& other) {
    MdBaseLeader::Assign(other);
    // The check against this protects signText from being deleted before it is copied. From
    // another kind of object only the base part is assigned.
    if (const auto* o = dynamic_cast<const MdChangeLeader*>(&other); o && o != this) CopyValues(*o);
}

void MdChangeLeader::TakeOptions() {
    signShape = AnnIntOption(&DocDrawOpt::i14126, 1);
    bracketKind = AnnIntOption(&DocDrawOpt::i14130, 1);
    fullLeader = AnnIntOption(&DocDrawOpt::i14127, 1);
    signSize = float(AnnLengthOption(&DocDrawOpt::f14129, 7.0));
    stubLength = float(AnnLengthOption(&DocDrawOpt::f14128, 5.0));
}

// A sign in brackets builds no primitives, so the sign text decides for it. Branches do not count
// here, unlike in the base class.
bool MdChangeLeader::IsDegenerate() {
    if (primitives.Count()) return false;
    const TeBaseText* t = signText ? signText->GetText() : nullptr;
    return !t || t->IsEmpty();
}

TaText* MdChangeLeader::GetText(int i, bool own) {
    if (i != 0) return nullptr;
    // With own set the caller gets the source text, otherwise the drawn copy with its brackets.
    // Changes made to the copy are lost at the next CreateTextForSign.
    return own ? signText : texts[0];
}

void MdChangeLeader::SetText(int i, TaText* t) {
    // The object takes over t in every case, so a text for a slot that does not exist is deleted
    // rather than left to the caller.
    if (i != 0) {
        delete t;
        return;
    }
    if (signText != t) delete signText;
    signText = t;
    CreateTextForSign();
}

void MdChangeLeader::AddStr(const char* s) {
    // The base version reaches signText through GetPosText. Only a missing text is created here,
    // so that it gets the same kind 14 as in the constructor.
    if (signText) {
        MdBaseLeader::AddStr(s);
        return;
    }
    signText = NewText(14, s);
    Rebuild(nullptr);
}

void MdChangeLeader::CreateTextForSign() {
    // Pointers to the old texts[0] are invalid after this call. Without a sign text an empty one
    // takes its place, so the slot is filled afterwards.
    delete texts[0];
    texts[0] = signText ? static_cast<TaText*>(signText->Duplicate()) : NewText(14, "");
    texts[0]->SetLayer(GetLayer());
    TeBaseText* t = texts[0]->GetText();
    if (!t) return;
    if (signShape == 2) {
        static const char* const pairs[] = {"[]", "()", "<>"};
        // Sign text 1 becomes [1], (1) or <1> for kinds 0, 1 and 2. Any other kind puts a space on
        // each side.
        const char* pair = bracketKind >= 0 && bracketKind <= 2 ? pairs[bracketKind] : "  ";
        // Caret commands of the editor: 4 the beginning of the text, 5 its end.
        EditLeaderText(*texts[0], [&](TeFormater& f) {
            f.ChMoveCaret(4, false);
            f.LoadCurStyle(false);
            f.ChKeyChar(std::string(1, pair[0]), false);
            f.ChMoveCaret(5, false);
            f.LoadCurStyle(false);
            f.ChKeyChar(std::string(1, pair[1]), false);
            return true;
        });
        // The edit works on a copy that is then taken back, so the pointer is fetched again.
        t = texts[0]->GetText();
    }
    t->outScale = 1.0f;
    t->outAngle = 0.0f;
    if (t->lines.Count() && t->lines[0]) {
        // FirstFrame reads sizes from frame 0, so the frame is created if needed and given the
        // bounds of the first line, in the order left, top, right, bottom.
        if (!t->frames.Count()) t->frames.Add(new TeTextFrame);
        if (t->frames[0]) {
            const float* g = t->lines[0]->Gabarit();
            t->frames[0]->left = g[0];
            t->frames[0]->top = g[1];
            t->frames[0]->right = g[2];
            t->frames[0]->bottom = g[3];
        }
    }
    texts[0]->CalculateGabarit();
}

void MdChangeLeader::ConstructAllPrimitives(MdAbstractView* view) {
    ClearPrimitives();
    CreateTextForSign();
    // signSize is the full side or diameter, so a size of 7 gives s = 3.5 and, further down, a
    // text limit of 5.25.
    const double s = signSize / 2.0;
    if (signShape == 0)
        AddPrimitive(Closed({{-s, -s}, {s, -s}, {s, s}, {-s, s}}, kThinLineStyle));
    else if (signShape == 1)
        AddPrimitive(new MdAnnCircle(kThinLineStyle, MbCartPoint(), s));
    if (texts[0] && LineCount(*texts[0])) {
        TeBaseText& t = *texts[0]->GetText();
        double w;
        if (signShape == 2) {
            // Text in brackets is not limited by the sign size, so a width factor more than 0.01
            // away from 1 is reset and the text laid out again before it is measured.
            if (t.lines[0] && std::fabs(t.lines[0]->widthScale - 1.0f) > 0.01f) {
                t.lines[0]->widthScale = 1.0f;
                texts[0]->Reformat();
                texts[0]->CalculateGabarit();
            }
            w = FirstFrame(*texts[0]).Width();
        } else {
            w = FitTextToWidth(*texts[0], 1.5 * s);
        }
        PlaceText(*texts[0], MbCartPoint(-w / 2, -FirstFrame(*texts[0]).top / 2));
    }
    // The branches come last here, unlike in the other kinds, because for a sign in brackets their
    // starts depend on the frame of the text just built.
    InitBranches(view);
    SetGabaritDirty();
}

void MdChangeLeader::CorrectBranchBegin(MbPolyline& p) {
    if (p.GetPointsCount() < 2) return;
    const MbCartPoint O;
    MbCartPoint E, D;
    p.GetPoint(1, E);
    const double s = signSize / 2.0;
    if (signShape == 0 || signShape == 2) {
        MbCartPoint corners[4] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
        if (signShape == 2 && texts[0] && texts[0]->GetText()) {
            const Frame f = FirstFrame(*texts[0]);
            const TeCoordMM d = texts[0]->GetText()->GetDistTxt();
            // Repeats the centring of ConstructAllPrimitives, so that the corners enclose the text
            // where it is drawn.
            const double dx = -f.Width() / 2 - d.x, dy = -f.top / 2 - d.y;
            corners[0] = {f.left + dx, f.bottom + dy};
            corners[1] = {f.right + dx, f.bottom + dy};
            corners[2] = {f.right + dx, f.top + dy};
            corners[3] = {f.left + dx, f.top + dy};
        }
        MbCartPoint probe = E;
        const double len = O.DistanceToPoint(E);
        // Extends the ray past point 1 by a full sign size, so that it leaves the square even when
        // point 1 lies inside. With s = 3.5 and E = (1, 0) the probe is (8, 0) and D becomes (3.5,
        // 0). If E is the centre, nothing crosses and D stays there.
        if (len > 0.0) probe = MbCartPoint(E.x + E.x / len * 2 * s, E.y + E.y / len * 2 * s);
        for (int i = 0; i < 4; ++i) {
            MbCartPoint at;
            if (Cross(O, probe, corners[i], corners[(i + 1) % 4], at)) {
                D = at;
                break;
            }
        }
    } else if (signShape == 1) {
        D.MoveAlongLine(E, s);
    }
    p.ChangePoint(0, D);
    // Point 1 inside the sign or on its outline would turn the branch inwards, so it moves
    // outwards past D. For D = (3.5, 0), E = (1, 0) and a stub of 5 it moves 2.5 + 5 and ends at
    // (8.5, 0).
    if (O.DistanceToPoint(E) <= O.DistanceToPoint(D)) {
        E.MoveAlongLine(D, D.DistanceToPoint(E) + stubLength);
        p.ChangePoint(1, E);
    }
    // Without a full leader only a stub of stubLength remains, pointing towards the old point 1.
    // This changes the polyline alone; the tip stored in the branch is kept.
    if (fullLeader == 0) {
        while (p.GetPointsCount() > 2) p.RemovePoint(p.GetPointsCount() - 1);
        const double d = E.DistanceToPoint(D);
        if (d > 0.0 && std::isfinite(d)) {
            E = MbCartPoint(D.x + (E.x - D.x) * stubLength / d, D.y + (E.y - D.y) * stubLength / d);
            p.ChangePoint(1, E);
        }
    }
    SetGabaritDirty();
}

void MdChangeLeader::Read(reader& in, MdChangeLeader* obj) {
    MdBaseLeader::Read(in, obj);
    // The object may already hold a text, which the one from the stream replaces. The reading
    // order must match Write.
    delete obj->signText;
    obj->signText = in.readOwnedOf<TaText>();
    if (in.version() >= kValuesVersion) {
        uint8_t shape = 0, brackets = 0, full = 0;
        float size = 0, stub = 0;
        in >> shape >> brackets >> full >> size >> stub;
        obj->signShape = shape;
        obj->bracketKind = brackets;
        obj->fullLeader = full;
        // A size or stub that is no usable length keeps the option's.
        obj->signSize = std::isfinite(size) && size > 0.0f && size < 1.0e6f
                            ? size
                            : float(AnnLengthOption(&DocDrawOpt::f14129, 7.0));
        // Unlike the size, a stub length of zero is accepted.
        obj->stubLength = std::isfinite(stub) && stub >= 0.0f && stub < 1.0e6f
                              ? stub
                              : float(AnnLengthOption(&DocDrawOpt::f14128, 5.0));
    } else {
        obj->TakeOptions();
    }
}

void MdChangeLeader::Write(writer& out, const MdChangeLeader* obj) {
    MdBaseLeader::Write(out, obj);
    out.writeObjectPointer(obj->signText);
    // The three choices are stored as single bytes, so only values from 0 to 255 survive a round
    // trip.
    out << uint8_t(obj->signShape) << uint8_t(obj->bracketKind) << uint8_t(obj->fullLeader) << obj->signSize
        << obj->stubLength;
}

// ---- MdPositionLeader ----

MdPositionLeader::MdPositionLeader(MdAbstractView& view) : MdBaseLeader(view, kArrow0) {
    texts[0] = NewText(5, "1");
}

void MdPositionLeader::ConstructAllPrimitives(MdAbstractView* view) {
    InitBranches(view);
    ClearPrimitives();
    if (texts[0] && texts[0]->GetText()) {
        TeBaseText& t = *texts[0]->GetText();
        const double g = Gap(), m = Margin(), w = FirstFrame(*texts[0]).Width();
        std::vector<double> ys;
        // Gathers the vertical position of each line that exists; every one of them gets its own
        // shelf.
        for (TeTextLine* line : t.lines)
            if (line) ys.push_back(line->begY);
        if (!ys.empty()) {
            // The chosen line has its shelf at the origin: the first line normally, the last when
            // the column rises. For lines at -5 and -12 and a gap of 1, Y is 6 and the shelves lie
            // at 0 and -7; in the rising case Y is 13 and they lie at 7 and 0.
            const double y0 = (leaderFlags & kVertical) ? ys.back() : ys.front();
            const double Y = std::fabs(y0) + g;
            PlaceText(*texts[0], MbCartPoint(Reversed() ? -(w + m) : m, Y));
            const double L = (2 * m + w) * (Reversed() ? -1.0 : 1.0);
            for (double y : ys) AddPrimitive(Segment(MbCartPoint(0, y - g + Y), MbCartPoint(L, y - g + Y)));
            // Several shelves are joined by a line at x = 0, from the first to the last.
            if (ys.size() > 1)
                AddPrimitive(Segment(MbCartPoint(0, ys.front() - g + Y), MbCartPoint(0, ys.back() - g + Y)));
        }
    }
    // This kind has a single text, so anything left in slots 1 to 3 is deleted.
    for (int i = 1; i < kTexts; ++i) {
        delete texts[i];
        texts[i] = nullptr;
    }
    SetGabaritDirty();
}

void MdPositionLeader::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    // The flag is toggled before the base call, so that the rebuild ending the transformation
    // already uses the new direction. A second reversal restores it.
    if (IsShelfDirectionReversed(GetView(), annMatrix, false, (leaderFlags & kVertical) == 0))
        leaderFlags ^= kVertical;
    MdBaseLeader::Transform(geoMatrix, annMatrix);
}
