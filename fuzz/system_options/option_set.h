#pragma once
// An option set with an item of every stream form, the style collections
// item among them: the option-catalog harness reads it, the seed writer
// saves it.
#include "documents/style_container.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

namespace fuzz {

struct OptionSet : ItOptionContainer {
    OptionSet()
        : ItOptionContainer(8), atRoot(0u, 7u, 0u, false, nullptr),
          number(20011u, 20088u, 0u, false, nullptr), named("Project", 5u, 0u, false, nullptr),
          text(20011u, 20089u, 0u, false, nullptr), flag(20011u, 20090u, 0u, false, nullptr),
          colour(20013u, 20080u, 0u, false, nullptr), real(20013u, 20081u, 0u, false, nullptr),
          collections(20014u, 20001u, 0u, false, nullptr) {}
    ItCfg_<int> atRoot;
    ItCfg_<int> number;
    ItCfg_<int> named;
    ItStringCfg text;
    ItBOOLCfg flag;
    ItCfg_<unsigned long> colour;
    ItCfg_<float> real;
    WsStyleCollections collections;
    EndContainer end;
};

} // namespace fuzz
