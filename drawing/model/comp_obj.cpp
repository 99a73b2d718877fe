/*
 * Paints a composite's contents through the current drawing tool and answers visibility questions
 * for them in the composite's own frame. Out opens a bracket with BeginDraw, walks the object list
 * with the sides found visible, and closes it with EndDraw. The two halves communicate through
 * drawMarks_, which records what went on the tool's clip stacks, so a second BeginDraw on the same
 * object before its EndDraw would lose the first one's record.
 */
#include "drawing/model/comp_obj.h"

#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/layers.h"
#include "drawing/model/objects_list.h"

MdCompObj::MdCompObj(MdAbstractView* owner, unsigned char layer)
    : MdViewObj(owner, layer), drawMarks_(kOwnMark) {}

// Only the own mark is copied: a source caught inside a bracket with marks 0x07 yields 0x04, so
// the copy never pops clips it did not push.
MdCompObj::MdCompObj(const MdCompObj& other)
    : TapeBase(other), MdViewObj(other), drawMarks_(other.drawMarks_ & kOwnMark) {}

MdCompObj::MdCompObj(TapeInit init) : TapeBase(init), MdViewObj(init), drawMarks_(kOwnMark) {}

void MdCompObj::GetMatrixInto(MbMatrix& m, bool) { m.Init(); }
void MdCompObj::GetMatrixFrom(MbMatrix& m, bool) { m.Init(); }

void MdCompObj::CalculateGabarit() {
    if (MdObjectsList* list = GetObjs()) list->CalculateGabarit();
}

namespace {

// The clip rectangle to push for contents of this extent within the clip s:
// null when the extent lies inside s, else a copy of s.
MbRect* ClipEntry(const MbRect& extent, const MbRect& s, bool& visible) {
    TaeTwoRectPos pos;
    visible = extent.Intersect(s, pos);
    // An extent of 0..10 within a clip of 0..100 needs no clipping and gives null; one reaching
    // from 90 to 110 gives a copy of the clip. Both count as visible, so callers must read visible
    // and not the pointer.
    if (!visible || pos == trp_Inside || pos == trp_Equal) return nullptr;
    return new MbRect(s);
}

} // namespace

bool MdCompObj::BeginDraw(bool* geoVisible, bool* annVisible, bool pushMatrices) {
    drawMarks_ &= uint8_t(~(kAnnClipPushed | kGeoClipPushed));
    GrDraw* tool = GrDraw::Tool;
    MdObjectsList* list = GetObjs();
    const bool macro = GetObjType() == mdt_Macro;
    if (annVisible) {
        if (list && macro) list->CalculateGabarit();
        *annVisible = list && !list->GetAnnGabarit().IsEmpty();
        const MbRect* top = tool ? tool->TopClip(false) : nullptr;
        if (*annVisible && top) {
            MbMatrix m;
            GetMatrixInto(m, false);
            MbRect s = *top;
            // The clip is brought into the composite's frame because the list's extents are
            // measured there.
            s.Transform(m);
            MbRect* entry = ClipEntry(list->GetAnnGabarit(), s, *annVisible);
            if (*annVisible) {
                // A null entry is pushed too, which keeps one push for one mark and lets EndDraw
                // pop without asking what was pushed.
                tool->AnnClips().Add(entry);
                drawMarks_ |= kAnnClipPushed;
            }
        }
    }
    if (geoVisible) {
        *geoVisible = true;
        const MbRect* top = tool ? tool->TopClip(true) : nullptr;
        if (top) {
            MbRect* entry = nullptr;
            // With auxiliary lines in the list the extent is not consulted: geometry stays visible
            // and a null entry is pushed.
            if (list && !list->HasAuxLines()) {
                MbMatrix m;
                GetMatrixInto(m, true);
                MbRect s = *top;
                s.Transform(m);
                if (macro) list->CalculateGabarit();
                entry = ClipEntry(list->GetGeoGabarit(), s, *geoVisible);
            }
            if (*geoVisible) {
                tool->GeoClips().Add(entry);
                drawMarks_ |= kGeoClipPushed;
            }
        }
    }
    if (geoVisible && annVisible && !*geoVisible && !*annVisible) return false;
    if (pushMatrices) AddMatrixToDTool();
    return true;
}

namespace {

void PopClip(PArray<MbRect>& clips) {
    if (clips.Count()) clips.DetachAt(clips.Count() - 1, DelDefault);
}

} // namespace

void MdCompObj::EndDraw(bool popMatrices) {
    // popMatrices must repeat the pushMatrices given to BeginDraw. This comes before the tool
    // check because BeginDraw adds the matrices without a tool as well.
    if (popMatrices) RemoveMatrixFromDTool();
    GrDraw* tool = GrDraw::Tool;
    if (!tool) return;
    if (drawMarks_ & kAnnClipPushed) PopClip(tool->AnnClips());
    if (drawMarks_ & kGeoClipPushed) PopClip(tool->GeoClips());
}

void MdCompObj::Out() {
    GrDraw* tool = GrDraw::Tool;
    GrFilter* filter = tool ? tool->GetFilter() : nullptr;
    const bool allLayers = !filter || filter->GetPassAll() != 0 ||
                           filter->IsEnabled(GrFilter::kHiddenLayersPass) ||
                           !filter->IsEnabled(GrFilter::kMembersFiltered);
    bool geoVisible = false, annVisible = false;
    // On false neither clips nor matrices were pushed, so leaving without EndDraw keeps the stacks
    // balanced. The filter's pass-all state is entered only after this point for the same reason.
    if (!BeginDraw(&geoVisible, &annVisible, true)) return;
    const bool opens = filter && !filter->IsEnabled(GrFilter::kMembersFiltered);
    if (opens) filter->EnterPassAll();
    if (MdObjectsList* list = GetObjs()) {
        // Auxiliary lines and nested composites are visited whatever the two flags say; a nested
        // composite runs its own BeginDraw.
        int mask = MdOLIterator::Aux | MdOLIterator::Comp;
        if (geoVisible) mask |= MdOLIterator::Geo;
        if (annVisible) mask |= MdOLIterator::Ann;
        const MdLayersContainer* layers = MdViewObj::currentLayersContainer;
        for (MdOLIterator it(*list, mask); it; ++it) {
            MdViewObj* obj = it.Current();
            const MdLayer* layer = layers ? layers->GetLayer(obj->GetLayer()) : nullptr;
            const bool layerVisible = !layer || layer->IsVisible();
            if (filter && !filter->IsType(obj->GetObjType())) continue;
            if (allLayers || layerVisible) obj->Out();
        }
    }
    EndDraw(true);
    if (opens) filter->LeavePassAll();
}

bool MdCompObj::IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) {
    MbRect r1 = geoRect, r2 = annRect;
    MbMatrix m;
    GetMatrixInto(m, true);
    // An identity matrix leaves the rectangle as it is, so the transformation is skipped.
    if (!m.IsSingle()) r1.Transform(m);
    GetMatrixInto(m, false);
    if (!m.IsSingle()) r2.Transform(m);
    MdObjectsList* list = GetObjs();
    if (!list) return false;
    for (MdOLIterator it(*list, MdOLIterator::All); it; ++it)
        if (it.Current()->IsVisibleInRect(r1, r2, exact)) return true;
    return false;
}
