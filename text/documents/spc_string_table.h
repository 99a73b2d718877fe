#pragma once
// The template of one line of a specification: the row of source cells cut
// out of the form's specification table, with the vertical lines crossing it
// (clipped to the row) and the horizontal line under it split into one piece
// per cell. Coordinates are mm, y upward, the row's top at y = 0 and its
// bottom at -line height; x as in the form's table. A snapshot taken after
// construction is the source of every restore: merges and stretches of one
// line never reach it.
//
// Source cells: ids of kind 0 with numbers 11 to 15019. A cell is editable
// when its text carries the fill mark.
#include <memory>
#include <string>

#include "storage/containers/parray.h"
#include "text/documents/te_tbl.h"

class SpcViewObject;
class TeBaseElmTextLine;
class TeFormater;
class TeTextLine;

class TeSpcStringTable : public TeTbl {
public:
    TeSpcStringTable(SpcViewObject* view, TeTbl& source);
    ~TeSpcStringTable() override;
    TeSpcStringTable(const TeSpcStringTable&) = delete;
    TeSpcStringTable& operator=(const TeSpcStringTable&) = delete;

    static bool IsSourceId(unsigned id);

    void MakeCopyTable();
    // Back to the snapshot: cells, lines and horizontal pieces.
    void RestoreTable();
    void Clear() { RestoreTable(); }
    // Takes the line and keeps it as one piece per cell it passes.
    void AddHorizontalLine(TeTblLine* line);

    TeRectMM BaseGabarit(bool shifted) const;
    TeRectMM Gabarit(bool shifted) const;
    unsigned GetIdcSourceCell(int index) const;
    int GetNumSourceCell(unsigned id) const;
    int ConvertNumToSource(int index) const;
    bool IsEnableEditSourceCell(int index) const;
    bool IsEnableEditCell(int index) const;
    // 0 for a cell at the row's top, else the steps up to the top.
    int GetNumBlock(int index) const;
    // The first cell of that id moved down `down` times; -1 when absent.
    int GetNumCell(unsigned id, int down) const;
    // Stretches the first cell of the id over two lines.
    void MultiplyCell(unsigned id);
    // Merges the cell (GetNumCell(id, down)) with `left` cells before it and
    // `right` after it.
    void CombineCell(unsigned id, int down, int left, int right);
    // The template cell's paragraph start and attributes, with the line's
    // own changed attributes over them.
    void SetAttrParagraphFromSource(unsigned id, TeTextLine* line) const;
    // Loads one element text line into the cell of the id: merged, stretched
    // over two lines for a two-line fraction, in the template's paragraph,
    // with the style's font and the suffix, then formatted.
    void LoatTextOfCell(unsigned id, TeBaseElmTextLine* line, bool firstLine, int left, int right, int style,
                        TeFormater& formater, std::string& suffix);
    // Through the view at the position.
    void MMToWindowCoord(float x, float y, long& X, long& Y) override;
    // Texts of editable cells (every text with allTexts; the others in grey)
    // centred in their frames and lowered by a tenth of their height, then
    // the vertical lines and, when asked, the horizontal pieces.
    void Draw(SpcViewObject* view, bool allTexts, bool withHorizontal, unsigned long* colour);

    SpcViewObject* view = nullptr;
    float posX = 0.0f;
    float posY = 0.0f;
    float lineHeight = 0.0f;
    float width = 0.0f;
    PArray<TeTblLine> horizontal{0, 4, true};
    std::unique_ptr<TeTbl> copy;
    PArray<TeTblLine> savedHorizontal{0, 4, true};

private:
    // The first cell of the table containing the point (inclusive), or -1.
    int CellAt(float x, float y) const;
    void RemoveCell(uint32_t index);
};
