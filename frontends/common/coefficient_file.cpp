/*
 * Turns the text of a filter's coefficients, as people type it or as Octave and numpy print it,
 * into field texts and then into the keys that type them into the form. parse_coefficients() feeds
 * the lines to a RowReader, which gathers numbers into rows; assign() decides which row is the
 * numerator and which the denominator, and fill() checks and spells each number. Errors travel as
 * strings: an empty one means success, and the first other one ends the parse. RowReader carries
 * state from line to line, so lines go in by order and finish() comes before the rows are used.
 */
#include "frontends/common/coefficient_file.h"
#include "platform/pc_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "frontends/common/field_spelling.h"
#include "host/escaped.h"
#include "host/float_chars.h"

namespace frontends::common {
namespace {

constexpr std::size_t field_cells = 10;
constexpr std::size_t max_terms = 11;  // z^0 to z^-10

// Down has no character of its own, so keys_of() sends 0 as the character together with this scan
// code.
constexpr std::uint8_t down_scan_code = vpc::scan_codes(vpc::PcKey::down).plain;
constexpr std::uint8_t tab_key = 9;

enum class Role { unnamed, numerator, denominator };

// The text is kept beside the value because fill() prefers the person's own spelling, and the line
// because an error may concern one number of a row that spans several lines.
struct Number {
    std::string written;
    double value = 0.0;
    int line = 0;
};

// A row can exist without numbers, as after "b = []"; fill() refuses it later.
struct Row {
    Role role = Role::unnamed;
    int line = 0;  // where it starts
    std::vector<Number> numbers;
};

// '\r' is here so that lines ending in CR LF read like others. Commas and semicolons are no more
// than blanks: "[1;2]" is one row of two numbers.
bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\v' || c == '\f';
}
// These end a word even without a blank beside them, so "b=[1" reads as b, =, [ and 1.
bool is_punctuation(char c) { return c == '[' || c == ']' || c == '(' || c == ')' || c == '='; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 24 characters hold any 64-bit value with its sign, which takes 20 at most, so the conversion
// cannot run out of room.
std::string number_text(long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::string line_label(std::string_view name, int line_number) {
    return std::string(name) + " line " + number_text(line_number) + ": ";
}

// What a person sees of a word in an error line: the first 40 bytes, a byte beyond
// printable ASCII as \xNN, so that a Unicode minus sign shows which bytes it is.
std::string shown(std::string_view text) { return host::escaped(text, 40); }

// Changes ASCII letters only, whatever the locale, and keeps the length, so a position found in
// the result is valid in the original text; overflows() relies on that.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Role role_named(std::string_view name) {
    const std::string word = lower(name);
    if (word == "b" || word == "num") return Role::numerator;
    if (word == "a" || word == "den") return Role::denominator;
    return Role::unnamed;
}

const char* role_name(Role role) { return role == Role::denominator ? "denominator" : "numerator"; }

// Out of range is an overflow when the first significant digit stands left of the
// point after the exponent is applied, an underflow (0, as strtod gives) otherwise.
bool overflows(std::string_view digits, bool hexadecimal) {
    // In hexadecimal 'e' is a digit, so the exponent is marked by 'p' there.
    const char exponent_mark = hexadecimal ? 'p' : 'e';
    const std::size_t mark = lower(digits).find(exponent_mark);
    const std::string_view mantissa = digits.substr(0, mark);
    long exponent = 0;
    if (mark != std::string_view::npos) {
        std::string_view e = digits.substr(mark + 1);
        const bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
        // Digits stop counting once the exponent has reached a million, so a very long exponent
        // cannot overflow the long.
        for (const char c : e)
            if (is_digit(c) && exponent < 1000000) exponent = exponent * 10 + (c - '0');
        if (negative) exponent = -exponent;
    }
    long position = 0;  // of the first significant digit: 1 for units, 0 for tenths
    bool before_point = true;
    for (const char c : mantissa) {
        if (c == '.') {
            before_point = false;
        } else if (c != '0') {
            break;
        } else if (!before_point) {
            --position;
        }
    }
    // Still true when the first significant digit stands left of the point or there is no point.
    // "123e400" has point 3 and first 0, so position 3, and 3 + 400 > 0 is an overflow.
    // "0.001e-400" comes from the loop with position -2, and -402 is an underflow.
    if (before_point) {
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t first = std::min(mantissa.find_first_not_of('0'), point);
        position = static_cast<long>(point - first);
    }
    return position + exponent > 0;
}

// Any form strtod reads in the C locale: decimal with an exponent, hexadecimal,
// infinities and NaN (which are numbers here, refused later as not finite). None when
// the whole token is not one number.
std::optional<double> number_of(std::string_view token) {
    std::string_view digits = token;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // The sign was taken off above, and the conversion accepts a minus of its own, so "+-5" would
    // pass as a number without this test.
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    const bool hexadecimal = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    double value = 0.0;
    std::from_chars_result result{};
    if (hexadecimal) {
        digits.remove_prefix(2);
        if (digits[0] == '+' || digits[0] == '-') return std::nullopt;
#if defined(__cpp_lib_to_chars)
        result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::hex);
#else
        // This conversion needs the prefix to read hexadecimal, so it works on a copy. The end
        // pointer is then carried back into digits, less the two characters of "0x", for the test
        // below.
        const std::string text = "0x" + std::string(digits);
        result = host::double_from_chars(text.data(), text.data() + text.size(), value);
        result.ptr = digits.data() + (result.ptr - text.data() - 2);
#endif
    } else {
        result = host::double_from_chars(digits.data(), digits.data() + digits.size(), value);
    }
    // The whole word has to be used up: "1.5abc" stops at the a and is no number. A lone "0x" is
    // refused here too, as it is too short to count as hexadecimal.
    if (result.ptr != digits.data() + digits.size()) return std::nullopt;
    // The standard conversion leaves value untouched when the number is out of range, so the
    // result is chosen here.
    if (result.ec == std::errc::result_out_of_range) {
        value = overflows(digits, hexadecimal) ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Octave's heading above each part of a long row: "Columns 1 through 8:", "Columns 9
// and 10:", "Column 11:". The first column it names, or 0 for any other line.
long octave_columns_heading(std::string_view line) {
    const auto skip_blanks = [&] {
        while (!line.empty() && is_separator(line[0])) line.remove_prefix(1);
    };
    // Gives -1 when no digit stands here, which differs from a written 0; both callers refuse
    // anything below 1. It stops near a million, and digits left over make the line no heading.
    const auto take_number = [&] {
        long value = 0;
        std::size_t i = 0;
        for (; i < line.size() && is_digit(line[i]) && value < 1000000; ++i)
            value = value * 10 + (line[i] - '0');
        line.remove_prefix(i);
        return i == 0 ? -1L : value;
    };
    // Takes the word off the line only when it matches, so a failed try costs nothing and optional
    // parts can be tried in turn.
    const auto take_word = [&](std::string_view word) {
        if (line.substr(0, word.size()) != word) return false;
        line.remove_prefix(word.size());
        return true;
    };
    skip_blanks();
    if (!take_word("Column")) return 0;
    take_word("s");
    skip_blanks();
    const long first = take_number();
    if (first < 1) return 0;
    skip_blanks();
    if (take_word("through") || take_word("and")) {
        skip_blanks();
        if (take_number() < 1) return 0;
    }
    skip_blanks();
    take_word(":");
    skip_blanks();
    // Anything left over makes it an ordinary line. "Columns 9 and 10:" gives 9, while "Columns 9
    // and 10: 0.5" gives 0 and is then read as words.
    return line.empty() ? first : 0;
}

// The file's rows of numbers: a line outside brackets, or what one pair of brackets
// holds, or what follows "b =" up to the end of its numbers.
class RowReader {
public:
    // Only a view of the name is kept, so the caller's text has to outlive the reader.
    explicit RowReader(std::string_view name) : name_(name) {}

    // An error line, or empty.
    std::string read_line(std::string_view line, int line_number);
    std::string finish() const;
    std::vector<Row>& rows() { return rows_; }

private:
    std::string punctuation(char c, int line_number);
    std::string word(std::string_view token, std::string_view rest, int line_number, std::size_t& consumed);

    std::string_view name_;
    std::vector<Row> rows_;
    bool open_ = false;  // rows_.back() takes the numbers that come
    int depth_ = 0;      // brackets open
    int bracket_line_ = 0;
    int calls_ = 0;       // array( open
    bool added_ = false;  // numbers on this line
};

std::string RowReader::read_line(std::string_view line, int line_number) {
    // A comment mark cuts the line wherever it stands, even inside brackets. "..." is Octave's
    // continuation mark; a row inside brackets stays open to the next line without its help.
    line = line.substr(0, line.find_first_of("#%"));
    line = line.substr(0, line.find("..."));
    if (const long first = octave_columns_heading(line); first > 0) {
        // "Columns 9 and 10:" reopens the last row, so its numbers join the first eight; a heading
        // that starts at 1 changes nothing. The test for an empty list keeps the rule that open_
        // implies a row, on which each use of rows_.back() depends.
        if (first > 1 && !open_ && !rows_.empty()) open_ = true;
        return {};
    }
    added_ = false;
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (is_separator(c)) {
            ++at;
            continue;
        }
        if (is_punctuation(c)) {
            if (std::string error = punctuation(c, line_number); !error.empty()) return error;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !is_separator(line[end]) && !is_punctuation(line[end])) ++end;
        std::size_t consumed = 0;  // of what follows: a name's '=', array's '('
        if (std::string error = word(line.substr(at, end - at), line.substr(end), line_number, consumed);
            !error.empty())
            return error;
        // Skips what word() took beyond its own token. For "b = [1" the token ends at 1, the blank
        // and the '=' are 2 more, and reading goes on at 3.
        at = end + consumed;
    }
    // A bare line of numbers ends its row here. "b =" with nothing after it leaves the row open,
    // across blank lines too, until a line brings numbers.
    if (depth_ == 0 && open_ && added_) open_ = false;
    return {};
}

std::string RowReader::punctuation(char c, int line_number) {
    const std::string label = line_label(name_, line_number);
    switch (c) {
        case '[':
            // Only the outermost bracket's line is kept; finish() names it when the bracket is
            // never closed.
            if (depth_++ == 0) bracket_line_ = line_number;
            return {};
        case ']':
            if (depth_ == 0) return label + "']' without '['";
            // In "[[1 2] [3 4]]" the first inner bracket closes a row that has numbers, so 3
            // starts a second one. The last bracket then finds no row open and only lowers the
            // depth.
            --depth_;
            // numpy prints a two-dimensional array as rows inside brackets: [[b...] [a...]]
            if (open_ && (depth_ == 0 || !rows_.back().numbers.empty())) open_ = false;
            return {};
        case ')':
            if (calls_ == 0) return label + "')' without '('";
            --calls_;
            return {};
        // Reached only when no word stands before the mark, since word() takes the '(' of array(
        // and the '=' of a name along with the word.
        case '(': return label + "'(' where a number belongs";
        default: return label + "'=' without b, a, num or den before it";
    }
}

// The first character after the word that is not a separator, on the same line, decides what it
// is: '=' makes it a name, '(' a call, anything else a number.
std::string RowReader::word(std::string_view token, std::string_view rest, int line_number,
                            std::size_t& consumed) {
    const std::string label = line_label(name_, line_number);
    std::size_t next = 0;
    while (next < rest.size() && is_separator(rest[next])) ++next;
    const char after = next < rest.size() ? rest[next] : '\0';
    if (after == '=') {
        const Role role = role_named(token);
        if (role == Role::unnamed) return label + "'" + shown(token) + " =': only b, a, num or den are named";
        if (depth_ > 0) return label + "'" + shown(token) + " =' inside brackets";
        // A name starts a new row even while another is open, so "b = 1 2; a = 1 3" on one line
        // gives two rows.
        rows_.push_back(Row{role, line_number, {}});
        open_ = true;
        consumed = next + 1;
        return {};
    }
    if (after == '(') {
        if (lower(token) != "array") return label + "'" + shown(token) + "(' where a number belongs";
        ++calls_;
        consumed = next + 1;
        return {};
    }
    const std::optional<double> value = number_of(token);
    if (!value) return label + "'" + shown(token) + "' is not a number";
    // With no row open, a number starts an unnamed one, so each plain line becomes a row of its
    // own.
    if (!open_) {
        rows_.push_back(Row{Role::unnamed, line_number, {}});
        open_ = true;
    }
    rows_.back().numbers.push_back(Number{std::string(token), *value, line_number});
    added_ = true;
    return {};
}

// A row still open at the end is no error, only an unclosed bracket or call. For "array([1" the
// bracket is reported, as it is tested first.
std::string RowReader::finish() const {
    if (depth_ > 0) return line_label(name_, bracket_line_) + "'[' without ']'";
    if (calls_ > 0) return std::string(name_) + ": '(' without ')'";
    return {};
}

}  // namespace

namespace {

// The line numbers also tell whether a polynomial was found: real lines count from 1, so 0 means
// none.
struct Polynomials {
    std::vector<Number> numerator;
    std::vector<Number> denominator;
    int numerator_line = 0;
    int denominator_line = 0;  // 0 for an FIR filter's, which the file does not hold
};

// Which row is which: named ones by their names, else two lines, a lone line, or
// savetxt's columns.
std::string assign(std::string_view name, const std::vector<Row>& rows, Polynomials& out) {
    if (rows.empty()) return std::string(name) + ": no coefficients";
    // One named row is enough to demand names for all of them; the order of the rows then no
    // longer matters.
    const auto named =
        std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.role != Role::unnamed; });
    if (named != rows.end()) {
        for (const Row& row : rows) {
            if (row.role == Role::unnamed)
                return line_label(name, row.line) + "numbers without a name beside b = and a =";
            int& line = row.role == Role::numerator ? out.numerator_line : out.denominator_line;
            if (line != 0)
                return line_label(name, row.line) + "a second " + role_name(row.role) + " (first on line " +
                       number_text(line) + ")";
            line = row.line;
            (row.role == Role::numerator ? out.numerator : out.denominator) = row.numbers;
        }
        // A numerator alone is accepted, and parse_coefficients() supplies the denominator 1.
        if (out.numerator_line == 0)
            return std::string(name) + ": a denominator and no numerator (b = [...])";
        return {};
    }
    // One or two rows are never taken as columns: "1 2" above "3 4" is the numerator 1, 2 and the
    // denominator 3, 4.
    if (rows.size() <= 2) {
        out.numerator = rows[0].numbers;
        out.numerator_line = rows[0].line;
        if (rows.size() == 2) {
            out.denominator = rows[1].numbers;
            out.denominator_line = rows[1].line;
        }
        return {};
    }
    const std::size_t width = rows[0].numbers.size();
    // From three rows on, every row must have the same one or two numbers. That is also what lets
    // the loop below index into each row without a test.
    const bool columns =
        (width == 1 || width == 2) &&
        std::all_of(rows.begin(), rows.end(), [&](const Row& r) { return r.numbers.size() == width; });
    if (!columns)
        return line_label(name, rows[2].line) +
               "a third line of numbers: only the numerator and the denominator";
    out.numerator_line = rows[0].line;
    if (width == 2) out.denominator_line = rows[0].line;
    // Rows "0.1 1", "0.2 -0.5" and "0.1 0.2" give the numerator 0.1, 0.2, 0.1 and the denominator
    // 1, -0.5, 0.2.
    for (const Row& row : rows) {
        out.numerator.push_back(row.numbers[0]);
        if (width == 2) out.denominator.push_back(row.numbers[1]);
    }
    return {};
}

std::string fill(std::string_view name, Role role, std::vector<Number> numbers, int line,
                 std::vector<Coefficient>& out) {
    const std::string label = line_label(name, line);
    if (numbers.empty()) return label + "no numbers for the " + role_name(role);
    // Numbers beyond the eleventh may be dropped only if they are all zero, such as the padding of
    // a shorter column, because a zero coefficient adds nothing to the polynomial.
    if (numbers.size() > max_terms) {
        const bool padding = std::all_of(numbers.begin() + max_terms, numbers.end(),
                                         [](const Number& n) { return n.value == 0.0; });
        if (!padding)
            return label + number_text(static_cast<long>(numbers.size())) + " numbers for the " +
                   role_name(role) + ": more than eleven (z^0 to z^-10)";
        numbers.resize(max_terms);
    }
    for (const Number& number : numbers) {
        Coefficient coefficient;
        coefficient.value = number.value;
        // "0.5" passes and stays as written; "1e-3" has a letter the form does not take, so it is
        // spelled anew from its value.
        if (field_fault(number.written).empty()) {
            coefficient.field = number.written;  // as the person wrote it, as the form takes it
        } else if (const std::optional<std::string> spelled = field_spelling(number.value)) {
            coefficient.field = *spelled;
        } else {
            // 1e999 reads as an infinity too, but it was written as a number too large.
            const bool written_infinite =
                std::isnan(number.value) || lower(number.written).find("inf") != std::string::npos;
            return line_label(name, number.line) + "'" + shown(number.written) + "' " +
                   (written_infinite ? "is not a finite number"
                                     : "does not fit a field: ten characters hold at most 9999999999");
        }
        // The comparison is exact, without a tolerance, so the smallest difference between what
        // the field holds and what the file said counts as rounding.
        coefficient.rounded = field_value(coefficient.field) != coefficient.value;
        out.push_back(std::move(coefficient));
    }
    return {};
}

}  // namespace

int Coefficients::rounded_count() const {
    const auto count = [](const std::vector<Coefficient>& column) {
        return static_cast<int>(
            std::count_if(column.begin(), column.end(), [](const Coefficient& c) { return c.rounded; }));
    };
    return count(numerator) + count(denominator);
}

// Looks at the characters only, never at the value, and returns an empty string when the form
// would take them. "-.5" passes; "1e5" fails on its letter, an empty text or a lone sign on the
// missing digit, and eleven digits on their length.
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
    // What Windows writes by default for a redirect: no number of it reads as one.
    if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff"))
        return {std::nullopt, std::string(name) + ": UTF-16 text: save it as UTF-8 or ASCII"};
    RowReader reader(name);
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // Before the first line, and before each file's first when files are joined (cat).
        if (line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);
        // The last line may lack its newline; the text then becomes empty and the loop ends after
        // it.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (std::string error = reader.read_line(line, line_number); !error.empty())
            return {std::nullopt, error};
    }
    if (std::string error = reader.finish(); !error.empty()) return {std::nullopt, error};
    Polynomials polynomials;
    if (std::string error = assign(name, reader.rows(), polynomials); !error.empty())
        return {std::nullopt, error};
    Coefficients coefficients;
    if (std::string error = fill(name, Role::numerator, std::move(polynomials.numerator),
                                 polynomials.numerator_line, coefficients.numerator);
        !error.empty())
        return {std::nullopt, error};
    // Only a denominator that is absent gets the default. "a = []" has a line number, so it goes
    // to fill() and is refused there.
    if (polynomials.denominator_line == 0) {
        coefficients.denominator.push_back(Coefficient{1.0, "1", false});
    } else if (std::string error = fill(name, Role::denominator, std::move(polynomials.denominator),
                                        polynomials.denominator_line, coefficients.denominator);
               !error.empty()) {
        return {std::nullopt, error};
    }
    return {std::move(coefficients), {}};
}

// Down goes between the fields of a column but not after its last, and Tab leads to the
// denominator. Fields 0.5 and 1 over a single 1 make seven keys: 0 . 5 Down 1 Tab 1. No key moves
// to the first numerator field, so the cursor has to be there already.
std::vector<Key> keys_of(const Coefficients& coefficients) {
    std::vector<Key> keys;
    const auto type_column = [&](const std::vector<Coefficient>& column) {
        for (std::size_t i = 0; i < column.size(); ++i) {
            if (i > 0) keys.push_back(Key{0, down_scan_code});
            for (const char c : column[i].field) keys.push_back(Key{static_cast<std::uint8_t>(c)});
        }
    };
    type_column(coefficients.numerator);
    keys.push_back(Key{tab_key});
    type_column(coefficients.denominator);
    return keys;
}

}  // namespace frontends::common
