#pragma once
// Style banks turn a WsStyleId into a style body. The base bank knows the
// option styles (bodies indexed by number, installed by the concrete bank or
// its users) and the document's local definitions; the concrete banks of the
// drawing and text libraries add their built-in and hidden styles and their
// default style.
//
// Every source is borrowed: the bank frees nothing. Callers that work on
// another document's styles swap the sources with the setters, keep the
// previous values they return, and put them back afterwards.
#include "documents/style_container.h"

class AbstractFrgContainer;

class WsStylesBank {
public:
    WsStylesBank() = default;
    WsStylesBank(const WsStylesBank&) = delete;
    WsStylesBank& operator=(const WsStylesBank&) = delete;
    virtual ~WsStylesBank() = default;

    virtual WsStyleDefinitionContainer* GetLocalStyles() const { return local_; }
    // Stores a container other than the current one; returns the previous.
    virtual WsStyleDefinitionContainer* SetLocalStyles(WsStyleDefinitionContainer* local);
    // Asks the user what to do about a missing style; the base shows nothing
    // and answers 7 ("No").
    virtual int MessageBoxNotFindStyle(const char* styleName);
    // The body of an id, the default style when no source resolves it.
    virtual WsStyle* GetStyle(const WsStyleId& id);
    virtual WsStyle* GetDefStyle() = 0;

    PArray<WsStyle>* SetOptionsStyles(PArray<WsStyle>* styles);
    PArray<WsStyle>* GetOptionsStyles() const { return options_; }
    AbstractFrgContainer* SetFrgContainer(AbstractFrgContainer* container);
    AbstractFrgContainer* GetFrgContainer() const { return fragments_; }

    // Follows local definitions to the id that finally stands for the style;
    // the null id when the chain ends nowhere or comes back on itself.
    WsStyleId GetUserId(const WsStyleId& id) const;
    // The body of a local definition, else the default style.
    WsStyle* GetUserStyle(const WsStyleId& id);

private:
    WsStyle* OptionStyle(const WsStyleId& id);
    WsStyleDefinition* FindLocal(const WsStyleId& id) const;

    PArray<WsStyle>* options_ = nullptr;
    WsStyleDefinitionContainer* local_ = nullptr;
    AbstractFrgContainer* fragments_ = nullptr;
};
