/*
 * Manages a document's style definitions, which either own their body or refer to a library style
 * whose body is fetched on demand. For a library definition, path, directory number and style
 * number identify the source; GetStyle goes through LoadStyleBody, which caches the body and
 * records stamp, flags and failure reason. The const comparisons take the same route, so they too
 * can change those fields. RefreshStyleBody drops the cache before loading, while Accordance
 * checks the remembered stamp against the library's present one.
 */
#include "documents/style_definition.h"

#include <cmath>

#include "documents/libwst/lib_style.h"
#include "documents/smart_file_name.h"
#include "storage/ios.h"

IMP_PERSISTENT_CLASS(WsStyleDefinition);
IMP_PERSISTENT_CLASS(WsStyleLibDefinition);

namespace {

// Stored library paths take the current form (relative and full name) from
// this version on.
constexpr uint32_t kNewFileNameVersion = 0x05400005;

} // namespace

std::string ReadStyleLibFileName(reader& in) {
    // A stream of version 0x05400004 still takes the old branch; 0x05400005 is the first to take
    // the new one.
    return in.version() < kNewFileNameVersion
               ? OpSmartFileName::GetReadAndCheckedOldStringFileName(in, OpSmartFileName::kSearchOrder, true)
               : OpSmartFileName::GetReadAndCheckedStringFileName(in, OpSmartFileName::kSearchOrder, true);
}

namespace {

// Numbers that differ by 2^-23 or more name different library styles.
bool DifferentLibNumber(double a, double b) { return std::fabs(a - b) >= WsStyle::kNumberTolerance; }

// Comparisons of definitions load library bodies on demand. Loading fills a
// cache and does not change what the definition stands for, so the const
// comparisons may do it.
WsStyle* LoadedBody(const WsStyleDefinition& def, const char* rootName) {
    // GetStyle is virtual: a plain definition hands back its body, while a library one may load it
    // and, on failure, becomes redirected to the null id. The definition keeps ownership of the
    // result.
    return const_cast<WsStyleDefinition&>(def).GetStyle(rootName);
}

} // namespace

// ---------------------------------------------------------------------------
// WsStyleDefinition

WsStyleDefinition::WsStyleDefinition(WsStyle* body, WsStyleId::WsStyleType) : body_(body) {}

// The body is duplicated, so each definition owns its own and later edits to one do not reach the
// other.
WsStyleDefinition::WsStyleDefinition(const WsStyleDefinition& other)
    : TapeBase(other), flags_(other.flags_), id_(other.id_), redirectId_(other.redirectId_),
      body_(other.body_ ? other.body_->Duplicate() : nullptr) {}

WsStyleDefinition::~WsStyleDefinition() = default;

WsStyle* WsStyleDefinition::GetStyle(const char*) { return body_.get(); }

void WsStyleDefinition::GetName(std::string& out, const char*) { out = body_ ? body_->name : std::string(); }

void WsStyleDefinition::Assign(const WsStyleDefinition& other) {
    // If only one side has a body, this step is skipped and the present body, or its absence,
    // stays as it was.
    if (body_ && other.body_) body_->Assign(*other.body_);
    flags_ = other.flags_ & kFlagMask;
    id_ = other.id_;
    redirectId_ = other.redirectId_;
}

bool WsStyleDefinition::CommonPartDiffers(const WsStyleDefinition& other, const WsStyle* mine,
                                          const WsStyle* theirs) const {
    // A missing body counts as a difference. The mask 0x0F leaves out kRefreshed, so flags 0x12
    // and 0x02 compare equal: their XOR is 0x10, which masks to 0. Ids are compared by number
    // only, without their kind.
    return !mine || !theirs || *mine != *theirs || ((flags_ ^ other.flags_) & 0x0F) != 0 ||
           id_.GetNumber() != other.id_.GetNumber() ||
           redirectId_.GetNumber() != other.redirectId_.GetNumber();
}

bool WsStyleDefinition::IsNotFullEquivalent(const WsStyleDefinition& other, const char*) const {
    if (other.IsLibrary()) return true;
    return CommonPartDiffers(other, body_.get(), other.body_.get());
}

bool WsStyleDefinition::IsEquivalent(const WsStyleDefinition& other, const char*) const {
    if (other.IsLibrary() || !body_ || !other.body_) return false;
    // Looser than IsNotFullEquivalent: ids and the temporary and redirected flags do not matter
    // here.
    return body_->IsEquivalentData(*other.body_) && ((flags_ ^ other.flags_) & (kLibrary | kBad)) == 0;
}

void WsStyleDefinition::Read(reader& in, WsStyleDefinition* def) {
    in >> def->id_;
    def->body_.reset(in.readPointer<WsStyle>(true));
    def->flags_ = 0;
    def->redirectId_ = GetNullId();
}

void WsStyleDefinition::Write(writer& out, const WsStyleDefinition* def) {
    // The order id, then body must match Read.
    out << def->id_;
    out.writeObjectPointer(def->body_.get());
}

// ---------------------------------------------------------------------------
// WsStyleLibDefinition

WsStyleLibDefinition::WsStyleLibDefinition() { flags_ = kLibrary; }

WsStyleLibDefinition::WsStyleLibDefinition(WsStyle* body, const std::string& path, unsigned dirNumber)
    : WsStyleLibDefinition(body, path, 0, 0, dirNumber) {}

// The base already owns the body when number_ is initialised, but the raw pointer still refers to
// the same live object, so its number can be read.
WsStyleLibDefinition::WsStyleLibDefinition(WsStyle* body, const std::string& path, uint16_t stampLow,
                                           uint16_t stampHigh, unsigned dirNumber)
    : WsStyleDefinition(body), number_(body ? body->number : 0.0), path_(path), dirNumber_(dirNumber),
      stampLow_(stampLow), stampHigh_(stampHigh) {
    flags_ = kLibrary;
}

WsStyleLibDefinition::WsStyleLibDefinition(const WsStyleDefinition& other) : WsStyleDefinition(other) {
    flags_ = uint8_t((flags_ | kLibrary) & ~kRefreshed);
    // The base copy took flags, ids and body only. Assign, which resolves to this class's version
    // while its constructor runs, brings over path, number and stamp.
    Assign(other);
}

// TapeBase is a virtual base, so the most derived constructor must initialise it; the initialiser
// in WsStyleDefinition's copy constructor is ignored here.
WsStyleLibDefinition::WsStyleLibDefinition(const WsStyleLibDefinition& other)
    : TapeBase(other), WsStyleDefinition(other) {
    // Like every constructor, the copy starts without the refreshed mark.
    flags_ = uint8_t((flags_ | kLibrary) & ~kRefreshed);
    CopyLibraryPart(other);
}

WsStyleLibDefinition::WsStyleLibDefinition(TapeInit t) : WsStyleDefinition(t) { flags_ = kLibrary; }

WsStyleLibDefinition::~WsStyleLibDefinition() = default;

// Copies the user counts along with the reference, so a copy starts from the source's counts and
// not from -1. Body, flags and ids are left to the callers.
void WsStyleLibDefinition::CopyLibraryPart(const WsStyleLibDefinition& other) {
    useCount = other.useCount;
    refreshCountdown = other.refreshCountdown;
    number_ = other.number_;
    path_ = other.path_;
    dirNumber_ = other.dirNumber_;
    stampLow_ = other.stampLow_;
    stampHigh_ = other.stampHigh_;
    loadFailure_ = other.loadFailure_;
}

uint32_t WsStyleLibDefinition::GetStamp() const { return StyleFileEntry::StampValue(stampLow_, stampHigh_); }

WsStyle* WsStyleLibDefinition::GetStyle(const char* rootName) {
    LoadStyleBody(rootName);
    return body_.get();
}

void WsStyleLibDefinition::GetName(std::string& out, const char* rootName) {
    out.clear();
    if (body_) {
        out = body_->name;
        return;
    }
    // Reads the name without loading the body, so flags, stamp and failure reason stay untouched.
    // The name stays empty when the library does not open.
    if (auto lib = OpenStyleLibrary(path_, rootName, dirNumber_))
        if (StyleFileEntry* part = lib->StylePart(lib->FindEntry(number_, dirNumber_))) out = part->styleName;
}

void WsStyleLibDefinition::Assign(const WsStyleDefinition& other) {
    const auto* lib = dynamic_cast<const WsStyleLibDefinition*>(&other);
    if (!lib) {
        WsStyleDefinition::Assign(other);
        return;
    }
    // Stamps are only weighed within one style, so path and number must both agree. An equal stamp
    // still goes through, and a different style is taken whatever its stamp.
    bool sameStyle =
        FileNameCompare(path_.c_str(), lib->path_.c_str()) && !DifferentLibNumber(number_, lib->number_);
    // The same library style in an older version changes nothing.
    if (sameStyle && lib->GetStamp() < GetStamp()) return;
    CopyLibraryPart(*lib);
    // The base Assign leaves the body alone unless both sides have one. Without this reset, the
    // former style's body would stay under the new number; now the next GetStyle loads the right
    // one.
    if (!lib->body_) body_.reset();
    WsStyleDefinition::Assign(other);
}

bool WsStyleLibDefinition::IsNotFullEquivalent(const WsStyleDefinition& other, const char* rootName) const {
    const auto* lib = dynamic_cast<const WsStyleLibDefinition*>(&other);
    if (!lib) return true;
    // Loading must precede CommonPartDiffers, because a load can change kRedirected, one of the
    // flag bits compared there.
    WsStyle* mine = LoadedBody(*this, rootName);
    WsStyle* theirs = LoadedBody(other, rootName);
    // IsEquivalent also returns false when a body cannot be loaded, so the two methods are not
    // negations of each other.
    if (!mine || !theirs) return false;
    if (!SameStyleNumber(number_, lib->number_) || path_ != lib->path_ || dirNumber_ != lib->dirNumber_ ||
        useCount != lib->useCount)
        return true;
    return CommonPartDiffers(other, mine, theirs);
}

bool WsStyleLibDefinition::IsEquivalent(const WsStyleDefinition& other, const char* rootName) const {
    const auto* lib = dynamic_cast<const WsStyleLibDefinition*>(&other);
    if (!lib) return false;
    WsStyle* mine = LoadedBody(*this, rootName);
    WsStyle* theirs = LoadedBody(other, rootName);
    if (DifferentLibNumber(number_, lib->number_) || path_ != lib->path_ || dirNumber_ != lib->dirNumber_)
        return false;
    return mine && theirs && mine->IsEquivalentData(*theirs) &&
           ((flags_ ^ other.GetFlags()) & (kLibrary | kBad)) == 0;
}

WsLibLookup WsStyleLibDefinition::LookupStyleInLib(const char* rootName) {
    // Leaves the cached body and the last failure reason alone, unlike LoadStyleBody.
    auto lib = OpenStyleLibrary(path_, rootName, dirNumber_);
    if (!lib) return WsLibLookup::libraryUnavailable;
    return lib->IsFindStyle(number_, dirNumber_) ? WsLibLookup::styleFound : WsLibLookup::styleMissing;
}

bool WsStyleLibDefinition::IsFindStyleInLib(const char* rootName) {
    return LookupStyleInLib(rootName) == WsLibLookup::styleFound;
}

void WsStyleLibDefinition::LoadStyleBody(const char* rootName) {
    // With a body present nothing is opened, and stamp, flags and failure reason keep their
    // values.
    if (body_) return;
    WsLibLoadFailure failure = WsLibLoadFailure::libraryUnavailable;
    if (auto lib = OpenStyleLibrary(path_, rootName, dirNumber_)) {
        body_ = lib->Find(number_, dirNumber_);
        Entry* entry = lib->FindEntry(number_, dirNumber_);
        if (body_) {
            // Remembers the stamp of the entry the body came from, which Accordance later compares
            // with the library.
            if (StyleFileEntry* part = lib->StylePart(entry)) {
                stampLow_ = part->stampLow;
                stampHigh_ = part->stampHigh;
            }
            flags_ = uint8_t((flags_ & ~kRedirected) | kRefreshed);
            failure = WsLibLoadFailure::none;
        } else {
            // An entry without a body means the read failed; no entry means the number is unknown
            // to the library.
            failure = entry ? WsLibLoadFailure::bodyUnreadable : WsLibLoadFailure::styleMissing;
        }
    }
    loadFailure_ = failure;
    if (!body_) {
        // After a failed load the definition stands for no style. The hook runs last, so an
        // override already sees the flag, the null redirect id and the failure reason.
        redirectId_ = GetNullId();
        flags_ |= kRedirected;
        StyleBodyNotFound();
    }
}

void WsStyleLibDefinition::RefreshStyleBody(const char* rootName) {
    // Without this reset LoadStyleBody would return at once and keep the old body.
    body_.reset();
    LoadStyleBody(rootName);
    flags_ |= kRefreshed;
}

bool WsStyleLibDefinition::Accordance(const char* rootName) {
    if (!body_) return false;
    auto lib = OpenStyleLibrary(path_, rootName, dirNumber_);
    if (!lib) return false;
    Entry* entry = lib->FindEntry(number_, dirNumber_);
    if (!entry) return false;
    // An entry without the style part carries no stamp: stamp 0.
    StyleFileEntry* part = lib->StylePart(entry);
    uint16_t low = part ? part->stampLow : 0;
    uint16_t high = part ? part->stampHigh : 0;
    // Tests equality, not order: a library holding an older stamp is out of accord too.
    return low == stampLow_ && high == stampHigh_;
}

void WsStyleLibDefinition::SetPath(const char* path) {
    path_ = path ? path : "";
    // The cached body belongs to the former path. The number stays, so the next GetStyle looks up
    // the same number in the new library.
    FreeStyleBody();
}

void WsStyleLibDefinition::Read(reader& in, WsStyleLibDefinition* def) {
    def->path_ = ReadStyleLibFileName(in);
    short dir = 0;
    in >> dir;
    // Widened through int to keep the sign: a stored -1 becomes the largest unsigned value, and
    // the cast to short in Write turns it back into -1.
    def->dirNumber_ = unsigned(int(dir));
    in >> def->number_ >> def->id_;
    def->flags_ = kLibrary;
    def->redirectId_ = GetNullId();
    def->body_.reset();
    def->useCount = def->refreshCountdown = -1;
    // The stamp is not in the stream; it stays 0 until a load copies it from the library entry.
    def->stampLow_ = def->stampHigh_ = 0;
    def->loadFailure_ = WsLibLoadFailure::none;
}

void WsStyleLibDefinition::Write(writer& out, const WsStyleLibDefinition* def) {
    out << OpSmartFileName(def->path_);
    out << short(def->dirNumber_) << def->number_ << def->id_;
}
