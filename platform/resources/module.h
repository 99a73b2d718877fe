#pragma once
// A module object: a named handle of a library's resources, through which
// the library's windows, dialogs and pictures load what they need.
#include <string>

#include "platform/resources/resources.h"

namespace plat {

class TModule {
public:
    TModule(const char* name, HINSTANCE instance) : name_(name ? name : ""), instance_(instance) {}
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;
    virtual ~TModule() = default;

    const char* GetName() const { return name_.c_str(); }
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
