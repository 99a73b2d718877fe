/*
 * Builds the texts that the editing tests work on: strings become a source text, which is loaded
 * into an edit text, and small helpers read widths and characters back.
 */
#include "tests/text/documents/edit_fixture.h"

#include "text/engine/te_line.h"

namespace tdtest {

std::unique_ptr<TeEditTxt> EditTest::Edit(const std::vector<std::string>& strings, uint8_t flags, float w,
                                          float h) {
    auto source = MakeText(strings);
    source->flags = flags;
    *source->frames[0] = {0.0f, 0.0f, w, -h, -1};
    auto t = std::make_unique<TeEditTxt>(source.get(), nullptr, 1.0f);
    t->LoadData();
    // The source is destroyed on return, so the pointer kept to it must go.
    t->sourceText = nullptr;
    return t;
}

float EditTest::A() {
    auto t = MakeText({"a"});
    return Advance(*t->lines[0]);
}

std::vector<std::string> EditTest::Texts(const TeEditTxt& t) {
    std::vector<std::string> out;
    for (const TeTextLine* l : t.lines) {
        std::string s = l->text;
        for (char& c : s)
            if (c == '\x02') c = '_';
        out.push_back(s);
    }
    return out;
}

} // namespace tdtest
