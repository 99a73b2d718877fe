/*
 * Answers DDE execute commands as a server and sends such commands as a client. The library's
 * callback gets no pointer to a DDEServer, so what it needs sits in one static state, which the
 * constructor and AddCommand fill and the destructor empties. An execute transaction goes from
 * ServerCallback to RunCommand, which takes the text apart and calls the handler found by name;
 * the handler's result becomes the acknowledgement. On the client side a conversation must be open
 * before Execute sends anything.
 */
#include "system/dde_server.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Process-wide state of the one server.
struct ServerState {
    DDEServer* current = nullptr;
    uint32_t instance = 0;
    // Set while a handler runs: a callback that arrives in the meantime, say because the handler
    // pumps messages, is answered DDE_FBUSY and starts no second handler.
    bool busy = false;
    plat::HSZ service = nullptr;
    plat::HSZ topic = nullptr;
    std::vector<std::string> names; // lower case, without surrounding blanks
    // Parallel to names: a handler belongs to the name at the same index, so both vectors must
    // grow and be cleared together.
    std::vector<DDECommandHandler> handlers;
};

ServerState& State() {
    static ServerState state;
    return state;
}

std::string Trim(std::string s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values, which bytes above 127
    // have where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Runs one execute text; true when a handler ran and answered true.
bool RunCommand(plat::HSZ topic, plat::HDDEDATA data) {
    ServerState& s = State();
    if (!s.current || !data || (topic && topic != s.topic)) return false;
    // The data as the peer sent it, of any length up to the transport's
    // bound, terminated here whether or not it carried its own zero.
    uint32_t size = plat::DdeGetData(data, nullptr, 0, 0);
    std::string text(size, '\0');
    // The call with a null buffer gave the byte count; this one copies, and its return value cuts
    // the text to what really arrived.
    text.resize(plat::DdeGetData(data, text.data(), size, 0));
    text = text.substr(0, text.find('\0'));

    size_t open = text.find('(');
    if (open == std::string::npos) return false;
    std::string name = Lower(Trim(text.substr(0, open)));
    if (name.empty()) return false;
    // The search stops at the first match, so of two handlers registered under one name the
    // earlier one runs.
    auto it = std::find(s.names.begin(), s.names.end(), name);
    if (it == s.names.end()) return false;
    size_t close = text.rfind(')');
    if (close == std::string::npos || close < open) return false;
    // Reaching from the first '(' to the last ')' keeps brackets inside the argument: "Open (
    // a(1).txt )" gives the name "open" and the argument "a(1).txt". With "open()" the handler
    // gets an empty string, not null.
    std::string argument = Trim(text.substr(open + 1, close - open - 1));
    DDECommandHandler handler = s.handlers[size_t(it - s.names.begin())];
    return handler(argument.c_str());
}

plat::HDDEDATA ServerCallback(unsigned type, unsigned, plat::HCONV, plat::HSZ hsz1, plat::HSZ hsz2,
                              plat::HDDEDATA data, uintptr_t, uintptr_t) {
    ServerState& s = State();
    auto value = [](uintptr_t v) { return reinterpret_cast<plat::HDDEDATA>(v); };
    if (s.busy) return value(plat::DDE_FBUSY);
    switch (type) {
    case plat::XTYP_CONNECT:
    case plat::XTYP_WILDCONNECT:
        // hsz1 is the topic, hsz2 the service.
        return value(s.current && hsz1 && hsz2 && hsz1 == s.topic && hsz2 == s.service ? 1 : 0);
    case plat::XTYP_EXECUTE: {
        s.busy = true;
        bool ran = RunCommand(hsz1, data);
        s.busy = false;
        return value(ran ? plat::DDE_FACK : plat::DDE_FNOTPROCESSED);
    }
    case plat::XTYP_DISCONNECT: return value(1);
    default: return value(0);
    }
}

} // namespace

DDEServer::DDEServer(const char* serviceName) {
    ServerState& s = State();
    if (s.current || !serviceName || !*serviceName) return;
    uint32_t instance = 0;
    const uint32_t flags = plat::CBF_SKIP_ALLNOTIFICATIONS | plat::CBF_FAIL_REQUESTS | plat::CBF_FAIL_POKES |
                           plat::CBF_FAIL_ADVISES | plat::CBF_FAIL_SELFCONNECTIONS | plat::APPCMD_FILTERINITS;
    if (plat::DdeInitialize(&instance, ServerCallback, flags) != plat::DMLERR_NO_ERROR) return;
    plat::HSZ service = plat::DdeCreateStringHandle(instance, serviceName, plat::CP_WINANSI);
    plat::HSZ topic = plat::DdeCreateStringHandle(instance, "System", plat::CP_WINANSI);
    // The state is filled only after the registration has succeeded. On failure the string handles
    // go before the instance they belong to, and instance_ stays 0, so IsRunning answers false.
    if (!service || !topic || !plat::DdeNameService(instance, service, nullptr, plat::DNS_REGISTER)) {
        if (service) plat::DdeFreeStringHandle(instance, service);
        if (topic) plat::DdeFreeStringHandle(instance, topic);
        plat::DdeUninitialize(instance);
        return;
    }
    s.current = this;
    s.instance = instance;
    s.service = service;
    s.topic = topic;
    instance_ = instance;
}

DDEServer::~DDEServer() {
    ServerState& s = State();
    // Only the object that became the server tears it down; one whose constructor gave up has
    // instance_ 0 and leaves the running server alone.
    if (!instance_ || !s.instance || s.current != this) return;
    plat::DdeNameService(s.instance, s.service, nullptr, plat::DNS_UNREGISTER);
    plat::DdeNameService(s.instance, nullptr, nullptr, plat::DNS_UNREGISTER);
    plat::DdeFreeStringHandle(s.instance, s.service);
    plat::DdeFreeStringHandle(s.instance, s.topic);
    plat::DdeUninitialize(s.instance);
    s.current = nullptr;
    s.instance = 0;
    s.service = s.topic = nullptr;
    s.names.clear();
    s.handlers.clear();
    instance_ = 0;
}

bool DDEServer::AddCommand(const char* name, DDECommandHandler handler) {
    ServerState& s = State();
    if (!s.current || !name || !*name || !handler) return false;
    // Stored in the form RunCommand searches for, as the comparison there is exact.
    s.names.push_back(Lower(Trim(name)));
    s.handlers.push_back(handler);
    return true;
}

DDEClient::DDEClient(const char* serviceName, const char* topic) {
    const uint32_t flags =
        plat::CBF_SKIP_ALLNOTIFICATIONS | plat::APPCMD_FILTERINITS | plat::APPCMD_CLIENTONLY;
    // An instance of 0 makes Connect and Execute refuse and leaves the destructor nothing to
    // uninitialize.
    if (plat::DdeInitialize(&instance_, nullptr, flags) != plat::DMLERR_NO_ERROR) instance_ = 0;
    Connect(serviceName, topic);
}

DDEClient::~DDEClient() {
    Disconnect();
    if (instance_) plat::DdeUninitialize(instance_);
}

bool DDEClient::Connect(const char* serviceName, const char* topic) {
    // The old conversation ends even when the new connect is then refused, so an object holds one
    // conversation at most.
    Disconnect();
    if (!instance_ || !serviceName || !*serviceName) return false;
    plat::HSZ service = plat::DdeCreateStringHandle(instance_, serviceName, plat::CP_WINANSI);
    plat::HSZ topicHandle =
        plat::DdeCreateStringHandle(instance_, topic && *topic ? topic : "System", plat::CP_WINANSI);
    conversation_ = plat::DdeConnect(instance_, service, topicHandle, nullptr);
    plat::DdeFreeStringHandle(instance_, service);
    plat::DdeFreeStringHandle(instance_, topicHandle);
    return conversation_ != nullptr;
}

void DDEClient::Disconnect() {
    if (conversation_) plat::DdeDisconnect(conversation_);
    conversation_ = nullptr;
}

bool DDEClient::Execute(const char* command, const char* argument, uint32_t timeout) {
    if (!instance_ || !conversation_ || !command || Trim(command).empty()) return false;
    std::string text = Trim(command) + "(" + Trim(argument ? argument : "") + ")";
    uint32_t wait = timeout == 0 ? plat::TIMEOUT_ASYNC : timeout;
    uint32_t result = 0;
    // The length counts the terminating zero: "Open" with " a.txt " becomes "Open(a.txt)", 11
    // characters sent as 12 bytes.
    plat::HDDEDATA r = plat::DdeClientTransaction(text.c_str(), uint32_t(text.size() + 1), conversation_,
                                                  nullptr, 0, plat::XTYP_EXECUTE, wait, &result);
    if (wait == plat::TIMEOUT_ASYNC) {
        // Here result identifies the transaction and is no answer. Nobody waits for its
        // completion, so it is abandoned, and lastAnswer_ keeps the value of the last synchronous
        // call.
        if (r) plat::DdeAbandonTransaction(instance_, conversation_, result);
    } else {
        lastAnswer_ = result;
    }
    return r != nullptr;
}
