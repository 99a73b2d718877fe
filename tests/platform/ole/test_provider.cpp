// A scripted automation server for tests: it stands in for an outside
// document-management provider (no such server exists on this system).
//
// It serves the class named in its script, logs every call with its
// arguments, answers by script, implements only the names its script lists,
// and calls the sinks it was given back during a call.
//
// Environment: Z5_TEST_PROVIDER_SCRIPT names the script, Z5_TEST_PROVIDER_LOG
// the log (appended to, one line per event). Script lines:
//   clsid {...}               the class served (required)
//   persist                   the object answers IPersistStreamInit
//   listen                    also serve clients that connect later
//   <member> <answer>         implement a member: i2:N, i4:N, b:0|1, s:TEXT,
//                             empty, raise (an exception record), die (exit
//                             in the call), hang, flood (call the provider
//                             sink back without end), garbage (a malformed
//                             message), huge (an oversized one), badobj (an
//                             answer naming an object the client never had)
//   call <member> <sink member> [i:N | s:TEXT]
//                             during <member>, call the sink member on the
//                             last provider sink (ZGOSPSink_...) or document
//                             sink (ZGDocSink_...) received, and log the answer
// Log lines: "<member> <args>", "put <member> <args>", "get <member>",
// "InitNew", "sink <member> -> <answer>", "released".
#include "platform/ole/automation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

std::string g_logPath;

void Log(const std::string& line) {
    if (g_logPath.empty()) return;
    int fd = open(g_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string l = line + "\n";
    (void)!write(fd, l.data(), l.size());
    close(fd);
}

std::string Show(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return "i2:" + std::to_string(v.lVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_BOOL: return std::string("b:") + (v.lVal ? "1" : "0");
    case VT_BSTR: return "s:" + v.bstrVal;
    case VT_DISPATCH: return v.pdispVal ? "d:obj" : "d:null";
    default: return "empty";
    }
}

struct SinkCall {
    std::string member;
    std::string arg;
};

struct Script {
    std::string clsid;
    bool persist = false;
    bool listen = false;
    std::vector<std::string> names; // member order gives the numbers
    std::map<std::string, std::string> answers;
    std::multimap<std::string, SinkCall> calls;
};

Script g_script;

VARIANT Parse(const std::string& a) {
    if (a.rfind("i2:", 0) == 0) return VARIANT::I2(int16_t(std::atoi(a.c_str() + 3)));
    if (a.rfind("i4:", 0) == 0 || a.rfind("i:", 0) == 0)
        return VARIANT::I4(std::atoi(a.c_str() + a.find(':') + 1));
    if (a.rfind("b:", 0) == 0) return VARIANT::Bool(a[2] == '1');
    if (a.rfind("s:", 0) == 0) return VARIANT::Str(a.substr(2));
    return VARIANT();
}

class Persist final : public IPersistStreamInit {
public:
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override {
        unsigned long left = --refs_;
        if (!left) delete this;
        return left;
    }
    HRESULT InitNew() override {
        Log("InitNew");
        return S_OK;
    }

private:
    unsigned long refs_ = 1;
};

class Provider final : public IDispatch {
public:
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override {
        unsigned long left = --refs_;
        if (!left) {
            Log("released");
            delete this;
        }
        return left;
    }
    HRESULT QueryInterface(IID iid, void** out) override {
        *out = nullptr;
        if (iid == IID::IPersistStreamInit && g_script.persist) {
            *out = static_cast<IPersistStreamInit*>(new Persist);
            return S_OK;
        }
        if (iid == IID::IDispatch || iid == IID::IUnknown) {
            AddRef();
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT GetIDsOfNames(const std::string& name, LCID, DISPID* id) override {
        for (size_t i = 0; i < g_script.names.size(); ++i)
            if (g_script.names[i] == name) {
                *id = DISPID(i + 1);
                return S_OK;
            }
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, LCID, uint16_t flags, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                   unsigned*) override {
        if (id < 1 || size_t(id) > g_script.names.size()) return DISP_E_MEMBERNOTFOUND;
        const std::string& name = g_script.names[size_t(id - 1)];
        std::string line = flags == DISPATCH_PROPERTYPUT   ? "put " + name
                           : flags == DISPATCH_PROPERTYGET ? "get " + name
                                                           : name;
        for (size_t i = params.args.size(); i-- > 0;) line += " " + Show(params.args[i]);
        Log(line);
        for (const VARIANT& a : params.args)
            if (a.vt == VT_DISPATCH && a.pdispVal) {
                std::string kind = name == "ZGOSP_SetSink" ? "provider" : "document";
                sinks_[kind] = a;
            }
        if (flags == DISPATCH_PROPERTYPUT) {
            if (!params.args.empty()) stored_[name] = params.args[0];
            return S_OK;
        }
        auto [from, to] = g_script.calls.equal_range(name);
        for (auto it = from; it != to; ++it) CallSink(it->second);
        const std::string& answer = g_script.answers[name];
        if (answer == "die") _exit(3);
        if (answer == "flood") {
            // Calls the provider sink back until the client goes.
            auto it = sinks_.find("provider");
            DISPID id;
            if (it != sinks_.end() && it->second.pdispVal &&
                it->second.pdispVal->GetIDsOfNames("ZGOSPSink_GetFilter", 1033, &id) == S_OK) {
                for (;;) {
                    DISPPARAMS none;
                    VARIANT r;
                    EXCEPINFO e;
                    unsigned argError = 0;
                    if (it->second.pdispVal->Invoke(id, 1033, DISPATCH_METHOD, none, &r, &e, &argError) !=
                        S_OK)
                        break;
                }
            }
            _exit(4);
        }
        if (answer == "hang") {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (answer == "garbage" || answer == "huge") {
            // Straight onto the connection, past the server's own encoding.
            uint32_t header[2] = {answer == "huge" ? 7u : 99u, answer == "huge" ? olewire::kMaxPayload + 1u : 3u};
            (void)!write(3, header, sizeof header);
            (void)!write(3, "abc", 3);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (answer == "raise") {
            exception->description = "scripted failure";
            exception->scode = E_INVALIDARG;
            return DISP_E_EXCEPTION;
        }
        if (answer == "badobj") {
            // An answer naming an object of the client's that it never
            // handed out, straight onto the connection; then the server ends.
            olewire::Message m;
            m.kind = olewire::kReply;
            m.result.vt = VT_DISPATCH;
            m.result.side = 1;
            m.result.object = 999;
            std::string payload = olewire::Encode(m);
            uint32_t header[2] = {olewire::kReply, uint32_t(payload.size())};
            (void)!write(3, header, sizeof header);
            (void)!write(3, payload.data(), payload.size());
            _exit(0);
        }
        if (answer.empty() && flags == DISPATCH_PROPERTYGET && stored_.count(name)) {
            *result = stored_[name];
            return S_OK;
        }
        *result = Parse(answer);
        return S_OK;
    }

private:
    void CallSink(const SinkCall& call) {
        bool provider = call.member.rfind("ZGOSPSink_", 0) == 0;
        auto it = sinks_.find(provider ? "provider" : "document");
        if (it == sinks_.end() || !it->second.pdispVal) {
            Log("sink " + call.member + " -> no sink");
            return;
        }
        IDispatch* sink = it->second.pdispVal;
        DISPID id;
        HRESULT hr = sink->GetIDsOfNames(call.member, 1033, &id);
        if (hr != S_OK) {
            Log("sink " + call.member + " -> unknown");
            return;
        }
        DISPPARAMS params;
        if (!call.arg.empty()) params.args.push_back(Parse(call.arg));
        VARIANT r;
        EXCEPINFO e;
        unsigned argError = 0;
        hr = sink->Invoke(id, 1033, DISPATCH_METHOD, params, &r, &e, &argError);
        Log("sink " + call.member + " -> " + (hr == S_OK ? Show(r) : "failed"));
    }

    unsigned long refs_ = 1;
    std::map<std::string, VARIANT> sinks_;
    std::map<std::string, VARIANT> stored_;
};

bool ReadScript(const char* path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (first == "clsid") {
            g_script.clsid = rest;
        } else if (first == "persist") {
            g_script.persist = true;
        } else if (first == "listen") {
            g_script.listen = true;
        } else if (first == "call") {
            std::istringstream parts(rest);
            std::string member, sinkMember, arg;
            parts >> member >> sinkMember;
            std::getline(parts >> std::ws, arg);
            g_script.calls.emplace(member, SinkCall{sinkMember, arg});
        } else {
            if (g_script.answers.count(first) == 0) g_script.names.push_back(first);
            g_script.answers[first] = rest;
        }
    }
    return !g_script.clsid.empty();
}

} // namespace

int main() {
    const char* script = std::getenv("Z5_TEST_PROVIDER_SCRIPT");
    if (const char* log = std::getenv("Z5_TEST_PROVIDER_LOG")) g_logPath = log;
    if (!script || !ReadScript(script)) return 2;
    return CoServeClass(
        g_script.clsid, [] { return static_cast<IDispatch*>(new Provider); }, g_script.listen);
}
