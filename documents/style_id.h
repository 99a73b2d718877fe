#pragma once
// Style ids: how drawn and written things name their style.
//
// One unsigned 16-bit value, stored in streams as an unsigned 16-bit integer:
//   bits 0-13   number, 0 to 16383
//   bits 14-15  kind: 0 option style (index into the option styles a bank is
//               given), 1 bank style (a derived bank's built-in styles),
//               2 local style (a definition of the document's container),
//               3 hidden style (a derived bank's hidden definitions)
// 0xFFFF (kind 3, number 16383) is no style. Ids compare as whole 16-bit
// values: a lookup never matches on the number alone.
#include <cstdint>

class reader;
class writer;

class WsStyleId {
public:
    enum WsStyleType : uint8_t {
        wsOptionStyle = 0,
        wsBankStyle = 1,
        wsLocalStyle = 2,
        wsHiddenStyle = 3,
    };

    static constexpr uint16_t kNull = 0xFFFF;
    static constexpr uint16_t kNumberMask = 0x3FFF;
    static constexpr uint16_t kMaxNumber = kNumberMask; // 16383

    // The null id.
    constexpr WsStyleId() = default;
    constexpr explicit WsStyleId(uint16_t value) : value_(value) {}
    // The number is cut to its 14 bits.
    constexpr WsStyleId(uint16_t number, WsStyleType kind)
        : value_(uint16_t((number & kNumberMask) | (uint16_t(kind) << 14))) {}

    constexpr uint16_t GetValue() const { return value_; }
    constexpr uint16_t GetNumber() const { return value_ & kNumberMask; }
    constexpr WsStyleType GetType() const { return WsStyleType(value_ >> 14); }
    constexpr bool IsNull() const { return value_ == kNull; }

    constexpr bool operator==(const WsStyleId& other) const { return value_ == other.value_; }
    constexpr bool operator!=(const WsStyleId& other) const { return value_ != other.value_; }

    friend reader& operator>>(reader& in, WsStyleId& id);
    friend writer& operator<<(writer& out, const WsStyleId& id);

private:
    uint16_t value_ = kNull;
};

// 0xFFFF.
constexpr WsStyleId GetNullId() { return WsStyleId(WsStyleId::kNull); }
