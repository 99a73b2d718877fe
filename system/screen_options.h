#pragma once
// Screen, scroll and sheet options: the scroll-bar and work-window colour
// settings (BaseOpt and its accessors), the project option sets of the text
// documents' sheets (format, form, layout zones) with StandardFormatSize, and
// the items whose value is a file name stored in the relative form of
// OpSmartFileName. The members of those items that handle the relative form
// (Parse, Read and Write of ItFileNameCfg, Read and Write of NameLibPrj) are
// defined beside it, in documents/file_name_items.cpp.
//
// Each project set has two constructors: the global one takes the directory
// and entry numbers; the per-document one takes the document's catalog and
// the global set, links every item to the global item (its default), reads
// the document's entries and leaves the observer. A document therefore takes
// the global values where its own entries are missing, and writes them into
// itself with every save.
#include <cstdint>
#include <string>

#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

class Catalog;
class OpSmartFileName;
class reader;
class writer;

// --- screen and scroll options --------------------------------------------------------

// A scroll-bar mode word: "Visible" 1, "NotVisible" 2, "Smart" (and any other
// word) 3.
class BoScrollCfg : public ItCfg_<int> {
public:
    using ItCfg_<int>::ItCfg_;
    void Parse() override;
    static int ModeOfWord(const char* word);
};

// A colour override set by a settings page while it previews a colour.
struct ColorOverride {
    bool on = false;
    uint32_t colour = 0;
};

class BaseOpt : public ItOptionContainer {
public:
    BaseOpt();
    ~BaseOpt() override;

    static BaseOpt* opt;

    BoScrollCfg scrollHorz;
    BoScrollCfg scrollVert;
    ItBOOLCfg autoScroll;
    ItCfg_<int> autoScrollStep;
    ItCfg_<unsigned long> textEditColour;
    ItCfg_<unsigned long> workFieldColour;
    ItBOOLCfg workFieldOwnColour;
    ItBOOLCfg textEditOwnColour;
    ItBOOLCfg modelGradient;
    ItCfg_<unsigned long> gradientFirst;
    ItCfg_<unsigned long> gradientSecond;
    ItBOOLCfg modelOwnColour;
    ItCfg_<unsigned long> modelColour;
    ColorOverride workFieldPreview;
    ColorOverride textEditPreview;
    ColorOverride modelPreview;
    EndContainer end;

private:
    BaseOpt* previousOpt_;
};

uint32_t GetWorkWindowColor();
uint32_t GetD3WorkWindowColor();
bool GetD3WindowGradientColors(uint32_t& first, uint32_t& second);
int GetScrollHorzVisible(const void* scroller);
int GetScrollVertVisible(const void* scroller);
bool IsScrollAutoScroll(const void* scroller);
int GetScrollAutoScrollVal(const void* scroller);

// --- file-name items ---------------------------------------------------------------

// The full name of a file in the system folder; empty when it cannot be made.
std::string InSystemFolder(const char* name);

// A configuration item whose value is a full file name, stored relative.
class ItFileNameCfg : public ItStringCfg {
public:
    ItFileNameCfg(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance,
                  unsigned defaultFileNameId);
    void Parse() override;
    bool Read(reader& in) override;
    void Write(writer& out) override;

    unsigned defaultFileNameId;

private:
    // The resolved name, or the system folder joined with the default name.
    void Resolve(OpSmartFileName& name);
};

class TeStringPrj : public ItStringPrj {
public:
    using ItStringPrj::ItStringPrj;
    using ItStringPrj::operator=;
};

// The form library's file name, with one step of undo.
class NameLibPrj : public TeStringPrj {
public:
    static constexpr unsigned kDefaultName = 20306; // "zorven.lyt"

    NameLibPrj(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);
    NameLibPrj(const NameLibPrj& global, bool linkToIt);

    void Parse() override;
    bool Read(reader& in) override;
    void Write(writer& out) override;

    std::string operator=(const char* text);
    std::string operator=(const std::string& text) { return *this = text.c_str(); }
    bool UnDo();

    std::string undo;
    unsigned defaultNameId = kDefaultName;
};

class ItDoublePrjWithUndo : public ItPrj_<double> {
public:
    static constexpr double kNone = 1e300;
    using ItPrj_<double>::ItPrj_;

    double operator=(double v);
    bool UnDo();

    double undo = kNone;
};

// --- sheets -----------------------------------------------------------------------------

#pragma pack(push, 1)
struct DataSheetFormat {
    bool userDefined;
    bool turned;
    int32_t format;
    uint8_t multiplicity;
    float width;
    float height;
};
#pragma pack(pop)
static_assert(sizeof(DataSheetFormat) == 15);

// The size in millimetres of standard format 0 (A0) to 5 (A5), times the
// multiplicity, turned when asked; another format gives 0 x 0.
void StandardFormatSize(int format, int multiplicity, bool turned, double& width, double& height);

class OpSheetFormatOptions : public ItOptionContainer {
public:
    OpSheetFormatOptions(uint16_t directory, uint16_t userDefined, uint16_t format, uint16_t multiplicity,
                         uint16_t turned, uint16_t width, uint16_t height);
    OpSheetFormatOptions(Catalog* document, const OpSheetFormatOptions& global);

    void AssignDataSheetFormat(DataSheetFormat& record) const;
    void FillFromDataSheetFormat(const DataSheetFormat& record);
    bool IsDifferDataSheetFormat(const DataSheetFormat& record) const;
    void SimpleRead(reader& in);
    void SimpleWrite(writer& out);

    ItBOOLPrj userDefined;
    ItPrj_<int> format;
    ItPrj_<int> multiplicity;
    ItBOOLPrj turned;
    ItPrj_<float> width;
    ItPrj_<float> height;
    EndContainer end;
};

class OpFormOptions : public ItOptionContainer {
public:
    OpFormOptions(uint16_t directory, uint16_t libName, uint16_t formNumber, int kind, int firstOrNext);
    OpFormOptions(Catalog* document, const OpFormOptions& global);

    void SimpleRead(reader& in, int kind);
    void SimpleWrite(writer& out);

    NameLibPrj libName;
    ItDoublePrjWithUndo formNumber;
    int kind;
    EndContainer end;

private:
    static unsigned DefaultFormId(int kind, int firstOrNext);
};

class MdLayoutZoneOptions : public ItOptionContainer {
public:
    static constexpr int kItems = 22;
    MdLayoutZoneOptions(uint16_t directory, const uint16_t (&entries)[kItems]);
    MdLayoutZoneOptions(Catalog* document, const MdLayoutZoneOptions& global);

    void SimpleRead(reader& in);
    void SimpleWrite(writer& out);

    ItBOOLPrj z1, z2;
    ItPrj_<int> z3, z4;
    ItBOOLPrj z5, z6;
    ItPrj_<int> z7, z8;
    ItPrj_<double> z9, z10;
    ItBOOLPrj z11;
    TeStringPrj z12;
    ItPrj_<float> z13, z14;
    ItPrj_<unsigned long> z15;
    ItBOOLPrj z16, z17, z18, z19, z20;
    ItPrj_<int> z21;
    ItPrj_<double> z22;
    EndContainer end;
};

// The standard form library: the system folder joined with "zorven.lyt"; a new
// string the caller frees with delete[].
char* NameStandardLibLayout();
