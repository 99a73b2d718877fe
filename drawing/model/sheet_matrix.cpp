#include "drawing/model/sheet_matrix.h"

#include "drawing/model/abstract_view.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/view_obj.h"

namespace {

// The deepest owner chain followed; a longer one is a cycle.
constexpr int kMaxOwnerDepth = 4096;

// The insert placement of the macro object that owns through `owner`, or null.
const MbPlacement* MacroPlacement(MdObjOwner* owner, MdViewObj*& up) {
    up = owner ? owner->ConvertToObj() : nullptr;
    auto* macro = dynamic_cast<MdMacroObj*>(up);
    return macro ? macro->GetPlacement() : nullptr;
}

} // namespace

void GetMatrixFromSheet(const MdViewObj& obj, MbMatrix& m) {
    // Sheet to view first, then each enclosing macro from the outermost in:
    // the macros are met innermost first, so each goes in before the ones met.
    MbMatrix t;
    MdObjOwner* owner = obj.GetOwner();
    for (int depth = 0; owner && depth < kMaxOwnerDepth; ++depth) {
        MdViewObj* up = nullptr;
        const MbPlacement* p = MacroPlacement(owner, up);
        if (!up) break;
        if (p) t = p->WorldToLocal() * t;
        owner = up->GetOwner();
    }
    if (MdAbstractView* view = obj.GetView()) t = view->GetSheetPlacement().WorldToLocal() * t;
    m = t * m;
}

void GetMatrixToSheet(const MdViewObj& obj, MbMatrix& m) {
    MdObjOwner* owner = obj.GetOwner();
    for (int depth = 0; owner && depth < kMaxOwnerDepth; ++depth) {
        if (MdAbstractView* view = owner->ConvertToView()) {
            m = m * view->GetSheetPlacement().LocalToWorld();
            return;
        }
        MdViewObj* up = nullptr;
        const MbPlacement* p = MacroPlacement(owner, up);
        if (!up) return;
        if (p) m = m * p->LocalToWorld();
        owner = up->GetOwner();
    }
}
