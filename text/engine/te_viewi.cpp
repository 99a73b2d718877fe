/*
 * Forwards view operations to a table of function pointers that start null and are filled from
 * outside. Each wrapper first notifies the main window, then calls its entry if there is one; with
 * an empty entry it returns zero or false, or does nothing. Most wrappers take a holder and hand
 * on the view pointer inside it, while creating and destroying pass the holder itself. The table
 * is shared by all holders, so Clear cuts off every view at once.
 */
#include "text/engine/te_viewi.h"

#include <type_traits>

#include "platform/ui/window.h"
#include "system/sys_helpers.h"

// Null means that the operation is not available, and the wrappers test for it. Code that calls an
// entry directly has to make the same test.
bool (*ViewI::Create)(GrViewInterface*, const MdFrgRecord*, int, bool) = nullptr;
void (*ViewI::Destroy)(GrViewInterface*) = nullptr;
ViewI::Value (*ViewI::WriteDoc)(Value, Value) = nullptr;
bool (*ViewI::GetDoc)(void*, void**) = nullptr;
ViewI::Value (*ViewI::GetDocType)(void*, Value) = nullptr;
ViewI::Value (*ViewI::GetDocGab)(void*, Value, Value) = nullptr;
ViewI::Value (*ViewI::GetFileName)(void*, Value) = nullptr;
ViewI::Value (*ViewI::GetViewArea)(void*, Value) = nullptr;
ViewI::Value (*ViewI::GetHoleDocArea)(void*, Value) = nullptr;
void (*ViewI::SetViewArea)(void*, const plat::RECT*) = nullptr;
ViewI::Value (*ViewI::SetViewSize)(void*, Value) = nullptr;
ViewI::Value (*ViewI::ReCalc)(void*) = nullptr;
void (*ViewI::Paint)(void*, GDC*, double*, float*, float*, unsigned long*) = nullptr;
ViewI::Value (*ViewI::SetOrigin)(void*, Value, Value) = nullptr;
ViewI::Value (*ViewI::GetOrigin)(void*, Value, Value, Value, Value) = nullptr;
ViewI::Value (*ViewI::GetScale)(void*, Value) = nullptr;
ViewI::Value (*ViewI::SetScale)(void*, Value, Value, Value) = nullptr;
ViewI::Value (*ViewI::ChangeScale)(void*, Value, Value, Value) = nullptr;
ViewI::Value (*ViewI::Shift)(void*, Value) = nullptr;
ViewI::Value (*ViewI::DPtoLP)(void*, Value, Value, Value) = nullptr;
ViewI::Value (*ViewI::DPtoPP)(void*, Value, Value, Value) = nullptr;
ViewI::Value (*ViewI::RotateDoc)(void*, Value) = nullptr;
void (*ViewI::SetDocSlope)(void*, int) = nullptr;
ViewI::Value (*ViewI::GetDocSlope)(void*, Value) = nullptr;
void (*ViewI::FrgContainerCreate)(AbstractFrgContainer**, AbstractFrgContainer*, bool) = nullptr;
bool (*ViewI::FrgContainerIncDec)(MdFrgDefinition*, bool) = nullptr;

// Lists each pointer by hand, so a new entry needs a line here or it keeps its old target. Holders
// whose views should still reach Destroy have to go before this runs, since afterwards
// ViewIDestroy only notifies.
void ViewI::Clear() {
    Create = nullptr;
    Destroy = nullptr;
    WriteDoc = nullptr;
    GetDoc = nullptr;
    GetDocType = nullptr;
    GetDocGab = nullptr;
    GetFileName = nullptr;
    GetViewArea = nullptr;
    GetHoleDocArea = nullptr;
    SetViewArea = nullptr;
    SetViewSize = nullptr;
    ReCalc = nullptr;
    Paint = nullptr;
    SetOrigin = nullptr;
    GetOrigin = nullptr;
    GetScale = nullptr;
    SetScale = nullptr;
    ChangeScale = nullptr;
    Shift = nullptr;
    DPtoLP = nullptr;
    DPtoPP = nullptr;
    RotateDoc = nullptr;
    SetDocSlope = nullptr;
    GetDocSlope = nullptr;
    FrgContainerCreate = nullptr;
    FrgContainerIncDec = nullptr;
}

// A holder that never got a view, or whose view was set back to null, sends no notification and
// calls nothing.
GrViewInterface::~GrViewInterface() {
    if (view) ViewIDestroy(this);
}

// The handle is tested twice: null while there is no main window, and IsWindow for one that has
// been destroyed. Without a window the notification is skipped and the caller goes on.
void NotifyViewICall() {
    plat::HWND main = GetMainWindow();
    if (main && plat::IsWindow(main)) plat::SendMessage(main, kViewICallMessage, 1, 0);
}

namespace {

// A null holder and a holder without a view look the same to an entry: both arrive as a null view.
// Call does not filter that out, so the entries have to accept null.
void* ViewOf(GrViewInterface* holder) { return holder ? holder->view : nullptr; }

// Notifies, then calls the entry when it is filled; 0 otherwise.
template <class Fn, class... Args>
auto Call(Fn* entry, Args... args) {
    // Sent even when the entry is empty. The entry and the arguments are passed by value, so they
    // are fixed before the message goes out.
    NotifyViewICall();
    using R = decltype(entry(args...));
    // A void entry has no result to default, so it needs a branch of its own, chosen at compile
    // time.
    if constexpr (std::is_void_v<R>) {
        if (entry) entry(args...);
    } else {
        // R{} is 0 for a number, false for a bool and null for a pointer. Callers cannot tell an
        // empty entry from one that returned that value.
        return entry ? entry(args...) : R{};
    }
}

} // namespace

// Passes the holder because its view may not exist yet. A missing document or an empty entry gives
// false, but only after the notification; the holder is not tested here.
bool ViewICreate(GrViewInterface* holder, const MdFrgRecord* document, int value, bool printing) {
    NotifyViewICall();
    if (!document || !ViewI::Create) return false;
    return ViewI::Create(holder, document, value, printing);
}

// Gets the holder where most other wrappers pass its view, to match the entry's signature.
void ViewIDestroy(GrViewInterface* holder) { Call(ViewI::Destroy, holder); }
ViewI::Value ViewIWriteDoc(ViewI::Value a, ViewI::Value b) { return Call(ViewI::WriteDoc, a, b); }

// Does not go through Call, because GetDoc must not run on a null view. The answer is true only if
// GetDoc succeeds and also sets document, which is tested last since GetDoc fills it.
bool ViewIHasDoc(GrViewInterface* holder) {
    NotifyViewICall();
    void* document = nullptr;
    void* view = ViewOf(holder);
    return view && ViewI::GetDoc && ViewI::GetDoc(view, &document) && document;
}

ViewI::Value ViewIGetDocType(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::GetDocType, ViewOf(h), a);
}
ViewI::Value ViewIGetDocGab(GrViewInterface* h, ViewI::Value a, ViewI::Value b) {
    return Call(ViewI::GetDocGab, ViewOf(h), a, b);
}
ViewI::Value ViewIGetFileName(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::GetFileName, ViewOf(h), a);
}
ViewI::Value ViewIGetViewArea(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::GetViewArea, ViewOf(h), a);
}
ViewI::Value ViewIGetHoleDocArea(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::GetHoleDocArea, ViewOf(h), a);
}
// The rectangle is handed on by address and not tested for null here.
void ViewISetViewArea(GrViewInterface* h, const plat::RECT* area) {
    Call(ViewI::SetViewArea, ViewOf(h), area);
}
ViewI::Value ViewISetViewSize(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::SetViewSize, ViewOf(h), a);
}
ViewI::Value ViewIReCalc(GrViewInterface* h) { return Call(ViewI::ReCalc, ViewOf(h)); }
// Angle, offsets and colours go on as the caller's own pointers, so the data must stay alive
// during the call. With an empty entry nothing is painted and the caller is not told.
void ViewIPaint(GrViewInterface* h, GDC* dc, double* angle, float* dx, float* dy, unsigned long* colour) {
    Call(ViewI::Paint, ViewOf(h), dc, angle, dx, dy, colour);
}
ViewI::Value ViewISetOrigin(GrViewInterface* h, ViewI::Value a, ViewI::Value b) {
    return Call(ViewI::SetOrigin, ViewOf(h), a, b);
}
// The four values reach the entry in the order given, after the view. With an empty entry the
// result is 0 and nothing is done with them.
ViewI::Value ViewIGetOrigin(GrViewInterface* h, ViewI::Value a, ViewI::Value b, ViewI::Value c,
                            ViewI::Value d) {
    return Call(ViewI::GetOrigin, ViewOf(h), a, b, c, d);
}
ViewI::Value ViewIGetScale(GrViewInterface* h, ViewI::Value a) { return Call(ViewI::GetScale, ViewOf(h), a); }
ViewI::Value ViewISetScale(GrViewInterface* h, ViewI::Value a, ViewI::Value b, ViewI::Value c) {
    return Call(ViewI::SetScale, ViewOf(h), a, b, c);
}
ViewI::Value ViewIChangeScale(GrViewInterface* h, ViewI::Value a, ViewI::Value b, ViewI::Value c) {
    return Call(ViewI::ChangeScale, ViewOf(h), a, b, c);
}
ViewI::Value ViewIShift(GrViewInterface* h, ViewI::Value a) { return Call(ViewI::Shift, ViewOf(h), a); }
ViewI::Value ViewIDPtoLP(GrViewInterface* h, ViewI::Value a, ViewI::Value b, ViewI::Value c) {
    return Call(ViewI::DPtoLP, ViewOf(h), a, b, c);
}
ViewI::Value ViewIDPtoPP(GrViewInterface* h, ViewI::Value a, ViewI::Value b, ViewI::Value c) {
    return Call(ViewI::DPtoPP, ViewOf(h), a, b, c);
}
ViewI::Value ViewIRotateDoc(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::RotateDoc, ViewOf(h), a);
}
void ViewISetDocSlope(GrViewInterface* h, int slope) { Call(ViewI::SetDocSlope, ViewOf(h), slope); }
ViewI::Value ViewIGetDocSlope(GrViewInterface* h, ViewI::Value a) {
    return Call(ViewI::GetDocSlope, ViewOf(h), a);
}
// Works on containers, not on a view. With an empty entry *slot is left untouched, so the caller
// should set it before the call if it reads it afterwards.
void ViewIFrgContainerCreate(AbstractFrgContainer** slot, AbstractFrgContainer* source, bool copy) {
    Call(ViewI::FrgContainerCreate, slot, source, copy);
}
// False comes back both when the entry refuses and when there is none, so it does not prove that a
// count was left unchanged by a working entry.
bool ViewIFrgContainerIncDec(MdFrgDefinition* definition, bool increase) {
    return Call(ViewI::FrgContainerIncDec, definition, increase);
}
