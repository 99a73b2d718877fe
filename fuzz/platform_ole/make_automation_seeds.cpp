// Writes the seed corpus of the automation server harness with the wire
// format's own encoder (run by hand: platform_ole_automation_seeds <corpus
// dir>). Each seed is what a peer sends in one connection. The server
// numbers the objects it hands out from 1 on: the first Create gives 1.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/platform_ole/served_class.h"

namespace {

using namespace plat;
using namespace served_class;
using olewire::Message;
using olewire::WireValue;

std::string Create(const std::string& clsid = kClsid) {
    Message m;
    m.kind = olewire::kCreate;
    m.text = clsid;
    return Frame(m);
}

std::string GetIds(uint32_t object, const std::string& name) {
    Message m;
    m.kind = olewire::kGetIds;
    m.object = object;
    m.text = name;
    return Frame(m);
}

std::string Invoke(uint32_t object, DISPID member, std::vector<WireValue> args, bool put = false) {
    Message m;
    m.kind = olewire::kInvoke;
    m.object = object;
    m.member = member;
    m.flags = put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD;
    m.args = std::move(args);
    m.propertyPut = put;
    return Frame(m);
}

std::string Release(uint32_t object, uint32_t count) {
    Message m;
    m.kind = olewire::kRelease;
    m.object = object;
    m.count = count;
    return Frame(m);
}

std::string Reply(WireValue result, HRESULT code = S_OK) {
    Message m;
    m.kind = olewire::kReply;
    m.code = code;
    m.result = std::move(result);
    return Frame(m);
}

std::string Simple(uint32_t kind, uint32_t object) {
    Message m;
    m.kind = kind;
    m.object = object;
    return Frame(m);
}

WireValue Number(uint16_t vt, int32_t n) {
    WireValue v;
    v.vt = vt;
    v.number = n;
    return v;
}

WireValue Text(const std::string& s) {
    WireValue v;
    v.vt = VT_BSTR;
    v.text = s;
    return v;
}

// An object of the sender's (side 0: the peer's) or of the receiver's own
// handed back (side 1: the server's).
WireValue Object(uint8_t side, uint32_t id) {
    WireValue v;
    v.vt = VT_DISPATCH;
    v.side = side;
    v.object = id;
    return v;
}

void Save(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argc > 0 ? argv[0] : "seeds");
        return 2;
    }
    const std::string dir = argv[1];
    Save(dir + "/create", Create("{00000000-0000-0000-0000-0000000000F6}") + Create() + Create());
    Save(dir + "/get_ids",
         Create() + GetIds(1, "Half") + GetIds(1, "Visit") + GetIds(1, "Missing") + GetIds(9, "Half"));
    // Every type that travels, given to a member that takes any value and
    // to one that takes a number; a wrong count; a member that is not there.
    std::string values = Create();
    for (const WireValue& v : {WireValue{}, Number(VT_I2, -3), Number(VT_I4, 1 << 30), Number(VT_BOOL, -1),
                               Text("text"), Object(0, 0)}) {
        values += Invoke(1, kEcho, {v});
        values += Invoke(1, kHalf, {v});
    }
    values += Invoke(1, kHalf, {}) + Invoke(1, 99, {}) + Invoke(1, kHalf, {Number(VT_I4, 4)}, true);
    values += Invoke(1, kFail, {}) + Simple(olewire::kQueryPersist, 1) + Simple(olewire::kInitNew, 1);
    Save(dir + "/invoke_values", values);
    // An object of the peer's: handed back at once, then called back by
    // Visit, whose two calls the peer answers (the second with an object of
    // its own), and released.
    Save(dir + "/peer_object", Create() + Invoke(1, kEcho, {Object(0, 5)}) +
                                   Invoke(1, kVisit, {Object(0, 5)}) + Reply(Number(VT_I4, 1)) +
                                   Reply(Object(0, 6)) + Invoke(1, kHalf, {Number(VT_I4, 8)}));
    // The peer calls the server during the call back, before it answers.
    Save(dir + "/call_during_call", Create() + Invoke(1, kVisit, {Object(0, 5)}) + Invoke(1, kMake, {}) +
                                        Reply(Number(VT_I4, 1)) + Invoke(1, kVisit, {Object(0, 7)}) +
                                        Reply(Object(1, 2)));
    // Every call back answered with a visit that calls back again, deeper
    // than the server lets its calls nest, then the answers.
    std::string nested = Create();
    for (uint32_t i = 0; i < 40; ++i) nested += Invoke(1, kVisit, {Object(0, 100 + i)});
    for (int i = 0; i < 32; ++i) nested += Reply(Number(VT_I4, 1));
    Save(dir + "/nested_calls", nested);
    // The server's own objects handed back: one it made, one it never made,
    // then released and used after that.
    Save(dir + "/server_object", Create() + Invoke(1, kMake, {}) + Invoke(1, kEcho, {Object(1, 2)}) +
                                     Invoke(1, kVisit, {Object(1, 2)}) + Invoke(1, kEcho, {Object(1, 40)}) +
                                     Release(2, 1) + Release(2, 1) + Invoke(2, kHalf, {Number(VT_I4, 2)}) +
                                     Release(1, 5) + Invoke(1, kMake, {}));
    // A malformed invoke (one byte) ends the connection; what follows is not served.
    Save(dir + "/malformed", Create() + Frame(olewire::kInvoke, "\x01") + Create());
    // An answer nobody asked for; a message cut short by the end.
    Save(dir + "/unasked_reply", Create() + Reply(Number(VT_I4, 3)) + Create());
    Save(dir + "/cut_short", Create() + Create().substr(0, 14));
    return 0;
}
