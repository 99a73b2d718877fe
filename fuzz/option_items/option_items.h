#pragma once
// One option item of each kind that reads a form of its own from an option
// catalog (a pen, a file name, the form library's name, a text style, the
// additional sheets, texts, numbers): the option-item harness reads them, the
// seed writer saves them.
#include "drawing/model/env_options.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "system/screen_options.h"
#include "text/documents/te_opt_styles.h"

namespace fuzz {

struct OptionItems : ItOptionContainer {
    OptionItems()
        : ItOptionContainer(9), pen(20013u, 20082u, 0u, false, nullptr),
          fileName(20011u, 20091u, 0u, false, nullptr, NameLibPrj::kDefaultName),
          library(20011u, 20092u, 0u, false, nullptr), style(20011u, 20093u, 0u, false, nullptr),
          forms(20011u, 20094u, 0u, false, nullptr), text(20011u, 20095u, 0u, false, nullptr),
          projectText(20011u, 20096u, 0u, false, nullptr), number(20011u, 20097u, 0u, false, nullptr),
          real(20011u, 20098u, 0u, false, nullptr) {}

    // Each item in a fixed order, so that an input can start at any of them.
    ItConfigItem* Item(int i) {
        ItConfigItem* items[] = {&pen,  &fileName,    &library, &style, &forms,
                                 &text, &projectText, &number,  &real};
        return items[i % kCount];
    }
    static constexpr int kCount = 9;

    GrPenCfg pen;
    ItFileNameCfg fileName;
    NameLibPrj library;
    TeStylePrj style;
    AddFormArrayPrj forms;
    ItStringCfg text;
    ItStringPrj projectText;
    ItPrj_<int> number;
    ItCfg_<float> real;
    EndContainer end;
};

} // namespace fuzz
