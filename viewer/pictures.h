#pragma once
// The program's pictures: a 16 x 16 button bitmap for each command of the
// tool bar (numbered as the command) and the About dialog's picture 6100.
#include "platform/resources/resources.h"

void AddViewerPictures(plat::HINSTANCE module);
// A packed 24-bit bitmap of the rows (top first); each character is a colour:
// '.' the button face (light gray), '#' black, 'w' white, 'g' dark gray,
// 'b' blue, 'r' red, 'y' yellow, 'c' cyan, 'n' green. Rows are padded with
// the face colour to the longest.
std::vector<uint8_t> PackedBitmap(const std::vector<const char*>& rows);
