#pragma once
// Automation: objects called by member name with typed values, between this
// process and automation servers that run as programs of their own.
//
// An automation object (IDispatch) finds the number of a member by its name
// (GetIDsOfNames) and calls it (Invoke) with VARIANT arguments. The values
// travel as 16- and 32-bit integers, bools (true is -1), texts (UTF-8 on the
// wire) and automation objects. A failed call answers an error code; a member
// that raised an error fills an exception record (DISP_E_EXCEPTION).
//
// Servers. CLSIDFromProgID reads a class's identifier from the key of its
// program identifier below HKEY_CLASSES_ROOT ("<ProgID>\CLSID", default
// value); CoCreateInstance reaches the class's server: a running server that
// listens on its socket in the per-user service folder (the DDE layer's: a
// folder of the user's, mode 0700) when there is one, else the program
// registered under "CLSID\<clsid>\LocalServer32" (its default value is the
// absolute path of the program; it is started directly, without a shell,
// with the argument "-Embedding" and the connection handed down). Only peers
// of the same user are served or called.
//
// While a call waits for its answer, calls of the peer on objects this
// process passed to it are served on the waiting thread (the provider calls
// its sinks back during a call). An object passed to a peer serves that peer
// only: its number means nothing on another connection, and the connection's
// end releases it. A peer that dies, closes its connection, answers too late
// (CoSetCallTimeout) or sends a malformed or oversized message ends the
// connection: the call fails with RPC_E_DISCONNECTED or RPC_E_TIMEOUT and
// every later call on the connection's objects fails at once. Calls made on
// a connection while serving its peer's call during a call of one's own wait
// inside one another (the peer answers the last one first): a connection
// carries at most 32 such calls (a deeper one, or one for which the thread's
// stack has no room left, fails at once with RPC_E_CALL_REJECTED and is not
// sent), and they share the deadline of the first. A served class
// (CoServeClass) serves each request on a thread of its own connection, one
// running at a time: calls on different connections wait side by side, each
// returns as soon as its own answer has come, and a peer that never answers
// holds up only its own calls, until their deadline. While one thread's call
// waits on a connection, everything that comes on it is that call's (its
// answer, or the peer's requests served inside it), whichever thread serves
// the connection's requests otherwise.
#include "platform/ole/ole_stream.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

using DISPID = int32_t;
using LCID = uint16_t;

enum VarType : uint16_t { VT_EMPTY = 0, VT_I2 = 2, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11 };
enum : uint16_t { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr int16_t VARIANT_TRUE = -1;
constexpr int16_t VARIANT_FALSE = 0;
enum : uint32_t { CLSCTX_INPROC_SERVER = 1, CLSCTX_LOCAL_SERVER = 4 };

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3);
constexpr HRESULT CO_E_OBJNOTCONNECTED = HRESULT(0x800401FD);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HRESULT(0x80080005);
constexpr HRESULT RPC_E_CALL_REJECTED = HRESULT(0x80010001);
constexpr HRESULT RPC_E_DISCONNECTED = HRESULT(0x80010108);
constexpr HRESULT RPC_E_TIMEOUT = HRESULT(0x8001011F);

// The interfaces an object may be asked for.
enum class IID { IUnknown, IDispatch, IPersistStreamInit };

class IDispatch;

// A value: empty, a 16- or 32-bit integer, a bool, a text or an object (one
// reference held).
struct VARIANT {
    uint16_t vt = VT_EMPTY;
    int32_t lVal = 0;    // VT_I2, VT_I4; VT_BOOL: -1 or 0
    std::string bstrVal; // VT_BSTR, UTF-8
    IDispatch* pdispVal = nullptr;

    VARIANT() = default;
    VARIANT(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(VARIANT other) noexcept;
    ~VARIANT();

    static VARIANT I2(int16_t v);
    static VARIANT I4(int32_t v);
    static VARIANT Bool(bool v);
    static VARIANT Str(std::string v);
    // Takes a new reference to the object (null: a null object).
    static VARIANT Disp(IDispatch* v);
};

struct EXCEPINFO {
    uint16_t wCode = 0;
    std::string description;
    HRESULT scode = 0;
};

struct DISPPARAMS {
    std::vector<VARIANT> args; // the first argument last, as the platform orders them
    std::vector<DISPID> named; // DISPID_PROPERTYPUT for a property put
};

class IUnknownBase {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    virtual ~IUnknownBase() = default;
};

class IPersistStreamInit : public IUnknownBase {
public:
    virtual HRESULT InitNew() = 0;
};

class IDispatch : public IUnknownBase {
public:
    // IID_IDispatch gives the object itself, IID_IPersistStreamInit an
    // object of that interface; each with a new reference.
    virtual HRESULT QueryInterface(IID iid, void** out) = 0;
    virtual HRESULT GetIDsOfNames(const std::string& name, LCID locale, DISPID* id) = 0;
    virtual HRESULT Invoke(DISPID id, LCID locale, uint16_t flags, DISPPARAMS& params, VARIANT* result,
                           EXCEPINFO* exception, unsigned* argError) = 0;
};

// Conversions of values as automation makes them: integers and bools into
// one another, texts only from texts; false when the value does not convert.
bool VariantToLong(const VARIANT& v, int32_t& out);
bool VariantToShort(const VARIANT& v, int16_t& out);
bool VariantToBool(const VARIANT& v, bool& out);
bool VariantToString(const VARIANT& v, std::string& out);

// An automation error of this process's own calls, with its code.
class TXOle : public std::runtime_error {
public:
    TXOle(const std::string& text, HRESULT code) : std::runtime_error(text), code_(code) {}
    HRESULT Code() const { return code_; }

private:
    HRESULT code_;
};

// ---- Automation classes of this process -----------------------------------

// The members of a kind of object, found by name. A member is called with
// its arguments in call order, converted to the types it declares (a
// missing, surplus or unconvertible argument fails the call before it runs).
class TAutoClass {
public:
    using Method = std::function<VARIANT(void* object, const std::vector<VARIANT>& args)>;
    struct Member {
        std::string name;
        std::vector<uint16_t> argTypes; // VT_I4, VT_BSTR, VT_BOOL, VT_DISPATCH; VT_EMPTY: any value
        Method call;
        uint16_t kinds = DISPATCH_METHOD; // the invoke kinds it answers
    };

    // destroy deletes an object of the class when the last reference to its
    // automation object goes.
    TAutoClass(std::string name, std::vector<Member> members, std::function<void(void*)> destroy);
    const std::string& Name() const { return name_; }
    // The member's number (its index + 1), DISPID_UNKNOWN when there is none.
    DISPID Find(const std::string& name) const;
    const Member* At(DISPID id) const;
    void Destroy(void* object) const { destroy_(object); }

private:
    std::string name_;
    std::vector<Member> members_;
    std::function<void(void*)> destroy_;
};

// An automation object over an object of a class. It starts with one
// reference, the caller's; the object is destroyed with the last one.
class TDispatch final : public IDispatch {
public:
    TDispatch(void* object, const TAutoClass& cls);
    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT QueryInterface(IID iid, void** out) override;
    HRESULT GetIDsOfNames(const std::string& name, LCID locale, DISPID* id) override;
    HRESULT Invoke(DISPID id, LCID locale, uint16_t flags, DISPPARAMS& params, VARIANT* result,
                   EXCEPINFO* exception, unsigned* argError) override;
    void* Object() const { return object_; }

private:
    ~TDispatch() override = default;
    void* object_;
    const TAutoClass& class_;
    unsigned long refs_ = 1;
};

// A member that raises this fails its call with DISP_E_EXCEPTION and the
// record below.
struct AutoException {
    uint16_t wCode = 0;
    HRESULT scode = 0;
    std::string description;
};

// ---- Servers ----------------------------------------------------------------

HRESULT CLSIDFromProgID(const std::string& progId, std::string& clsid);
// A new object of the class, asked for IID_IDispatch (the only interface a
// server gives out); one reference in *out.
HRESULT CoCreateInstance(const std::string& clsid, void* outer, uint32_t context, IID iid, void** out);
// How long a call may take, the peer's calls back during it included
// (milliseconds; 5 minutes at first: a server may show a dialog of its own
// during a call).
void CoSetCallTimeout(unsigned milliseconds);

// The server side, for a program that serves a class: makes a new object
// with one reference.
using ClassFactory = std::function<IDispatch*()>;
// Serves the class: the connection handed down by the client that started
// the program (-Embedding), and, with listen, the class's socket in the
// service folder for clients that come later. Returns when the last
// connection has ended (and nothing listens), or at once with 1 when there is
// nothing to serve.
// afterEach, when given, runs after every message served (a server's own
// calls to its peers are made from there), whether the loop served it or a
// call of the server's own served it while waiting for its answer. It runs on
// the thread that served the message, and the connection's next request waits
// for it: calls that may wait on a peer go aside (CoServeAside), so that they
// hold up nobody but that peer.
// No client holds up the others: each connection's requests are read as
// their bytes come, served one after another (at most 512 connections are
// served or wait in a call back at once; requests past that wait their turn),
// and its answers leave as the client takes them; afterEach runs on the
// thread that served the message. A client
// that stops in the middle of a message, or stops taking its answers, for a
// few seconds is dropped; a message is kept only as far as its bytes have
// come, whatever length it announces. The unfinished messages of all
// connections of the process together hold at most 160 MiB (two messages of
// the largest size): one that would take more is refused and its connection
// ended. One peer process holds at most 64 connections to the server; a
// further one is closed at once. Out of descriptors, the server stops
// accepting for a moment and goes on serving the connections it has. A
// serving thread idle for 2 seconds ends, but for the last few.
int CoServeClass(const std::string& clsid, const ClassFactory& factory, bool listen,
                 const std::function<void()>& afterEach = {});
// On a thread of a served class (afterEach, a member called on it): runs the
// work soon on a thread of the server's own that serves no connection, one
// running at a time with the serving threads, as they do; its waits hold up
// no connection's requests. Work put aside starts in the order it came. Off
// such a thread, the work runs at once.
void CoServeAside(std::function<void()> work);
// The connection of a peer's object: its descriptor, -1 for an object of this
// process or a connection that has ended. A program's message loop watches
// it to serve the peer's calls that come while this process waits for none
// of its own.
int CoObjectConnection(IDispatch* object);
// Serves one message that has come on the object's connection; false when the
// connection has ended (or the object is none of a peer's).
bool CoServeIncoming(IDispatch* object);
// The socket a running server of the class listens on ("" without a safe
// service folder).
std::string CoClassSocketPath(const std::string& clsid);

// ---- Wire format ----------------------------------------------------------

namespace olewire {

enum Kind : uint32_t {
    kCreate = 1, // clsid
    kGetIds = 2, // object, name
    kInvoke = 3, // object, member, kind, arguments, property put
    kQueryPersist = 4,
    kInitNew = 5,
    kRelease = 6, // object, count (no answer)
    kReply = 7,   // code, result, exception record, argument index
};
// A document travels whole in one argument: messages may be large.
constexpr uint32_t kMaxPayload = 64u << 20;
constexpr uint32_t kMaxArgs = 64;

// An object in a message: one of the sender's (side 0) or one of the
// receiver's own handed back (side 1).
struct WireValue {
    uint16_t vt = VT_EMPTY;
    int32_t number = 0;
    std::string text;
    uint8_t side = 0;
    uint32_t object = 0; // 0: a null object
};

struct Message {
    uint32_t kind = 0;
    uint32_t object = 0;
    std::string text; // clsid or member name
    DISPID member = 0;
    uint16_t flags = 0;
    std::vector<WireValue> args;
    bool propertyPut = false;
    uint32_t count = 0;
    HRESULT code = 0;
    WireValue result;
    uint16_t wCode = 0;
    HRESULT scode = 0;
    std::string description;
    uint32_t argError = 0;
};

// The payload of a message of this kind; false when it is malformed (short,
// long, a type that does not travel, a count out of bounds).
bool Decode(uint32_t kind, const std::string& payload, Message& message);
std::string Encode(const Message& message);

} // namespace olewire

} // namespace plat
