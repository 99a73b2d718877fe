/*
 * Turns option items into text and back and keeps that text in the ini file, or in the registry
 * for keys the ini file lacks or marks as aliases. Loading fetches the stored text into a buffer
 * shared by the process, copies it into the item and parses it, with the default text standing in
 * when nothing is stored. Saving goes the other way and touches only items marked as modified.
 * Where a value was looked up decides where it is saved, through a flag set during loading. The
 * ini path, the registry branch and the success flags are process-wide, so one failed write stops
 * the later ones. The parsers and formatters further down convert single values and number lists.
 */
#include "system/opt_item.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/registry/config_dir.h"
#include "platform/registry/nocase.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/resources/version.h"
#include "platform/ui/sysparams.h"
#include "system/opt_container.h"
#include "system/opt_support.h"
#include "system/module01.h"
#include "system/sys_utils.h"

const char* const ItOptionItem::NAME_INI_FILE = "z5view.ini";
// Empty means not looked up yet; both the reading and the writing side fill it on first use.
char ItOptionItem::iniFileName[ItOptionItem::kPathSize];
char ItOptionItem::registryBaseKey[128];
// Shared by all items: the next load overwrites it, so LoadStrict copies the text into the item
// before parsing.
char ItOptionItem::convertBuffer[ItOptionItem::kConvertSize];
bool ItOptionItem::iniOpenSuccess = true;
bool ItOptionItem::iniWriteSuccess = true;

namespace {

// Passed as the default of the ini lookup, so a missing key and a key that holds this very text
// come back alike, and both lead to the registry.
constexpr const char* kAliasMarker = "%%Alias%%";
constexpr const char* kRegistryBranch = "SOFTWARE\\ORVEX\\Zorven Viewer\\";

// The ini file is looked for in the per-user configuration folder, then in
// the program's folder; never in the current folder or along the PATH, where
// a planted file would redirect every folder and file the options name.
std::string FindIniFile() {
    namespace fs = std::filesystem;
    // The error code overload keeps an unreadable folder from throwing; it merely counts as no
    // file there.
    std::error_code ec;
    for (const std::string& dir : {plat::UserConfigDir(), optsupport::ProgramFolder()}) {
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / ItOptionItem::NAME_INI_FILE;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

// Copies a text into a fixed buffer; a text that does not fit leaves it empty.
template <size_t N>
void SetBuffer(char (&buffer)[N], const std::string& text) {
    // Strictly less, because the terminating zero needs a place too. Callers take an empty buffer
    // as "no name", so a cut path is never used.
    if (text.size() < N)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    else
        buffer[0] = '\0';
}

// The registry key of a section below the version branch: one backslash
// between the two, whichever of them supplies it.
std::string SectionKey(const char* section) {
    // With a base ending in "5.11", both "Paths" and "\Paths" give "5.11\Paths".
    std::string base = ItOptionItem::registryBaseKey;
    if (!base.empty() && base.back() == '\\' && *section == '\\')
        ++section;
    else if (!base.empty() && base.back() != '\\' && *section != '\\')
        base += '\\';
    return base + section;
}

// Reads one number of a colour text; false when the token holds none.
bool ReadColorToken(const char* token, long& out) {
    // The prefix picks the base as in C: "0x1F" is 31, "017" is 15, and a lone "0" stays decimal.
    // "08" fails, since no octal digit follows the zero. Text after the digits is ignored.
    int base = 10;
    const char* digits = token;
    if (token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        digits = token + 2;
    } else if (token[0] == '0' && token[1] != '\0') {
        base = 8;
        digits = token + 1;
    }
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(digits, &end, base);
    if (end == digits) return false;
    out = v;
    return true;
}

} // namespace

// --- construction -----------------------------------------------------------

ItOptionItem::ItOptionItem(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance)
    : flags_(loadAtStart ? kLoadAtStart : 0), section_(section), key_(key), default_(def),
      instance_(instance) {
    JoinCurrentContainer();
}

ItOptionItem::ItOptionItem(plat::HINSTANCE instance, TResId section, TResId key, TResId def, bool loadAtStart)
    : ItOptionItem(section, key, def, loadAtStart, instance) {}

// Only the low five flag bits are carried over. The copy joins the container under construction
// now, not the one that holds the source.
ItOptionItem::ItOptionItem(const ItOptionItem& other)
    : flags_(other.flags_ & 0x1F), section_(other.section_), key_(other.key_), default_(other.default_),
      instance_(other.instance_), text_(other.text_), hasText_(other.hasText_) {
    JoinCurrentContainer();
}

// Assignment leaves container membership alone: the item stays in the list it joined when
// constructed.
ItOptionItem& ItOptionItem::operator=(const ItOptionItem& other) {
    if (this != &other) {
        section_ = other.section_;
        key_ = other.key_;
        default_ = other.default_;
        instance_ = other.instance_;
        text_ = other.text_;
        hasText_ = other.hasText_;
        flags_ = other.flags_ & 0x1F;
    }
    return *this;
}

ItOptionItem::~ItOptionItem() = default;

void ItOptionItem::JoinCurrentContainer() {
    if (ItOptionContainerCloser::currentContainer) ItOptionContainerCloser::currentContainer->AddItem(this);
}

void ItOptionItem::SetText(const char* text) {
    // Keeps a null text apart from an empty one, since text_ is "" in both cases.
    hasText_ = text != nullptr;
    text_ = text ? text : "";
}

void ItOptionItem::SetText(const std::string& text) {
    hasText_ = true;
    text_ = text;
}

const char* ItOptionItem::SectionText() const { return optsupport::ResText(section_, instance_); }

const char* ItOptionItem::KeyText() const { return optsupport::ResText(key_, instance_); }

const char* ItOptionItem::DefaultText() const {
    // Without a default id the result is null, so parsers reached through GetDefaultValue must
    // accept a null text.
    return default_.Raw() ? optsupport::ResText(default_, instance_) : nullptr;
}

// --- loading and saving -----------------------------------------------------

void ItOptionItem::Load() {
    LoadStrict();
    flags_ |= kLoaded;
}

void ItOptionItem::LoadStart() {
    if (flags_ & kLoadAtStart) LoadStrict();
}

void ItOptionItem::Save() { SaveStop(); }

void ItOptionItem::GetDefaultValue() {
    SetText(DefaultText());
    Parse();
    flags_ |= kDefault;
}

// An empty ini value yields 0 from the lookup and so gets the default, while an empty registry
// string counts as found and is kept. The default mark is cleared first so that it reflects this
// load alone.
void ItOptionItem::LoadStrict() {
    flags_ &= ~kDefault;
    if (GetOptionString(section_, key_, default_)) {
        SetText(convertBuffer);
        Parse();
    } else {
        GetDefaultValue();
    }
    flags_ |= kLoaded;
}

void ItOptionItem::SaveStop() {
    // Unmodified items are skipped, so defaults that were merely loaded are not written into the
    // file.
    if (flags_ & kModified) {
        MakeStr();
        WriteOptionString(section_, key_, GetText());
        flags_ |= kLoaded;
    }
    flags_ &= ~kModified;
}

bool ItOptionItem::GetOptionString(TResId section, TResId key, TResId) {
    // The two texts may share the ring of resource texts: copy the section.
    const char* s = optsupport::ResText(section, instance_);
    std::string sectionText = s ? s : "";
    const char* k = optsupport::ResText(key, instance_);
    return GetProfileStringA(sectionText.c_str(), k, convertBuffer, kConvertSize, this) != 0;
}

void ItOptionItem::CreateRegBaseKey() {
    if (registryBaseKey[0]) return;
    // The product version of this library's version block names the branch.
    unsigned major = 5, minor = 11;
    std::string file = plat::ModuleFileName(Z5View01Instance());
    uint32_t size = file.empty() ? 0 : plat::GetFileVersionInfoSize(file.c_str());
    if (size) {
        std::string block(size, '\0');
        const void* value = nullptr;
        unsigned length = 0;
        if (plat::GetFileVersionInfo(file.c_str(), size, block.data()) &&
            plat::VerQueryValue(block.data(), "\\", &value, &length) &&
            length >= sizeof(plat::FixedFileInfo)) {
            plat::FixedFileInfo info;
            // Copied out because the pointer leads into a byte buffer. The high word is the major
            // number and the low word the minor: 0x0005000B gives "5.11", the same branch as the
            // preset values used when no version block can be read.
            std::memcpy(&info, value, sizeof info);
            major = info.productVersionMS >> 16;
            minor = info.productVersionMS & 0xFFFF;
        }
    }
    char version[32];
    std::snprintf(version, sizeof version, "%u.%u", major, minor);
    SetBuffer(registryBaseKey, std::string(kRegistryBranch) + version);
}

unsigned ItOptionItem::GetProfileStringA(const char* section, const char* key, char* buffer, unsigned size,
                                         ItOptionItem* item) {
    if (!iniFileName[0] && iniOpenSuccess) {
        SetBuffer(iniFileName, FindIniFile());
        // A failed search is remembered, so later reads return at once and items take their
        // defaults without searching the folders again.
        iniOpenSuccess = iniFileName[0] != '\0';
    }
    if (!iniOpenSuccess || IsEmptyText(section) || IsEmptyText(key) || !buffer || size == 0) return 0;
    unsigned n = plat::GetPrivateProfileString(section, key, kAliasMarker, buffer, size, iniFileName);
    if (n == 0 || !plat::EqualNoCase(buffer, kAliasMarker)) return n;

    // The key is missing or marked as an alias: the registry holds it.
    buffer[0] = '\0';
    // Set before the registry is tried, so an item found in neither place is also saved to the
    // registry later.
    if (item) item->flags_ |= kFromRegistry;
    CreateRegBaseKey();
    plat::RegKey regKey;
    if (plat::RegKey::Open(plat::RegRoot::LocalMachine, SectionKey(section), regKey) != plat::RegOk) return 0;
    plat::RegType type = plat::RegNone;
    // Goes in as the room in the buffer.
    uint32_t bytes = size;
    if (regKey.QueryValue(key, &type, buffer, &bytes) != plat::RegOk || type != plat::RegString) {
        // A value of another type may already have filled the buffer.
        buffer[0] = '\0';
        return 0;
    }
    // Here 1 means found, not a length; GetOptionString tests only for nonzero.
    return 1;
}

void ItOptionItem::WriteOptionString(TResId section, TResId key, const char* text) {
    if (!iniWriteSuccess) return;
    if (!iniFileName[0]) {
        SetBuffer(iniFileName, FindIniFile());
        // Not found: the first write creates it in the per-user folder.
        if (!iniFileName[0]) SetBuffer(iniFileName, plat::UserConfigDir() + "/" + NAME_INI_FILE);
        // Still empty when the path does not fit the buffer; the write is then dropped without a
        // message.
        if (!iniFileName[0]) return;
    }
    const char* s = optsupport::ResText(section, instance_);
    // Both texts are copied because later resource lookups may reuse their storage.
    std::string sectionText = s ? s : "";
    const char* k = optsupport::ResText(key, instance_);
    std::string keyText = k ? k : "";
    if (sectionText.empty() || keyText.empty()) return;

    bool written;
    std::string failedFile;
    if (flags_ & kFromRegistry) {
        CreateRegBaseKey();
        plat::RegKey regKey;
        written = plat::RegKey::Create(plat::RegRoot::LocalMachine, SectionKey(sectionText.c_str()),
                                       regKey) == plat::RegOk &&
                  regKey.SetString(keyText, text ? text : "") == plat::RegOk;
        failedFile = plat::RegistryHivePath(plat::RegRoot::LocalMachine);
    } else {
        written = plat::WritePrivateProfileString(sectionText.c_str(), keyText.c_str(), text ? text : "",
                                                  iniFileName);
        failedFile = iniFileName;
    }
    if (!written) {
        // One failure stops every later option write of the process (until
        // the settings dialog allows them again), so the box shows once.
        iniWriteSuccess = false;
        // The container keeps its own flag of the same meaning, so both have to go off together.
        ItOptionContainer::iniWriteSuccess = false;
        FileWriteError(failedFile.c_str());
    }
}

// Makes the next read or write look up the file and the version branch afresh. Flags of existing
// items and the container's own permissions stay as they are.
void ItOptionItem::ResetProcessState() {
    iniFileName[0] = '\0';
    registryBaseKey[0] = '\0';
    iniOpenSuccess = true;
    iniWriteSuccess = true;
}

// --- colours and numbers ----------------------------------------------------

bool ItOptionItem::ParseColor(unsigned long& value, const char* text, const char* fallback) {
    // The fallback is parsed with a null fallback of its own, so the recursion ends after one
    // step.
    if (!text) return fallback ? ParseColor(value, fallback, nullptr) : false;
    // At most 99 characters of the text take part.
    char buf[100];
    std::strncpy(buf, text, sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    long rgb[3] = {0, 0, 0};
    int count = 0;
    char* save = nullptr;
    for (char* token = strtok_r(buf, " \t", &save); token && count < 3;
         token = strtok_r(nullptr, " \t", &save)) {
        if (!ReadColorToken(token, rgb[count]))
            return fallback ? ParseColor(value, fallback, nullptr) : false;
        ++count;
    }
    // Red sits in the lowest byte: "255 128 0" becomes 0x0080FF. Missing numbers count as 0, and
    // larger ones keep just their low byte, so 256 becomes 0.
    value = (static_cast<unsigned long>(rgb[0]) & 0xFF) | ((static_cast<unsigned long>(rgb[1]) & 0xFF) << 8) |
            ((static_cast<unsigned long>(rgb[2]) & 0xFF) << 16);
    return true;
}

bool OptTextIsYes(const char* text) {
    if (!text) return false;
    return plat::EqualNoCase(text, "YES") || plat::EqualNoCase(text, "true") ||
           plat::EqualNoCase(text, "\xC4\xC0"); // "ДА" in the Cyrillic code page
}

void OptText<int>::Parse(const char* text, const char*, int& value) {
    long v = text ? std::strtol(text, nullptr, 10) : 0;
    // Where long is wider than int, a plain cast would wrap: "3000000000" is held at 2147483647
    // instead.
    value = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

std::string OptText<int>::Format(int value) { return std::to_string(value); }

void OptText<float>::Parse(const char* text, const char*, float& value) {
    value = text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}

std::string OptText<float>::Format(float value) { return OptText<double>::Format(value); }

void OptText<double>::Parse(const char* text, const char*, double& value) {
    value = text ? std::strtod(text, nullptr) : 0.0;
}

std::string OptText<double>::Format(double value) {
    // "%f" of a large value runs to hundreds of characters: the text is
    // measured first rather than cut to a fixed buffer.
    int n = std::snprintf(nullptr, 0, "%f", value);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    // The size passed includes the terminating zero, which lands on the string's own terminator.
    // For 1.5 the measured length is 8, giving "1.500000".
    std::snprintf(s.data(), s.size() + 1, "%f", value);
    return s;
}

void OptText<unsigned long>::Parse(const char* text, const char* fallback, unsigned long& value) {
    // When neither text can be read, the value stays as it was.
    ItOptionItem::ParseColor(value, text, fallback);
}

std::string OptText<unsigned long>::Format(unsigned long value) {
    char buf[48];
    // The reverse of ParseColor: 0x0080FF gives "255 128 0".
    std::snprintf(buf, sizeof buf, "%d %d %d", int(value & 0xFF), int((value >> 8) & 0xFF),
                  int((value >> 16) & 0xFF));
    return buf;
}

// Anything but a digit separates, a minus included: "640x480" gives 640 and 480, and "-5" gives 5.
// Numbers not found are 0.
void ParseSizeNumbers(const char* text, long& cx, long& cy) {
    long n[2] = {0, 0};
    const char* p = text ? text : "";
    for (long& v : n) {
        while (*p && !(*p >= '0' && *p <= '9')) ++p;
        if (!*p) break;
        v = std::atol(p);
        while (*p >= '0' && *p <= '9') ++p;
    }
    cx = n[0];
    cy = n[1];
}

void DesktopWorkArea(long numbers[4]) {
    numbers[0] = 0;
    numbers[1] = 0;
    numbers[2] = plat::GetSystemMetrics(plat::SM_CXSCREEN);
    numbers[3] = plat::GetSystemMetrics(plat::SM_CYSCREEN);
}

std::string FormatNumbers(std::initializer_list<long> numbers) {
    std::string out;
    for (long n : numbers) {
        if (!out.empty()) out += ' ';
        out += std::to_string(n);
    }
    return out;
}

void ParseRectNumbers(const char* text, long numbers[4]) {
    const char* p = text ? text : "";
    for (int i = 0; i < 4; ++i) {
        // Cleared before the search, and the loop goes on at the end of the text, so all four
        // entries are set even for a null text.
        numbers[i] = 0;
        while (*p && !(*p >= '0' && *p <= '9') && *p != '-') ++p;
        if (!*p) continue;
        numbers[i] = std::atol(p);
        // Steps over the sign that atol has read. A minus always starts a number here, so
        // "640-480" gives 640 and -480; a lone minus gives 0.
        if (*p == '-') ++p;
        while (*p >= '0' && *p <= '9') ++p;
    }
}

// --- typed ini items --------------------------------------------------------

void ItBOOLOpt::Parse() { value = OptTextIsYes(GetText()); }

void ItBOOLOpt::MakeStr() { SetText(value ? "Yes" : "No"); }

ItBOOLOpt& ItBOOLOpt::operator=(bool v) {
    // Assigning the value already held marks nothing, so it causes no write.
    if (v != value) {
        value = v;
        MarkAssigned();
    }
    return *this;
}

ItStringOpt& ItStringOpt::operator=(const char* text) {
    const char* old = GetText();
    // Case is ignored, so a text that differs only in case is not stored and the old spelling
    // stays. Null and an empty text count as different.
    bool same = (!old && !text) || (old && text && plat::EqualNoCase(old, text));
    if (!same) {
        SetText(text);
        MarkAssigned();
    }
    return *this;
}
