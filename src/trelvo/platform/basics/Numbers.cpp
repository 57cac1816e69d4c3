#include "trelvo/platform/basics/Numbers.h"

#include <type_traits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace trelvo {

namespace {

// The shortest decimal digits that read back to the value, and the exponent
// of the first digit: value = d.ddd x 10^exponent.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

template <typename T>
T readBack(const char* text)
{
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// printf's "%.*e" rounds the exact value correctly, so the first precision
// whose text reads back is the shortest, and it is the nearest text of that
// length: the digits a shortest-round-trip formatter makes. At a power
// of two the gap below the value is half the gap above, so the nearest text
// can fall outside while its neighbour above still reads back: try it too.
template <typename T>
Decimal shortestDigits(T value)
{
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    Decimal d;
    char text[48];
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        T back = readBack<T>(text);
        if (back != value && back < value) {
            // The neighbour above: the last digit up by one, where no carry runs.
            char* e = std::strchr(text, 'e');
            char* lastDigit = e - 1;
            if (*lastDigit != '9') {
                ++*lastDigit;
                back = readBack<T>(text);
            }
        }
        if (back != value)
            continue;
        const char* e = std::strchr(text, 'e');
        for (const char* p = text; p < e; ++p)
            if (*p != '.')
                d.digits[d.count++] = *p;
        d.exponent = std::atoi(e + 1);
        while (d.count > 1 && d.digits[d.count - 1] == '0')
            --d.count;
        return d;
    }
    return d; // not reached: max_digits10 digits always read back
}

// A whole number is written with all its digits, exact, as printf's "%.0f"
// writes it: beyond 2^53 those are not the shortest digits padded with zeros.
template <typename T>
std::string fixedText(const Decimal& d, T magnitude)
{
    std::string out;
    if (d.exponent >= 0) {
        const int whole = d.exponent + 1;
        if (d.count <= whole) {
            char text[400];
            std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
            out = text;
        } else {
            out.assign(d.digits, whole);
            out += '.';
            out.append(d.digits + whole, d.count - whole);
        }
    } else {
        out = "0.";
        out.append(-d.exponent - 1, '0');
        out.append(d.digits, d.count);
    }
    return out;
}

std::string scientificText(const Decimal& d)
{
    std::string out(1, d.digits[0]);
    if (d.count > 1) {
        out += '.';
        out.append(d.digits + 1, d.count - 1);
    }
    char exponent[16]; // room for any int, so the text is never cut
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + exponent;
}

std::to_chars_result put(char* first, char* last, const std::string& text)
{
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <typename T>
std::to_chars_result formatPortable(char* first, char* last, T value, NumberForm form)
{
    std::string text = std::signbit(value) ? "-" : "";
    const T magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
        text += "inf";
    } else if (std::isnan(magnitude)) {
        text += "nan";
    } else if (magnitude == 0) {
        text += form == NumberForm::Scientific ? "0e+00" : "0";
    } else {
        const Decimal d = shortestDigits(magnitude);
        std::string fixed = form == NumberForm::Scientific ? std::string() : fixedText(d, magnitude);
        std::string scientific = form == NumberForm::Fixed ? std::string() : scientificText(d);
        if (form == NumberForm::Fixed || (form == NumberForm::Shortest && fixed.size() <= scientific.size()))
            text += fixed;
        else
            text += scientific;
    }
    return put(first, last, text);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsWithNoCase(const char* p, const char* last, const char* word)
{
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word)
            return false;
    return true;
}

// The grammar std::from_chars takes in its general format: an optional '-',
// then "inf", "infinity", "nan", "nan(...)" or a decimal number with an
// optional exponent that counts only when it has digits.
template <typename T>
std::from_chars_result parsePortable(const char* first, const char* last, T& value)
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    if (startsWithNoCase(p, last, "inf")) {
        p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')')
                p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    int digits = 0;
    bool nonZero = false;
    for (; p != last && isDigit(*p); ++p, ++digits)
        nonZero = nonZero || *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && isDigit(*p); ++p, ++digits)
            nonZero = nonZero || *p != '0';
    }
    if (digits == 0)
        return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q))
                ++q;
            p = q;
        }
    }
    const std::string text(first, p); // strtod needs the end marked
    const T v = readBack<T>(text.c_str());
    if (std::isinf(v) || (v == 0 && nonZero))
        return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

} // namespace

namespace portable {

std::to_chars_result toChars(char* first, char* last, double value, NumberForm form)
{
    return formatPortable(first, last, value, form);
}

std::to_chars_result toChars(char* first, char* last, float value)
{
    return formatPortable(first, last, value, NumberForm::Shortest);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value)
{
    return parsePortable(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value)
{
    return parsePortable(first, last, value);
}

} // namespace portable

#if defined(__cpp_lib_to_chars)

std::to_chars_result toChars(char* first, char* last, double value, NumberForm form)
{
    switch (form) {
    case NumberForm::Fixed:
        return std::to_chars(first, last, value, std::chars_format::fixed);
    case NumberForm::Scientific:
        return std::to_chars(first, last, value, std::chars_format::scientific);
    case NumberForm::Shortest:
        break;
    }
    return std::to_chars(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value)
{
    return std::to_chars(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value)
{
    return std::from_chars(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value)
{
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result toChars(char* first, char* last, double value, NumberForm form)
{
    return portable::toChars(first, last, value, form);
}

std::to_chars_result toChars(char* first, char* last, float value)
{
    return portable::toChars(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value)
{
    return portable::fromChars(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value)
{
    return portable::fromChars(first, last, value);
}

#endif

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace trelvo
