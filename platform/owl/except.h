#pragma once
// Exceptions of the window class library. Each carries the number of the
// message that describes it; the text is kept with the exception.
#include <stdexcept>
#include <string>

namespace plat {

class TXOwl : public std::runtime_error {
public:
    TXOwl(unsigned resId, const std::string& text) : std::runtime_error(text), resId_(resId) {}
    unsigned ResId() const { return resId_; }

private:
    unsigned resId_;
};

// A graphics object could not be made or read.
class TXGdi : public TXOwl {
public:
    static constexpr unsigned IDS_GDIFAILURE = 32735;
    explicit TXGdi(unsigned resId = IDS_GDIFAILURE) : TXOwl(resId, "the graphics object could not be made") {}
};

} // namespace plat
