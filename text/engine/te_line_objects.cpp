/*
 * Implements two inline objects of text lines, a turned text and a drawing fragment, plus the
 * switchable matrix that the turned text is drawn through. The turned text owns its text and
 * copies it deeply. The fragment object shares a counted definition with the container and keeps a
 * cached placement, which Refresh updates after copying, replacement and the end of reading.
 * GetGabarit gives the extent relative to the anchor, and PutData uses that same extent to place
 * the drawing. The kValid flag decides whether PutData paints the fragment or only its frame.
 */
#include "text/engine/te_line_objects.h"

#include <algorithm>
#include <cmath>

#include "documents/document.h"
#include "documents/smart_file_name.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(TeLineData);
IMP_PERSISTENT_CLASS(TeVertTextData);
IMP_PERSISTENT_CLASS(TeFRGData);
IMP_PERSISTENT_CLASS(TePictProperty);

// ---- placement matrix -----------------------------------------------------------

namespace {
TeMatrixFunctions g_matrix;
} // namespace

// The pair is global and replaced as a whole; a caller that installs it for a while can put the
// returned pair back afterwards.
TeMatrixFunctions SetTeMatrixFunctions(const TeMatrixFunctions& f) {
    TeMatrixFunctions previous = g_matrix;
    g_matrix = f;
    return previous;
}

void SetTransformMatrix(float dx, float dy, float a, float b, long c, long d, unsigned char turn) {
    if (g_matrix.set) g_matrix.set(dx, dy, a, b, c, d, turn);
}

void ReSetTransformMatrix() {
    if (g_matrix.reset) g_matrix.reset();
}

// ---- turned texts ---------------------------------------------------------------

TeVertTextData::TeVertTextData(TeTextLine* holder, const TeLineData* source) {
    line = holder;
    // A null source or one of another kind leaves text null; such an object has an empty extent
    // and draws nothing.
    const auto* s = dynamic_cast<const TeVertTextData*>(source);
    if (s && s->text) text = new TeText(*s->text, true);
}

TeVertTextData::~TeVertTextData() { delete text; }

// A quarter turn maps a point (x, y) to (-y, x), so the sides change places. A text with left 0,
// top 0, right 50, bottom -10 gives left 0, top 50, right 10, bottom 0: 10 wide and 50 high.
TeRect TeVertTextData::GetGabarit() const {
    if (!text) return TeRect{};
    const TeRect e = text->GabaritLinesInFrame(0);
    return {-e.top, e.right, -e.bottom, e.left};
}

bool TeVertTextData::IsFillingPresent() const { return text && text->IsFillingPresent(); }

void TeVertTextData::PutData(float x, float y, unsigned long* colours) {
    TeBaseText* t = line ? line->ownerText : nullptr;
    if (!t || !text) return;
    const TeRect r = GetGabarit();
    // Subtracting the corner of the extent shifts the turned box so that its left top corner falls
    // on (x, y). The matrix is global, so it must be reset after Draw, or texts drawn later would
    // use it too.
    SetTransformMatrix(x - r.left, y - r.top, 0, 0, 0, 0, 1);
    text->Draw(t->curGdc, t->outScale, float(t->outAngle - M_PI / 2), colours);
    ReSetTransformMatrix();
}

void TeVertTextData::Read(reader& in, TeVertTextData* d) {
    delete d->text;
    d->text = in.readPointer<TeText>(true);
}

void TeVertTextData::Write(writer& out, const TeVertTextData* d) { out.writeObjectPointer(d->text); }

// ---- fragments ------------------------------------------------------------------

TePictProperty& TePictProperty::operator=(const TePictProperty& o) {
    fileName = o.fileName;
    left = o.left;
    top = o.top;
    right = o.right;
    bottom = o.bottom;
    rotation = o.rotation;
    scale = o.scale;
    // Only the two named bits are taken from the source; other bits of the target keep their
    // state.
    flags = uint8_t((flags & ~(kExternal | kValid)) | (o.flags & (kExternal | kValid)));
    return *this;
}

// The order of the fields must match Write. The flags are rebuilt from the two bools, so bits
// outside them are cleared, unlike in assignment.
void TePictProperty::Read(reader& in, TePictProperty* p) {
    if (in.version() >= 0x05400005)
        p->fileName = OpSmartFileName::GetReadAndCheckedStringFileName(in, "2134569", true);
    else
        p->fileName = OpSmartFileName::GetReadAndCheckedOldStringFileName(in, "2134569", true);
    int32_t rotation = 0;
    bool external = false, valid = false;
    in >> p->left >> p->top >> p->right >> p->bottom;
    rotation = in.readI32();
    in >> p->scale >> external >> valid;
    p->rotation = rotation;
    p->flags = uint8_t((external ? kExternal : 0) | (valid ? kValid : 0));
}

void TePictProperty::Write(writer& out, const TePictProperty* p) {
    out << OpSmartFileName(p->fileName);
    out << p->left << p->top << p->right << p->bottom << int(p->rotation) << p->scale
        << bool(p->flags & kExternal) << bool(p->flags & kValid);
}

AbstractFrgContainer* TeFRGData::GetFrgContainer() { return DataBank::GetTeBank()->GetFrgContainer(); }

TeFRGData::TeFRGData(TeTextLine* holder, const TeLineData* source) {
    line = holder;
    const auto* s = dynamic_cast<const TeFRGData*>(source);
    if (!s) return;
    placement = s->placement;
    // A source without a valid placement passes on its extent but not its definition. A taken
    // definition is counted at once, which the destructor balances.
    if ((placement.flags & TePictProperty::kValid) && s->definition) {
        definition = s->definition;
        ViewIFrgContainerIncDec(definition, true);
        Refresh();
    }
}

TeFRGData::~TeFRGData() {
    if (definition) ViewIFrgContainerIncDec(definition, false);
}

void TeFRGData::Refresh() {
    bool valid = false;
    AbstractFrgContainer* c = GetFrgContainer();
    if (definition && c && !c->IsFrgRefused(definition) && !c->IsFrgRefusedToShow(definition)) {
        // The starting values form an inverted box (x2 < x1), so if the container leaves them
        // untouched the check below fails and the placement becomes invalid.
        double x1 = 0, y1 = 0, x2 = -1, y2 = -1;
        c->GetFrgGabarit(definition, x1, y1, x2, y2);
        if (x2 >= x1 && y1 >= y2) {
            placement.left = float(std::min(x1, x2));
            placement.top = float(std::max(y1, y2));
            placement.right = float(std::max(x1, x2));
            placement.bottom = float(std::min(y1, y2));
            valid = true;
        }
    }
    // On failure only kValid is cleared; the old extent and file name stay, so the line keeps its
    // size and PutData can draw a frame there.
    placement.flags =
        uint8_t(valid ? placement.flags | TePictProperty::kValid : placement.flags & ~TePictProperty::kValid);
    if (valid) {
        const MdFrgRecord* record = c->GetFrgRecord(definition);
        if (record && !record->name.empty()) placement.fileName = record->name;
    }
}

// Sides are cut to whole units before scaling, and odd rotations swap them. A 50.7 by 30.2 picture
// at scale 0.5 gives 25 by 15, or 15 by 25 with rotation 1. The box hangs below the anchor, hence
// the negative bottom; a rotation outside 0 to 3 gives an empty one.
TeRect TeFRGData::GetGabarit() const {
    const float sc = TeFinite(placement.scale, 1e6f);
    const float w = std::trunc(TeFinite(placement.right - placement.left)) * sc;
    const float h = std::trunc(TeFinite(placement.top - placement.bottom)) * sc;
    switch (placement.rotation) {
    case 0:
    case 2: return {0, 0, w, -h};
    case 1:
    case 3: return {0, 0, h, -w};
    default: return TeRect{};
    }
}

void TeFRGData::GetExternalFilesNames(ZorDocExternalFiles& names) {
    if (placement.flags & TePictProperty::kExternal)
        AddFileNameWithCheck(names, zdeFragments, placement.fileName);
}

bool TeFRGData::IsFillingPresent() const {
    AbstractFrgContainer* c = GetFrgContainer();
    return c && definition && c->IsFrgFillingPresent(definition);
}

bool TeFRGData::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement, bool& remove) {
    remove = false;
    // Definitions are compared by address, so objects showing another fragment report no change.
    if (&old != definition) return false;
    if (replacement) {
        definition = replacement;
        ViewIFrgContainerIncDec(definition, true);
        Refresh();
    } else {
        // The object itself is left as it is; the caller learns from the flag that the line has to
        // go.
        remove = true;
    }
    return true;
}

void TeFRGData::PutData(float x, float y, unsigned long* colours) {
    TeBaseText* t = line ? line->ownerText : nullptr;
    if (!t || !t->curGdc) return;
    GDC& g = *t->curGdc;
    TeRect r = GetGabarit();
    r.left += x;
    r.right += x;
    r.top += y;
    r.bottom += y;
    // Paired with RestoreDC at the end, so nothing in between may return early.
    g.SaveDC();
    const double angle = std::isfinite(t->outAngle) ? t->outAngle : 0.0;
    const bool printing = IsCurrentDCforPrinter() || IsCurrentDCforPreview();
    AbstractFrgContainer* c = GetFrgContainer();
    if (placement.flags & TePictProperty::kValid) {
        if (printing) SyVars::SetVars(nullptr, SaveTextScreenVars());
        const MdFrgRecord* record = c && definition ? c->GetFrgRecord(definition) : nullptr;
        if (record) {
            ViewICreate(&viewRecord, record, 0, printing);
            // True within 0.01 radian of a quarter turn. The 0.1 shift also catches angles just
            // below one: 1.565 becomes 1.665, the remainder is about 0.094, and the difference
            // about -0.006.
            if (std::fabs(std::fmod(angle + 0.1, M_PI / 2) - 0.1) <= 0.01) {
                long x1, y1, x2, y2;
                t->MMToWindowCoord(r.left, r.top, x1, y1, nullptr);
                t->MMToWindowCoord(r.right, r.bottom, x2, y2, nullptr);
                if (x1 > x2) std::swap(x1, x2);
                if (y1 > y2) std::swap(y1, y2);
                // Boxes under 3 window units in either direction are not painted.
                if (x2 - x1 >= 3 && y2 - y1 >= 3) {
                    plat::TPoint oldOrigin;
                    // The origin stays at zero through the conversion and the painting, so the old
                    // origin is subtracted from the area by hand and set again afterwards.
                    g.SetWindowOrg(plat::TPoint(0, 0), &oldOrigin);
                    plat::TRect area{int(x1), int(y1), int(x2), int(y2)};
                    g.LPtoDP(area);
                    area.left -= oldOrigin.x;
                    area.right -= oldOrigin.x;
                    area.top -= oldOrigin.y;
                    area.bottom -= oldOrigin.y;
                    int d = int(angle * 180 * 0.3183098861837907);
                    if (d < 0) d += 360;
                    // Slopes count against the angle: about 90 degrees gives 3, about 270 gives 1.
                    // The wide bands absorb the truncation, as when 1.565 radians becomes 89
                    // degrees.
                    int slope = d >= 46 && d <= 135    ? 3
                                : d >= 136 && d <= 225 ? 2
                                : d >= 226 && d <= 315 ? 1
                                                       : 0;
                    slope += placement.rotation;
                    ViewISetDocSlope(&viewRecord, slope);
                    plat::RECT rect{area.left, area.top, area.right, area.bottom};
                    ViewISetViewArea(&viewRecord, &rect);
                    ViewIPaint(&viewRecord, &g, nullptr, nullptr, nullptr, colours);
                    g.SetWindowOrg(oldOrigin);
                }
            } else {
                long px, py;
                t->MMToWindowCoord(r.left, r.top, px, py, nullptr);
                ViewISetDocSlope(&viewRecord, 0);
                const long hp =
                    TeRoundHalfAway((r.top - r.bottom) * double(t->outScale) * SyVars::InverseYDiskrete);
                const long wp =
                    TeRoundHalfAway((r.right - r.left) * double(t->outScale) * SyVars::InverseXDiskrete);
                double a = angle;
                float sx = 0, sy = 0;
                plat::RECT area{int(px), int(py), int(px + wp), int(py + hp)};
                // The extent already has its sides swapped for odd rotations, so cases 1 and 3
                // swap them back to get the unturned area. The rotation is taken off the angle,
                // and the offset is made from the sides of the box.
                switch (placement.rotation) {
                case 1:
                    a -= M_PI / 2;
                    area = {int(px), int(py), int(px + hp), int(py + wp)};
                    sx = -(r.top - r.bottom);
                    break;
                case 2:
                    a -= M_PI;
                    sx = -(r.right - r.left);
                    sy = r.top - r.bottom;
                    break;
                case 3:
                    a -= 3 * M_PI / 2;
                    area = {int(px), int(py), int(px + hp), int(py + wp)};
                    sy = r.right - r.left;
                    break;
                default: break;
                }
                ViewISetViewArea(&viewRecord, &area);
                // Dividing by the scale returns the offsets to unscaled picture units: with
                // rotation 1, a height of 25 at scale 0.5 gives -50. A zero or non-finite scale
                // counts as 1 to keep the division defined.
                const float sc =
                    placement.scale != 0 && std::isfinite(placement.scale) ? placement.scale : 1.0f;
                sx /= sc;
                sy /= sc;
                ViewIPaint(&viewRecord, &g, &a, &sx, &sy, colours);
            }
            ViewIDestroy(&viewRecord);
        }
        if (printing) SyVars::ReleaseVars(&RestoreTextScreenVars);
    } else if (!printing) {
        // An invalid placement shows as an empty frame on the screen and leaves no trace in print
        // or preview.
        t->DrawGeoLine(r.left, r.top, r.right, r.top, false);
        t->DrawGeoLine(r.right, r.top, r.right, r.bottom, false);
        t->DrawGeoLine(r.right, r.bottom, r.left, r.bottom, false);
        t->DrawGeoLine(r.left, r.bottom, r.left, r.top, false);
    }
    g.RestoreDC(-1);
}

void TeFRGData::Read(reader& in, TeFRGData* d) {
    in.readObject(&d->placement);
    // The old definition gives up its count before the pointer is overwritten, and the new one is
    // counted once read. The extent from the stream stands until ReadingEnd calls Refresh.
    if (d->definition) ViewIFrgContainerIncDec(d->definition, false);
    d->definition = nullptr;
    if (AbstractFrgContainer* c = GetFrgContainer()) c->ReadFrgReference(in, d->definition);
    if (d->definition) ViewIFrgContainerIncDec(d->definition, true);
}

void TeFRGData::Write(writer& out, const TeFRGData* d) {
    out.writeObject(&d->placement);
    if (AbstractFrgContainer* c = GetFrgContainer()) c->WriteFrgReference(out, d->definition);
}
