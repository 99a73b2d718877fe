#pragma once
// The view-function table: the functions through which the text library
// shows drawing fragments. The module that shows drawings fills ViewI; the
// library only calls it, through one wrapper per entry, and tells the main
// window (message 0x60D, wParam 1, lParam 0) before every call. A wrapper
// whose entry is not filled does nothing and answers 0.
#include <cstdint>

#include "platform/gdi/types.h"

class AbstractFrgContainer;
class GDC;
class MdFrgDefinition;
class MdFrgRecord;

// The view of one fragment document while it is painted; destroying the
// holder destroys a view it still has.
struct GrViewInterface {
    GrViewInterface() = default;
    GrViewInterface(const GrViewInterface&) = delete;
    GrViewInterface& operator=(const GrViewInterface&) = delete;
    ~GrViewInterface();

    void* view = nullptr;
};

// The message the main window gets before each call.
inline constexpr unsigned kViewICallMessage = 0x60D;

struct ViewI {
    using Value = intptr_t;
    static bool (*Create)(GrViewInterface* holder, const MdFrgRecord* document, int, bool printing);
    static void (*Destroy)(GrViewInterface* holder);
    static Value (*WriteDoc)(Value, Value);
    static bool (*GetDoc)(void* view, void** document);
    static Value (*GetDocType)(void* view, Value);
    static Value (*GetDocGab)(void* view, Value, Value);
    static Value (*GetFileName)(void* view, Value);
    static Value (*GetViewArea)(void* view, Value);
    static Value (*GetHoleDocArea)(void* view, Value);
    static void (*SetViewArea)(void* view, const plat::RECT* area);
    static Value (*SetViewSize)(void* view, Value);
    static Value (*ReCalc)(void* view);
    static void (*Paint)(void* view, GDC* dc, double* angle, float* dx, float* dy, unsigned long* colour);
    static Value (*SetOrigin)(void* view, Value, Value);
    static Value (*GetOrigin)(void* view, Value, Value, Value, Value);
    static Value (*GetScale)(void* view, Value);
    static Value (*SetScale)(void* view, Value, Value, Value);
    static Value (*ChangeScale)(void* view, Value, Value, Value);
    static Value (*Shift)(void* view, Value);
    static Value (*DPtoLP)(void* view, Value, Value, Value);
    static Value (*DPtoPP)(void* view, Value, Value, Value);
    static Value (*RotateDoc)(void* view, Value);
    static void (*SetDocSlope)(void* view, int slope);
    static Value (*GetDocSlope)(void* view, Value);
    static void (*FrgContainerCreate)(AbstractFrgContainer** slot, AbstractFrgContainer* source, bool copy);
    static bool (*FrgContainerIncDec)(MdFrgDefinition* definition, bool increase);

    // Empties the table (tests; the library never fills it).
    static void Clear();
};

void NotifyViewICall();

bool ViewICreate(GrViewInterface* holder, const MdFrgRecord* document, int value, bool printing);
void ViewIDestroy(GrViewInterface* holder);
ViewI::Value ViewIWriteDoc(ViewI::Value a, ViewI::Value b);
bool ViewIHasDoc(GrViewInterface* holder);
ViewI::Value ViewIGetDocType(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewIGetDocGab(GrViewInterface* holder, ViewI::Value a, ViewI::Value b);
ViewI::Value ViewIGetFileName(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewIGetViewArea(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewIGetHoleDocArea(GrViewInterface* holder, ViewI::Value a);
void ViewISetViewArea(GrViewInterface* holder, const plat::RECT* area);
ViewI::Value ViewISetViewSize(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewIReCalc(GrViewInterface* holder);
void ViewIPaint(GrViewInterface* holder, GDC* dc, double* angle, float* dx, float* dy, unsigned long* colour);
ViewI::Value ViewISetOrigin(GrViewInterface* holder, ViewI::Value a, ViewI::Value b);
ViewI::Value ViewIGetOrigin(GrViewInterface* holder, ViewI::Value a, ViewI::Value b, ViewI::Value c,
                            ViewI::Value d);
ViewI::Value ViewIGetScale(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewISetScale(GrViewInterface* holder, ViewI::Value a, ViewI::Value b, ViewI::Value c);
ViewI::Value ViewIChangeScale(GrViewInterface* holder, ViewI::Value a, ViewI::Value b, ViewI::Value c);
ViewI::Value ViewIShift(GrViewInterface* holder, ViewI::Value a);
ViewI::Value ViewIDPtoLP(GrViewInterface* holder, ViewI::Value a, ViewI::Value b, ViewI::Value c);
ViewI::Value ViewIDPtoPP(GrViewInterface* holder, ViewI::Value a, ViewI::Value b, ViewI::Value c);
ViewI::Value ViewIRotateDoc(GrViewInterface* holder, ViewI::Value a);
void ViewISetDocSlope(GrViewInterface* holder, int slope);
ViewI::Value ViewIGetDocSlope(GrViewInterface* holder, ViewI::Value a);
void ViewIFrgContainerCreate(AbstractFrgContainer** slot, AbstractFrgContainer* source, bool copy);
bool ViewIFrgContainerIncDec(MdFrgDefinition* definition, bool increase);
