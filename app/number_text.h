// Strict reading of a number given as text on the command line or in a script: the whole text
// must be the number (no spaces, no '+', no hex) and it must be finite. std::from_chars has
// exactly these rules; libc++ 13, which the browser build has, lacks it for double, so there
// the same rules are checked by hand before strtod converts (the game never changes the
// C locale, so the decimal point is '.').
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pw {

// The hand-checked form, built everywhere so that the desktop's tests hold it to from_chars.
inline bool readFiniteNumberByHand(std::string_view s, double& out) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, n = s.size(), digits = 0;
    if (i < n && s[i] == '-') ++i;
    while (i < n && digit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && digit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != n) return false;
    const std::string text(s);
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // from_chars calls a value that rounds to zero or to infinity out of range; a tiny
    // nonzero result is fine there too.
    if (errno == ERANGE && (v == 0.0 || !std::isfinite(v))) return false;
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

inline bool readFiniteNumber(std::string_view s, double& out) {
#if defined(__cpp_lib_to_chars)
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
#else
    return readFiniteNumberByHand(s, out);
#endif
}

}  // namespace pw
