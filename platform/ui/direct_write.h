#pragma once
// Writes to pipes and devices in the loop of the window system, for a program
// with windows (plat::SetDirectWriteDriver): the target is written as far as
// it takes without waiting whenever it has room, while every window goes on
// painting and answering. A write that does not end at once shows a small
// modal window over the active one ("Запись"): the target's name, a bar and
// how much the target took of how much. «Отмена», Escape or closing it end
// the write (ECANCELED); a target that takes nothing for the patience ends it
// too (ETIMEDOUT), and so does a reader that goes away (EPIPE). What the
// target took is then told by plat::WriteFailureWords.
#include <string>

#include "platform/kernel/files.h"

namespace plat {

// How long a target may take nothing (a reader that has not begun to read,
// or has stopped) before its write is given up.
inline constexpr int kDirectWritePatienceMs = 5000;

// The driver: runs the copy to its end; 0 or the errno value of the failure.
int WriteDirectlyInLoop(DirectCopy& copy, const std::string& host);

} // namespace plat
