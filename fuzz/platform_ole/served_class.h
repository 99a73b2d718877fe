#pragma once
// The class the automation server harness serves, and the framing of the
// messages a peer sends it: 4-byte kind, 4-byte payload length (little
// endian), the payload.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ole/automation.h"

namespace served_class {

using namespace plat;

inline const std::string kClsid = "{00000000-0000-0000-0000-0000000000F5}";

// The members by number (DISPID).
enum : DISPID {
    kHalf = 1,  // Half(I4) -> I4
    kEcho = 2,  // Echo(any) -> the value as it came
    kVisit = 3, // Visit(object): calls the object's "Back"(I4, a new object of
                // its own) and returns what that answers
    kMake = 4,  // Make() -> a new object
    kFail = 5,  // Fail(): raises an automation exception
};

// A new object of the class, the caller's one reference in the value.
inline VARIANT NewObject();

inline const TAutoClass& Class() {
    static const TAutoClass cls(
        "Served",
        {
            {"Half",
             {VT_I4},
             [](void*, const std::vector<VARIANT>& a) { return VARIANT::I4(a[0].lVal / 2); }},
            {"Echo", {VT_EMPTY}, [](void*, const std::vector<VARIANT>& a) { return a[0]; }},
            {"Visit",
             {VT_DISPATCH},
             [](void*, const std::vector<VARIANT>& a) {
                 IDispatch* peer = a[0].pdispVal;
                 if (!peer) return VARIANT();
                 DISPID back = DISPID_UNKNOWN;
                 if (peer->GetIDsOfNames("Back", 0, &back) != S_OK) return VARIANT();
                 DISPPARAMS params;
                 params.args.push_back(NewObject()); // the first argument last
                 params.args.push_back(VARIANT::I4(7));
                 VARIANT result;
                 EXCEPINFO exception;
                 unsigned argError = 0;
                 (void)peer->Invoke(back, 0, DISPATCH_METHOD, params, &result, &exception, &argError);
                 return result;
             }},
            {"Make", {}, [](void*, const std::vector<VARIANT>&) { return NewObject(); }},
            {"Fail",
             {},
             [](void*, const std::vector<VARIANT>&) -> VARIANT {
                 throw AutoException{1, DISP_E_EXCEPTION, "failed on purpose"};
             }},
        },
        [](void*) {});
    return cls;
}

inline VARIANT NewObject() {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = new TDispatch(nullptr, Class());
    return v;
}

inline std::string Frame(uint32_t kind, const std::string& payload) {
    std::string frame;
    for (uint32_t v : {kind, uint32_t(payload.size())})
        for (int i = 0; i < 4; ++i) frame.push_back(char((v >> (8 * i)) & 0xFF));
    return frame + payload;
}

inline std::string Frame(const olewire::Message& m) { return Frame(m.kind, olewire::Encode(m)); }

} // namespace served_class
