// z5suitepeer: a minimal peer of the full CAD application. It serves the
// application's class over automation, answers its thirteen methods, logs
// every call and, when its script asks, reports back to the viewer object it
// was given (SaveReport, CloseReport, QuitServer) once a call is answered.
// The reports to one viewer object come one after another, in the order they
// were asked for; a viewer that is slow to answer holds up only its own.
//
// Environment: Z5_SUITE_LOG names the log (appended to, one line per event);
// Z5_SUITE_SCRIPT, when set, names the script. Script lines:
//   answer <member> <value>    the member's answer: i4:N, b:0|1, s:TEXT,
//                              empty, or die (the peer ends in the call)
//   after <member> <report> [arg...]
//                              once <member> is answered, call the report on
//                              the viewer object; arguments i:N, s:TEXT (the
//                              rest of the line), doc
//                              (the last document number given out) and body
//                              (one byte, then the last image received)
//   listen                     also serve viewers that connect later
//   timeout <milliseconds>     how long a report may wait for the viewer
//                              (5 minutes unless given)
// Log lines: "<member> <args>" (an image as "image:<bytes>"), "report
// <report> -> <code>". The last image received is also written to
// "<log>.image".
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ole/automation.h"
#include "platform/suite/suite.h"

using namespace plat;

namespace {

std::string g_log;

void Log(const std::string& line) {
    if (g_log.empty()) return;
    int fd = open(g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string l = line + "\n";
    (void)!write(fd, l.data(), l.size());
    close(fd);
}

std::string Show(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_BOOL: return std::string("b:") + (v.lVal ? "1" : "0");
    case VT_BSTR: return "s:" + v.bstrVal;
    case VT_DISPATCH: return v.pdispVal ? "d:obj" : "d:null";
    default: return "empty";
    }
}

VARIANT Parse(const std::string& a) {
    if (a.rfind("i4:", 0) == 0 || a.rfind("i:", 0) == 0) return VARIANT::I4(std::atoi(a.c_str() + a.find(':') + 1));
    if (a.rfind("b:", 0) == 0) return VARIANT::Bool(a.size() > 2 && a[2] == '1');
    if (a.rfind("s:", 0) == 0) return VARIANT::Str(a.substr(2));
    return VARIANT();
}

struct Report {
    std::string report;
    std::vector<std::string> args;
    VARIANT viewer; // the viewer object current when the report was queued
};

struct Script {
    std::map<std::string, std::string> answers;
    std::multimap<std::string, Report> after;
    bool listen = false;
};

Script g_script;
VARIANT g_viewer;         // the last viewer object received
std::string g_image;      // the last image received
int32_t g_lastNumber = 0; // the last document number given out
std::vector<Report> g_pending;

struct Suite {};

// The reports not yet made to each viewer object, in the order they were
// queued; a viewer has an entry while its reports run.
std::map<IDispatch*, std::deque<Report>> g_queues;

// Calls a report on the viewer and logs its outcome.
void MakeReport(const Report& r) {
    IDispatch* viewer = r.viewer.pdispVal;
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = viewer->GetIDsOfNames(r.report, 1049, &id);
    if (hr == S_OK) {
        DISPPARAMS params;
        // The platform's order: the first argument last.
        for (auto a = r.args.rbegin(); a != r.args.rend(); ++a) {
            if (*a == "doc") params.args.push_back(VARIANT::I4(g_lastNumber));
            else if (*a == "body") params.args.push_back(VARIANT::Str("X" + g_image));
            else params.args.push_back(Parse(*a));
        }
        VARIANT result;
        EXCEPINFO e;
        unsigned argError = 0;
        hr = viewer->Invoke(id, 1049, DISPATCH_METHOD, params, &result, &e, &argError);
    }
    std::ostringstream code;
    code << std::hex << uint32_t(hr);
    Log("report " + r.report + " -> " + code.str());
}

// Makes the viewer's reports one after another until none is left.
void RunQueue(IDispatch* viewer) {
    for (;;) {
        auto it = g_queues.find(viewer);
        if (it->second.empty()) {
            g_queues.erase(it);
            return;
        }
        const Report r = std::move(it->second.front());
        it->second.pop_front();
        MakeReport(r);
    }
}

// After each call served: the reports it asked for go to their viewers'
// queues. Each viewer's reports run aside, in order: while the peer's call
// back waits, other viewers are served and get their own reports, and one
// that never answers holds up only its own.
void RunReports() {
    std::vector<Report> pending;
    pending.swap(g_pending);
    for (Report& r : pending) {
        // The viewer is held for the whole report: one that connects meanwhile
        // replaces g_viewer (the report still goes to the viewer it was meant
        // for).
        if (!r.viewer.pdispVal) r.viewer = g_viewer;
        IDispatch* viewer = r.viewer.pdispVal;
        if (!viewer) {
            Log("report " + r.report + " -> no viewer");
            continue;
        }
        auto [queue, fresh] = g_queues.try_emplace(viewer);
        queue->second.push_back(std::move(r));
        if (fresh) CoServeAside([viewer] { RunQueue(viewer); });
    }
}

// A member: logs its call, keeps what it was given, answers by script or by
// default, and queues the reports the script asks for after it.
TAutoClass::Member Method(const std::string& name, std::vector<uint16_t> types, VARIANT byDefault) {
    return {name, std::move(types), [name, byDefault](void*, const std::vector<VARIANT>& args) {
                std::string line = name;
                for (const VARIANT& a : args) {
                    if (a.vt == VT_DISPATCH) g_viewer = a;
                    if (name == "OpenAutoDocumentByBody" && &a == &args[0]) {
                        g_image = a.bstrVal;
                        std::ofstream(g_log + ".image", std::ios::binary) << g_image;
                        line += " image:" + std::to_string(a.bstrVal.size());
                        continue;
                    }
                    line += " " + Show(a);
                }
                Log(line);
                auto it = g_script.answers.find(name);
                if (it != g_script.answers.end() && it->second == "die") _exit(3);
                VARIANT answer = it != g_script.answers.end() ? Parse(it->second) : byDefault;
                if (it == g_script.answers.end() && byDefault.vt == VT_I4 && name.rfind("Open", 0) == 0)
                    answer = VARIANT::I4(g_lastNumber + 1);
                if (answer.vt == VT_I4 && name.rfind("Open", 0) == 0) g_lastNumber = answer.lVal;
                if (name == "Quit") g_viewer = VARIANT();
                auto range = g_script.after.equal_range(name);
                for (auto r = range.first; r != range.second; ++r) {
                    g_pending.push_back(r->second);
                    g_pending.back().viewer = g_viewer;
                }
                return answer;
            }};
}

const TAutoClass& SuiteClass() {
    static const TAutoClass cls(
        "Application",
        {
            Method("AutoConnect", {VT_DISPATCH}, VARIANT::Bool(true)),
            Method("AutoDisconnect", {}, VARIANT()),
            Method("OpenAutoDocument", {VT_BSTR, VT_BOOL, VT_DISPATCH}, VARIANT::I4(0)),
            Method("OpenAutoDocumentByBody", {VT_BSTR, VT_BSTR, VT_BOOL, VT_DISPATCH}, VARIANT::I4(0)),
            Method("NewAutoDocument", {VT_I4, VT_BOOL, VT_DISPATCH}, VARIANT::I4(0)),
            Method("GetAutoDocumentFileName", {VT_I4}, VARIANT::Str("")),
            Method("SaveAutoDocument", {VT_I4}, VARIANT::Bool(true)),
            Method("CloseAutoDocument", {VT_I4}, VARIANT::Bool(true)),
            Method("AttachZorvenLibrary", {VT_BSTR}, VARIANT::I4(0)),
            Method("DetachZorvenLibrary", {VT_I4}, VARIANT()),
            Method("RunZorvenLibraryCommand", {VT_I4, VT_I4}, VARIANT()),
            Method("StopZorvenLibraryCommand", {}, VARIANT()),
            Method("Quit", {}, VARIANT()),
        },
        [](void* object) { delete static_cast<Suite*>(object); });
    return cls;
}

void ReadScript(const char* path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, member;
        words >> first;
        if (first == "listen") g_script.listen = true;
        if (unsigned ms = 0; first == "timeout" && words >> ms) CoSetCallTimeout(ms);
        if (first == "answer" && words >> member) std::getline(words >> std::ws, g_script.answers[member]);
        if (first == "after" && words >> member) {
            Report r;
            words >> r.report;
            for (std::string a; words >> a;) {
                if (a.rfind("s:", 0) == 0) { // a text takes the rest of the line
                    std::string rest;
                    std::getline(words, rest);
                    a += rest;
                }
                r.args.push_back(a);
            }
            g_script.after.emplace(member, r);
        }
    }
}

} // namespace

int main() {
    if (const char* log = std::getenv("Z5_SUITE_LOG")) g_log = log;
    if (const char* script = std::getenv("Z5_SUITE_SCRIPT")) ReadScript(script);
    int status = CoServeClass(
        kSuiteClsid, [] { return static_cast<IDispatch*>(new TDispatch(new Suite, SuiteClass())); },
        g_script.listen, RunReports);
    g_pending.clear();
    g_queues.clear();
    g_viewer = VARIANT();
    return status;
}
