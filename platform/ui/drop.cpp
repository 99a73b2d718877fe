/*
 * Keeps the dropped file names and the drop point in one heap record behind the handle, and turns
 * a URI list into local paths. The record holds its own copy of the list and lives from CreateDrop
 * until DragFinish deletes it, so the handle must not be queried after that.
 */
#include "platform/ui/drop.h"

#include <algorithm>
#include <cstring>

namespace plat {

struct HDROP__ {
    std::vector<std::string> files;
    POINT point;
};

HDROP CreateDrop(const std::vector<std::string>& files, POINT point) { return new HDROP__{files, point}; }

unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size) {
    if (!drop) return 0;
    if (index == 0xFFFFFFFFu) return unsigned(drop->files.size());
    if (index >= drop->files.size()) return 0;
    const std::string& name = drop->files[index];
    // The length returned leaves out the closing zero: a caller that asks first with a null buffer
    // needs one byte more than the answer.
    if (buffer && size) {
        std::size_t n = std::min<std::size_t>(name.size(), size - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = 0;
    }
    return unsigned(name.size());
}

bool DragQueryPoint(HDROP drop, POINT* point) {
    if (!drop || !point) return false;
    *point = drop->point;
    return true;
}

void DragFinish(HDROP drop) { delete drop; }

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::vector<std::string> FilesOfUriList(const std::string& list) {
    std::vector<std::string> files;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        // When the last line has no line feed, this steps past the end of the list and so ends the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 5, "file:") != 0) continue;
        std::string path = line.substr(5);
        if (path.compare(0, 2, "//") == 0) {
            std::size_t slash = path.find('/', 2);
            std::string host = path.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            if (slash == std::string::npos || (!host.empty() && host != "localhost")) continue;
            path = path.substr(slash);
        }
        if (path.empty() || path[0] != '/') continue;
        std::string decoded;
        bool bad = false;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] != '%') {
                decoded += path[i];
                continue;
            }
            // Both digits must lie within the path, so a "%4" at its end counts as bad.
            int hi = i + 2 < path.size() ? HexValue(path[i + 1]) : -1,
                lo = hi >= 0 ? HexValue(path[i + 2]) : -1;
            // A decoded zero byte would end the name early for readers of C strings, so "%00"
            // drops the whole entry.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                bad = true;
                break;
            }
            decoded += char(hi * 16 + lo);
            i += 2;
        }
        if (!bad) files.push_back(decoded);
    }
    return files;
}

void DragAcceptFiles(HWND hwnd, bool accept) {
    if (!IsWindow(hwnd)) return;
    intptr_t ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    SetWindowLongPtr(hwnd, GWL_EXSTYLE, accept ? ex | WS_EX_ACCEPTFILES : ex & ~intptr_t(WS_EX_ACCEPTFILES));
}

} // namespace plat
