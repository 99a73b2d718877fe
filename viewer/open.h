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
// from its memory image, which the document then keeps.
ZorvenDocument* ReadDocumentFile(const char* path, ProblemNames** names, ProblemKinds** kinds, bool noMirror);
ZorvenDocument* ReadDocumentFromCatalog(SysDocumentType type, Catalog& catalog, ProblemNames** names,
                                        ProblemKinds** kinds, bool noMirror);

// The problem box's text for the file; false (text untouched) without
// problems. Deletes both arrays and clears the pointers.
bool BuildOpenProblemsText(const char* name, std::string& text, ProblemNames*& names, ProblemKinds*& kinds);
// The failure box's text for the paths that could not be opened, one on a
// line indented by three blanks.
std::string BuildFailedFilesText(const std::vector<std::string>& paths);

// The default extension (a string of the documents library) the Open dialog
// proposes after a document of the type (0: none shown).
unsigned OpenExtensionFor(int type);
// Paints the selected file of the Open dialog into its preview: true when it
// was read without problems (and for no file at all).
bool PreviewDocumentCallback(OpPreviewInfo& info);
