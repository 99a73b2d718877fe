#pragma once
// The suite's status-bar locations as a process meets them: the aliases of
// panel locations, the environment of control-box holders a panel can be
// made from, and the panel maker. The status bar itself is the suite's; these
// classes keep just what a process reads and hands back.
#include <cstdint>
#include <memory>
#include <vector>

class ItAliases;

// A control-box holder of the status-bar environment.
class ItControlBoxHolder {
public:
    explicit ItControlBoxHolder(unsigned id) : id(id) {}
    unsigned id;
};

// A location of the status bar: a panel of a holder, by its id.
class ItAlias {
public:
    ItAlias(unsigned id, const ItControlBoxHolder* holder, unsigned resource)
        : id(id), holder(holder), resource(resource) {}
    virtual ~ItAlias() = default;
    unsigned id;
    const ItControlBoxHolder* holder;
    unsigned resource;
    // The container the alias is kept in, or null.
    const ItAliases* container = nullptr;
};

// The aliases of status-bar locations; it owns them.
class ItAliases {
public:
    ItAliases() = default;
    ItAliases(const ItAliases&) = delete;
    ItAliases& operator=(const ItAliases&) = delete;

    // The alias with the id, or null.
    ItAlias* operator[](unsigned id) const;
    // Keeps the alias (it becomes the container's).
    void Add(ItAlias* alias);
    // A user hands an alias back: true when it is one of this container's,
    // which keeps it; false for any other, which the caller still owns.
    bool DetachItem(const ItAlias* alias) const;
    size_t Count() const { return items.size(); }
    void Clear() { items.clear(); }

private:
    std::vector<std::unique_ptr<ItAlias>> items;
};

// The control-box holders of the status bar; it owns them.
class ItEnviron {
public:
    // The holder with the id, or null.
    ItControlBoxHolder* operator[](unsigned id) const;
    void Add(unsigned id);
    void Clear() { items.clear(); }

private:
    std::vector<std::unique_ptr<ItControlBoxHolder>> items;
};

// The application's location aliases and environment.
ItAliases& GetStatusBarLocationAlias();
ItEnviron& GetStatusBarLocationEnv();

// Makes the panel `id` of the holder from the panel resource: a new alias,
// kept among the location aliases so that the next user finds it; null
// without a holder.
ItAlias* CreateApStatusPanel(ItControlBoxHolder* holder, unsigned id, unsigned resource);
