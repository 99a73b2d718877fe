#pragma once
// The containers of a document's style definitions.
//
// WsStyleDefinitionContainer (the main list) hands out local ids, merges a
// new definition into an equal one already present (the merged list), keeps
// temporary definitions while an insertion is tried, maps the ids of a pasted
// container onto its own, checks library definitions against their files
// and drops broken ones before it is written. Its root name is the one that
// the style libraries of its kind carry ("curve user style library", ...).
//
// Stream form (root name, merged list and added container are not stored):
//   owner flag (u8); count (unsigned int); count object pointers to
//   WsStyleDefinition or derived; source name (text).
//
// WsMultiDefContainer holds library definitions shared by several users, with
// a use count. WsStyleCollections is a configuration option holding several
// containers with a left, a right and a current one.
#include <cstdint>
#include <memory>
#include <string>

#include "documents/external_files.h"
#include "documents/style_definition.h"
#include "storage/containers/parray.h"
#include "system/opt_catalog_item.h"

class WsStyleDefinitionContainer : public PArray<WsStyleDefinition>, public virtual TapeBase {
public:
    WsStyleDefinitionContainer(const char* rootName, const char* sourceName, bool owner = true);
    WsStyleDefinitionContainer();
    explicit WsStyleDefinitionContainer(TapeInit);
    WsStyleDefinitionContainer(const WsStyleDefinitionContainer& other);
    WsStyleDefinitionContainer& operator=(const WsStyleDefinitionContainer&) = delete;
    ~WsStyleDefinitionContainer() override;

    // Adds a definition, which belongs to the container from then on: it
    // takes the id of an existing definition with an equal body (and waits in
    // the merged list) or gets a new id of the kind. The null id when all
    // 16384 numbers are taken: the definition then stays the caller's.
    virtual WsStyleId Add(WsStyleDefinition& def, bool temporary, WsStyleId::WsStyleType kind);
    // Merges by IsEquivalent. With adopt the definition belongs to the
    // container (unless the null id is returned); without it the container
    // adds a duplicate and the caller keeps the definition.
    virtual WsStyleId AddWithCompareDate(bool adopt, WsStyleDefinition& def, bool temporary,
                                         WsStyleId::WsStyleType kind);
    virtual WsStyleDefinitionContainer* Duplicate() const;
    virtual void Assign(const WsStyleDefinitionContainer& other);
    virtual void GetExternalFilesNames(ZorDocExternalFiles& files, ZorDocExternalFileType kind);

    // Index of the first main-list definition with that id, -1 when none.
    int GetNumb(const WsStyleId& id) const;
    // Reads a pasted container and adds a duplicate of each of its
    // definitions as a temporary one, redirecting each to its new id.
    void AddContainer(reader& in);
    // The id that a kind-2 id of the pasted container got here (null when it
    // has none); other ids unchanged.
    WsStyleId GetTrueIdAddedContainer(const WsStyleId& id) const;
    void DeleteAddedContainer() { added_.reset(); }
    WsStyleDefinitionContainer* AddedContainer() const { return added_.get(); }
    void RemoveTmpStyles();
    // Makes the temporary definitions permanent; true when there were any.
    bool StoreTmpStyles();
    // Drops bad definitions, redirected plain ones, and library definitions
    // whose library opened and has no entry for their number.
    void ClearBadDefinition();
    // Reloads library bodies whose stamp changed (of one file, or all with a
    // null file); true when anything was reloaded or found reloaded.
    bool Shake(const char* fileName);
    // For one user of a shared definition: -1 when it is not in the main list
    // or no body loads; 0 when it agrees with its library and no reload is
    // pending; 1 when it was reloaded now (the other users are then counted
    // down) or a pending reload is reported to this user.
    int Shake(WsStyleLibDefinition* def);
    void ClearRefresh();

    const PArray<WsStyleDefinition>& Merged() const { return merged_; }
    const std::string& GetRootName() const { return rootName; }
    const char* RootName() const { return rootName.c_str(); }

    static void Read(reader& in, WsStyleDefinitionContainer* c);
    static void Write(writer& out, const WsStyleDefinitionContainer* c);

    std::string sourceName;
    std::string rootName;
    WsStyleId extraId = GetNullId();
    // Set by StoreTmpStyles when a stored definition refers to a library
    // that no permanent definition used before; read by the callers.
    bool newLibraryMark = false;

protected:
    // The smallest number that no main-list definition uses, with the kind;
    // the null id when none is left.
    WsStyleId NewId(WsStyleId::WsStyleType kind) const;
    bool InMainList(const WsStyleDefinition* def) const { return IndexOf(def) >= 0; }

private:
    PArray<WsStyleDefinition> merged_{0, 4, true};
    std::unique_ptr<WsStyleDefinitionContainer> added_;
};

// Result of WsMultiDefContainer::GetDefinition.
enum WsError : int {
    wsNoError = 0,
    wsLibraryNotOpened = 1, // the library failed to open or failed its checks
    wsStyleNotFound = 2,    // the library holds no style with that number
};

// Library definitions shared by several users. Not stored.
class WsMultiDefContainer : public WsStyleDefinitionContainer {
public:
    using WsStyleDefinitionContainer::WsStyleDefinitionContainer;
    WsMultiDefContainer(const WsMultiDefContainer& other) = default;
    ~WsMultiDefContainer() override;

    WsStyleDefinitionContainer* Duplicate() const override { return new WsMultiDefContainer(*this); }
    // Reports nothing: shared definitions belong to no document.
    void GetExternalFilesNames(ZorDocExternalFiles&, ZorDocExternalFileType) override {}

    virtual WsStyleLibDefinition* FindDefinition(double number, const std::string& path, unsigned dirNumber);
    virtual WsStyleLibDefinition* FindDefinition(WsStyle* body);
    // The shared definition of that library style, one more user counted;
    // loads it when it is new. Null with the error 1 or 2.
    virtual WsStyleLibDefinition* GetDefinition(double number, std::string& path, const char* rootName,
                                                WsError& error, unsigned dirNumber);
    // One user fewer; the last one deletes the definition. False when absent.
    virtual bool FreeDefinition(double number, std::string& path, unsigned dirNumber);
    virtual bool FreeDefinition(WsStyleLibDefinition* def);

private:
    bool Release(WsStyleLibDefinition* def);
};

// A configuration option holding several containers.
//
// Stream form: owner flag (u8); count (unsigned int); count object pointers
// to WsStyleDefinitionContainer or derived; left, right, current (i16 each);
// flag (bool); first and second file name (stored file names, the old form
// below version 0x05400005).
class WsStyleCollections : public ItConfigItem {
public:
    WsStyleCollections(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);
    WsStyleCollections(const WsStyleCollections& other);
    ~WsStyleCollections() override;

    int GetLeft() const { return left_; }
    int GetRight() const { return right_; }
    int GetCurrent() const { return current_; }
    // -1 for a negative index, one past the containers, or (left and right)
    // the index of the other side.
    int SetLeft(int index);
    int SetRight(int index);
    int SetCurrent(int index);
    // The index of that very container, -1 when absent.
    int SetLeft(WsStyleDefinitionContainer* c);
    int SetRight(WsStyleDefinitionContainer* c);
    int SetCurrent(WsStyleDefinitionContainer* c);

    WsStyleDefinitionContainer* operator[](int index) const;
    int Count() const { return int(containers_.Count()); }
    // Appends a container, which the collection owns.
    void Append(WsStyleDefinitionContainer* c) { containers_.Add(c); }
    void Remove(int index);
    void Shake();

    bool operator!=(const WsStyleCollections& other) const;
    WsStyleCollections& operator=(const WsStyleCollections& other);

    void Parse() override {}
    bool Read(reader& in) override;
    void Write(writer& out) override;

    std::string firstFile;
    std::string secondFile;
    bool flag = false;

private:
    int IndexOf(WsStyleDefinitionContainer* c) const;

    int left_ = -1;
    int right_ = -1;
    int current_ = -1;
    PArray<WsStyleDefinitionContainer> containers_{0, 1, true};
};
