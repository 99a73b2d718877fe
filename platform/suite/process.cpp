/*
 * Runs a table-driven state machine. An action, a command or a child's stop yields a number that
 * picks the next state, and a negative state ends the process. The first parameter holds the
 * running child as a pointer, so stopping the process stops that child first.
 */
#include "platform/suite/process.h"

#include <algorithm>

int PrProcess::IndexParamWithId(unsigned id) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].id == id) return static_cast<int>(i);
    return -1;
}

PrParam* PrProcess::FindParam(unsigned id) {
    const int i = IndexParamWithId(id);
    // The pointer goes stale once params grows, so don't hold it across CreateMasterProcessParams.
    return i < 0 ? nullptr : &params[static_cast<size_t>(i)];
}

void PrMasterProcess::CreateMasterProcessParams(int n) {
    for (int i = 0; i < n; ++i) params.emplace_back(0);
}

void PrMasterProcess::Stop() {
    if (!params.empty() && params[0].GetValue()) {
        PrProcess* child = reinterpret_cast<PrProcess*>(params[0].GetValue());
        child->Stop();
    }
    PrProcess::Stop();
}

void PrMainProcess::Enter(int s) {
    if (s < 0) {
        Finish();
        return;
    }
    int count = 0;
    while (states[count]) ++count;
    if (s >= count) return;
    // Set before the action runs, so a Follow made inside it reads the new state's list.
    state = s;
    // -2 means the action chose nothing, while -1 passes on to Enter and finishes.
    int next = -2;
    (this->*states[s]->action)(next);
    if (next != -2 && !ended) Enter(next);
}

void PrMainProcess::Follow(int answer) {
    if (ended || state < 0 || (answer != 0 && answer != 1)) return;
    const int* second = states[state]->secondList;
    if (!second) return;
    Enter(second[answer]);
}

void PrMainProcess::Command(unsigned id) {
    PrEvent e;
    e.command = id;
    Follow(Event(e));
}

void PrMainProcess::ChildStopped(unsigned code) {
    // Cleared first, so that a Finish reached through Follow doesn't stop this child again.
    if (!params.empty()) params[0].SetValue(0, false);
    Follow(EventForChildStop(code));
}

void PrMainProcess::Finish() {
    if (ended) return;
    ended = true;
    flags |= kStopActs;
    Stop();
}

bool GetNewNameFromUserMenu(const std::vector<std::string>& names, std::string& out, size_t limit) {
    // А .. Я in the system's code page: 0xC0 .. 0xDF.
    if (limit < 1) return false;
    for (unsigned c = 0xC0; c <= 0xDF; ++c) {
        const std::string letter(1, static_cast<char>(c));
        if (std::find(names.begin(), names.end(), letter) == names.end()) {
            out = letter;
            return true;
        }
    }
    return false;
}
