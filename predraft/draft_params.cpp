/*
 * Keeps the settings of one drawing run as an owning tree: a view owns its sections, and a section
 * owns one cut line and one hatch copy. Views sit in one of two owning lists, and selecting or
 * unselecting moves the same object across, so its scale and sections survive being switched off.
 * Cut lines pass to and from a sketch as duplicates. Within a view the designation works as a
 * section's key, looked up before AddSection makes a new one.
 */
#include "predraft/draft_params.h"

#include "drawing/annotations/cut_line.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/objects_list.h"
#include "predraft/suite_2d.h"

// --- SectionParameters ----------------------------------------------------------

SectionParameters::SectionParameters(const GrHatchNumbData* h, unsigned c)
    : hatch(h ? new GrHatchNumbData(*h) : nullptr), colour(c) {}

SectionParameters::~SectionParameters() {
    delete cutLine;
    delete hatch;
}

bool SectionParameters::GetName(std::string& out, bool flag) const {
    out.clear();
    if (cutLine) cutLine->GetCutLineName(out, flag);
    if (!out.empty()) return true;
    out = "?";
    return false;
}

void SectionParameters::SetCutLine(MdCutLine* line) {
    // Handing in the line already held must stop here, or the delete below would free it and leave
    // the member pointing at a dead object.
    if (line == cutLine) return;
    delete cutLine;
    cutLine = line;
    if (cutLine) cutLine->SetOwner(static_cast<MdObjOwner*>(nullptr));
}

void SectionParameters::SetHatch(const GrHatchNumbData* h, unsigned c) {
    if (h) {
        if (hatch)
            *hatch = *h;
        else
            hatch = new GrHatchNumbData(*h);
        return;
    }
    delete hatch;
    hatch = nullptr;
    colour = c;
}

// --- DraftViewParameters ---------------------------------------------------------

bool DraftViewParameters::AddSectionItem(SectionParameters* section) {
    if (sections.IsExist(section)) return false;
    sections.Add(section);
    return true;
}

bool DraftViewParameters::RemoveSection(SectionParameters* section) {
    const int i = sections.IndexOf(section);
    if (i < 0) return false;
    sections.DetachAt(uint32_t(i), DelAlways);
    return true;
}

SectionParameters* DraftViewParameters::FindSectionByName(const std::string& name) const {
    std::string own;
    for (SectionParameters* s : sections) {
        // GetName writes "?" for a section without a designation, so searching for "?" finds the
        // first such section and an empty name matches nothing.
        s->GetName(own, true);
        if (own == name) return s;
    }
    return nullptr;
}

void DraftViewParameters::AddCutLinesToSketch(DraftSketch& sketch) const {
    MdAbstractView* view = sketch.GetFragmentView();
    if (!view) return;
    for (SectionParameters* s : sections) {
        if (!s->cutLine) continue;
        MdViewObj* copy = dynamic_cast<MdViewObj*>(s->cutLine->Duplicate());
        if (copy) view->GetObjects().Add(*copy, *view, nullptr);
    }
}

bool DraftViewParameters::AddSection(DraftSketch& sketch, const GrHatchNumbData* h, unsigned c,
                                     const std::string* name) {
    MdAbstractView* view = sketch.GetFragmentView();
    if (!view) return false;
    MdCutLine* last = nullptr;
    // Each hit overwrites the one before: with cut lines A, B and C in list order the walk ends on
    // C.
    for (ListItem<TaSimpObj>* n = view->GetObjects().AnnObjects().Head(); n; n = n->next)
        if (MdCutLine* line = dynamic_cast<MdCutLine*>(n->item)) last = line;
    if (!last) return false;
    std::string designation;
    last->GetCutLineName(designation, true);
    // The given name is a fallback for a line without a designation. It is read back afterwards,
    // so the checks below judge what the line itself reports.
    if (designation.empty() && name && !name->empty()) {
        sketch.OpenChange();
        last->SetCutLineName(*name);
        sketch.CloseChange();
        last->GetCutLineName(designation, true);
    }
    // Refusing before anything is allocated leaves nothing to free.
    if (designation.empty() || FindSectionByName(designation)) return false;
    SectionParameters* section = new SectionParameters(h, c);
    section->SetCutLine(static_cast<MdCutLine*>(last->Duplicate()));
    AddSectionItem(section);
    return true;
}

// --- DraftParameters --------------------------------------------------------------

DraftViewParameters* DraftParameters::FindView(int number) const {
    for (DraftViewParameters* v : chosen)
        if (v->projection == number) return v;
    return nullptr;
}

// Looks among the chosen views, then the others, and creates a view last, so the result is not
// null. Unselecting view 3 and selecting it again returns the same object.
DraftViewParameters* DraftParameters::SelectView(int number) {
    if (DraftViewParameters* v = FindView(number)) return v;
    for (uint32_t i = 0; i < other.Count(); ++i) {
        if (other[i]->projection == number) {
            DraftViewParameters* v = other.DetachAt(i);
            chosen.Add(v);
            return v;
        }
    }
    DraftViewParameters* v = new DraftViewParameters(number);
    chosen.Add(v);
    return v;
}

bool DraftParameters::UnselectView(int number) {
    DraftViewParameters* v = FindView(number);
    if (!v) return false;
    chosen.Detach(v);
    other.Add(v);
    return true;
}

void DraftParameters::UnselectAllViews() {
    for (DraftViewParameters* v : chosen) other.Add(v);
    // Both lists own their views, so the pointers must leave this one without being destroyed.
    chosen.DetachAll();
}

void DraftParameters::GetCutLineNames(PArray<std::string>& names) const {
    std::string name;
    for (const PArray<DraftViewParameters>* list : {&chosen, &other})
        for (DraftViewParameters* v : *list)
            for (SectionParameters* s : v->sections)
                if (s->GetName(name, false)) names.Add(new std::string(name));
}
