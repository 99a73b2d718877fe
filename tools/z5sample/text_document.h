#pragma once
// The demonstration text document: pages of numbered paragraphs (one with a
// fraction) laid out into the free zones of the forms of a layout library,
// one trailing sheet, a designation in the title block and one link.
#include <memory>
#include <string>

class TeEditDoc;

namespace z5sample {

// A document of `pages` text pages whose forms come from the layout library
// (the standard one when empty). Its fragment container is whatever the view
// module gives (none without one).
std::unique_ptr<TeEditDoc> MakeTextDocument(int pages, const std::string& layouts);

} // namespace z5sample
