#pragma once
// Radio buttons of "BUTTON" and the check state of a dialog's buttons. A
// radio button keeps a check state like a check box; clicking an automatic
// one checks it and clears the automatic radio buttons of its group: the
// siblings from the one with WS_GROUP before it up to the next with WS_GROUP.
#include "platform/ui/common_controls.h"

namespace plat {

inline constexpr uint32_t BS_RADIOBUTTON = 0x4, BS_AUTORADIOBUTTON = 0x9;
// The first control of a group.
inline constexpr uint32_t WS_GROUP = 0x00020000;

// Sets the check state of a dialog's button; false without such a button.
bool CheckDlgButton(HWND dialog, int id, UINT check);
// The check state of a dialog's button; 0 without one.
UINT IsDlgButtonChecked(HWND dialog, int id);

} // namespace plat
