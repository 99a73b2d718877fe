#pragma once
// The program's registration as an automation application and as the server
// of six embeddable document classes, and the shell commands of those classes.
//
// "RegServer" writes the classes' lines below HKEY_CLASSES_ROOT (program
// identifier and class identifier both ways, the program, "Insertable",
// verbs, data formats, the extension, and the "View" and "Print" shell
// commands), a desktop entry with the actions View and Print (shown in the
// menus, claiming the kinds the viewer shows: drawings, fragments, text
// documents and specifications), its icon and a shared-mime-info package of
// the six extensions below $XDG_DATA_HOME, and has the desktop's type and
// program databases updated (update-mime-database, update-desktop-database,
// when installed); "UnregServer" removes exactly that. Every start refreshes the values of the
// shell-command keys that exist (a moved program keeps working from the
// shell); on this platform's family that refresh does nothing.
#include <string>

class ZorvenDocument;

// One registered document class; a registration link is a pointer to one of
// the six entries of DocumentClasses(), its position telling them apart.
struct RegClass {
    // Texts in UTF-8; the registry gets them in the Windows code page.
    const char* progid;
    const char* description;
    const char* menuname;
    const char* extension; // without the dot
    int type;              // the document type it holds
    unsigned shellName;    // string: the class's name in the shell
    const char* clsid;
};
using RegLink = const RegClass*;

constexpr const char* kAppProgId = "ZORVEN_Viewer.Application.5";
constexpr const char* kAppName = "ZORVEN_Viewer";
constexpr const char* kAppDescription = "ZORVEN Viewer";
constexpr const char* kAppClsid = "{969A5440-0C71-421A-910E-638B843997FD}";

// The six document classes in table order.
const RegClass* DocumentClasses();
constexpr int kDocumentClassCount = 6;
// True for one of the six links.
bool IsDocumentRegLink(const void* link);
// The link of the file's document type, of a read document's type; null for
// anything else.
RegLink GetRegLinkForFile(const char* path);
RegLink GetRegLinkForDocument(ZorvenDocument* document);
RegLink GetRegLinkForType(int type);
// The link's menu name; "" for anything that is no link.
std::string GetRegLinkTypeName(const void* link);

// The data format texts of a document class ("format0" to "format3").
std::string RegistrationFormat(int index);

// Whether the start-time refresh writes on this platform's family (it does
// not: the family of this platform keeps its registration). Tests switch it.
extern bool shellRefreshWrites;

// The start-time refresh of the six classes' shell commands, for the program
// at path ("" = this program).
void RegisterShellCommands(const std::string& programPath = {});
void RegisterDocumentShellCommands(unsigned shellName, const char* progid, const char* extension,
                                   const std::string& programPath, const char* appName, const char* clsid);
// "key = value": sets the default value of an existing key below
// HKEY_CLASSES_ROOT; a missing key skips the line.
void WriteClassesRootLine(const std::string& line);

// "RegServer" and "UnregServer" for the program at path. False when a line
// or file could not be written (what was written stays).
bool RegisterServer(const std::string& programPath);
bool UnregisterServer();

// The program's own absolute path.
std::string ProgramPath();
// A path quoted for a shell command line: in double quotes.
std::string QuotedCommandPath(const std::string& path);
// The desktop entry and the mime package written by RegisterServer.
std::string DesktopEntryPath();
std::string MimePackagePath();
// The icon the desktop entry names (kIconName), written with it.
inline constexpr const char* kIconName = "zorven-viewer";
std::string IconPath();
