#pragma once

// What the user decides for one run of the drawing preparation: which model
// projections become views, how each is drawn, the margins between the views
// and the sections and cuts of each view. Nothing here is stored in a file.

#include <string>

#include "drawing/symbols/hatch_data.h"
#include "storage/containers/parray.h"

class MdCutLine;
class DraftSketch;

class SectionParameters {
public:
    // Kinds.
    static constexpr uint8_t kCut = 0;
    static constexpr uint8_t kSection = 1;

    // A cut without a cut line; a copy of the hatch when one is given.
    SectionParameters(const GrHatchNumbData* hatch, unsigned colour);
    SectionParameters(const SectionParameters&) = delete;
    SectionParameters& operator=(const SectionParameters&) = delete;
    ~SectionParameters();

    // The cut line's designation; without one "?" and false.
    bool GetName(std::string& out, bool flag) const;
    // Takes the cut line (the earlier one is destroyed); it belongs to no view.
    void SetCutLine(MdCutLine* line);
    // With a hatch: copied in, the colour kept. Without: the copy dropped and
    // the colour stored.
    void SetHatch(const GrHatchNumbData* hatch, unsigned colour);

    uint8_t kind = kCut;
    MdCutLine* cutLine = nullptr;
    GrHatchNumbData* hatch = nullptr;
    unsigned colour = 0;
};

class DraftViewParameters {
public:
    // Hidden-line modes.
    static constexpr int kHiddenRemoved = 0;
    static constexpr int kHiddenKept = 1;
    static constexpr int kHiddenShown = 2;
    // Flags.
    static constexpr uint8_t kTransitionLines = 0x01;
    static constexpr uint8_t kExploded = 0x02;

    explicit DraftViewParameters(int number) : projection(number) {}
    DraftViewParameters(const DraftViewParameters&) = delete;
    DraftViewParameters& operator=(const DraftViewParameters&) = delete;

    // False when the section is in the list already.
    bool AddSectionItem(SectionParameters* section);
    // Takes the section out and destroys it; false when it was not there.
    bool RemoveSection(SectionParameters* section);
    SectionParameters* FindSectionByName(const std::string& name) const;
    // Copies of the sections' cut lines go into the sketch's view.
    void AddCutLinesToSketch(DraftSketch& sketch) const;
    // The accept step of a cut-line input: the sketch's last cut line becomes
    // a new cut of this view, named `name` when it has no designation. False
    // without a cut line, without a designation, or for a designation the
    // view has already.
    bool AddSection(DraftSketch& sketch, const GrHatchNumbData* hatch, unsigned colour, const std::string* name);

    int projection;
    float scale = 1.0f;
    int hidden = kHiddenRemoved;
    uint8_t flags = 0;
    // The view owns its sections.
    PArray<SectionParameters> sections{0, 1, true};
};

class DraftParameters {
public:
    DraftParameters() = default;
    DraftParameters(const DraftParameters&) = delete;
    DraftParameters& operator=(const DraftParameters&) = delete;

    DraftViewParameters* FindView(int number) const;
    DraftViewParameters* SelectView(int number);
    bool UnselectView(int number);
    void UnselectAllViews();
    // The designations of every section of the chosen views, then of the
    // others; new strings owned by the list.
    void GetCutLineNames(PArray<std::string>& names) const;

    PArray<DraftViewParameters> chosen{0, 1, true};
    PArray<DraftViewParameters> other{0, 1, true};
    double marginX = 10.0;
    double marginY = 10.0;
    DraftViewParameters* active = nullptr;
};
