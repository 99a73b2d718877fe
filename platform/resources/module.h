#pragma once
// A module object: the handle of a library's resources, through which the
// library's windows, dialogs, pictures and strings load what they need. A
// library may give its module a name; the window classes take modules made
// from a bare instance handle.
#include <string>

#include "platform/resources/resources.h"

namespace plat {

class TModule {
public:
    explicit TModule(HINSTANCE instance = nullptr) : instance_(instance) {}
    TModule(const char* name, HINSTANCE instance) : name_(name ? name : ""), instance_(instance) {}
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;
    virtual ~TModule() = default;

    // The name given at construction; empty when none was.
    const char* GetName() const { return name_.c_str(); }
    HINSTANCE GetInstance() const { return instance_; }
    HINSTANCE GetHandle() const { return instance_; }
    operator HINSTANCE() const { return instance_; }
    // String `id` of the module into the buffer (see plat::LoadString).
    int LoadString(unsigned id, char* buffer, int size) const {
        return plat::LoadString(instance_, id, buffer, size);
    }

private:
    std::string name_;
    HINSTANCE instance_;
};

} // namespace plat
