/*
 * Registers the viewer and its document classes with the registry and with the Linux desktop,
 * removes both again, and finds the class that belongs to a file or document. One table, kClasses,
 * feeds it all: ServerLines turns it into registry lines, DesktopEntry and MimePackage into files
 * below the user's data folder, and the lookups hand out pointers into it. RegisterServer writes
 * the lines and files first and runs the desktop's updaters last; UnregisterServer takes the same
 * keys and paths away in a like order. RegisterShellCommands is a separate, lighter path that
 * refreshes values of keys already present and creates none.
 */
#include "viewer/registration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "documents/doc_reader.h"
#include "documents/document.h"
#include "platform/registry/config_dir.h"
#include "platform/resources/codepage.h"
#include "platform/registry/registry.h"
#include "viewer/strings.h"

// POSIX leaves this declaration to the program; RunUpdater hands the variable on so that the child
// gets the viewer's environment.
extern char** environ;

// While this is false, RegisterShellCommands returns before it touches the registry.
// RegisterServer does not look at it.
bool shellRefreshWrites = false;

namespace {

// Links are addresses of these entries, so the table must stay one object that is never copied or
// moved. The type column does not follow the position (the fourth entry has type 5, the fifth type
// 4): search by type, do not index with it.
const RegClass kClasses[kDocumentClassCount] = {
    {"ZorvenZDRFile", "ZОРВЕН-Лист чертежа", "ZОРВЕН-Лист", "zdr", 1, IDS_SHELL_SHEET,
     "{81340664-A874-4785-9DED-11BA0BA9FBE9}"},
    {"ZorvenZFRFile", "ZОРВЕН-Фрагмент чертежа", "ZОРВЕН-Фрагмент", "zfr", 2, IDS_SHELL_FRAGMENT,
     "{9EA620B6-F6E1-431C-AAA5-642D476F43F6}"},
    {"ZorvenZDWFile", "ZОРВЕН-Текстовый документ", "ZОРВЕН-Текстовый документ", "zdw", 3, IDS_SHELL_TEXT,
     "{4ADB370B-D474-4792-AC1E-204B1E1D4C49}"},
    {"ZorvenZSPFile", "ZОРВЕН-Спецификация", "ZОРВЕН-Спецификация", "zsp", 5, IDS_SHELL_SPECIFICATION,
     "{87B1F6C8-4C88-4CF0-BED1-2FC132310FA2}"},
    {"ZorvenZPTFile", "ZОРВЕН-Деталь", "ZОРВЕН-Деталь", "zpt", 4, IDS_SHELL_PART,
     "{68392377-6B16-459A-8EB4-A45FFF0B2D46}"},
    {"ZorvenZASFile", "ZОРВЕН-Сборка", "ZОРВЕН-Сборка", "zas", 6, IDS_SHELL_ASSEMBLY,
     "{690F7F43-8C26-4B9C-9F79-AD33940BECCD}"},
};

// Texts of the program stand in the Windows code page, in the registry too.
std::string Ansi(const char* utf8) { return plat::Utf8ToCodePage(utf8); }

// The position is the verb's number in the registry keys, so a new order here would change what a
// stored verb number means.
const unsigned kVerbs[3] = {IDS_VERB_IN_PLACE, IDS_VERB_IN_WINDOW, IDS_VERB_EDIT};

// The first "%s" of a format replaced by the text.
std::string Fill(std::string format, const std::string& text) {
    // Only the first place is filled, and a format without one comes back unchanged. The inserted
    // text is not searched again, so a "%s" inside it does no harm.
    size_t at = format.find("%s");
    if (at != std::string::npos) format.replace(at, 2, text);
    return format;
}

// The shell puts the document's path in place of %1; the quotes keep a path with blanks together
// as one argument.
std::string Quoted1() { return "\"%1\""; }

// Every line a registration writes below HKEY_CLASSES_ROOT: key and value.
struct Line {
    std::string key;
    std::string value;
};

// Only builds the list; RegisterServer does the writing. A key added here must lie at or below one
// of the keys in ServerKeys, or unregistering will leave it behind. The lines shared with
// RegisterDocumentShellCommands have to change in both places.
std::vector<Line> ServerLines(const std::string& program) {
    std::vector<Line> lines;
    auto add = [&](std::string key, std::string value) { lines.push_back({std::move(key), std::move(value)}); };
    const std::string appClsid = std::string("CLSID\\") + kAppClsid;
    add(kAppProgId, Ansi(kAppDescription));
    add(std::string(kAppProgId) + "\\CLSID", kAppClsid);
    add(appClsid, Ansi(kAppDescription));
    add(appClsid + "\\ProgID", kAppProgId);
    add(appClsid + "\\LocalServer32", program);
    for (const RegClass& c : kClasses) {
        const std::string p = c.progid, clsid = std::string("CLSID\\") + c.clsid;
        add(p, Ansi(c.description));
        add(p + "\\CLSID", c.clsid);
        add(p + "\\Insertable", "");
        add(clsid, Ansi(c.description));
        add(clsid + "\\ProgID", p);
        add(clsid + "\\LocalServer32", program);
        add(clsid + "\\Insertable", "");
        add(clsid + "\\AuxUserType\\2", Ansi(c.menuname));
        add(clsid + "\\DefaultExtension", std::string(".") + c.extension);
        for (int v = 0; v < 3; ++v) {
            // ViewerString is used without Ansi here because its text is already in the code page.
            // The class identifier's verb carries the ",0,2" suffix, while the protocol key below
            // gets the bare name.
            add(clsid + "\\Verb\\" + std::to_string(v), ViewerString(kVerbs[v]) + ",0,2");
            add(p + "\\protocol\\StdFileEditing\\verb\\" + std::to_string(v), ViewerString(kVerbs[v]));
        }
        for (int f = 0; f < 4; ++f) add(clsid + "\\DataFormats\\GetSet\\" + std::to_string(f), RegistrationFormat(f));
        add(std::string(".") + c.extension, p);
        // The shell's commands of the class.
        add(p + "\\Shell\\View", Ansi("По&казать"));
        add(p + "\\Shell\\View\\Command", QuotedCommandPath(program) + " " + Quoted1());
        add(p + "\\Shell\\View\\DdeExec", "View( %1 )");
        add(p + "\\Shell\\View\\DdeExec\\Application", kAppName);
        add(p + "\\Shell\\View\\DdeExec\\Topic", "System");
        add(p + "\\Shell\\Print", Ansi("&Печатать"));
        add(p + "\\Shell\\Print\\Command", QuotedCommandPath(program) + " -p " + Quoted1());
    }
    return lines;
}

// The keys RegisterServer makes at the top of HKEY_CLASSES_ROOT and below
// "CLSID", which UnregisterServer removes with all below them.
std::vector<std::string> ServerKeys() {
    // Two keys for the application and three for each class, 20 in all. The extension keys are
    // among them, so whatever else stands below ".zdr" and its like goes too.
    std::vector<std::string> keys = {kAppProgId, std::string("CLSID\\") + kAppClsid};
    for (const RegClass& c : kClasses) {
        keys.push_back(c.progid);
        keys.push_back(std::string("CLSID\\") + c.clsid);
        keys.push_back(std::string(".") + c.extension);
    }
    return keys;
}

std::string DataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the base directory specification asks, and the
    // default below HOME is used instead.
    if (data && *data == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share";
}

// An argument of a desktop entry's Exec key: in double quotes with '"', '`',
// '$' and '\' escaped, then the string escape of '\' for the key's value.
std::string ExecArgument(const std::string& arg) {
    // The two passes must run in this order. For /opt/a$b the first gives "/opt/a\$b" with its
    // quotes, and the second doubles the backslash to "/opt/a\\$b". A backslash in the path itself
    // ends up as four.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A percent sign starts a field code such as %f in an Exec line; doubled, it stands for
        // itself.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The desktop entry and the mime package both take the type's name from here. They must agree, or
// the desktop would not connect the files with the viewer.
std::string MimeType(const RegClass& c) { return std::string("application/x-zorven-") + c.extension; }

// Parts and assemblies never open here (their stored form is not known): the
// desktop is not told that the viewer takes them.
bool OpensHere(const RegClass& c) { return c.type != sdtPart && c.type != sdtAssembly; }

// The viewer shows one document a window: a file manager that opens several
// documents starts one viewer for each (%f), not one for all of them (%F).
std::string DesktopEntry(const std::string& program) {
    // Each type is followed by its own semicolon, the last one too, as lists in a desktop entry
    // are written. Four of the six classes pass OpensHere.
    std::string types;
    for (const RegClass& c : kClasses)
        if (OpensHere(c)) types += MimeType(c) + ";";
    // The path is escaped once and used three times: for the plain start and for each of the two
    // actions.
    const std::string exec = ExecArgument(program);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           std::string(kAppDescription) +
           "\n"
           "Comment=Просмотр чертежей, текстовых документов и спецификаций\n"
           "Exec=" +
           exec +
           " %f\n"
           "Icon=" + std::string(kIconName) + "\n"
           "Terminal=false\n"
           "Categories=Graphics;Viewer;Engineering;\n"
           "StartupWMClass=Z5view\n"
           "MimeType=" +
           types +
           "\n"
           "Actions=View;Print;\n"
           "\n[Desktop Action View]\n"
           "Name=Показать\n"
           "Exec=" +
           exec +
           " %f\n"
           "\n[Desktop Action Print]\n"
           "Name=Печатать\n"
           "Exec=" +
           exec + " -p %f\n";
}

// The icon: a sheet with a drawn part and a title block.
std::string IconSvg() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
           "  <rect x=\"6\" y=\"3\" width=\"36\" height=\"42\" fill=\"#ffffff\" stroke=\"#24364a\" "
           "stroke-width=\"2\"/>\n"
           "  <rect x=\"24\" y=\"35\" width=\"18\" height=\"10\" fill=\"none\" stroke=\"#24364a\"/>\n"
           "  <circle cx=\"22\" cy=\"18\" r=\"8\" fill=\"none\" stroke=\"#1c6fb8\" stroke-width=\"2\"/>\n"
           "  <path d=\"M10 18 H34 M22 6 V30\" stroke=\"#1c6fb8\" stroke-dasharray=\"4 2\"/>\n"
           "</svg>\n";
}

// Runs the program, found along PATH, with the folder as its argument and
// waits for it; nothing when it is not there. No shell sees the folder.
void RunUpdater(const char* program, const std::string& folder) {
    // The error code forms of the filesystem calls report failure without throwing, so a missing
    // folder simply ends the call.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, so the updater's messages do not mix with the
    // viewer's; its error output still comes through.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The argument list takes pointers to writable characters, hence the local copies, which must
    // live until the spawn has returned.
    std::string name = program, argument = folder;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return;
    // A signal can interrupt the wait, which is then taken up again. Waiting also keeps a finished
    // child from staying behind as a zombie; its exit status is not used.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The desktop's caches of types and programs learn of the change at once.
void UpdateDesktopDatabases() {
    RunUpdater("update-mime-database", DataHome() + "/mime");
    RunUpdater("update-desktop-database", DataHome() + "/applications");
}

// Escapes what element text needs. Quotes stay as they are, so the result is not meant for an
// attribute value.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string MimePackage() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The class names come from the string table in the code page and are turned back into UTF-8,
    // the encoding the XML header declares.
    for (const RegClass& c : kClasses)
        if (OpensHere(c))
            xml += "  <mime-type type=\"" + MimeType(c) + "\">\n    <comment>" + XmlText(plat::CodePageToUtf8(ViewerString(c.shellName))) +
               "</comment>\n    <glob pattern=\"*." + c.extension + "\"/>\n  </mime-type>\n";
    return xml + "</mime-info>\n";
}

// Removes the file, then the folders above it up to the data folder that it
// leaves empty.
void RemoveWithEmptyFolders(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(path, ec);
    const fs::path top = DataHome();
    // Climbs one folder at a time and stops at the first that still holds something or cannot be
    // removed. For the icon that can take away apps, scalable, hicolor and icons in turn, but a
    // foreign icon in apps ends the climb at once.
    for (fs::path dir = fs::path(path).parent_path(); dir != top && dir.has_relative_path(); dir = dir.parent_path())
        if (!fs::is_empty(dir, ec) || !fs::remove(dir, ec)) break;
}

} // namespace

const RegClass* DocumentClasses() { return kClasses; }

// Compares addresses without following the pointer, so any value may be asked about. A copy of an
// entry is not a link, even with equal contents.
bool IsDocumentRegLink(const void* link) {
    for (const RegClass& c : kClasses)
        if (link == &c) return true;
    return false;
}

RegLink GetRegLinkForType(int type) {
    for (const RegClass& c : kClasses)
        if (c.type == type) return &c;
    return nullptr;
}

// The file's type is found first and then looked up as a number, so a type outside the table gives
// null, just as a null path does.
RegLink GetRegLinkForFile(const char* path) { return path ? GetRegLinkForType(GetDocType(path, false)) : nullptr; }

RegLink GetRegLinkForDocument(ZorvenDocument* document) {
    return document ? GetRegLinkForType(document->GetDocumentType()) : nullptr;
}

// The check comes before the cast, so a pointer that is no link is never followed. The name is
// returned in the code page, not in UTF-8.
std::string GetRegLinkTypeName(const void* link) {
    return IsDocumentRegLink(link) ? Ansi(static_cast<RegLink>(link)->menuname) : "";
}

std::string RegistrationFormat(int index) {
    // Clipboard format (or its name, cut to 40 characters), aspect, medium,
    // direction.
    char text[64];
    // The hexadecimal values are printed in decimal: index 1 gives "3,1,1056,1" and index 0 "Embed
    // Source,1,8,1". An index outside 0 to 3 gives an empty text.
    switch (index) {
    case 0: std::snprintf(text, sizeof text, "%.*s,%d,%d,%d", 40, "Embed Source", 1, 8, 1); break;
    case 1: std::snprintf(text, sizeof text, "%d,%d,%d,%d", 3, 1, 0x420, 1); break;
    case 2: std::snprintf(text, sizeof text, "%d,%d,%d,%d", 8, 1, 0x401, 1); break;
    case 3: std::snprintf(text, sizeof text, "%d,%d,%d,%d", 2, 1, 0x410, 1); break;
    default: return {};
    }
    return text;
}

// On Linux this link leads to the running executable, whatever name or folder it was started from.
// The result is empty when the link cannot be read.
std::string ProgramPath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// For registry commands only; the desktop entry has its own quoting rules in ExecArgument.
std::string QuotedCommandPath(const std::string& path) { return "\"" + path + "\""; }

// Registering and unregistering both ask these three functions for the paths. If the data folder's
// variables change in between, the old files are not found again.
std::string DesktopEntryPath() { return DataHome() + "/applications/zorven-viewer.desktop"; }
std::string MimePackagePath() { return DataHome() + "/mime/packages/zorven-viewer.xml"; }
std::string IconPath() { return DataHome() + "/icons/hicolor/scalable/apps/" + std::string(kIconName) + ".svg"; }

void WriteClassesRootLine(const std::string& line) {
    // The first equals sign parts key and value, so later ones stay in the value. Blanks around it
    // are dropped: ".zdr = ZorvenZDRFile" gives ".zdr" and "ZorvenZDRFile", and " =" with no blank
    // after it works as well. With no equals sign the whole line is the key and the value is
    // empty.
    size_t eq = line.find('=');
    std::string key = line.substr(0, eq), value;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (eq != std::string::npos) {
        size_t start = line.find_first_not_of(' ', eq + 1);
        if (start != std::string::npos) value = line.substr(start);
    }
    plat::RegKey k;
    // Open, unlike Create, fails on a missing key. That is what keeps the refresh from registering
    // a viewer that was never registered.
    if (plat::RegKey::Open(plat::RegRoot::ClassesRoot, key, k) != plat::RegOk) return;
    k.SetString("", value);
}

void RegisterDocumentShellCommands(unsigned shellName, const char* progid, const char* extension,
                                   const std::string& programPath, const char* appName, const char* clsid) {
    const std::string D = ViewerString(shellName), P = progid, C = clsid, X = extension, A = appName;
    // The program's path stands in quotes: one with blanks would otherwise
    // start another program.
    const std::string E = QuotedCommandPath(programPath);
    // These are texts for WriteClassesRootLine, so none of the keys may contain an equals sign.
    // The two filled lines bring theirs along from the string table.
    std::vector<std::string> lines = {
        P + " = " + D,
        "CLSID\\" + C + " = " + D,
        "CLSID\\" + C + "\\AuxUserType\\2 =" + D,
        "." + X + " = " + P,
        Fill(ViewerString(IDS_SHELL_VIEW_LINE), P),
        P + "\\Shell\\View\\Command = " + E + " " + Quoted1(),
        P + "\\Shell\\View\\DdeExec = View( %1 )",
        P + "\\Shell\\View\\DdeExec\\Application = " + A,
        P + "\\Shell\\View\\DdeExec\\Topic = System",
        Fill(ViewerString(IDS_SHELL_PRINT_LINE), P),
        P + "\\Shell\\Print\\Command = " + E + " -p " + Quoted1(),
    };
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v), verb = ViewerString(kVerbs[v]);
        lines.push_back(P + "\\protocol\\StdFileEditing\\verb\\" + n + " = " + verb);
        lines.push_back("CLSID\\" + C + "\\Verb\\" + n + " = " + verb + ",0,2");
    }
    for (const std::string& line : lines) WriteClassesRootLine(line);
}

void RegisterShellCommands(const std::string& programPath) {
    if (!shellRefreshWrites) return;
    std::string path = programPath.empty() ? ProgramPath() : programPath;
    if (path.size() > 512) path.resize(512);
    for (const RegClass& c : kClasses)
        RegisterDocumentShellCommands(c.shellName, c.progid, c.extension, path, kAppName, c.clsid);
}

bool RegisterServer(const std::string& programPath) {
    bool ok = true;
    // A failure does not end the loop: the remaining lines and files are still tried, and the
    // result only remembers that something went wrong.
    for (const Line& line : ServerLines(programPath)) {
        plat::RegKey key;
        // "ok" stands last on purpose. Placed first, an earlier failure would short-circuit the
        // expression and the later keys would not be written.
        ok = plat::RegKey::Create(plat::RegRoot::ClassesRoot, line.key, key) == plat::RegOk &&
             key.SetString("", line.value) == plat::RegOk && ok;
    }
    ok = plat::ReplaceFileContents(DesktopEntryPath(), DesktopEntry(programPath)) == 0 && ok;
    ok = plat::ReplaceFileContents(MimePackagePath(), MimePackage()) == 0 && ok;
    ok = plat::ReplaceFileContents(IconPath(), IconSvg()) == 0 && ok;
    // Must follow the files, since the updaters read the folders. Their outcome does not count in
    // the result.
    UpdateDesktopDatabases();
    return ok;
}

bool UnregisterServer() {
    bool ok = true;
    for (const std::string& key : ServerKeys()) {
        plat::RegResult r = plat::RegKey::Delete(plat::RegRoot::ClassesRoot, key);
        // A key that is already gone counts as removed, so unregistering twice still succeeds.
        ok = (r == plat::RegOk || r == plat::RegNotFound) && ok;
    }
    // "CLSID" goes too when nothing else is left in it.
    plat::RegKey clsid;
    std::string name;
    // Asks for a first subkey and a first value; only when there is neither is the key empty. This
    // has to come after the loop, which removes the viewer's own identifiers from it.
    if (plat::RegKey::Open(plat::RegRoot::ClassesRoot, "CLSID", clsid) == plat::RegOk &&
        clsid.EnumKey(0, name) == plat::RegNoMoreItems && clsid.EnumValue(0, name) == plat::RegNoMoreItems)
        plat::RegKey::Delete(plat::RegRoot::ClassesRoot, "CLSID");
    // The results of the file removals do not enter the return value, which speaks of the registry
    // keys alone.
    RemoveWithEmptyFolders(DesktopEntryPath());
    RemoveWithEmptyFolders(MimePackagePath());
    RemoveWithEmptyFolders(IconPath());
    // With no package left, the type database below is only what the update
    // made of ours, and with no entry left the programs' cache is too: they go
    // with them.
    std::error_code ec;
    const std::string mime = DataHome() + "/mime";
    // The packages folder disappears in the step above when ours was its last file, so its absence
    // is the sign that nobody else's package is left.
    if (std::filesystem::exists(mime, ec) && !std::filesystem::exists(mime + "/packages", ec))
        std::filesystem::remove_all(mime, ec);
    const std::string cache = DataHome() + "/applications/mimeinfo.cache";
    auto entries = std::filesystem::directory_iterator(DataHome() + "/applications", ec);
    // One entry in the folder, and the cache exists: so the cache is that entry. The error is
    // tested first because a missing folder leaves nothing to count.
    if (!ec && std::distance(entries, std::filesystem::directory_iterator()) == 1 &&
        std::filesystem::exists(cache, ec))
        RemoveWithEmptyFolders(cache);
    // Runs after the clean-up; RunUpdater skips a folder that is gone, so the databases just
    // removed are not made again.
    UpdateDesktopDatabases();
    return ok;
}
