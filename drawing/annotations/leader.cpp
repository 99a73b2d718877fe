/*
 * Holds what leaders have in common: branches running from the local origin to their tips, a fixed
 * set of text slots, further curves and an optional sign on the branches. The tips are kept in
 * model coordinates and the branch points in local ones, so InitBranches recomputes the branch
 * ends from the tips. Adding or sorting text, effective option changes and transforms end in
 * Rebuild, which has ConstructAllPrimitives form the shape and then renews the extent. Text edits
 * go through EditLeaderText, which works on a formatter and writes back only on success.
 */
#include "drawing/annotations/leader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "drawing/annotations/ann_options.h"
#include "drawing/annotations/shelf.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "drawing/shapes/symbol_calls.h"
#include "gui/pen_cache.h"
#include "drawing/symbols/put_symbol.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/containers/stream_forms.h"
#include "text/documents/te_formater.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

// JustOut tests for this number, 50, and draws no branch signs when it finds it.
const WsStyleId kNoSign(50, WsStyleId::wsOptionStyle);

// The direction from a to b in [0, 2 pi); 0 for equal points.
double Direction(const MbCartPoint& a, const MbCartPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    // atan2 gives values from -pi to pi: from (0, 0) to (0, -1) it is -pi/2, returned as 3 pi/2.
    double t = std::atan2(dy, dx);
    if (t < 0.0) t += 2.0 * std::numbers::pi;
    return t;
}

bool FinitePoint(const MbCartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The rich text's lines as strings.
std::vector<std::string> Lines(const MdBaseText& t) {
    std::vector<std::string> out;
    if (const TeBaseText* text = t.GetText())
        for (TeTextLine* line : text->lines)
            if (line) out.push_back(line->text);
    return out;
}

} // namespace

// ---- MdLeaderBranch ----

MdLeaderBranch::MdLeaderBranch(const WsStyleId& arrow, unsigned char layer) : polyline(kNoSign, arrow) {
    polyline.SetLayer(layer);
}

MdLeaderBranch::MdLeaderBranch(const WsStyleId& arrow, const SArray<MbCartPoint>& points, unsigned char layer)
    : polyline(points, kNoSign, arrow) {
    polyline.SetLayer(layer);
}

// Stores the projection of p on the branch as a segment index and a whole percentage within it:
// parameter 1.25 becomes segment 1, 25 percent. A branch without a segment or a non-finite
// projection leaves the old position.
void MdLeaderBranch::SetSignPos(const MbCartPoint& p) {
    const int n = PointCount();
    if (n <= 1) return;
    const double t = polyline.polyline.PointProjection(p);
    if (!std::isfinite(t)) return;
    const double whole = std::floor(t);
    double seg = whole, pct = std::round((t - whole) * 100.0);
    // Rounding can reach a full segment: 0.999 gives 100 percent of segment 0, which is carried
    // over to the start of segment 1.
    if (pct >= 100.0) {
        seg += 1.0;
        pct = 0.0;
    }
    // Segment 0 with 0 percent means "no position" to GetSignPos, so a sign at the very start is
    // stored at 1 percent.
    if (seg <= 0.0 && pct <= 0.0) {
        seg = 0.0;
        pct = 1.0;
    } else if (seg > n - 2 || (seg == n - 2 && pct > 98.0)) {
        // The end is pulled back to 98 percent of the last segment. With three points, parameter
        // 1.999 is first carried to segment 2 and then comes back as segment 1, 98 percent.
        seg = n - 2;
        pct = 98.0;
    }
    // Both parts are stored in one byte each, hence the limit of 255 before the cast.
    seg = std::clamp(seg, 0.0, 255.0);
    signSegment = uint8_t(seg);
    signPercent = uint8_t(std::clamp(pct, 0.0, 98.0));
    if (signSegment == 0 && signPercent == 0) signPercent = 1;
}

// The inverse of SetSignPos: segment 1 and 25 percent give 1.25. Without a stored position t is
// left untouched.
bool MdLeaderBranch::GetSignPos(double& t) const {
    if (signSegment == 0 && signPercent == 0) return false;
    t = signSegment + signPercent * 0.01;
    return true;
}

// ---- text helpers ----

namespace {
// The passes of fitting a text's width to a limit.
constexpr int kFitPasses = 4;
} // namespace

// Reads the number a line begins with and ignores what follows, so "12-15" gives 12. The result 0
// means no number: empty text, a leading letter, or a value outside 1 to 65535 such as 70000.
unsigned ParsePositionNumber(const std::string& line) {
    const char* s = line.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it, so an old ERANGE would spoil the test
    // below.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || v < 1 || v > 65535) return 0;
    return unsigned(v);
}

// Runs edit on a formatter loaded from the text, then formats and copies the result back. False
// means that there was no text or that edit refused; in both cases the stored text is not
// replaced.
bool EditLeaderText(MdBaseText& text, const std::function<bool(TeFormater&)>& edit) {
    TeBaseText* t = text.GetText();
    if (!t) return false;
    auto* rich = dynamic_cast<TeText*>(t);
    TeFormater f(rich, nullptr, nullptr);
    // A text that is not a TeText reaches the formatter through Init instead of the constructor,
    // and the cursor is then set to the start explicitly.
    if (!rich) {
        f.Init(*t, true);
        f.SetNewCur(0, 0, false);
    }
    if (!edit(f)) return false;
    f.Format();
    t->Init(f, true);
    t->FlushFonts();
    return true;
}

void SetLeaderTextLine(MdBaseText& text, const char* s, int i) {
    EditLeaderText(text, [&](TeFormater& f) {
        // A negative index appends a line modelled on the last one, if there is one, and i then
        // names the new line for the steps below.
        if (i < 0) {
            TeTextLine* last = f.lines.Count() ? f.lines[f.lines.Count() - 1] : nullptr;
            f.lines.Add(last ? new TeTextLine(&f, last) : new TeTextLine(&f));
            i = int(f.lines.Count()) - 1;
        }
        // An index beyond the lines makes the edit fail, so EditLeaderText writes nothing back.
        if (uint32_t(i) >= f.lines.Count() || !f.lines[uint32_t(i)]) return false;
        // The cursor goes to the line and loads the style there before the string is replaced.
        f.SetNewCur(0, i, false);
        f.LoadCurStyle(false);
        TeTextLine& line = *f.lines[uint32_t(i)];
        line.SetNewStr(std::string(s ? s : ""), false);
        line.gabaritValid = false;
        return true;
    });
}

// Adjusts the width factor of the first line until the first frame fits limit, and returns the
// width last measured, which may still be over the limit after the final pass. Without a frame it
// returns 0; without a line it returns the width unchanged.
double FitTextToWidth(MdBaseText& text, double limit) {
    TeBaseText* t = text.GetText();
    if (!t || !t->frames.Count() || !t->frames[0]) return 0.0;
    double w = double(t->frames[0]->right) - double(t->frames[0]->left);
    if (!t->lines.Count() || !t->lines[0]) return w;
    TeTextLine& line = *t->lines[0];
    // A measured width is not quite proportional to the width factor (the
    // slant and the side bearings keep their size): a few passes bring it to
    // the limit.
    for (int pass = 0; pass < kFitPasses; ++pass) {
        double k = line.widthScale;
        bool changed = false;
        if (w > limit && w > 0.0) {
            // A width of 50 against a limit of 40 takes the factor from 1 to 0.8; if the next
            // measurement is 40.5, it becomes about 0.79.
            k = k * limit / w;
            changed = true;
        } else if (w > 0.0 && k < 1.01) {
            // A text narrowed earlier may grow again, but not beyond factor 1: with factor 0.5,
            // width 20 and limit 30 it becomes 0.75. Factors of 1.01 and above are left alone
            // while the text fits.
            const double n = std::min(k * limit / w, 1.0);
            changed = std::fabs(n - k) > 1e-6;
            k = n;
        }
        if (!changed || !std::isfinite(k) || k <= 0.0) break;
        line.widthScale = float(k);
        line.gabaritValid = false;
        // The new factor shows in the frame only after reformatting and measuring, so both come
        // before w is read again.
        text.Reformat();
        text.CalculateGabarit();
        w = double(t->frames[0]->right) - double(t->frames[0]->left);
        if (w <= limit && k >= 1.0) break;
    }
    return w;
}

// ---- MdBaseLeader ----

MdBaseLeader::MdBaseLeader(MdAbstractView& view, const WsStyleId& arrow)
    : MdVplAnnObj(MbPlacement(), &view, 0), arrowStyle(arrow), signStyle(kNoSign) {
    SetModelBound(true);
}

MdBaseLeader::MdBaseLeader(const MdBaseLeader& other) : TapeBase(other), MdVplAnnObj(other) { Assign(other); }

MdBaseLeader::MdBaseLeader(TapeInit init) : TapeBase(init), MdVplAnnObj(init) {}

MdBaseLeader::~MdBaseLeader() {
    RemoveText();
    // moveMatrix exists only while Transform runs, so this normally deletes null.
    delete moveMatrix;
}

TaText* MdBaseLeader::NewText(int kind, const char* s) const {
    auto* t = new TaText(MbPlacement(), false, kind, s);
    t->SetLayer(GetLayer());
    return t;
}

void MdBaseLeader::PlaceText(TaText& t, const MbCartPoint& at, const MbVector& x, const MbVector& y) {
    t.SetPlacement(MbPlacement(at, x, y));
    t.SetModelBound(false);
}

void MdBaseLeader::AddPrimitive(TaCurve* c) {
    c->SetLayer(GetLayer());
    primitives.Add(c);
}

// Makes deep copies of the curves, branches and texts. Empty slots among the curves and branches
// are dropped, so later ones move up, while texts keep their index because it decides their role
// in TextIsValid. Assigning a leader to itself stops before its own parts would be deleted.
void MdBaseLeader::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdBaseLeader*>(&other);
    if (!o || o == this) return;
    leaderFlags = o->leaderFlags;
    arrowStyle = o->arrowStyle;
    signStyle = o->signStyle;
    primitives.DeleteAll();
    for (TaCurve* c : o->primitives)
        if (c) primitives.Add(static_cast<TaCurve*>(c->Duplicate()));
    branches.DeleteAll();
    for (MdLeaderBranch* b : o->branches)
        if (b) branches.Add(new MdLeaderBranch(*b));
    RemoveText();
    for (int i = 0; i < kTexts; ++i)
        if (o->texts[i]) texts[i] = static_cast<TaText*>(o->texts[i]->Duplicate());
}

TaText* MdBaseLeader::GetText(int i, bool) { return i >= 0 && i < GetMaxTextCount() ? texts[i] : nullptr; }

// Takes ownership of t in either case: a text for an index out of range is deleted at once, so the
// caller must not use it afterwards. Setting the text already in the slot keeps it.
void MdBaseLeader::SetText(int i, TaText* t) {
    if (i >= 0 && i < GetMaxTextCount()) {
        if (texts[i] != t) delete texts[i];
        texts[i] = t;
    } else {
        delete t;
    }
}

void MdBaseLeader::RemoveText() {
    for (TaText*& t : texts) {
        delete t;
        t = nullptr;
    }
}

// Without branches the last two text slots are neither drawn nor measured: with a maximum of 5,
// indices 0 to 2 remain valid. With a maximum of 2 or less no slot is held back.
bool MdBaseLeader::TextIsValid(int i) const {
    if (branches.Count()) return true;
    const int max = GetMaxTextCount();
    return max - 2 <= 0 || i < max - 2;
}

void MdBaseLeader::AddStr(const char* s) {
    // GetPosText returns the address of the slot, so a text can be created in it as well as read
    // from it.
    TaText** slot = GetPosText();
    if (*slot) {
        SetLeaderTextLine(**slot, s, -1);
    } else {
        *slot = NewText(5, s);
    }
    Rebuild(nullptr);
}

void MdBaseLeader::ClearText() {
    TaText** slot = GetPosText();
    delete *slot;
    *slot = nullptr;
    SetGabaritDirty();
}

namespace {
// Number 0 becomes an empty line, which SetPos(n) can fill later.
std::string PositionString(unsigned short n) { return n ? std::to_string(n) : std::string(); }
} // namespace

// Puts the number into the first empty line and leaves the order as it is; if no line is empty, it
// is appended and the text sorted.
void MdBaseLeader::SetPos(unsigned short n) {
    const std::string s = PositionString(n);
    if (TaText* t = *GetPosText()) {
        const auto lines = Lines(*t);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].empty()) {
                SetLeaderTextLine(*t, s.c_str(), int(i));
                Rebuild(nullptr);
                return;
            }
    }
    AddStr(s.c_str());
    if (n) SortText();
}

// Replaces the first line that begins with the number old. As ParsePositionNumber returns 0 for
// lines without a number, old = 0 finds the first of those. If nothing matches, n is appended and
// sorted in.
void MdBaseLeader::SetPos(unsigned short old, unsigned short n) {
    const std::string s = PositionString(n);
    if (TaText* t = *GetPosText()) {
        const auto lines = Lines(*t);
        for (size_t i = 0; i < lines.size(); ++i)
            if (ParsePositionNumber(lines[i]) == old) {
                SetLeaderTextLine(*t, s.c_str(), int(i));
                Rebuild(nullptr);
                return;
            }
    }
    AddStr(s.c_str());
    if (n) SortText();
}

// Rebuilds the text from its position numbers alone, ascending and without repeats: lines "12",
// "3", "" and "12" become "3" and "12". Lines that do not begin with a number are dropped, but a
// text with no number at all stays unchanged.
void MdBaseLeader::SortText() {
    TaText* t = *GetPosText();
    if (!t || !t->GetText()) return;
    std::vector<unsigned> values;
    for (const std::string& line : Lines(*t))
        if (unsigned v = ParsePositionNumber(line)) values.push_back(v);
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // The lines take the style in force at the text's start.
    EditLeaderText(*t, [&](TeFormater& f) {
        f.SetNewCur(0, 0, false);
        f.LoadCurStyle(false);
        TeTextLine* first = nullptr;
        for (TeTextLine* line : f.lines)
            if (line) {
                first = line;
                break;
            }
        // The new lines are made before the old ones are removed, because they take their
        // properties from first, which the deletion would destroy.
        std::vector<TeTextLine*> fresh;
        for (unsigned v : values) {
            auto* line = first ? new TeTextLine(&f, first) : new TeTextLine(&f);
            line->SetNewStr(std::to_string(v), fresh.empty());
            line->gabaritValid = false;
            fresh.push_back(line);
        }
        // Lines are deleted only if the list owns them; otherwise they are just taken out.
        if (f.lines.Owns())
            f.lines.DeleteAll();
        else
            f.lines.DetachAll();
        for (TeTextLine* line : fresh) f.lines.Add(line);
        f.SetNewCur(0, 0, false);
        return true;
    });
    Rebuild(nullptr);
}

// Branches start at the leader's local origin, so point 0 is put back there after other points
// have changed.
void MdBaseLeader::CorrectBranchBegin(MbPolyline& polyline) {
    if (polyline.GetPointsCount()) polyline.ChangePoint(0, MbCartPoint());
    SetGabaritDirty();
}

void MdBaseLeader::InitBranches(MdAbstractView* view) {
    if (!view) view = GetView();
    if (!view) return;
    // Takes a tip from model to view coordinates and on into the leader's own frame.
    const MbMatrix into = view->GetModelMatrixFrom() * placement_.WorldToLocal();
    for (MdLeaderBranch* b : branches) {
        if (!b) continue;
        MbPolyline& p = b->polyline.polyline;
        const int n = p.GetPointsCount();
        if (n > 1) {
            MbCartPoint t = b->tip;
            t.Transform(into);
            // A tip that does not transform to finite numbers leaves the previous end point in
            // place.
            if (FinitePoint(t)) p.ChangePoint(n - 1, t);
            // Bends have no model position of their own, so they move only while Transform
            // supplies moveMatrix; an ordinary rebuild leaves them where they are.
            if (moveMatrix)
                for (int i = 1; i < n - 1; ++i) {
                    MbCartPoint q;
                    p.GetPoint(i, q);
                    q.Transform(*moveMatrix);
                    p.ChangePoint(i, q);
                }
        }
        CorrectBranchBegin(p);
    }
}

void MdBaseLeader::Rebuild(MdAbstractView* view) {
    SetHorizontalDirection();
    ConstructAllPrimitives(view);
    if (IsGabaritDirty()) {
        CalcGabarit();
        gabFlags_ &= uint8_t(~1u);
    }
}

void MdBaseLeader::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    for (MdLeaderBranch* b : branches)
        if (b) b->tip.Transform(geoMatrix);
    // The reversal is judged while the view and placement are still those from before the move.
    if (IsShelfDirectionReversed(GetView(), annMatrix, true, Reversed())) leaderFlags ^= kReversed;
    // Kept from before the move, since the next step changes placement_.
    const MbMatrix from = placement_.LocalToWorld();
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    SetHorizontalDirection();
    delete moveMatrix;
    // Carries old local coordinates to new ones. If annMatrix shifts by (10, 0) and the origin
    // moves along from (0, 0) to (10, 0), a bend at (5, 0) goes to (15, 0) and back to (5, 0), so
    // it keeps its local place.
    moveMatrix = new MbMatrix(from * annMatrix * placement_.WorldToLocal());
    Rebuild(nullptr);
    delete moveMatrix;
    // Reset to null, otherwise the next InitBranches would move the bends a second time.
    moveMatrix = nullptr;
}

// Returns the stored sign position, or chooses one near the tip and stores it, so a call can
// change the branch. The angle points from the tip side back towards the start. False means there
// is no such branch or its last segment is too short.
bool MdBaseLeader::GetSignOnBranchPlace(int i, MbCartPoint& p, double* angle) {
    if (i < 0 || uint32_t(i) >= branches.Count() || !branches[uint32_t(i)]) return false;
    MdLeaderBranch& b = *branches[uint32_t(i)];
    const int n = b.PointCount();
    if (n < 2) return false;
    double t = 0.0;
    if (b.GetSignPos(t)) {
        b.polyline.polyline.PointOn(t, p);
        if (angle)
            *angle =
                b.signSegment + 1 < n ? Direction(b.Point(b.signSegment + 1), b.Point(b.signSegment)) : 0.0;
        return true;
    }
    p = b.Point(n - 1);
    const MbCartPoint q = b.Point(n - 2);
    const double L = p.DistanceToPoint(q);
    // A last segment shorter than 8 gets no sign; the negated test also refuses NaN.
    if (!(L >= 8.0)) return false;
    if (angle) *angle = Direction(p, q);
    // The sign stands 15 from the tip on segments of 30 or more and in the middle of shorter ones:
    // a length of 40 gives 15, a length of 20 gives 10.
    p.MoveAlongLine(q, L >= 30.0 ? 15.0 : L * 0.5);
    b.SetSignPos(p);
    return true;
}

void MdBaseLeader::PutSignOnBranch(int i) {
    MbCartPoint p;
    double a = 0.0;
    if (!GetSignOnBranchPlace(i, p, &a)) return;
    const MbDirection d(std::cos(a), std::sin(a));
    SymbolCalls::Put(signStyle, p, &d, false, false);
}

void MdBaseLeader::PutSignOnBranches() {
    // Style 67 is drawn once at the local origin, along the drawing tool's transformed x axis,
    // instead of once per branch.
    if (signStyle.GetNumber() == 67) {
        MbVector x(1.0, 0.0);
        if (GrDraw::Tool) x.Transform(GrDraw::Tool->TopMatrix(false));
        const MbDirection d(x);
        SymbolCalls::Put(signStyle, MbCartPoint(), &d, false, false);
        return;
    }
    for (uint32_t i = 0; i < branches.Count(); ++i) PutSignOnBranch(int(i));
}

// Centres the text on the last segment of the first branch that has a usable polyline, with gap
// between the segment and the text. Without such a branch the text stays where it was.
void MdBaseLeader::PlaceTextOnBranch(int index, float gap, MdAbstractView*, bool above) {
    if (index < 0 || index >= kTexts || !texts[index]) return;
    const MdLeaderBranch* found = nullptr;
    for (MdLeaderBranch* b : branches)
        if (b && b->PointCount() >= 2 && !b->polyline.polyline.IsDegenerate()) {
            found = b;
            break;
        }
    if (!found) return;
    TaText& text = *texts[index];
    const int n = found->PointCount();
    const MbCartPoint E = found->Point(n - 1), B = found->Point(n - 2);
    const double a = Direction(E, B);
    const MbCartPoint M((E.x + B.x) / 2, (E.y + B.y) / 2);
    const MbVector X(std::cos(a), std::sin(a)), N(-std::sin(a), std::cos(a));
    MbPlacement W(M, X, N);
    // When r is set the text runs against X, so its start lies at +w/2 and the offsets across the
    // segment change sign.
    const bool r = CheckTextDirection(W, true);
    double w = 0.0, top = 0.0, bottom = 0.0;
    if (const TeBaseText* t = text.GetText()) {
        if (t->frames.Count() && t->frames[0]) w = double(t->frames[0]->right) - double(t->frames[0]->left);
        if (t->lines.Count() && t->lines[0]) {
            top = t->lines[0]->gabarit[1];
            bottom = t->lines[0]->gabarit[3];
        }
    }
    double along, across;
    if (!r) {
        along = -w / 2;
        // With bottom = -2, top = 5 and gap = 1 the baseline lies 3 above the segment, or 6 below
        // it.
        across = above ? std::fabs(bottom) + gap : -(gap + top);
    } else {
        along = w / 2;
        across = above ? -(std::fabs(bottom) + gap) : gap + top;
    }
    MbCartPoint o(M.x + along * X.x + across * N.x, M.y + along * X.y + across * N.y);
    W.Move(MbVector(o.x - M.x, o.y - M.y));
    text.SetPlacement(W);
    SetGabaritDirty();
}

void MdBaseLeader::JustOut() {
    if (signStyle.GetNumber() != 50) {
        if (GrPen* pen = SymbolCalls::Pen(signStyle)) WantPen(*pen);
        PutSignOnBranches();
    }
    for (MdLeaderBranch* b : branches)
        if (b) b->polyline.Out();
    for (TaCurve* c : primitives)
        if (c) c->Out();
    // Texts rejected by TextIsValid are skipped here and in both extent methods, so a hidden text
    // does not enlarge the extent.
    for (int i = 0; i < kTexts; ++i)
        if (texts[i] && TextIsValid(i)) texts[i]->Out();
}

void MdBaseLeader::CalcGabarit() {
    gabarit_ = MbRect();
    for (MdLeaderBranch* b : branches)
        if (b) b->polyline.AddYourGabaritTo(gabarit_);
    for (int i = 0; i < kTexts; ++i)
        if (texts[i] && TextIsValid(i)) texts[i]->AddYourGabaritTo(gabarit_);
    for (TaCurve* c : primitives)
        if (c) c->AddYourGabaritTo(gabarit_);
}

void MdBaseLeader::JustAddGabarit(MdCalcGabData& data) {
    for (MdLeaderBranch* b : branches)
        if (b) b->polyline.AddYourGabarit(data);
    for (int i = 0; i < kTexts; ++i)
        if (texts[i] && TextIsValid(i)) texts[i]->AddYourGabarit(data);
    for (TaCurve* c : primitives)
        if (c) c->AddYourGabarit(data);
}

void MdBaseLeader::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    for (TaCurve* c : primitives)
        if (c) c->SetLayer(layer);
    for (MdLeaderBranch* b : branches)
        if (b) b->polyline.SetLayer(layer);
    for (TaText* t : texts)
        if (t) t->SetLayer(layer);
}

void MdBaseLeader::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdVplAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    for (TaText* t : texts)
        if (t) t->ViewOwnerChanged(owner, moved, oldScale);
}

bool MdBaseLeader::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    for (TaText* t : texts)
        if (t) t->ChangeInsertsOfFragment(definition, replacement);
    return own;
}

void MdBaseLeader::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    for (TaText* t : texts)
        if (t) t->ReadingEnd(owner);
}

bool MdBaseLeader::ExistTrueType() {
    for (TaText* t : texts)
        if (t && t->ExistTrueType()) return true;
    return false;
}

bool MdBaseLeader::ExistFilling() const { return IsFilledTerminator(arrowStyle); }

bool MdBaseLeader::OptionChanged(long id) {
    bool changed = false;
    if (id == 12 || id == 18) {
        // These two options need new geometry but no new text layout.
        changed = true;
    } else if (id == 3 || id == 4 || id == 5 || id == 11) {
        // The texts are laid out anew before the rebuild, which may depend on their size.
        for (TaText* t : texts)
            if (t) t->Reformat();
        changed = true;
    } else {
        for (TaText* t : texts)
            if (t && t->OptionChanged(id)) changed = true;
    }
    if (changed) Rebuild(nullptr);
    return changed;
}

void MdBaseLeader::Read(reader& in, MdBaseLeader* obj) {
    MdVplAnnObj::Read(in, obj);
    in >> obj->arrowStyle >> obj->signStyle;
    // The leader owns its primitives and branches whatever the stored owns
    // flags say.
    obj->primitives.DeleteAll();
    uint8_t owns = 0;
    uint32_t count = 0;
    in >> owns >> count;
    // The stream state is tested on each pass, so a count larger than the data ends the loop at
    // the first failed read.
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        auto* c = in.readOwnedOf<TaCurve>();
        if (!in.good()) continue;
        if (c) obj->primitives.Add(c);
    }
    obj->branches.DeleteAll();
    in >> owns >> count;
    const bool signs = in.version() >= kSignVersion;
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        uint8_t present = 0;
        in >> present;
        if (!in.good()) break;
        if (!present) continue; // absent records leave no slot
        auto* b = new MdLeaderBranch(TapeInit{});
        in >> b->tip.x >> b->tip.y;
        in.readObject(&b->polyline);
        // Older streams hold no sign position; reading one there would consume bytes of the next
        // record.
        if (signs) in >> b->signSegment >> b->signPercent;
        if (!in.good()) {
            // A branch cut off in the middle of its record is discarded instead of being added
            // half read.
            delete b;
            break;
        }
        obj->branches.Add(b);
    }
    // The loop below overwrites the pointers, so the texts they hold are deleted first.
    obj->RemoveText();
    for (TaText*& t : obj->texts) t = in.readOwnedOf<TaText>();
    in >> obj->leaderFlags;
}

// The order and widths here are what Read expects, and a change to one needs the same change in
// the other. A null branch is written as a single 0 byte, which Read skips.
void MdBaseLeader::Write(writer& out, const MdBaseLeader* obj) {
    MdVplAnnObj::Write(out, obj);
    out << obj->arrowStyle << obj->signStyle;
    out << obj->primitives;
    out << uint8_t(obj->branches.Owns() ? 1 : 0) << uint32_t(obj->branches.Count());
    for (const MdLeaderBranch* b : obj->branches) {
        if (!out.good()) break;
        out << uint8_t(b ? 1 : 0);
        if (!b) continue;
        out << b->tip.x << b->tip.y;
        out.writeObject(&b->polyline);
        out << b->signSegment << b->signPercent;
    }
    for (const TaText* t : obj->texts) out.writeObjectPointer(t);
    out << obj->leaderFlags;
}
