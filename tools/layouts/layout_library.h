#pragma once
// Our own layout library ("zorven.lyt"): the sheet forms, title blocks and
// specification form that text documents and specifications take by number.
//   directory 1  graphic sheet form 1 (frame, outline, title block 1) and
//                graphic sheet form 2, the specification sheet (title
//                block 2)
//   directory 2  text sheet forms 3 and 4 (A4 text pages: frame 20/5/5/5 mm,
//                margins 15 mm, title block 1)
//   directory 3  title block 1: one table of 185 x 55 mm at corner 8 (bottom
//                right of the frame line), anchor 7 (its bottom right), and
//                title block 2, the specification form again
//   directory 4  specification form 1: a line table carrying the
//                specification flag (a 15 mm header over 29 rows of 8 mm of
//                source cells 11 to 213 in the seven columns of the standard
//                form: Формат, Зона, Поз., Обозначение, Наименование, Кол.,
//                Примечание) above a title table of 185 x 40 mm (designation,
//                name, sheet number and count under their labels, the
//                file's name)
// Every table has its top-left corner at (0, 0) and lies below it; cell
// texts are framed in the table's coordinates.
#include <memory>
#include <string>

class TeStamp;
class TeTbl;

namespace layouts {

// The title block table of 185 x 55 mm: cells with the designation (id
// 0x8002), name (0x8001), material (0x8003), scale (0x8006), page number
// (0xC007), page count (0xC008), a per-page cell (11) and a per-page cell of
// any table (0x4001), and three labels; a main outline and thin inner lines.
std::unique_ptr<TeTbl> TitleTable();
// Title block 1.
std::unique_ptr<TeStamp> TitleBlock();
// Writes the library into a new empty file and checks that it reads back;
// false when it could not be written whole.
bool WriteLayoutLibraryInto(const std::string& newFile);
// Writes the library in place of the file at `path` (the old file stays as
// it was when that fails); false when it could not be written.
bool WriteLayoutLibrary(const std::string& path);

} // namespace layouts
