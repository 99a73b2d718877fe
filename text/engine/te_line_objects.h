#pragma once
// The inline objects of text lines:
//   TeTableData     a table of a text document, drawn at the line's position;
//   TeVertTextData  a whole rich text drawn turned a quarter turn;
//   TeFRGData       an inserted drawing fragment, taken from the document's
//                   fragment container and painted by the module that shows
//                   drawings (te_viewi.h); its placement is a TePictProperty.
//
// Streams (after the class tag):
//   TeLineData      nothing
//   TeTableData     the table as an object pointer
//   TeVertTextData  the text as an object pointer
//   TeFRGData       the placement as a whole object in place, then the
//                   definition reference as the fragment container writes it
//   TePictProperty  file name (smart file name), float left, top, right,
//                   bottom, i32 rotation, float scale, bool external, bool valid
//
// Tables belong to the text documents: the members of TeTableData are defined
// in text/documents/te_table_data.cpp, beside the table (te_tbl.h). The
// placement matrix of cell texts is installed by the editable texts.
#include <string>

#include "text/engine/te_line_data.h"
#include "text/engine/te_viewi.h"

class AbstractFrgContainer;
class GDC;
class TeBaseText;
class TeTbl;
class TeText;

// The placement matrix through which texts are drawn: a shift and, with
// turn 1, a quarter turn. The text documents install the functions; without
// them nothing happens.
struct TeMatrixFunctions {
    void (*set)(float dx, float dy, float, float, long, long, unsigned char turn) = nullptr;
    void (*reset)() = nullptr;
};
// Installs the functions; returns the previous ones.
TeMatrixFunctions SetTeMatrixFunctions(const TeMatrixFunctions& functions);
void SetTransformMatrix(float dx, float dy, float a, float b, long c, long d, unsigned char turn);
void ReSetTransformMatrix();

class TeTableData : public TeLineData {
public:
    explicit TeTableData(TapeInit) {}
    TeTableData(TeTextLine* holder, const TeLineData* source);
    ~TeTableData() override;
    TeLineData* Duplicate() const override { return new TeTableData(line, this); }
    TeRect GetGabarit() const override;
    bool IsFillingPresent() const override;
    void PutData(float x, float y, unsigned long* colours) override;
    static void Read(reader& in, TeTableData* d);
    static void Write(writer& out, const TeTableData* d);

    TeTbl* table = nullptr;
};

class TeVertTextData : public TeLineData {
public:
    explicit TeVertTextData(TapeInit) {}
    TeVertTextData(TeTextLine* holder, const TeLineData* source);
    ~TeVertTextData() override;
    TeLineData* Duplicate() const override { return new TeVertTextData(line, this); }
    TeRect GetGabarit() const override;
    bool IsFillingPresent() const override;
    void PutData(float x, float y, unsigned long* colours) override;
    static void Read(reader& in, TeVertTextData* d);
    static void Write(writer& out, const TeVertTextData* d);

    TeText* text = nullptr;
};

class TePictProperty : public TapeBase {
public:
    enum : uint8_t { kExternal = 0x01, kValid = 0x02 };
    TePictProperty() = default;
    explicit TePictProperty(TapeInit) {}
    TePictProperty(const TePictProperty& o) : TapeBase() { *this = o; }
    TePictProperty& operator=(const TePictProperty& o);
    static void Read(reader& in, TePictProperty* p);
    static void Write(writer& out, const TePictProperty* p);

    std::string fileName;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    int rotation = 0; // quarter turns
    float scale = 1.0f;
    uint8_t flags = kExternal | kValid;
};

class TeFRGData : public TeLineData {
public:
    explicit TeFRGData(TapeInit) {}
    TeFRGData(TeTextLine* holder, const TeLineData* source);
    ~TeFRGData() override;
    TeLineData* Duplicate() const override { return new TeFRGData(line, this); }
    TeRect GetGabarit() const override;
    void GetExternalFilesNames(ZorDocExternalFiles& names) override;
    bool IsFillingPresent() const override;
    void PutData(float x, float y, unsigned long* colours) override;
    void ReadingEnd() override { Refresh(); }
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement, bool& remove) override;
    // The container of the text-style bank.
    static AbstractFrgContainer* GetFrgContainer();
    // Takes the extent and file name from the container.
    void Refresh();
    static void Read(reader& in, TeFRGData* d);
    static void Write(writer& out, const TeFRGData* d);

    GrViewInterface viewRecord;
    MdFrgDefinition* definition = nullptr; // counted, not owned
    TePictProperty placement;
};
