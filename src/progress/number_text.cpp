/*
 * Converts numbers to text and back through std::to_chars and std::from_chars, which ignore the
 * locale. The public functions are thin typed entries onto templates: Shortest writes
 * floating-point values, while ParseFloating and ParseInteger trim the text, deal with its sign
 * and then insist that from_chars uses up all that is left. A text that does not parse gives an
 * empty optional, so it cannot be mistaken for zero. Grouped is for display alone, since ToInt and
 * ToLong refuse the spaces it inserts.
 */
#include "progress/number_text.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace orbrail::NumberText {
namespace {

bool IsSpace(char c) {
    // The range takes in tab, line feed, vertical tab, form feed and carriage return, without the
    // locale dependence of std::isspace.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The shortest digits that read back as `value`: plain decimals for exponents from -5 to 14
// ("1800000000.25", "0.0001"), scientific beyond ("1e+15", "5e-324").
template <class T>
std::string Shortest(T value) {
    char buffer[400];
    const auto sci =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (sci.ec != std::errc()) return {};
    const std::string scientific(buffer, sci.ptr);
    const auto e = scientific.find('e');
    if (e == std::string::npos) return scientific;  // inf, nan
    // atoi copes with the sign and the leading zero: 1800000000.25 gives "1.80000000025e+09", so
    // the exponent is 9 and the fixed form follows; 1e15 gives 15 and stays scientific.
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    if (exponent < -5 || exponent >= 15) return scientific;
    const auto fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return fixed.ec == std::errc() ? std::string(buffer, fixed.ptr) : scientific;
}

// Splits off a leading sign; true when it is "-".
bool TakeSign(std::string_view& text) {
    if (text.empty()) return false;
    if (text.front() == '+' || text.front() == '-') {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
    text = Trim(text);
    const bool negative = TakeSign(text);
    // from_chars accepts a "-" itself, so without this check "+-5" or "--5" would pass as a
    // number.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    // Drop thousands separators, each of which must follow a digit of the integer part.
    std::string body;
    body.reserve(text.size());
    bool integerPart = true;
    for (char c : text) {
        if (c == ',' && integerPart) {
            if (body.empty() || body.back() < '0' || body.back() > '9') return std::nullopt;
            continue;
        }
        // A later comma stays in `body`, where from_chars stops at it: "1,234.5" reads as 1234.5,
        // but "1.5,0" is refused.
        if (c == '.' || c == 'e' || c == 'E') integerPart = false;
        body.push_back(c);
    }
    T value{};
    const char* first = body.data();
    const char* last = body.data() + body.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // A value out of range (such as "1e999") is refused rather than rounded.
    if (ec != std::errc() || end != last) return std::nullopt;
    return negative ? -value : value;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    // from_chars takes a "-" but no "+", so only the plus is removed here.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string FromDouble(double value) {
    return Shortest(value);
}
std::string FromFloat(float value) {
    return Shortest(value);
}

std::optional<double> ToDouble(std::string_view text) {
    return ParseFloating<double>(text);
}
std::optional<float> ToFloat(std::string_view text) {
    return ParseFloating<float>(text);
}

std::optional<std::int32_t> ToInt(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}
std::optional<std::int64_t> ToLong(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

std::string Grouped(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0;  // after the sign
    std::string grouped(digits, 0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: in 22558 that is at i = 2,
        // with 3 left. The test against `first` keeps -123456 from becoming "- 123 456".
        if (i > first && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace orbrail::NumberText
