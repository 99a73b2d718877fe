#pragma once

// The script of predraft-host: the answers of the options dialog and the cut
// lines drawn, standing in for the user (main.cpp gives the words).

#include <istream>
#include <string>
#include <vector>

#include "geometry/curves/mb_cart_point.h"
#include "predraft/make_predraft.h"

struct ViewChoice {
    int projection = 0;
    float scale = 1.0f;
    int hidden = DraftViewParameters::kHiddenRemoved;
    uint8_t flags = 0;
};

// One answer of the options dialog with what the user set before it.
struct Round {
    std::vector<ViewChoice> views;
    bool margins = false;
    double marginX = 0, marginY = 0;
    int result = 2; // 1 "Создать", 130 "&Добавить", 2 "Отмена"
    int addOn = 0;
    bool section = false;
    bool hatched = false;
    double step = 0, angle = 0;
    std::vector<MbCartPoint> cutLine;
    std::string cutName;
};

// The rounds of a script; false with a message naming the file and line.
bool ParseScript(std::istream& in, const std::string& file, std::vector<Round>& rounds, std::string& error);
