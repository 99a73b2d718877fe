/*
 * Utilities for temporary files, path shortening, text measuring and message boxes. Temporary
 * names live in one list that owns them and deletes the flagged files at unload. Shortened paths
 * share a single static buffer, so a result lasts only until the next shortening, while full paths
 * and combined texts are new arrays the caller frees with delete[]. Measuring without a device
 * context uses one shared screen context, whose font is put back after each use. The message
 * functions build their text from a string resource and end in SysMessageBox, which picks the
 * caption and the owner.
 */
#include "system/sys_utils.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "storage/ios.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/sys_helpers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// ---- Temporary names ------------------------------------------------------------

namespace {

// One name handed out; the file it names was created by us.
struct TempFile {
    std::unique_ptr<char[]> name;
    bool deleteAtExit;

    ~TempFile() {
        // Runs when the entry is erased or the list is destroyed, so clearing the flag first is
        // the way to drop an entry without touching the disk.
        if (deleteAtExit && name) plat::DeleteFile(name.get());
    }
};

// Deleted at unload, which deletes every flagged file.
std::vector<std::unique_ptr<TempFile>>& TempFiles() {
    // Growing the vector moves only the owning pointers, so names already handed out stay valid
    // until their entry is erased.
    static std::vector<std::unique_ptr<TempFile>> files;
    return files;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// A listed name counts as in use even if its file has since vanished from the disk, so two callers
// never hold the same name at once.
bool Listed(const std::string& name) {
    for (auto& f : TempFiles())
        if (FileNameCompare(f->name.get(), name.c_str())) return true;
    return false;
}

enum class Claim { created, taken, failed };

// Creates the file, readable by its owner alone, if nobody has it.
Claim CreateExclusive(const std::string& name) {
    if (plat::CreatePrivateFile(name).IsValid()) return Claim::created;
    // Only "file exists" is worth another name. Any other error, such as a missing folder, would
    // meet the next name too, so it ends the search.
    return plat::GetLastError() == plat::ERROR_FILE_EXISTS ? Claim::taken : Claim::failed;
}

// Advances the run like an odometer: trailing 'z' letters pass, the letter
// before them goes up, the letters after it restart at 'a'; dots stay.
bool Advance(std::string& name, size_t runStart, size_t runEnd) {
    // From the right, "abzz" becomes "acaa" and "ab.zzz" becomes "ac.aaa". A run of nothing but
    // 'z' gives false, as names below the random start are not tried.
    for (size_t i = runEnd; i-- > runStart;) {
        if (name[i] == '.') continue;
        if (name[i] != 'z') {
            ++name[i];
            for (size_t k = i + 1; k < runEnd; ++k)
                if (name[k] != '.') name[k] = 'a';
            return true;
        }
    }
    return false;
}

} // namespace

// Returns a name whose file already exists, created by this call, or null. The text belongs to the
// list: the caller must not free it, and it stays valid until ReleaseUniqueFileName succeeds or
// the program unloads.
const char* GetUniqueFileName(const char* folder, const char* nameTemplate, bool deleteAtExit) {
    if (!folder || !nameTemplate) return nullptr;
    std::string name = folder;
    if (!name.empty() && !IsSep(name.back()))
        name += (name.find('\\') != std::string::npos || (name.size() >= 2 && name[1] == ':')) ? '\\' : '/';
    size_t fileStart = name.size();
    name += nameTemplate;
    // Checked once, here: the later steps replace characters one for one and keep the length.
    if (name.size() >= size_t(kMaxPathName)) return nullptr;
    // The template may bring its own folder part; moving the start behind it keeps an 'x' or a dot
    // in a folder name from being taken for part of the file name.
    size_t lastSep = name.find_last_of("\\/");
    if (lastSep != std::string::npos && lastSep + 1 > fileStart) fileStart = lastSep + 1;
    // The search starts at the second character, so a leading dot does not count as the start of
    // an extension.
    bool hasDot = name.find('.', fileStart + 1) != std::string::npos;
    // Only the first run of X counts: "textXXXXXX" stops at the single 'x' of "text" and is
    // refused as too short.
    size_t run = name.find_first_of("Xx", fileStart);
    if (run == std::string::npos) return nullptr;
    size_t runEnd = run;
    // Random letters from a random seed: names are not guessable from the time.
    static std::mt19937 letters{std::random_device{}()};
    while (runEnd < name.size() && (name[runEnd] == 'X' || name[runEnd] == 'x'))
        name[runEnd++] = char('a' + letters() % 26);
    if (runEnd - run < 6) return nullptr;
    // A name without a dot gets a three-letter extension out of its own run: "z5XXXXXX" filled as
    // "z5abcdef" becomes "z5ab.def".
    if (!hasDot) name[runEnd - 4] = '.';
    // The creation itself decides whether a name is free. Testing first and creating later would
    // let another process take the name in between.
    for (;;) {
        if (!Listed(name)) {
            Claim claim = CreateExclusive(name);
            if (claim == Claim::created) break;
            if (claim == Claim::failed) return nullptr;
        }
        if (!Advance(name, run, runEnd)) return nullptr;
    }
    auto file = std::make_unique<TempFile>();
    file->name.reset(new char[name.size() + 1]);
    std::memcpy(file->name.get(), name.c_str(), name.size() + 1);
    file->deleteAtExit = deleteAtExit;
    TempFiles().push_back(std::move(file));
    return TempFiles().back()->name.get();
}

const char* GetUniqueFileName(const char* folder, bool deleteAtExit) {
    // The built-in template stands in when the string resource gives nothing; it has a dot, so all
    // six letters vary.
    const char* nameTemplate = ItResId(IDS_TEMP_TEMPLATE, Z5View01Instance());
    return GetUniqueFileName(folder, nameTemplate ? nameTemplate : "z5XXXXXX.tmp", deleteAtExit);
}

bool ReleaseUniqueFileName(const char* fileName) {
    if (!fileName || !*fileName) return false;
    auto& files = TempFiles();
    auto it = std::find_if(files.begin(), files.end(), [&](const std::unique_ptr<TempFile>& f) {
        // Accepts the very pointer handed out as well as another spelling of the name that
        // FileNameCompare treats as equal.
        return f->name.get() == fileName || FileNameCompare(f->name.get(), fileName);
    });
    if (it == files.end()) return false; // not ours: never deleted
    // When the deletion fails the entry stays listed, so the caller can try again and a flagged
    // file still gets its turn at unload.
    if (!plat::DeleteFile((*it)->name.get())) return false;
    (*it)->deleteAtExit = false;
    // The flag was cleared just before, so the destructor does not delete the name a second time,
    // when it might already be somebody else's file. A pointer handed out for this entry is
    // invalid from here on.
    files.erase(it);
    return true;
}

// ---- Path shortening ------------------------------------------------------------

namespace {

// Created on first use and then kept. Whoever selects a font into it must select the old one back,
// since the other measuring functions rely on it.
plat::HDC ScreenDC() {
    static plat::HDC dc = [] {
        plat::HDC ic = plat::CreateIC("DISPLAY");
        SetDefaultMode(ic);
        return ic;
    }();
    return dc;
}

using Fits = bool (*)(const std::string&, const void*, int);

bool FitsByLength(const std::string& text, const void*, int limit) { return int(text.size()) <= limit; }

bool FitsByWidth(const std::string& text, const void* font, int limit) {
    plat::HDC dc = ScreenDC();
    plat::HGDIOBJ old =
        font ? plat::SelectObject(dc, static_cast<plat::HFONT>(const_cast<void*>(font))) : nullptr;
    plat::SIZE size;
    plat::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    if (old) plat::SelectObject(dc, old);
    return size.cx <= limit;
}

size_t NextSep(const std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (IsSep(s[i])) return i;
    return std::string::npos;
}

// Shortens in order of least loss: the whole path, then the first folder as "...", then fewer
// folders, and last a cut at the end if cutEnd allows it. Without cutEnd the result can still
// exceed the limit.
const char* Compress(const char* path, Fits fits, const void* font, int limit, bool cutEnd) {
    static char buffer[520];
    std::string text = path ? path : "";
    if (text.size() > sizeof buffer - 1) text.resize(sizeof buffer - 1);
    auto done = [&] {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return buffer;
    };
    if (fits(text, font, limit)) return done();
    // The root: the separator after a drive, after a network server name, or the start.
    size_t root = 0;
    // For "C:\a\b" the root is the backslash at 2; for "\\srv\share\f" it is the one at 5, after
    // the server name.
    if (size_t colon = text.find(':'); colon != std::string::npos) {
        root = colon + 1;
    } else if (size_t unc = text.find("\\\\"); unc != std::string::npos) {
        size_t sep = NextSep(text, unc + 2);
        root = sep == std::string::npos ? text.size() : sep;
    }
    size_t first = root + 1;
    // Needs a folder between the root and the last name; "C:\f.txt" has none and goes straight to
    // the end cut.
    if (first < text.size() && NextSep(text, first) != std::string::npos) {
        size_t folderEnd = NextSep(text, first);
        // A folder shorter than three characters is padded first, so that the dots do not
        // overwrite the separator: "C:\ab\f.txt" becomes "C:\...\f.txt".
        if (folderEnd - first < 3) text.insert(folderEnd, 3 - (folderEnd - first), '.');
        text.replace(first, 3, "...");
        size_t afterDots = first + 3;
        while (!fits(text, font, limit)) {
            // Each round removes what stands between the dots and the next separator; the + 1
            // steps over a separator right behind the dots. "C:\folder\sub\f.txt" goes through
            // "C:\...der\sub\f.txt" and "C:\...\sub\f.txt" to "C:\...\f.txt", where no separator
            // is left and the loop ends.
            size_t sep = NextSep(text, afterDots + 1);
            if (sep == std::string::npos) break;
            text.erase(afterDots, sep - afterDots);
        }
    }
    if (cutEnd && !fits(text, font, limit) && text.size() > 3) {
        // The last three characters turn into dots, then the one before them goes until the text
        // fits: "abcdefgh" with limit 6 passes "abcde..." and "abcd..." to "abc...". One character
        // and the dots remain even if that is still too long.
        text.replace(text.size() - 3, 3, "...");
        while (!fits(text, font, limit) && text.size() > 4) text.erase(text.size() - 4, 1);
    }
    return done();
}

} // namespace

const char* CompressPath(const char* path, int maxChars, bool cutEnd) {
    return Compress(path, FitsByLength, nullptr, maxChars, cutEnd);
}

const char* CompressPath(const char* path, plat::HFONT font, int maxWidth, bool cutEnd) {
    return Compress(path, FitsByWidth, font, maxWidth, cutEnd);
}

const char* CompressPath(const char* path, plat::HWND control, bool cutEnd) {
    // Measures with the control's own font against the full width of its window; a null font
    // leaves the one in the screen context.
    auto font = reinterpret_cast<plat::HFONT>(plat::SendMessage(control, plat::WM_GETFONT, 0, 0));
    plat::RECT r{};
    plat::GetWindowRect(control, &r);
    return CompressPath(path, font, r.right - r.left, cutEnd);
}

void SetCompressPathToControl(plat::HWND dialog, int controlId, const char* path, bool shorten) {
    plat::HWND control = plat::GetDlgItem(dialog, controlId);
    if (!control) return;
    plat::SetWindowText(control, shorten ? CompressPath(path, control, true) : path);
}

// ---- Full paths ------------------------------------------------------------------

char* MakeFullPath(const char* folder, const char* relative) {
    if (!folder || !relative) return nullptr;
    std::string main = folder;
    if (!main.empty() && !IsSep(main.back()))
        main += main.find('/') != std::string::npos && main.find('\\') == std::string::npos ? '/' : '\\';
    // The base handed to the conversion is a file inside the folder, so a made-up file name
    // completes it.
    main += "a.a";
    char buffer[kMaxPathName];
    if (IOSFullPathFromRelativePath(main.c_str(), relative, buffer, sizeof buffer) != 0) return nullptr;
    size_t n = std::strlen(buffer);
    char* out = new char[n + 1];
    std::memcpy(out, buffer, n + 1);
    return out;
}

char* MakeFullPath(const char* folder, unsigned stringId, plat::HINSTANCE instance) {
    // If the string resource gives null, the result is null too, through the check in the other
    // overload.
    return MakeFullPath(folder, ItResId(stringId, nullptr, instance));
}

// ---- Text and lengths ---------------------------------------------------------------

plat::SIZE GetTextSize(const char* text, plat::HDC dc) {
    if (!dc) dc = ScreenDC();
    std::string s = text ? text : "";
    // The first '&' marks the access key and is not drawn, so it must not add to the width.
    if (size_t amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
    bool empty = s.empty();
    // An empty text is measured as "X" to get a line's height; its width is then reported as 0.
    if (empty) s.push_back('X');
    // The width is in the low word and the height in the high word: 0x00100040 means 64 wide and
    // 16 high.
    uint32_t extent = plat::GetTabbedTextExtentA(dc, s.c_str(), int(s.size()), 0, nullptr);
    return {empty ? 0 : int32_t(extent & 0xFFFF), int32_t(extent >> 16)};
}

plat::SIZE GetTextSize(const char* text, plat::HFONT font, plat::HDC dc) {
    if (!dc) dc = ScreenDC();
    plat::HGDIOBJ old = font ? plat::SelectObject(dc, font) : nullptr;
    plat::SIZE size = GetTextSize(text, dc);
    // The context may be the shared one or the caller's, so the font goes back before returning.
    if (old) plat::SelectObject(dc, old);
    return size;
}

int GetStandartGadgetHeight(plat::HFONT font) {
    static plat::HFONT lastFont = nullptr;
    static int height = 0;
    // Remembers the result for the last font only. The test of height makes the first call measure
    // even for a null font, which equals the initial lastFont.
    if (font == lastFont && height) return height;
    // A drop-down combo box is as high as its font's line plus its edit
    // margins and frame: 8 pixels around the text.
    plat::HDC dc = ScreenDC();
    plat::HGDIOBJ old = font ? plat::SelectObject(dc, font) : nullptr;
    plat::TEXTMETRIC tm;
    plat::GetTextMetricsA(dc, &tm);
    if (old) plat::SelectObject(dc, old);
    lastFont = font;
    height = tm.tmHeight + 8;
    return height;
}

// Marks the overlap of both rectangles as needing no repaint and tells whether they differ. If a
// window grows from 100 to 120 wide, the first 100 columns are validated and the strip from 100 to
// 120 keeps whatever update is pending.
bool Invalidate(plat::HWND window, const plat::RECT& newRect, const plat::RECT& oldRect) {
    if (newRect == oldRect) return false;
    plat::RECT common{std::max(newRect.left, oldRect.left), std::max(newRect.top, oldRect.top),
                      std::min(newRect.right, oldRect.right), std::min(newRect.bottom, oldRect.bottom)};
    if (common.right > common.left && common.bottom > common.top) plat::ValidateRect(window, &common);
    return true;
}

namespace {
long ConvertLength(long length, plat::HDC dc, bool toDevice) {
    plat::HDC own = nullptr;
    if (!dc) {
        own = plat::CreateIC("DISPLAY");
        plat::SetBkMode(own, plat::TRANSPARENT);
        dc = own;
    }
    // Converting two points and subtracting cancels the origin of the mapping: with origin 10 and
    // scale 2, a length of 100 gives 210 - 10 = 200. The absolute value covers axes that run the
    // other way, and the larger of x and y wins.
    plat::POINT p[2] = {{0, 0}, {int32_t(length), int32_t(length)}};
    if (toDevice)
        plat::LPtoDP(dc, p, 2);
    else
        plat::DPtoLP(dc, p, 2);
    // Only the context created here is deleted; one passed in stays with the caller.
    if (own) plat::DeleteDC(own);
    return std::max(std::labs(long(p[1].x) - p[0].x), std::labs(long(p[1].y) - p[0].y));
}
} // namespace

long LPtoDPLen(long length, plat::HDC dc) { return ConvertLength(length, dc, true); }

long DPtoLPLen(long length, plat::HDC dc) { return ConvertLength(length, dc, false); }

// ---- Message boxes ---------------------------------------------------------------

namespace {
const SysBoxCaption* g_boxCaption = nullptr; // the innermost caption for boxes without one
} // namespace

// Captions nest like a stack, each keeping the one it covers. They must end in the reverse order
// of their creation, as local objects do, or the pointer would be left on a dead caption.
SysBoxCaption::SysBoxCaption(std::string caption) : caption_(std::move(caption)), outer_(g_boxCaption) {
    g_boxCaption = this;
}

SysBoxCaption::~SysBoxCaption() { g_boxCaption = outer_; }

int SysMessageBox(const char* text, const char* caption, unsigned flags) {
    // An explicit caption wins, then the innermost SysBoxCaption, and last the main window's text.
    if (!caption && g_boxCaption) caption = g_boxCaption->caption_.c_str();
    plat::HWND main = GetMainWindow();
    if (!main) return plat::ShowMessageBox(text ? text : "", caption ? caption : "", flags, nullptr);
    plat::HWND owner = GetLastPopupWindow();
    plat::HWND foreground = plat::GetForegroundWindow();
    // The foreground window counts as ours if it is the main window, lies inside it, or belongs to
    // a top-level window whose parent is the main window. Otherwise the owner is brought forward,
    // so the box does not open behind another program.
    bool ours = foreground && (foreground == main || plat::IsChild(main, foreground) ||
                               plat::GetAncestorRoot(foreground) == main ||
                               plat::GetParent(plat::GetAncestorRoot(foreground)) == main);
    if (!ours && owner) plat::SetForegroundWindow(owner);
    auto ownerParam = reinterpret_cast<plat::LPARAM>(owner);
    // The main window hears of the box before it opens and after it closes, with the same owner
    // both times. The two messages are a pair, so no return may come between them.
    plat::SendMessage(main, WM_Z5_POPUP_BRACKET, 0, ownerParam);
    // Without a caption the box takes the application's: its main window's text.
    std::string title = caption ? caption : plat::WindowText(main);
    int answer = plat::ShowMessageBox(text ? text : "", title, flags, owner);
    plat::SendMessage(main, WM_Z5_POPUP_BRACKET, 1, ownerParam);
    return answer;
}

namespace {
// Replaces the first "%s" of format at or after `from` by text; returns the
// position after the inserted text (npos when there was none).
size_t ReplaceFirst(std::string& format, const char* text, size_t from) {
    size_t at = format.find("%s", from);
    if (at == std::string::npos) return at;
    format.replace(at, 2, text);
    // The position lies behind the inserted text, so a "%s" inside that text is not taken for the
    // next place to fill.
    return at + std::strlen(text);
}

char* Copy(const std::string& s) {
    char* out = new char[s.size() + 1];
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}
} // namespace

// Plain replacement, not printf: only the first "%s" is filled and other percent signs stay as
// they are. A format without "%s" comes back unchanged.
char* CombineTextWithFormat(unsigned stringId, plat::HINSTANCE instance, const char* text) {
    const char* format = ItResId(stringId, nullptr, instance);
    if (!format || !text) return nullptr;
    std::string s = format;
    ReplaceFirst(s, text, 0);
    return Copy(s);
}

char* CombineTwoTextWithFormat(unsigned stringId, plat::HINSTANCE instance, const char* first,
                               const char* second) {
    const char* format = ItResId(stringId, nullptr, instance);
    if (!format || !first || !second) return nullptr;
    std::string s = format;
    size_t next = ReplaceFirst(s, first, 0);
    // Searching from next protects the first text: with "%s: %s" and first "a%s", the second text
    // goes behind the colon and not into "a%s".
    if (next != std::string::npos) ReplaceFirst(s, second, next);
    return Copy(s);
}

int SysMessageBoxStr(const char* text, unsigned stringId, plat::HINSTANCE instance, unsigned flags) {
    std::unique_ptr<char[]> message(CombineTextWithFormat(stringId, instance, text));
    // A missing format or text shows no box and returns 0, which no caller can mistake for a
    // button the user pressed.
    return message ? SysMessageBox(message.get(), nullptr, flags) : 0;
}

int SysMessageBoxTwoText(const char* first, const char* second, unsigned stringId, plat::HINSTANCE instance,
                         unsigned flags) {
    std::unique_ptr<char[]> message(CombineTwoTextWithFormat(stringId, instance, first, second));
    return message ? SysMessageBox(message.get(), nullptr, flags) : 0;
}

int SysMessageBoxIdRes(unsigned stringId, plat::HINSTANCE instance, unsigned flags) {
    return SysMessageBox(ItResId(stringId, nullptr, instance), nullptr, flags);
}

int SysMessageBoxName(const char* fileName, unsigned stringId, plat::HINSTANCE instance, unsigned flags) {
    const std::string shown = fileName ? plat::DisplayName(fileName) : std::string();
    // A null name is passed on as null and not as an empty text, so that no box appears for it.
    return SysMessageBoxStr(fileName ? shown.c_str() : nullptr, stringId, instance, flags);
}

void FileWriteError(const char* fileName) {
    SysMessageBoxName(fileName, IDS_FILE_WRITE_ERROR, Z5View01Instance(), plat::MB_ICONEXCLAMATION);
}

void FileWriteError(const char* fileName, const char* why) {
    // Without a reason this is the plain message, which shows nothing for a null name; with a
    // reason, a null name becomes empty and the box still appears.
    if (!why || !*why) return FileWriteError(fileName);
    std::unique_ptr<char[]> message(
        CombineTextWithFormat(IDS_FILE_WRITE_ERROR, Z5View01Instance(), plat::DisplayName(fileName ? fileName : "").c_str()));
    if (!message) return;
    // The reason arrives as UTF-8 while the message is in the code page, so it is converted before
    // the two are joined, on a line of its own.
    const std::string text = message.get() + plat::Utf8ToCodePage(std::string("\n") + why);
    SysMessageBox(text.c_str(), nullptr, plat::MB_ICONEXCLAMATION);
}

void FileErrorStrMessage(unsigned stringId, const char* fileName) {
    SysMessageBoxName(fileName, stringId, Z5View01Instance(), plat::MB_ICONEXCLAMATION);
}

bool ConfirmWritingReadonlyDocument(const char* fileName) {
    // Only a clear Yes permits the writing; No, or the 0 returned when no box could be shown,
    // gives false.
    return SysMessageBoxName(fileName, IDS_CONFIRM_READONLY, Z5View01Instance(),
                            plat::MB_ICONEXCLAMATION | plat::MB_YESNO) == plat::IDYES;
}

bool ConfirmWritingEmbeddedDocument(const char* fileName) {
    // The same rule as for read-only documents, with its own question text.
    return SysMessageBoxName(fileName, IDS_CONFIRM_EMBEDDED, Z5View01Instance(),
                            plat::MB_ICONEXCLAMATION | plat::MB_YESNO) == plat::IDYES;
}
