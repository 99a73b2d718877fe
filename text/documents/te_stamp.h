#pragma once
// Title block definitions: text tables, each with its position on the sheet
// and a name, with the text styles their cells use and the fragments they
// insert. A title block is a style of the layout libraries (directory 3)
// and keeps its body in catalog entries of its own, in the style's directory:
//   "STAMP_FRGCONTAINER"        directory: the fragment container's entries
//                               (only when the title block has a container)
//   "STAMP_TEXTSTYLECONTAINER"  the text styles container as one object pointer
//   "STAMP_BODY"                tables (u8 owns flag, u32 count, object
//                               pointers), positions (u8 owns flag, u32
//                               count, TeTblPosition records), one name text
//                               per table
// The style stream holds only the WsStyle part; entries below version
// 0x05400000 carry the body in the stream after it: the text styles
// container pointer, then the body as in "STAMP_BODY".
//
// While a title block reads, writes or finishes reading, the text-style bank
// works with its containers (its fragments, no option styles, its text
// styles) and gets its previous ones back afterwards.
//
// Reading keeps table i described by position i and name i: a table that is
// no TeTbl is dropped with its items, and the three arrays are cut to the
// shortest.
#include <memory>
#include <string>

#include "documents/external_files.h"
#include "documents/style.h"
#include "documents/libwst/lib_style.h"
#include "documents/style_container.h"
#include "storage/containers/parray.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_tbl.h"

class AbstractFrgContainer;
class TeBaseText;

class TeStamp : public WsStyle {
public:
    static constexpr char kFrgDir[] = "STAMP_FRGCONTAINER";
    static constexpr char kTextStyles[] = "STAMP_TEXTSTYLECONTAINER";
    static constexpr char kBody[] = "STAMP_BODY";
    static constexpr char kTextRoot[] = "text user style library";

    // The object the class registry reads into: no positions, text styles or
    // fragment container yet.
    explicit TeStamp(TapeInit);
    // A complete title block: copied from the source when given. The copy's
    // fragment container is a new, empty one.
    explicit TeStamp(const TeStamp* source = nullptr);
    TeStamp(const TeStamp&) = delete;
    TeStamp& operator=(const TeStamp&) = delete;
    ~TeStamp() override;

    WsStyle* Duplicate() const override { return new TeStamp(this); }
    void Assign(const WsStyle& other) override;
    void ReadFromCatalog(Catalog& catalog) override;
    void WriteToCatalog(Catalog& catalog) override;
    bool IsStoreInCatalog() const override { return true; }
    void GetExternalFilesNames(ZorDocExternalFiles& files);
    void ReadingEnd();
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);

    // Takes the table; the position and name are copied.
    void AddTable(TeTbl* table, const TeTblPosition& position, const std::string& name);
    uint32_t TableCount() const { return tables.Count(); }
    TeTblPosition* Position(uint32_t i) const;

    // Ids match on their low 14 bits; 0 is never found.
    bool IsIdPresent(unsigned id) const;
    TeBaseText* GetCellFromID(unsigned id) const;
    int GetNumTableForSpc() const;
    void SetNumTableForSpc(int index);

    static void Read(reader& in, TeStamp* stamp);
    static void Write(writer& out, const TeStamp* stamp);

    PArray<TeTbl> tables{0, 2, true};
    std::unique_ptr<PArray<TeTblPosition>> positions;
    PArray<std::string> names{0, 2, true};
    std::unique_ptr<WsStyleDefinitionContainer> textStyles;
    AbstractFrgContainer* fragments = nullptr; // owned

private:
    friend class TeStampBankSwitch;
    void NewFragments();
    void ReadBody(reader& in);
    void WriteBody(writer& out) const;
};
