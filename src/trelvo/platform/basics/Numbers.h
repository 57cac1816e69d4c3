#pragma once
#include <charconv>
#include <cstdint>

namespace trelvo {

/// How toChars writes a floating-point value: the shortest text that reads
/// back to the same value, in plain or exponent form, whichever is shorter
/// (plain on a tie), or always plain, or always in exponent form.
enum class NumberForm { Shortest, Fixed, Scientific };

/// Number conversions with the semantics of std::to_chars and std::from_chars
/// for floating point ("C" locale, shortest round trip, no leading '+' or
/// blanks): the same text on every platform, whether or not its C++ library
/// has them. Where it has them they are used; elsewhere the portable forms
/// below stand in, which give the same text and the same values.
std::to_chars_result toChars(char* first, char* last, double value, NumberForm form = NumberForm::Shortest);
std::to_chars_result toChars(char* first, char* last, float value);
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);

/// The bits of a double, for comparing values bit for bit (NaNs included).
std::uint64_t bitsOf(double value);

/// The forms built from the C library's correctly rounded printf and strtod.
namespace portable {
std::to_chars_result toChars(char* first, char* last, double value, NumberForm form = NumberForm::Shortest);
std::to_chars_result toChars(char* first, char* last, float value);
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
} // namespace portable

} // namespace trelvo
