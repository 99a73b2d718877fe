#pragma once
// Reading a document file through the view modules, and the texts that
// report what went wrong.
#include <string>
#include <vector>

#include "documents/document.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class Catalog;
struct OpPreviewInfo;

// The filter of the Open dialog: every kind of document, then each kind.
inline constexpr unsigned kOpenDocumentsFilter = 20372;

// The file names and kinds of the problems the graphic reader met.
using ProblemNames = PArray<std::string>;
using ProblemKinds = SArray<int>;

// The document of the file, read through the reader of its type, or null.
// With names or kinds given, the problems met are handed back in new arrays
// (null when there were none). Unless noMirror, the whole catalog is read
// from its memory image, which the document then keeps. With why given, a
// read that fails says there why it did (a text of the program's string
// table: no such file, a folder, empty, not a document, damaged at an entry).
ZorvenDocument* ReadDocumentFile(const char* path, ProblemNames** names, ProblemKinds** kinds, bool noMirror,
                                 std::string* why = nullptr);
ZorvenDocument* ReadDocumentFromCatalog(SysDocumentType type, Catalog& catalog, ProblemNames** names,
                                        ProblemKinds** kinds, bool noMirror, std::string* why = nullptr);

// The problem box's text for the file; false (text untouched) without
// problems. Deletes both arrays and clears the pointers.
bool BuildOpenProblemsText(const char* name, std::string& text, ProblemNames*& names, ProblemKinds*& kinds);
// A file that could not be opened, and why (empty: not known).
struct FailedFile {
    std::string path;
    std::string why;
};
// The failure box's text for the files that could not be opened: each path
// on a line indented by three blanks, and its reason, when known, on the
// line below it indented by six.
std::string BuildFailedFilesText(const std::vector<FailedFile>& files);
// A reason of a FailedFile in the words of the program's standard error
// (English): "no such file", "the file is damaged: entry 5", ...; the
// words of a reader's own refusal stay as it gave them (as the tools say
// them), and no reason is "it cannot be opened".
std::string ReasonInEnglish(const std::string& why);

// The default extension (a string of the documents library) the Open dialog
// proposes after a document of the type (0: none shown).
unsigned OpenExtensionFor(int type);
// The pair (from 1) of a filter text that lists every kind of document, the
// Open dialog's start while no document is shown: the first whose pattern
// holds several; 0 when none does.
int AllDocumentsFilterIndex(const std::string& filter);
// Paints the selected file of the Open dialog into its preview: true when it
// was read without problems (and for no file at all).
bool PreviewDocumentCallback(OpPreviewInfo& info);
