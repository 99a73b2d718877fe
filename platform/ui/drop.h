#pragma once
// Files dropped on a window: WM_DROPFILES carries a drop handle in wParam,
// which the receiver reads with DragQueryFile and frees with DragFinish.
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace plat {

struct HDROP__;
using HDROP = HDROP__*;

// A new drop of the files (UTF-8 paths are kept as they are) at the point,
// in the client coordinates of the window it is meant for.
HDROP CreateDrop(const std::vector<std::string>& files, POINT point);
// With index 0xFFFFFFFF: the number of files. Else copies the index-th name
// (cut to size - 1) and returns its full length; 0 for a bad index or handle.
unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size);
bool DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Marks the window as one that takes dropped files (WS_EX_ACCEPTFILES) or not.
void DragAcceptFiles(HWND hwnd, bool accept);

// The local files of a "text/uri-list" (one URI a line, "#" comments, CR LF
// or LF): "file:" URIs without a host or with "localhost", percent-decoded;
// anything else is left out.
std::vector<std::string> FilesOfUriList(const std::string& list);

} // namespace plat
