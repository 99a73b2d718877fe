#pragma once
// Test helpers of the dimensions: drawing options set for the length of a
// test, a fits library written into a scratch folder, and the texts of a
// dimension line's parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/dimensions/dimension.h"
#include "drawing/dimensions/fits.h"
#include "drawing/model/doc_options.h"
#include "tests/support/temp_dir.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_text.h"

namespace dim_test {

// Sets one drawing option and restores it afterwards.
template <class Item, class T>
class OptionScope {
public:
    OptionScope(Item DocDrawOpt::*item, T value) : item_(item), saved_((GrDocOpt::Current()->*item).value) {
        GrDocOpt::Current()->*item_ = value;
    }
    ~OptionScope() { GrDocOpt::Current()->*item_ = saved_; }

private:
    Item DocDrawOpt::*item_;
    T saved_;
};
using IntOption = OptionScope<ItPrj_<int>, int>;
using FloatOption = OptionScope<ItPrj_<float>, float>;
using BoolOption = OptionScope<ItBOOLPrj, int>;

// The library maker's ISO 286 table and a designation whose deviations are
// both 0 (group 1 list 2).
std::vector<QualityEntry> IsoFits();

// A library in a scratch folder that the bank reads for the length of a test.
class FitsLibrary {
public:
    explicit FitsLibrary(const std::vector<QualityEntry>& fits = IsoFits(), unsigned char version = '2');
    ~FitsLibrary();
    std::string path;

private:
    z5test::TempDir dir_;
};

// Sets the text's extent to a box of width w and height 3.
inline void TextWidth(MdBaseDimension& d, float w) {
    TeTextFrame& f = *d.text.GetText()->frames[0];
    f.left = 0;
    f.right = w;
    f.top = 3;
    f.bottom = 0;
}

inline std::string Text(const TeBaseElmTextLine* e) { return e ? e->text : std::string("<none>"); }

} // namespace dim_test
