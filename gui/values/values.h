#pragma once
// Point, size and rectangle values over long, float and double.
//
// Plain values, copied bytewise. A rectangle is normalised when left <= right
// and top <= bottom; nothing enforces it: intersection and union work on the
// fields as they stand, and Contains includes the right and bottom edges.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

template <class T>
struct Size_;

template <class T>
struct Point_ {
    T x{};
    T y{};

    constexpr Point_() = default;
    constexpr Point_(T x_, T y_) : x(x_), y(y_) {}
    // A long point converts exactly into a float or double one.
    template <class U>
    requires(std::same_as<U, long>&& std::floating_point<T>) constexpr Point_(const Point_<U>& p)
        : x(T(p.x)), y(T(p.y)) {}

    Point_& operator+=(const Point_& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    Point_& operator-=(const Point_& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    Point_& operator+=(const Size_<T>& s);
    Point_& operator-=(const Size_<T>& s);
    Point_& Offset(T dx, T dy) {
        x += dx;
        y += dy;
        return *this;
    }
    Point_ OffsetBy(T dx, T dy) const { return {T(x + dx), T(y + dy)}; }
    Point_ operator-() const { return {T(-x), T(-y)}; }
    friend bool operator==(const Point_&, const Point_&) = default;
};

template <class T>
struct Size_ {
    T cx{};
    T cy{};

    constexpr Size_() = default;
    constexpr Size_(T cx_, T cy_) : cx(cx_), cy(cy_) {}
    template <class U>
    requires(std::same_as<U, long>&& std::floating_point<T>) constexpr Size_(const Size_<U>& s)
        : cx(T(s.cx)), cy(T(s.cy)) {}

    Size_& operator+=(const Size_& s) {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    Size_& operator-=(const Size_& s) {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    Size_ operator+(const Size_& s) const { return {T(cx + s.cx), T(cy + s.cy)}; }
    Size_ operator-(const Size_& s) const { return {T(cx - s.cx), T(cy - s.cy)}; }
    friend bool operator==(const Size_&, const Size_&) = default;

    // The integer length: the integer square root of cx² + cy², the sum
    // formed in wrapping 32-bit arithmetic for long and truncated toward zero
    // for float and double.
    int Magnitude() const {
        int32_t sum;
        if constexpr (std::floating_point<T>) {
            double s = double(cx) * double(cx) + double(cy) * double(cy);
            sum = s >= 0 && s < 2147483648.0 ? int32_t(s) : (s >= 2147483648.0 ? INT32_MAX : 0);
        } else {
            uint32_t ux = uint32_t(int64_t(cx)), uy = uint32_t(int64_t(cy));
            sum = int32_t(ux * ux + uy * uy);
        }
        return IntegerRoot(sum);
    }

private:
    static int IntegerRoot(int32_t value) {
        if (value <= 0) return 0;
        uint32_t v = uint32_t(value), root = 0, bit = 1u << 30;
        while (bit > v) bit >>= 2;
        while (bit) {
            if (v >= root + bit) {
                v -= root + bit;
                root = (root >> 1) + bit;
            } else {
                root >>= 1;
            }
            bit >>= 2;
        }
        return int(uint16_t(root));
    }
};

template <class T>
Point_<T>& Point_<T>::operator+=(const Size_<T>& s) {
    x += s.cx;
    y += s.cy;
    return *this;
}
template <class T>
Point_<T>& Point_<T>::operator-=(const Size_<T>& s) {
    x -= s.cx;
    y -= s.cy;
    return *this;
}
template <class T>
Size_<T> operator-(const Point_<T>& a, const Point_<T>& b) {
    return {T(a.x - b.x), T(a.y - b.y)};
}
template <class T>
Point_<T> operator-(const Point_<T>& p, const Size_<T>& s) {
    return {T(p.x - s.cx), T(p.y - s.cy)};
}
template <class T>
Point_<T> operator+(const Point_<T>& p, const Size_<T>& s) {
    return {T(p.x + s.cx), T(p.y + s.cy)};
}

template <class T>
struct Rect_ {
    T left{};
    T top{};
    T right{};
    T bottom{};

    constexpr Rect_() = default;
    constexpr Rect_(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
    // From an origin and a size.
    constexpr Rect_(const Point_<T>& origin, const Size_<T>& size)
        : left(origin.x), top(origin.y), right(T(origin.x + size.cx)), bottom(T(origin.y + size.cy)) {}
    // From two corners, not normalised.
    constexpr Rect_(const Point_<T>& p1, const Point_<T>& p2)
        : left(p1.x), top(p1.y), right(p2.x), bottom(p2.y) {}
    // A long rectangle converts exactly into a float or double one.
    template <class U>
    requires(std::same_as<U, long>&& std::floating_point<T>) constexpr Rect_(const Rect_<U>& r)
        : left(T(r.left)), top(T(r.top)), right(T(r.right)), bottom(T(r.bottom)) {}
    template <class U>
    requires(std::same_as<U, long>&& std::floating_point<T>) constexpr Rect_(const Point_<U>& p1,
                                                                             const Point_<U>& p2)
        : left(T(p1.x)), top(T(p1.y)), right(T(p2.x)), bottom(T(p2.y)) {}

    T Width() const { return T(right - left); }
    T Height() const { return T(bottom - top); }
    Point_<T> TopLeft() const { return {left, top}; }
    Point_<T> BottomRight() const { return {right, bottom}; }

    Rect_& Inflate(T dx, T dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
        return *this;
    }
    // By a size of the same type or, for float and double, a long size.
    template <class U>
    Rect_& Inflate(const Size_<U>& s) {
        return Inflate(T(s.cx), T(s.cy));
    }
    template <class U>
    Rect_ InflatedBy(const Size_<U>& s) const {
        Rect_ r = *this;
        return r.Inflate(s);
    }
    Rect_& Offset(T dx, T dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    Rect_ OffsetBy(T dx, T dy) const {
        Rect_ r = *this;
        return r.Offset(dx, dy);
    }
    Rect_ operator+(const Size_<T>& s) const { return OffsetBy(s.cx, s.cy); }
    Rect_& operator-=(const Size_<T>& s) { return Offset(T(-s.cx), T(-s.cy)); }

    Rect_& Normalize() {
        if (left > right) {
            T t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            T t = top;
            top = bottom;
            bottom = t;
        }
        return *this;
    }
    Rect_ Normalized() const {
        Rect_ r = *this;
        return r.Normalize();
    }

    // Intersection: the larger left and top, the smaller right and bottom; a
    // field keeps its own value unless the other's is strictly better.
    Rect_& operator&=(const Rect_& o) {
        if (!(left > o.left)) left = o.left;
        if (!(top > o.top)) top = o.top;
        if (!(right <= o.right)) right = o.right;
        if (!(bottom <= o.bottom)) bottom = o.bottom;
        return *this;
    }
    Rect_ operator&(const Rect_& o) const {
        Rect_ r = *this;
        return r &= o;
    }
    // Union: the smaller left and top, the larger right and bottom.
    Rect_& operator|=(const Rect_& o) {
        if (!(left < o.left)) left = o.left;
        if (!(top < o.top)) top = o.top;
        if (!(right >= o.right)) right = o.right;
        if (!(bottom >= o.bottom)) bottom = o.bottom;
        return *this;
    }
    Rect_ operator|(const Rect_& o) const {
        Rect_ r = *this;
        return r |= o;
    }
    // Grows to include the point.
    Rect_& operator|=(const Point_<T>& p) {
        if (p.x < left) left = p.x;
        if (p.y < top) top = p.y;
        if (p.x > right) right = p.x;
        if (p.y > bottom) bottom = p.y;
        return *this;
    }
    friend bool operator==(const Rect_&, const Rect_&) = default;

    // The right and bottom edges belong to the rectangle.
    bool Contains(const Point_<T>& p) const {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool IsInverted() const { return left > right || top > bottom; }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    void SetNull() { left = top = right = bottom = 0; }
};

// A rectangle of four floats that the drawing context takes beside the double
// and long rectangles.
struct FRect : Rect_<float> {
    using Rect_<float>::Rect_;
    constexpr FRect() = default;
    constexpr FRect(const Rect_<float>& r) : Rect_<float>(r) {}
};

using LPoint = Point_<long>;
using LSize = Size_<long>;
using LRect = Rect_<long>;
using DPoint = Point_<double>;
using DSize = Size_<double>;
using DRect = Rect_<double>;
