#pragma once
// The demonstration specification (".zsp"): 40 elements in two blocks with
// headers, an object element asking for a new page, a two-line fraction, a
// merged cell, a suffix and a note, on the specification sheet of the layout
// library; its title block holds a designation and a name.
#include <memory>
#include <string>

class ZspDocument;

namespace z5sample {

// With more elements the rest are plain parts (benchmarks).
std::unique_ptr<ZspDocument> MakeSpecification(const std::string& layouts, int elements = 40);

} // namespace z5sample
