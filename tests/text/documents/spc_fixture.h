#pragma once
// A scripted element source for the specification tests: elements read from
// a small table (lines, new-page and object flags, blocks), GetPageStart
// answers, and optional cell and title texts.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/documents/spc_elm_container.h"
#include "text/engine/te_compact.h"

namespace spctest {

// One scripted element: its lines in column 0, flags and block.
struct Elm {
    int lines = 1;
    bool newPage = false;
    bool object = false;
    int block = -1;
};

// The text of one cell: its lines and the cells it merges with.
struct CellText {
    std::vector<std::string> lines;
    int left = 0, right = 0;
};

class ScriptedSource : public SpcAbstractElmContainer {
public:
    std::vector<Elm> elms;
    std::string library;
    double form = 2.0, nextForm = 2.0;
    bool bottomUp = false, sheet = false, changeList = false;
    int startPage = 1;
    // GetPageStart answers per element: start, header, skip range.
    struct Start {
        int start = -1, header = -1, from = -1, to = -1;
    };
    std::vector<Start> starts;
    // What GetPageStart answers (-1: the asked element).
    int startAnswer = -1;
    // With any cell text given, columns answer from here only; without,
    // column 0 holds "e<element>" on each of the element's lines.
    std::map<std::pair<int, int>, CellText> cells;
    // Title texts by column, and which title cell (0-9) a column has.
    std::map<int, std::string> titles;
    std::map<int, int> titleCells;
    std::vector<std::unique_ptr<TeBaseElmText>> texts;

    int CountElm() override { return int(elms.size()); }
    void Reserved1() override {}
    bool IsTopAlignedColumn(int) override { return true; }
    void Reserved2() override {}
    void Reserved3() override {}
    TeBaseElmText* GetCellText(int element, int column, int, bool, int*, std::string*) override {
        if (element < 0 || element >= int(elms.size())) return nullptr;
        if (!cells.empty()) {
            auto it = cells.find({element, column});
            if (it == cells.end()) return nullptr;
            TeBaseElmText* t = Keep(it->second.lines);
            t->firstKey = unsigned(it->second.left);
            t->secondKey = unsigned(it->second.right);
            return t;
        }
        if (column != 0) return nullptr;
        return Keep(std::vector<std::string>(std::size_t(elms[std::size_t(element)].lines),
                                             "e" + std::to_string(element)));
    }
    TeBaseElmText* GetTitleText(int, int column) override {
        auto it = titles.find(column);
        return it == titles.end() ? nullptr : Keep({it->second});
    }
    int GetMulPerform(int v) override { return v; }
    int GetPageStart(int element, int* header, int* from, int* to) override {
        for (const Start& s : starts)
            if (s.start == element || (s.start == -1 && &s == &starts.front() && element == 0)) {
                *header = s.header, *from = s.from, *to = s.to;
                return startAnswer;
            }
        *header = -1, *from = -1, *to = -1;
        return startAnswer;
    }
    bool IsNewPageElm(int element, int) override { return elms[std::size_t(element)].newPage; }
    bool IsObjectElm(int element) override { return elms[std::size_t(element)].object; }
    bool IsBottomUp() override { return bottomUp; }
    double GetFormNumber() override { return form; }
    std::string GetFormLibrary() override { return library; }
    double GetNextFormNumber() override { return nextForm; }
    std::string GetNextFormLibrary() override { return library; }
    bool IsCustomFormat() override { return false; }
    int GetFormat() override { return 4; }
    int GetMultiplicity() override { return 1; }
    bool GetOrientation() override { return false; }
    float GetWidth() override { return 0; }
    float GetHeight() override { return 0; }
    TeTsMod* GetStyleFont(int, bool) override { return nullptr; }
    TeTsMod* GetFont() override { return nullptr; }
    bool IsSheetSpesification() override { return sheet; }
    bool IsChangeList() override { return changeList; }
    int GetElmBlock(int element) override { return elms[std::size_t(element)].block; }
    void Reserved4() override {}
    bool GetTitleCell(int column, int* index) override {
        auto it = titleCells.find(column);
        if (it == titleCells.end()) return false;
        *index = it->second;
        return true;
    }
    void Reserved5() override {}
    int GetPageCount() override { return 0; }
    int GetStartPage() override { return startPage; }

private:
    TeBaseElmText* Keep(const std::vector<std::string>& lines) {
        auto t = std::make_unique<TeBaseElmText>();
        for (const std::string& s : lines) {
            auto* l = new TeBaseElmTextLine;
            l->text = s;
            t->lines.Add(l);
        }
        texts.push_back(std::move(t));
        return texts.back().get();
    }
};

} // namespace spctest
