#pragma once
// The texts a document fills into the cells of its title blocks: one compact
// text per filled cell, tagged with the cell id, the page (the document's
// stamp-fill index, 0xFFFF for none; 0x8000 in a per-page cell means every
// page) and the index of the title-block table (0xFFFF for none). Tags are
// held in 32 bits and compared on their low 16.
//
// Cell ids: bits 0-13 the number, bits 14-15 the kind: 0 one text per page
// and table, 1 one text per page, 2 one text for the document, 3 a system
// cell computed when drawing (only the page number cell is stored, and only
// while pages are not numbered).
//
// Stream: u8 owns flag, u32 count, the items as compact texts (te_compact.h:
// presence byte from version 0x05400002, lines, three u16 tags). Reading
// empties the fill first and keeps the items read before a stream error.
#include <string>

#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "text/documents/te_edit_txt.h"
#include "text/engine/te_compact.h"

class MdFrgDefinition;
class TeTbl;

class TeStampFill : public PArray<TeBaseElmText> {
public:
    static constexpr unsigned kNone = 0xFFFF;
    static constexpr unsigned kEveryPage = 0x8000;

    TeStampFill() : PArray<TeBaseElmText>(0, 4, true) {}
    TeStampFill(const TeStampFill&) = delete;
    TeStampFill& operator=(const TeStampFill&) = delete;

    // Whether item i is the text of that cell for that page and table.
    bool IsEquAttr(unsigned item, unsigned id, unsigned page, unsigned table, bool numbered) const;
    // Takes the marked cells of an edited table into the fill.
    void UpdateStampFill(TeTbl& table, unsigned page, unsigned tableIndex, bool numbered);
    // The numbers of the marked cells whose text differs from the fill.
    void GetChangedId(TeTbl& table, unsigned page, unsigned tableIndex, SArray<unsigned>& result,
                      bool numbered);
    // The first item of that cell number (45: the designation's first line
    // with a dash); false when there is none. The result is emptied first.
    bool GetStampText(TeBaseElmText& result, unsigned id) const;
    bool IsStampTextPresent(unsigned id, bool notEmpty) const;
    // False for the computed cells 7, 8, 32, 43, 44, 45; an empty text
    // removes the cell's item; a new item is document-wide.
    bool SetStampText(const TeBaseElmText* text, unsigned id);
    void ClearUniqueStampFillForPage(unsigned page);
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);
    void ReadingEnd();

private:
    // Removes item i (deleting it when owned).
    void RemoveItem(uint32_t i);
};

reader& operator>>(reader& in, TeStampFill& fill);
writer& operator<<(writer& out, const TeStampFill& fill);
reader& operator>>(reader& in, TeStampFill*& fill);
writer& operator<<(writer& out, const TeStampFill* fill);

// Fills one title-block table (a copy made by the caller) for drawing page
// `page` (from 0) of the document whose options TeOptStyles::docOpt holds.
void UpdateBodyTableOfStamp(TeStampFill& fill, TeTbl& table, int page, int stampIndex, int tableIndex,
                            int pageCount, const std::string& fileName, TeEditContainers containers);
// The filling itself: number base N (pages numbered when N >= 0; the page
// number cell shows N + 1), total page count T, custom sheet, format and
// multiplicity for the format cell, the file name for the name cells.
void UpdateBodyTableOfStampBase(TeStampFill& fill, TeTbl& table, int numberBase, int stampIndex,
                                int tableIndex, int total, bool custom, int format, int multiplicity,
                                const std::string& fileName, TeEditContainers containers);
// Puts the text into every cell of the table with that id (whole value).
void SetTextOfStamp(TeTbl& table, unsigned id, const TeBaseElmText* text);
