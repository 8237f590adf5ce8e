#include "frontends/common/coefficient_file.h"
#include "platform/pc_keys.h"

#include <algorithm>
#include <charconv>

namespace frontends::common {
namespace {

constexpr std::size_t field_cells = 10;
constexpr std::size_t max_terms = 11;  // z^0 to z^-10

constexpr std::uint8_t down_scan_code = vpc::scan_codes(vpc::PcKey::down).plain;
constexpr std::uint8_t tab_key = 9;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::string line_label(std::string_view name, int line_number) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, line_number).ptr;
    return std::string(name) + " line " + std::string(digits, end) + ": ";
}

std::vector<std::string> numbers_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string> numbers;
    std::size_t at = 0;
    while (at < line.size()) {
        if (is_separator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !is_separator(line[end])) ++end;
        numbers.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return numbers;
}

// What a person sees in an error line: printable ASCII as it is, anything else as '?'.
std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 40)) out += c >= 32 && c < 127 ? c : '?';
    if (text.size() > 40) out += "...";
    return out;
}

}  // namespace

std::string field_fault(std::string_view number) {
    if (number.size() > field_cells) return "more than ten characters";
    if (std::count(number.begin(), number.end(), '.') > 1) return "a second point";
    bool digit = false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.' && !(i == 0 && (c == '+' || c == '-'))) {
            return "not a number the form takes (digits, one point, a sign first)";
        }
    }
    if (!digit) return "no digit";
    return {};
}

CoefficientsResult parse_coefficients(std::string_view name, std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        std::vector<std::string> numbers = numbers_of(line);
        if (numbers.empty()) continue;
        const std::string label = line_label(name, line_number);
        if (rows.size() == 2)
            return {std::nullopt, label + "a third line of numbers: only the numerator and the denominator"};
        const char* const which = rows.empty() ? "numerator" : "denominator";
        if (numbers.size() > max_terms)
            return {std::nullopt, label + "more than eleven numbers for the " + std::string(which)};
        for (const std::string& number : numbers) {
            if (const std::string fault = field_fault(number); !fault.empty())
                return {std::nullopt, label + "'" + shown(number) + "' does not fit a field: " + fault};
        }
        rows.push_back(std::move(numbers));
    }
    if (rows.empty())
        return {std::nullopt, std::string(name) + ": no numerator line and no denominator line"};
    if (rows.size() == 1) return {std::nullopt, std::string(name) + ": no denominator line"};
    return {Coefficients{std::move(rows[0]), std::move(rows[1])}, {}};
}

std::vector<Key> keys_of(const Coefficients& coefficients) {
    std::vector<Key> keys;
    const auto type_column = [&](const std::vector<std::string>& numbers) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (i > 0) keys.push_back(Key{0, down_scan_code});
            for (const char c : numbers[i]) keys.push_back(Key{static_cast<std::uint8_t>(c)});
        }
    };
    type_column(coefficients.numerator);
    keys.push_back(Key{tab_key});
    type_column(coefficients.denominator);
    return keys;
}

}  // namespace frontends::common
