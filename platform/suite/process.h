#pragma once
// The suite's process framework as the drawing preparation meets it: main
// processes run a table of states, each entered through its action; commands
// and child stops reach the process's Event and EventForChildStop, whose
// answer 0 or 1 picks the next state from the state's second list (-1 ends
// the process). The suite itself is not on this system: these classes do
// just what the plug-in relies on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PrProcess;
class PrMainProcess;

// A command routed to a process: kind 1 for a WM_COMMAND.
struct PrEvent {
    static constexpr int kCommand = 1;
    int kind = kCommand;
    unsigned command = 0;
};

// A parameter of a process: value words, state (0 before a change, 3 after).
class PrParam {
public:
    explicit PrParam(unsigned id) : id(id) {}
    uintptr_t GetValue() const { return value; }
    void SetValue(uintptr_t v, bool flag) {
        value = v;
        valueFlag = flag;
    }
    void SetState(int s) { state = s; }

    unsigned id;
    uint16_t kind = 0;
    uintptr_t data = 0;
    uint32_t flags = 0;
    uintptr_t aliases = 0;
    uintptr_t value = 0;
    bool valueFlag = false;
    int state = 3;
};

// A window of the suite; 3D windows derive from it.
class PrWindow {
public:
    virtual ~PrWindow() = default;
    // Posted WM_COMMAND identifiers, oldest first.
    void PostCommand(unsigned id) { posted.push_back(id); }
    std::vector<unsigned> posted;
};

// The processes by slot and the windows with the current one.
class PrManager {
public:
    PrProcess* operator[](unsigned slot) const { return slot < slots.size() ? slots[slot] : nullptr; }
    std::vector<PrProcess*> slots;
    std::vector<PrWindow*> windows;
    int current = -1;
};

class PrProcess {
public:
    // Flags.
    static constexpr uint32_t kStopActs = 0x0040;
    static constexpr uint32_t kBusy = 0x2000;
    static constexpr uint32_t kAccepted = 0x8000;

    PrProcess(PrProcess* parent, unsigned number) : parent(parent), number(number) {}
    virtual ~PrProcess() = default;
    PrProcess(const PrProcess&) = delete;
    PrProcess& operator=(const PrProcess&) = delete;

    virtual void Stop() { stopped = true; }
    // Unknown events answer -2: nothing follows.
    virtual int Event(PrEvent&) { return -2; }
    virtual int EventForChildStop(unsigned) { return -2; }
    // The main-process query.
    virtual int IsMainProcess() const { return 1; }
    // A child tells its parent it may stop; the parent keeps the word.
    void ChildReadyToStop(uint16_t id) { readyChildren.push_back(id); }
    // The index of the parameter with the id, or -1.
    int IndexParamWithId(unsigned id) const;
    PrParam* FindParam(unsigned id);

    PrProcess* parent;
    unsigned number;
    PrManager* manager = nullptr;
    uint32_t flags = 0;
    uint16_t busy = 0;
    uintptr_t pending = 0;
    uint16_t identifier = 0;
    // A child's message number.
    unsigned messageNumber = 0;
    std::vector<PrParam> params;
    std::vector<uint16_t> readyChildren;
    // The children this process started; they go with it.
    std::vector<std::unique_ptr<PrProcess>> children;
    bool stopped = false;
};

class PrMasterProcess : public PrProcess {
public:
    using PrProcess::PrProcess;
    // n parameters; the first holds the running child.
    void CreateMasterProcessParams(int n);
    void Stop() override;
    int EventForChildStop(unsigned) override { return -2; }
};

// One state: -5, its action, an empty slot, the first list, the second list
// (the states after the answers 0 and 1), 0, 0.
struct PrState {
    int lead;
    bool (PrMainProcess::*action)(int& next);
    void* second;
    const int* firstList;
    const int* secondList;
    int a, b;
};

class PrMainProcess : public PrMasterProcess {
public:
    // `states` ends with a null record.
    PrMainProcess(PrProcess* parent, unsigned number, PrState** states)
        : PrMasterProcess(parent, number), states(states) {}
    // Enters state 0.
    void Start() { Enter(0); }
    // A command reaches the process.
    void Command(unsigned id);
    // The running child stopped with the code.
    void ChildStopped(unsigned code);
    // The framework's stop: flag 0x0040 set, then Stop.
    void Finish();
    int State() const { return state; }
    bool Ended() const { return ended; }

protected:
    void Follow(int answer);
    void Enter(int s);

    PrState** states;
    int state = -1;
    bool ended = false;
};

// The first Cyrillic capital (in the system's code page, as designations
// are kept) that is none of the names; false when every letter is taken or
// the limit leaves no room.
bool GetNewNameFromUserMenu(const std::vector<std::string>& names, std::string& out, size_t limit);
