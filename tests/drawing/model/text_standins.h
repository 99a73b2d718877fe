#pragma once
// Stand-ins for the text library's option items, which the document drawing
// options reach through DocTextServices: a text style item named from its
// default text, with a font name and the own-font flag, and the common font.
#include <sstream>
#include <string>

#include "drawing/model/doc_options.h"
#include "storage/stream.h"

namespace model_test {

// A text style item: a style named from its default text, a font name and
// the own-font flag. Stream form: the style part, the font name, the flag.
class StandInStyle : public DocTextStyleItem {
public:
    StandInStyle() = default;
    WsStyle& Style() override { return style; }
    bool OwnFont() const override { return own; }
    void SetOwnFont(bool o) override { own = savedOwn = o; }
    std::string FontName() const override { return font; }
    bool SameStyle(const DocTextStyleItem& other) const override {
        const auto& o = static_cast<const StandInStyle&>(other);
        return style.name == o.style.name && font == o.font;
    }
    void Read(reader& in) override {
        WsStyle::Read(in, &style);
        in >> font >> own;
        savedOwn = own;
    }
    void Write(writer& out) override {
        WsStyle::Write(out, &style);
        out << font << own;
    }

    WsStyle style;
    std::string font = "GOST type A";
    bool own = false, savedOwn = false;
};

class StandInCommon : public DocCommonTextProperty {
public:
    std::string FontName() const override { return font; }
    void SimpleRead(reader& in) override { in >> font; }
    void SimpleWrite(writer& out) override { out << font; }
    std::string font = "GOST type A";
};

class StandInServices : public DocTextServices {
public:
    DocTextStyleItem* CreateStyle(unsigned, unsigned, unsigned defaultId, bool,
                                  plat::HINSTANCE module) override {
        auto* s = new StandInStyle();
        char text[256] = {};
        plat::LoadString(module, defaultId, text, int(sizeof text));
        std::istringstream words(text);
        std::string h, step, f1, f2, name;
        words >> h >> step >> f1 >> f2;
        std::getline(words, name, '_');
        s->style.name = name.substr(name.find_first_not_of(' '));
        return s;
    }
    DocTextStyleItem* CopyStyle(const DocTextStyleItem& base) override {
        return new StandInStyle(static_cast<const StandInStyle&>(base));
    }
    DocCommonTextProperty* CreateCommon(unsigned short, unsigned short) override {
        return new StandInCommon();
    }
    DocCommonTextProperty* CopyCommon(Catalog*, const DocCommonTextProperty& base) override {
        return new StandInCommon(static_cast<const StandInCommon&>(base));
    }
};

} // namespace model_test
