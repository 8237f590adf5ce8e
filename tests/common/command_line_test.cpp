/*
 * Checks the command line parser that the front ends share, using a made-up program with two
 * options of its own. A parse ends in one of three ways: a line to act on, text to print with
 * status 0, or an error with status 2. The tests take these in turn and also hold the order of the
 * type-ahead options and the layout of the help.
 */
#include <gtest/gtest.h>

#include "frontends/common/build_info.h"
#include "frontends/common/command_line.h"

namespace {

using frontends::common::CommandLine;
using frontends::common::parse_command_line;
using frontends::common::ProgramText;
using frontends::common::TypeAheadKind;

// The middle string of an option names its value. --out has one and so takes the next argument;
// --flag has an empty one and stands alone.
const ProgramText text{
    "prog", "[OPTIONS]", "A test program.", {{"--out", "DIR", "where"}, {"--flag", "", "a switch"}}};

// Puts the program's name in front, as argv has it, so a test lists only the arguments that matter
// to it.
frontends::common::ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "prog");
    return parse_command_line(static_cast<int>(args.size()), args.data(), text);
}

// A refusal leaves both the line and the printed text empty, so a caller can tell it from help,
// which fills the text.
TEST(CommandLine, RefusalsAreOneLineAndStatusTwo) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        const char* error;
    };
    // --type may be repeated, since its keys simply follow one another. --again and --coefficients
    // each fill the form from its start, so neither may come twice and they may not come together.
    const Case cases[] = {
        {"unknown", {"--bogus"}, "unknown argument '--bogus' (prog --help lists the options)"},
        {"a bare word", {"file.txt"}, "unknown argument 'file.txt' (prog --help lists the options)"},
        {"a front end's option elsewhere",
         {"--keys", "1"},
         "unknown argument '--keys' (prog --help lists the options)"},
        {"--type without keys", {"--type"}, "--type needs a value (prog --help lists the options)"},
        {"own option without value", {"--out"}, "--out needs a value (prog --help lists the options)"},
        {"--again twice", {"--again", "--again"}, "--again is given twice (prog --help lists the options)"},
        {"--coefficients twice",
         {"--coefficients", "a", "--coefficients", "b"},
         "--coefficients is given twice (prog --help lists the options)"},
        {"both fill the form",
         {"--again", "--coefficients", "a"},
         "--coefficients and --again both fill the form (prog --help lists the options)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parse(c.args);
        EXPECT_FALSE(result.line);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.out.empty());
    }
}

// The options that type are kept in one list in the order given, because the order decides what
// reaches the form first. The program's own options in between are left out of it and are found by
// name.
TEST(CommandLine, TypeAheadInTheOrderGiven) {
    const auto result =
        parse({"--type", "F1 Esc", "--out", "d", "--coefficients", "f.txt", "--flag", "--type", "F10"});
    ASSERT_TRUE(result.line) << result.error;
    const CommandLine& line = *result.line;
    ASSERT_EQ(line.type_ahead.size(), 3u);
    EXPECT_EQ(line.type_ahead[0].kind, TypeAheadKind::keys);
    EXPECT_EQ(line.type_ahead[0].value, "F1 Esc");
    EXPECT_EQ(line.type_ahead[1].kind, TypeAheadKind::coefficients);
    EXPECT_EQ(line.type_ahead[1].value, "f.txt");
    EXPECT_EQ(line.type_ahead[2].value, "F10");
    // Has to be an ASSERT: the next line dereferences the pointer, and find returns null for an
    // option that was not given.
    ASSERT_NE(line.find("--out"), nullptr);
    EXPECT_EQ(line.find("--out")->value, "d");
    EXPECT_NE(line.find("--flag"), nullptr);
    EXPECT_EQ(line.find("--other"), nullptr);
}

TEST(CommandLine, HelpAndVersionAnswerWhateverElseIsGiven) {
    for (const char* first : {"--again", "--bogus"}) {
        SCOPED_TRACE(first);
        const auto help = parse({first, "--help"});
        // An unknown argument before --help is refused first: it is read in order.
        if (std::string_view(first) == "--bogus") {
            EXPECT_EQ(help.status, 2);
            continue;
        }
        // --again before --help does no harm: the parser answers with the text and gives no line
        // to run.
        EXPECT_EQ(help.status, 0);
        EXPECT_FALSE(help.line);
        EXPECT_TRUE(help.out.starts_with("usage: prog [OPTIONS]\nA test program.\n")) << help.out;
        for (const char* part :
             {"--type KEYS", "--coefficients FILE", "--again", "--out DIR", "--flag", "--version",
              "FILTRESP_PRINTER", "XDG_STATE_HOME", "Printouts:", "EGAVGA.BGI", "MIT"})
            EXPECT_NE(help.out.find(part), std::string::npos) << part;
        // Walks the help line by line: at is where a line starts, next is its newline, and their
        // difference is the width without the newline.
        for (std::size_t at = 0, next; at < help.out.size(); at = next + 1) {
            next = help.out.find('\n', at);
            EXPECT_LE(next - at, 80u) << "a line wider than a terminal: " << help.out.substr(at, next - at);
        }
    }
    const auto version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("prog ") + frontends::common::project_version() + " (commit " +
                               frontends::common::source_commit() + ")\n");
    // The check above builds its text from the same function, so an empty version would pass it
    // unnoticed.
    EXPECT_STRNE(frontends::common::project_version(), "");
}

}  // namespace
