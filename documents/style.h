#pragma once
// The base of every style body (curve, hatch, text styles, symbols).
//
// Stream form (derived styles write this part first, then their own fields):
//   name    text (u16 length and bytes, 0xFFFF for a null text)
//   number  double: the style's number inside a style library, which names
//           its library entry ("%f" of the number); 1.0 unless set
#include <string>

#include "storage/stream.h"

class Catalog;

class WsStyle : public virtual TapeBase {
public:
    // Numbers closer than this are one number.
    static constexpr double kNumberTolerance = 1.0 / (1 << 23); // 2^-23

    WsStyle() = default;
    explicit WsStyle(const char* name) : name(name ? name : "") {}
    explicit WsStyle(TapeInit) {}
    WsStyle(const WsStyle& other) = default;
    WsStyle& operator=(const WsStyle& other) = default;
    ~WsStyle() override = default;

    // A new copy of the whole style (derived styles return their own class).
    virtual WsStyle* Duplicate() const { return new WsStyle(*this); }
    virtual void Assign(const WsStyle& other);
    // The names differ, or the numbers differ by more than 2^-23.
    virtual bool operator!=(const WsStyle& other) const;
    // The negation of the base comparison (not of an override).
    virtual bool operator==(const WsStyle& other) const { return !WsStyle::operator!=(other); }
    // The same name; the number does not count.
    virtual bool IsEquivalentData(WsStyle& other) const { return name == other.name; }
    // A style that keeps further entries beside its body in a library reads
    // them here; the library's current directory is the style's directory.
    virtual void ReadFromCatalog(Catalog&) {}
    virtual void WriteToCatalog(Catalog&) {}
    virtual bool IsStoreInCatalog() const { return false; }

    static void Read(reader& in, WsStyle* style);
    static void Write(writer& out, const WsStyle* style);

    std::string name;
    double number = 1.0;
};

// Whether two style numbers are one number (they differ by at most 2^-23).
bool SameStyleNumber(double a, double b);
