#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number texts of stored values. One fixed, locale-independent form on every machine, so a
// saved game reads back wherever it is opened: "." as the decimal point, "," accepted as a
// thousands separator when parsing, no other grouping. (The "device's current number format"
// of a desktop is this invariant form, whatever the user's locale says.)
namespace orbrail::NumberText {

// Shortest text that parses back to exactly the same value: plain decimals for exponents
// from -5 to 14 ("0.1", "1800000000.25", "-0"), scientific beyond ("1e+20"), "inf", "nan".
std::string FromDouble(double value);
std::string FromFloat(float value);

// Parses a floating-point text: leading and trailing white space, a leading "+" or "-",
// digits with "," thousands separators before the decimal point, a "." decimal point, an
// exponent, and "inf"/"infinity"/"nan". Nothing when the text is anything else.
std::optional<double> ToDouble(std::string_view text);
std::optional<float> ToFloat(std::string_view text);

// Parses a decimal integer with optional white space around and a leading sign; nothing when
// the text is not one or the value does not fit.
std::optional<std::int32_t> ToInt(std::string_view text);
std::optional<std::int64_t> ToLong(std::string_view text);

// The one form in which a count is shown to the player (the score counter, bonus texts,
// the panels): digits in groups of three separated by a space, 22558 -> "22 558".
std::string Grouped(std::int64_t value);

}  // namespace orbrail::NumberText
