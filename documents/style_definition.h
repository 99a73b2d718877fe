#pragma once
// A document's definition of one of its styles: the style's id in the
// document's container and either its own body (WsStyleDefinition) or the
// name of a style in a style library, whose body is loaded on demand
// (WsStyleLibDefinition).
//
// Stream forms:
//   WsStyleDefinition     id (u16); body (object pointer, WsStyle or derived)
//   WsStyleLibDefinition  library path (stored file name: the old one-text
//                         form below version 0x05400005, else relative and
//                         full name); directory number (i16); number
//                         (double); id (u16). The body is never stored.
// After reading, the flags are clear (a library definition keeps its library
// flag) and the redirect id is null.
#include <cstdint>
#include <memory>
#include <string>

#include "documents/style.h"
#include "documents/style_id.h"

class WsStyleDefinition : public virtual TapeBase {
public:
    // Flag bits.
    enum : uint8_t {
        kTemporary = 0x01,  // added while an operation is tried
        kLibrary = 0x02,    // a WsStyleLibDefinition
        kRedirected = 0x04, // stands for its redirect id
        kBad = 0x08,        // its style is no longer in its library
        kRefreshed = 0x10,  // the library body was (re)loaded since the mark was cleared
        kFlagMask = 0x1F,
    };

    WsStyleDefinition() = default;
    // Takes the body; the kind is given to the id by the container that adds
    // the definition.
    explicit WsStyleDefinition(WsStyle* body, WsStyleId::WsStyleType kind = WsStyleId::wsLocalStyle);
    explicit WsStyleDefinition(TapeInit) {}
    WsStyleDefinition(const WsStyleDefinition& other);
    WsStyleDefinition& operator=(const WsStyleDefinition&) = delete;
    ~WsStyleDefinition() override;

    virtual WsStyleDefinition* Duplicate() const { return new WsStyleDefinition(*this); }
    // The body (the root name is the library kind of the container; plain
    // definitions ignore it).
    virtual WsStyle* GetStyle(const char* rootName);
    virtual void GetName(std::string& out, const char* rootName);
    // Flags, ids and (when both have one) the body.
    virtual void Assign(const WsStyleDefinition& other);
    virtual bool IsNotFullEquivalent(const WsStyleDefinition& other, const char* rootName) const;
    virtual bool IsEquivalent(const WsStyleDefinition& other, const char* rootName) const;

    bool IsLibrary() const { return flags_ & kLibrary; }
    bool IsTemporary() const { return flags_ & kTemporary; }
    bool IsRedirected() const { return flags_ & kRedirected; }
    bool IsBad() const { return flags_ & kBad; }
    bool IsRefreshed() const { return flags_ & kRefreshed; }
    uint8_t GetFlags() const { return flags_; }
    void SetFlag(uint8_t bits, bool on) { flags_ = on ? uint8_t(flags_ | bits) : uint8_t(flags_ & ~bits); }
    // Replaces the flags; a library definition keeps its library flag.
    void SetFlags(uint8_t flags) { flags_ = uint8_t((flags & kFlagMask & ~kLibrary) | (flags_ & kLibrary)); }

    const WsStyleId& GetId() const { return id_; }
    void SetId(const WsStyleId& id) { id_ = id; }
    const WsStyleId& GetRedirectId() const { return redirectId_; }
    void SetRedirectId(const WsStyleId& id) { redirectId_ = id; }
    // The body as it is now, without loading anything.
    WsStyle* Body() const { return body_.get(); }
    // Replaces the body (the definition owns the new one).
    void SetBody(WsStyle* body) { body_.reset(body); }

    static void Read(reader& in, WsStyleDefinition* def);
    static void Write(writer& out, const WsStyleDefinition* def);

protected:
    // The comparisons of the part common to both kinds.
    bool CommonPartDiffers(const WsStyleDefinition& other, const WsStyle* mine, const WsStyle* theirs) const;

    uint8_t flags_ = 0;
    WsStyleId id_ = GetNullId();
    WsStyleId redirectId_ = GetNullId();
    std::unique_ptr<WsStyle> body_;
};

// Why the last load of a library body failed. Kept in memory only.
enum class WsLibLoadFailure : uint8_t {
    none = 0,
    libraryUnavailable, // the library did not open or failed its checks
    styleMissing,       // the library opened but holds no entry for the number
    bodyUnreadable,     // the entry is there, its body could not be read
};

// Reads a library file name as stored with a style definition: the older
// form before the version that stores relative and full names.
std::string ReadStyleLibFileName(reader& in);

// What a library holds for a definition's number.
enum class WsLibLookup : uint8_t { libraryUnavailable, styleFound, styleMissing };

class WsStyleLibDefinition : public WsStyleDefinition {
public:
    WsStyleLibDefinition();
    // The number comes from the body (0.0 without one); stamp 0.
    WsStyleLibDefinition(WsStyle* body, const std::string& path, unsigned dirNumber);
    WsStyleLibDefinition(WsStyle* body, const std::string& path, uint16_t stampLow, uint16_t stampHigh,
                         unsigned dirNumber);
    // The argument must be a library definition: a full copy.
    explicit WsStyleLibDefinition(const WsStyleDefinition& other);
    WsStyleLibDefinition(const WsStyleLibDefinition& other);
    explicit WsStyleLibDefinition(TapeInit t);
    ~WsStyleLibDefinition() override;

    WsStyleDefinition* Duplicate() const override { return new WsStyleLibDefinition(*this); }
    // Loads the body when there is none; null when loading failed.
    WsStyle* GetStyle(const char* rootName) override;
    // The body's name, or else the name recorded in the library entry.
    void GetName(std::string& out, const char* rootName) override;
    void Assign(const WsStyleDefinition& other) override;
    bool IsNotFullEquivalent(const WsStyleDefinition& other, const char* rootName) const override;
    bool IsEquivalent(const WsStyleDefinition& other, const char* rootName) const override;

    // Opens the library without messages: does it hold the number?
    virtual bool IsFindStyleInLib(const char* rootName);
    virtual void LoadStyleBody(const char* rootName);
    virtual void RefreshStyleBody(const char* rootName);
    // A hook for derived definitions, called when a load fails.
    virtual void StyleBodyNotFound() {}
    virtual void FreeStyleBody() { body_.reset(); }
    // There is a body and the library entry still carries this stamp.
    virtual bool Accordance(const char* rootName);

    // IsFindStyleInLib telling a library that did not open from one that has
    // no entry for the number.
    WsLibLookup LookupStyleInLib(const char* rootName);
    // Why the last load failed (none after a successful one).
    WsLibLoadFailure LoadFailure() const { return loadFailure_; }

    void SetPath(const char* path);
    const std::string& GetPath() const { return path_; }
    double GetNumber() const { return number_; }
    unsigned GetDirNumber() const { return dirNumber_; }
    uint16_t GetStampLow() const { return stampLow_; }
    uint16_t GetStampHigh() const { return stampHigh_; }
    uint32_t GetStamp() const;

    static void Read(reader& in, WsStyleLibDefinition* def);
    static void Write(writer& out, const WsStyleLibDefinition* def);

    // Users of a shared definition (WsMultiDefContainer) minus one; -1 when
    // nobody holds it.
    int32_t useCount = -1;
    // Users still to be told about a reload (WsStyleDefinitionContainer::Shake).
    int32_t refreshCountdown = -1;

private:
    void CopyLibraryPart(const WsStyleLibDefinition& other);

    double number_ = 0.0;
    std::string path_;
    unsigned dirNumber_ = 0;
    uint16_t stampLow_ = 0;
    uint16_t stampHigh_ = 0;
    WsLibLoadFailure loadFailure_ = WsLibLoadFailure::none;
};
