// filtresp-script --coefficients FILE --out DIR: the pictures and printouts are the
// program's own, response.csv's classic columns are the reference data, the same bytes
// in every locale, and every way a batch run can fail says so.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>

#include "frontends/script/png_image.h"
#include "printing/paper/printout.h"
#include "tests/batch/batch_support.h"
#include "tests/support/reference_csv.h"

namespace {

using batch_test::read_bytes;
using batch_test::TempDir;
using test_support::DriverFile;
using test_support::ProgramRun;
using test_support::RunOptions;
namespace fs = std::filesystem;

// Runs the real filtresp-script program on small filters and judges what it leaves behind: exit
// status, both output streams and the bytes of its files. Most tests go through batch(), which
// runs the program, reads its out folder into memory and deletes the run's folder, so later checks
// work on the map of bytes. Tests that need a file on disk again, for a PNG reader or a Python
// script, write those bytes into a TempDir. Expected values come from reference tables, from a
// typed session of the same program, from external scripts or from texts spelled out here. This
// list names the files a run writes without --plots.
const char* const outputs[] = {"analysis.csv",
                               "impulse.csv",
                               "magnitude.png",
                               "phase.png",
                               "plots.gp",
                               "poles_zeros.csv",
                               "printout-magnitude.pcl",
                               "printout-magnitude.pdf",
                               "printout-magnitude.png",
                               "printout-phase.pcl",
                               "printout-phase.pdf",
                               "printout-phase.png",
                               "report.html",
                               "response.csv",
                               "summary.txt"};

// The result outlives the folder it came from: files holds the contents, while run.dir remains
// just as a path to compare texts with.
struct BatchRun {
    ProgramRun run;
    std::map<std::string, std::string> files;  // name -> bytes, of everything in DIR
};

// Collects files from the folder named out inside the run's own folder. Callers therefore pass the
// relative path "out"; with another --out the map stays empty.
BatchRun batch(const std::vector<std::string>& arguments, vpc::Environment environment = {},
               DriverFile driver = DriverFile::standard) {
    RunOptions options;
    options.arguments = arguments;
    options.script_keys = false;
    options.environment = std::move(environment);
    options.driver = driver;
    // The folder has to survive run_program, since its files are read after the program has ended.
    // Removing it is then this function's job.
    options.keep_dir = true;
    BatchRun result{test_support::run_program(options), {}};
    // A failing run may never make its out folder. With an error code the iterator is then simply
    // at its end and files stays empty, where the other constructor would throw.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(result.run.dir / "out", ignored))
        result.files[entry.path().filename().string()] = read_bytes(entry.path());
    fs::remove_all(result.run.dir, ignored);
    return result;
}

// The CSV's cells, row by row, the header first.
std::vector<std::vector<std::string>> cells_of(const std::string& csv) {
    // A plain split at newlines and commas, without any treatment of quotes. An empty cell is
    // kept, so "a,,b" gives three cells and later columns do not shift.
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < csv.size()) {
        // Without a final newline end is npos; substr cuts the huge length to what is left, and
        // the next position becomes the end of the text.
        const std::size_t end = csv.find('\n', at);
        const std::string line = csv.substr(at, end - at);
        at = end == std::string::npos ? csv.size() : end + 1;
        std::vector<std::string> cells;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma - from));
            // The test comes after the push, so the last cell of a line is stored too, even when
            // it is empty.
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The line a successful run ends with: its folder, and every file it wrote there.
std::string written_line(const BatchRun& r) {
    // The count is that of the whole folder, which is right here because batch() starts with a
    // folder no other run has written to.
    return "filtresp-script: " + std::to_string(r.files.size()) + " files written in " +
           (r.run.dir / "out").string() + "\n";
}

TEST(Batch, ClassicColumnsAreTheReferenceData) {
    const TempDir dir;
    struct Case {
        const char* reference;
        const char* coefficients;
    };
    // From a constant through a pure delay and a two-term sum to eleven coefficients on each side,
    // which exercises every term of both sums.
    const Case cases[] = {
        {"F1.csv", "1\n1\n"},
        {"F2.csv", "0 1\n1\n"},
        {"F3.csv", "1 1\n1\n"},
        {"F4.csv",
         "0.5 -1.0 0.25 2.0 -0.75 1.5 0.125 -2.0 0.3 1.0 -0.6\n"
         "1.0 -0.9 0.81 -0.3 0.2 0.1 -0.05 0.02 0.01 -0.01 0.005\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const BatchRun r =
            batch({"--coefficients", dir.write("f.txt", c.coefficients).string(), "--out", "out"});
        ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
        ASSERT_TRUE(r.files.count("response.csv"));
        const auto rows = cells_of(r.files.at("response.csv"));
        const auto reference = reference::read(c.reference);
        // Fatal size checks, because the loop below indexes both tables. The CSV has one row more
        // than the reference: its header.
        ASSERT_EQ(reference.size(), 400u);
        ASSERT_EQ(rows.size(), 401u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"column", "f_over_fN", "magnitude", "magnitude_row",
                                                     "phase_atan", "phase_atan_row", "magnitude_db", "phase",
                                                     "phase_unwrapped", "group_delay_samples"}));
        for (std::size_t i = 0; i < 400; ++i) {
            SCOPED_TRACE("column " + std::to_string(i + 1));
            // Row 0 is the header, so reference entry i stands in row i + 1. The entry with k =
            // 100, for example, must show 100 / 400 = 0.25 in the second cell.
            const auto& row = rows[i + 1];
            ASSERT_EQ(row.size(), 10u);
            EXPECT_EQ(reference::number_from<int>(row[0]), reference[i].k);
            EXPECT_EQ(reference::number_from<double>(row[1]), reference[i].k / 400.0);
            // To the bit: the same sums in the same order as the plots.
            EXPECT_EQ(reference::number_from<double>(row[2]), reference[i].mag);
            EXPECT_EQ(reference::number_from<int>(row[3]), reference[i].Y_mag);
            EXPECT_EQ(reference::number_from<double>(row[4]), reference[i].phase);
            EXPECT_EQ(reference::number_from<int>(row[5]), reference[i].Y_phase);
        }
    }
}

// The extra columns against numpy, computed by the test's own script from the
// coefficients alone.
TEST(Batch, ExtraColumnsAgreeWithNumpy) {
    // The interpreter's path is a text fixed at build time. One that contains NOTFOUND means there
    // is no interpreter to call, and the test is skipped instead of failed.
    if (std::string(DEBIAN_PYTHON).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "no /usr/bin/python3";
    const TempDir dir;
    const char* const filters[] = {
        // every term of both sums (one text of two lines)
        ("0.5 -1.0 0.25 2.0 -0.75 1.5 0.125 -2.0 0.3 1.0 -0.6\n"
         "1.0 -0.9 0.81 -0.3 0.2 0.1 -0.05 0.02 0.01 -0.01 0.005\n"),
        // a resonator: poles at radius 0.95, zeros on the circle at 0 and pi
        "1 0 -1\n1 -1.8 0.9025\n",
        // a delay of seven samples, the phase wrapping three times
        "0 0 0 0 0 0 0 1\n1\n",
        // an all-zero numerator: no phase anywhere, -inf dB
        "0\n1\n",
    };
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        const fs::path file = dir.write("f.txt", filter);
        const BatchRun r = batch({"--coefficients", file.string(), "--out", "out"});
        ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
        // Written out again for the script, since batch() has already deleted the folder the file
        // came from.
        const fs::path csv = dir.write("response.csv", r.files.at("response.csv"));
        // The paths are in single quotes so that a space in the temporary folder's name does not
        // split them in the shell.
        const std::string command = std::string(DEBIAN_PYTHON) + " " + CHECK_RESPONSE_SCRIPT + " '" +
                                    file.string() + "' '" + csv.string() + "'";
        // The script's exit status is the verdict: anything but 0 fails, and the command is
        // printed so that it can be looked at by hand.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

// The coefficient files shipped in examples/ are the filters their comments name: each
// runs to both plots, and its magnitude in dB has the shape its design promises.
TEST(Batch, TheExamplesAreTheFiltersTheySay) {
    // One point on the curve and the range its level must fall in. Column 100, for instance, is
    // f/fN = 0.25.
    struct Case {
        const char* file;
        int column;  // f/fN = column / 400
        double at_least_db, at_most_db;
    };
    // The two Butterworth rows are an octave apart, columns 100 and 200. The floors of -1000 are
    // there to accept any depth of notch that is still a finite number.
    const Case cases[] = {
        {"butterworth.txt", 100, -3.1, -2.9},  // -3 dB at a quarter of fN
        {"butterworth.txt", 200, -100, -30},   // 4th order: 24 dB an octave
        {"elliptic.txt", 40, -1.01, 0.01},     // within 1 dB of ripple in the pass band
        {"elliptic.txt", 120, -1.01, 0.01},    // up to f/fN = 0.3
        {"elliptic.txt", 200, -1000, -39.9},   // 40 dB down in the stop band
        {"elliptic.txt", 399, -1000, -39.9},  {"notch.txt", 100, -1000, -40},  // the notch itself
        {"notch.txt", 200, -0.1, 0.01},                                        // and nothing beside it
        {"comb.txt", 50, -1000, -40},                                          // notches at 1/8, 3/8 ...
        {"comb.txt", 100, -0.01, 0.01},                                        // peaks between them
        {"resonator.txt", 121, 1.2, 1.3},                                      // the peak, near f/fN = 0.3
        {"resonator.txt", 20, -1000, -10},                                     // and little below it
    };
    // Rows by example file, so that a file with several cases is run once and its later cases
    // reuse the table.
    std::map<std::string, std::vector<std::vector<std::string>>> csv_of;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at column " + std::to_string(c.column));
        if (!csv_of.count(c.file)) {
            const BatchRun r =
                batch({"--coefficients", std::string(FILTRESP_EXAMPLES) + "/" + c.file, "--out", "out"});
            ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
            // An exact count, so an extra file in the folder fails here as well as one too few.
            ASSERT_EQ(r.files.size(), std::size(outputs));
            csv_of[c.file] = cells_of(r.files.at("response.csv"));
        }
        const auto& rows = csv_of[c.file];
        // The header takes index 0, so the column number is also the row index; the size is
        // checked before it is used.
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.column));
        ASSERT_EQ(rows[0][6], "magnitude_db");
        // strtod also reads "-inf" and "nan". Neither passes the bounds below: -inf lies under
        // each floor, and a comparison with nan is false.
        const double db = std::strtod(rows[c.column][6].c_str(), nullptr);
        EXPECT_GE(db, c.at_least_db);
        EXPECT_LE(db, c.at_most_db);
    }
}

// Two routes to the same filter are compared: the coefficient file given to a batch run, and the
// same numbers typed into the form of an ordinary session.
TEST(Batch, PicturesAndPrintoutsAreWhatAPersonGetsByTyping) {
    const TempDir dir;
    const BatchRun r = batch({"--coefficients", dir.write("f.txt", "1 1\n1\n").string(), "--out", "out"});
    ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
    EXPECT_TRUE(r.run.err.empty()) << r.run.err;
    // The map hands out its names in sorted order, so the outputs list has to stay sorted for this
    // comparison to hold. A file added to the batch run must be entered at its alphabetical place.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : r.files) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(outputs), std::end(outputs)))
        << "the printer's own file is gone";

    RunOptions typed;
    // Eight keys: the first five fill in numerator 1 1 and denominator 1, F10 goes on to the
    // plots, and each F1 prints the plot being shown.
    typed.keys = "1 Down 1 Tab 1 F10 F1 F1";
    const ProgramRun both = test_support::run_program(typed);
    // The same session with Enter at the second plot, so that the printer receives the magnitude
    // printout alone.
    typed.keys = "1 Down 1 Tab 1 F10 F1 Enter";
    const ProgramRun magnitude_only = test_support::run_program(typed);
    // One dump for each key. Indices 6 and 7 belong to the two F1 keys, where the magnitude plot
    // and then the phase plot are on the screen.
    ASSERT_EQ(both.dumps.size(), 8u);
    ASSERT_TRUE(both.dumps[6].graphics && both.dumps[7].graphics);

    // The reader takes a path, so the bytes go back to disk first. What it returns has to be
    // tested before use, as the callers do.
    const auto png = [&](const char* name) {
        const fs::path path = dir.write(name, r.files.at(name));
        return frontends::script::read_png(path);
    };
    const auto magnitude = png("magnitude.png");
    const auto phase = png("phase.png");
    ASSERT_TRUE(magnitude && phase);
    EXPECT_TRUE(batch_test::same_picture(*magnitude, *both.dumps[6].graphics));
    EXPECT_TRUE(batch_test::same_picture(*phase, *both.dumps[7].graphics));
    // Guards the two checks above against a run that draws one plot under both names.
    EXPECT_FALSE(batch_test::same_picture(*magnitude, *phase));

    // Two empty strings would also be equal, so the typed session must first have printed
    // something.
    ASSERT_FALSE(magnitude_only.printer.empty());
    EXPECT_EQ(r.files.at("printout-magnitude.pcl"), magnitude_only.printer);
    // Printing both plots sends one stream, magnitude first. Together with the check above, this
    // fixes where the first file ends and the second begins, with no byte lost or added between
    // them.
    EXPECT_EQ(r.files.at("printout-magnitude.pcl") + r.files.at("printout-phase.pcl"), both.printer);

    // Each printout's page, as the renderer puts the PCL on paper: white, toner black.
    for (const char* plot : {"magnitude", "phase"}) {
        SCOPED_TRACE(plot);
        const std::string stem = std::string("printout-") + plot;
        const printing::Rendered rendered = printing::render(r.files.at(stem + ".pcl"));
        ASSERT_TRUE(rendered.ok() && rendered.pages.size() == 1u) << rendered.error;
        const printing::Bitmap& paper = rendered.pages[0].bitmap;
        const auto page = png((stem + ".png").c_str());
        ASSERT_TRUE(page);
        // Fatal, since the loops use the paper's size to address pixels of both images.
        ASSERT_EQ(page->width_px, paper.width_px);
        ASSERT_EQ(page->height_px, paper.height_px);
        int toner = 0, mismatches = 0;
        for (int y = 0; y < paper.height_px; ++y) {
            for (int x = 0; x < paper.width_px; ++x) {
                toner += paper.at(x, y);
                // Pixel value 0 in the PNG stands for black. A mismatch is a pixel black in one
                // image and not in the other, so both kinds of error are counted.
                mismatches += (page->at(x, y) == 0) != paper.at(x, y);
            }
        }
        // A blank PNG of a blank page would have no mismatches; the toner count makes sure there
        // is a plot to compare.
        EXPECT_GT(toner, 1000) << "the plot is on the paper";
        EXPECT_EQ(mismatches, 0);
        EXPECT_TRUE(r.files.at(stem + ".pdf").starts_with("%PDF-"));
    }
}

// A run says where it wrote and how many files, counting only its own: a file left in
// the folder by someone else is not one. --quiet says nothing, for scripts.
TEST(Batch, ASuccessfulRunSaysWhereAndHowManyFiles) {
    const TempDir dir;
    // An absolute path outside the runs' own folders, because all three runs must write into the
    // same one. This is why the test calls run_program itself and not batch().
    const std::string out = (dir.path() / "out").string();
    RunOptions options;
    options.arguments = {"--coefficients", dir.write("f.txt", "1 1\n1\n").string(), "--out", out};
    options.script_keys = false;
    const ProgramRun first = test_support::run_program(options);
    ASSERT_EQ(first.exit_status, 0) << first.summary();
    // Every file in the new folder is the run's.
    const auto files = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    // A lower bound is enough here: the number actually found is what the run's last line has to
    // state.
    ASSERT_GE(files, static_cast<long>(std::size(outputs)));
    const std::string line = "filtresp-script: " + std::to_string(files) + " files written in " + out + "\n";
    EXPECT_TRUE(first.out.ends_with(line)) << first.out;

    // The folder now holds one file more than the run writes. With 15 outputs there are 16 files
    // in it, and the line must still say 15.
    dir.write("out/notes.txt", "mine\n");
    const ProgramRun again = test_support::run_program(options);
    ASSERT_EQ(again.exit_status, 0) << again.summary();
    EXPECT_TRUE(again.out.ends_with(line)) << again.out;

    // Added to the same options, so the quiet run differs from the one before it in this argument
    // alone.
    options.arguments.push_back("--quiet");
    const ProgramRun quiet = test_support::run_program(options);
    ASSERT_EQ(quiet.exit_status, 0) << quiet.summary();
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// Number formatting is the risk: German and French locales use a decimal comma, which in a CSV
// would also split one value into two cells.
TEST(Batch, TheSameBytesInEveryLocaleAndRun) {
    const TempDir dir;
    const std::string file = dir.write("f.txt", "0.5 -1.0 0.25\n1 -0.9 0.81\n").string();
    const BatchRun first = batch({"--coefficients", file, "--out", "out"});
    ASSERT_EQ(first.run.exit_status, 0) << first.run.summary();
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const BatchRun again =
            batch({"--coefficients", file, "--out", "out"}, {{"LC_ALL", locale}, {"LANG", locale}});
        ASSERT_EQ(again.run.exit_status, 0) << again.run.summary();
        // at() throws when a name is not there, so an output that was not written fails the test
        // too.
        for (const char* name : outputs) EXPECT_TRUE(again.files.at(name) == first.files.at(name)) << name;
        // The last line names the run's own folder.
        EXPECT_EQ(again.run.out.substr(0, again.run.out.rfind("filtresp-script: ")),
                  first.run.out.substr(0, first.run.out.rfind("filtresp-script: ")));
    }
}

TEST(Batch, AnAgainRunAfterATypedOne) {
    // A state folder of the test's own, given to both runs. The typed run saves its filter there
    // and --again finds it, while the state of the person running the tests is neither read nor
    // changed.
    const TempDir state;
    const vpc::Environment environment{{"XDG_STATE_HOME", state.path().string()}};
    RunOptions typed;
    // The same filter as in f.txt below. The two Enter keys pass both plots, so the session ends
    // normally, and its status is checked before --again relies on it.
    typed.keys = "1 Down 1 Tab 1 F10 Enter Enter";
    typed.environment = environment;
    ASSERT_EQ(test_support::run_program(typed).exit_status, 0);
    const BatchRun again = batch({"--again", "--out", "out"}, environment);
    ASSERT_EQ(again.run.exit_status, 0) << again.run.summary();
    const TempDir dir;
    const BatchRun file = batch({"--coefficients", dir.write("f.txt", "1 1\n1\n").string(), "--out", "out"});
    // The loop variable is a std::string, so the comparison with "report.html" is one of texts and
    // not of pointers.
    for (const std::string name : outputs) {
        // The report's heading names where its filter came from; the rest is the same.
        if (name == "report.html") {
            EXPECT_NE(again.files.at(name).find("<h1>filtresp: the last run's filter</h1>"),
                      std::string::npos);
            continue;
        }
        EXPECT_TRUE(again.files.at(name) == file.files.at(name)) << name;
    }
}

// butter(8, 0.05) as numpy.savetxt writes it: typed into ten-character fields a pole
// moves outside the unit circle. The summary says so; --exact analyses the file's own
// filter, and only the analysis columns change, under names that say so.
TEST(Batch, RoundingIsInTheSummaryAndExactAnalysesTheFile) {
    // Both runs read the same file and differ in --exact alone, so each difference found below
    // comes from that option.
    const TempDir dir;
    const std::string file =
        dir.write("butter8.txt",
                  "9.835591130971298860e-10 7.868472904777039088e-09 2.753965516671963516e-08 "
                  "5.507931033343927031e-08 6.884913791679909781e-08 5.507931033343927031e-08 "
                  "2.753965516671963516e-08 7.868472904777039088e-09 9.835591130971298860e-10\n"
                  "1.000000000000000000e+00 -7.194924358423274491e+00 2.268506299943663862e+01 "
                  "-4.093508346568442136e+01 4.623642584093398966e+01 -3.347192031399037404e+01 "
                  "1.516567105859502007e+01 -3.931765491464900730e+00 4.465339823884623693e-01\n")
            .string();
    const BatchRun typed = batch({"--coefficients", file, "--out", "out"});
    const BatchRun exact = batch({"--coefficients", file, "--out", "out", "--exact"});
    ASSERT_EQ(typed.run.exit_status, 0) << typed.run.summary();
    ASSERT_EQ(exact.run.exit_status, 0) << exact.run.summary();
    for (const BatchRun* run : {&typed, &exact}) {
        const std::string& summary = run->files.at("summary.txt");
        // Nine numerator and nine denominator coefficients make 18; the leading 1 of the
        // denominator is the one that fits unchanged.
        EXPECT_NE(summary.find("rounding: 17 of 18 coefficients rounded to fit ten characters"),
                  std::string::npos)
            << summary;
        // The two radii lie on either side of 1, which is what turns a stable filter into an
        // unstable one once it is typed.
        EXPECT_NE(summary.find("rounding: largest pole radius: 0.969933 in the file, 1.02891 typed\n"),
                  std::string::npos)
            << summary;
        EXPECT_NE(summary.find("rounding: warning: rounding moves a pole outside the unit circle"),
                  std::string::npos);
        EXPECT_NE(run->run.out.find("rounding: warning:"), std::string::npos) << "the summary on stdout too";
    }
    // The verdict follows the filter that was analysed: the typed run sees the pole at 1.02891,
    // the exact run the one at 0.969933. The rounding lines checked above are the same in both.
    EXPECT_NE(typed.files.at("summary.txt").find("stable: no (poles outside"), std::string::npos);
    EXPECT_NE(exact.files.at("summary.txt").find("stable: yes"), std::string::npos);
    EXPECT_NE(exact.files.at("summary.txt").find("coefficients: the file's own values (--exact)"),
              std::string::npos);

    const auto typed_rows = cells_of(typed.files.at("response.csv"));
    const auto exact_rows = cells_of(exact.files.at("response.csv"));
    ASSERT_EQ(exact_rows.size(), typed_rows.size());
    // The suffix marks the four analysis columns, the last ones. The first six keep their names
    // because they still come from the typed filter.
    EXPECT_EQ(exact_rows[0],
              (std::vector<std::string>{"column", "f_over_fN", "magnitude", "magnitude_row", "phase_atan",
                                        "phase_atan_row", "magnitude_db_exact", "phase_exact",
                                        "phase_unwrapped_exact", "group_delay_samples_exact"}));
    // Rows may agree by chance or at the printed precision, so one differing level anywhere is
    // enough.
    bool analysis_differs = false;
    for (std::size_t i = 1; i < typed_rows.size(); ++i) {
        ASSERT_EQ(exact_rows[i].size(), 10u);
        // Cells 0 to 5 are the classic columns and are compared as text, without any tolerance.
        for (std::size_t c = 0; c < 6; ++c)
            EXPECT_EQ(exact_rows[i][c], typed_rows[i][c]) << "the classic columns";
        if (exact_rows[i][6] != typed_rows[i][6]) analysis_differs = true;
    }
    EXPECT_TRUE(analysis_differs);
    const std::string& analysis = exact.files.at("analysis.csv");
    EXPECT_EQ(analysis.substr(0, analysis.find('\n')),
              "f_over_fN,frequency_hz,w,real_exact,imag_exact,magnitude_exact,magnitude_db_exact,phase_exact,"
              "phase_unwrapped_exact,group_delay_samples_exact");
    // 21 characters reach just into the second suffix, "step_".
    EXPECT_EQ(exact.files.at("impulse.csv").substr(0, 21), "n,impulse_exact,step_");
    // The newline is part of the 15 characters, which shows that no suffix follows "step".
    EXPECT_EQ(typed.files.at("impulse.csv").substr(0, 15), "n,impulse,step\n");
}

TEST(Batch, EveryFailureSaysWhatAndWritesNoPictures) {
    const TempDir dir;
    const std::string file = dir.write("f.txt", "1\n1\n").string();
    // A regular file. A path below it can never become a folder, which gives a dependable "Not a
    // directory" whatever rights the test runs with.
    const std::string blocker = dir.write("blocker", "x").string();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        DriverFile driver;
        int status;
        std::string error;
    };
    // The statuses tell the kinds of failure apart: 2 for arguments or settings the run refuses, 1
    // for a graphics error, and 4 for a program that ended before it had drawn its plots.
    const Case cases[] = {
        {"no driver file anywhere",
         {"--coefficients", file, "--out", "out"},
         DriverFile::none,
         1,
         "Graphics error: Device driver file not found (EGAVGA.BGI)"},
        {"the form left by F5",
         {"--type", "1 F5", "--out", "out"},
         DriverFile::standard,
         4,
         "the program ended before its plots"},
        {"no filter",
         {"--out", "out"},
         DriverFile::standard,
         2,
         "--out needs the filter: --coefficients FILE, --again or --type KEYS"},
        {"with a key script",
         {"--coefficients", file, "--out", "out", "--keys", "F10"},
         DriverFile::standard,
         2,
         "--keys does not go with --out"},
        {"an output folder that cannot be made",
         {"--coefficients", file, "--out", blocker + "/out"},
         DriverFile::standard,
         2,
         "cannot make the output folder " + blocker + "/out: Not a directory"},
        {"--exact without a coefficient file",
         {"--type", "1 Tab 1", "--out", "out", "--exact"},
         DriverFile::standard,
         2,
         "--exact needs the file's own values: --coefficients FILE"},
        {"no grid",
         {"--coefficients", file, "--out", "out", "--points", "0"},
         DriverFile::standard,
         2,
         "--points 0: give a whole number of grid points from 2 to 65536"},
        {"a grid of 10^9 points",
         {"--coefficients", file, "--out", "out", "--points", "1000000000"},
         DriverFile::standard,
         2,
         "--points 1000000000: give a whole number of grid points from 2 to 65536"},
        {"a grid of half points",
         {"--coefficients", file, "--out", "out", "--points", "1.5"},
         DriverFile::standard,
         2,
         "--points 1.5: give a whole number of grid points from 2 to 65536"},
        {"a negative sample rate",
         {"--coefficients", file, "--out", "out", "--fs", "-1"},
         DriverFile::standard,
         2,
         "--fs -1: give the sample rate in Hz, a number above 0"},
        {"a sample rate that is no number",
         {"--coefficients", file, "--out", "out", "--fs", "nan"},
         DriverFile::standard,
         2,
         "--fs nan: give the sample rate in Hz, a number above 0"},
        {"an infinite sample rate",
         {"--coefficients", file, "--out", "out", "--fs", "inf"},
         DriverFile::standard,
         2,
         "--fs inf: give the sample rate in Hz, a number above 0"},
        {"no samples",
         {"--coefficients", file, "--out", "out", "--samples", "0"},
         DriverFile::standard,
         2,
         "--samples 0: give a whole number of samples from 1 to 65536"},
        {"an analysis option without --out",
         {"--coefficients", file, "--keys", "F10", "--plots"},
         DriverFile::standard,
         2,
         "--plots goes with --out"},
        {"--show of typed keys without --out",
         {"--type", "1 Tab 1", "--show"},
         DriverFile::standard,
         2,
         "--show needs the filter from --coefficients FILE alone, or --out DIR to read it back from the "
         "form"},
        {"--show with a key script",
         {"--coefficients", file, "--show", "--keys", "F10"},
         DriverFile::standard,
         2,
         "--keys does not go with --show"},
        {"--quiet with --show alone",
         {"--coefficients", file, "--show", "--quiet"},
         DriverFile::standard,
         2,
         "--quiet goes with --out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun r = batch(c.arguments, {}, c.driver);
        EXPECT_EQ(r.run.exit_status, c.status) << r.run.summary();
        // The whole error stream is compared, so a second message or any stray output fails the
        // case just as a wrong text does.
        EXPECT_EQ(r.run.err, "filtresp-script: " + c.error + "\n");
        // Together with the two checks after it, this shows that a failed run leaves none of these
        // three results, which could be mistaken for those of a good run.
        EXPECT_FALSE(r.files.count("magnitude.png"));
        EXPECT_FALSE(r.files.count("response.csv"));
        EXPECT_FALSE(r.files.count("summary.txt"));
    }
}

// --show into a pipe, as the printout viewer writes pages there: every view after its
// name, in the kind FILTRESP_IMAGE asks for; a kind it does not know refused first.
TEST(Show, IntoAPipeEveryViewIsWrittenAfterItsName) {
    const TempDir dir;
    const std::string file = dir.write("f.txt", "0.1\n1 -0.9\n").string();
    // The marker is a piece of the escape sequences belonging to the kind of image asked for;
    // finding it in a view shows that the view was drawn, and in that kind.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string image;
        int status;
        std::string marker;  // in each view's bytes
        bool files;          // the batch's files written
    };
    const Case cases[] = {
        {"symbol art, nothing written", {"--coefficients", file, "--show"}, "symbols", 0, "\x1b[0m\n", false},
        {"sixel images after a batch run",
         {"--coefficients", file, "--out", "out", "--show", "--quiet"},
         "sixel",
         0,
         "\x1bP0;1;0q",
         true},
        {"kitty images of --exact",
         {"--coefficients", file, "--show", "--exact"},
         "kitty",
         0,
         "\x1b_G",
         false},
        {"a kind it does not know", {"--coefficients", file, "--show"}, "pictures", 2, "", false},
    };
    const char* const names[] = {"1/5 magnitude (dB)\n", "2/5 phase, unwrapped\n", "3/5 group delay\n",
                                 "4/5 poles and zeros\n", "5/5 impulse and step\n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun r = batch(c.arguments, {{"FILTRESP_IMAGE", c.image}});
        ASSERT_EQ(r.run.exit_status, c.status) << r.run.summary();
        // With --show alone no batch files may appear; with --out as well, both the files and the
        // views are due.
        EXPECT_EQ(r.files.count("summary.txt"), c.files ? 1u : 0u);
        if (c.status != 0) {
            EXPECT_EQ(r.run.err, "filtresp-script: FILTRESP_IMAGE is '" + c.image +
                                     "': use auto, sixel, kitty or symbols\n");
            // The refusal comes before any output, so a pipe does not receive a first part that is
            // useless to its reader.
            EXPECT_EQ(r.run.out, "");
            continue;
        }
        EXPECT_EQ(r.run.err, "");
        // Each search starts behind the previous name, so the names have to come in this order.
        std::size_t at = 0;
        for (const char* name : names) {
            const std::size_t found = r.run.out.find(name, at);
            ASSERT_NE(found, std::string::npos) << name;
            // A view runs up to the next heading's "/5 ". The start at found + 8 skips the view's
            // own heading, where "/5 " stands at found + 1. The last view has no heading after it,
            // so a control character is looked for instead and, when none is found, the view takes
            // all the rest. Comparing name with names[4] compares pointers, which works because
            // name is copied from that array.
            const std::size_t next = r.run.out.find(name == names[4] ? "\x01" : "/5 ", found + 8);
            // When nothing was found, npos is passed on as the length and substr takes everything
            // to the end.
            const std::string view = r.run.out.substr(found, next == std::string::npos ? next : next - found);
            EXPECT_NE(view.find(c.marker), std::string::npos) << name;
            at = found + 1;
        }
        // Symbol art writes the texts as characters.
        if (c.image == "symbols") {
            // In the image kinds these words would be pixels, so a text search makes sense for
            // symbol art alone.
            for (const char* title : {"Magnitude (dB)", "Poles and zeros", "f / fN"})
                EXPECT_NE(r.run.out.find(title), std::string::npos) << title;
        }
    }
}

TEST(Batch, ADriverFileInTheFolderComesFirstThenTheInstallations) {
    const TempDir dir;
    const std::string file = dir.write("f.txt", "1\n1\n").string();
    // The build's own executable finds the build folder's file when the run folder has none.
    const BatchRun installed = batch({"--coefficients", file, "--out", "out"}, {}, DriverFile::installation);
    EXPECT_EQ(installed.run.exit_status, 0) << installed.run.summary();
    EXPECT_TRUE(installed.files.count("magnitude.png"));
    // One in the folder is taken as it is, broken or not.
    RunOptions options;
    options.arguments = {"--coefficients", file, "--out", "out"};
    options.script_keys = false;
    options.driver = DriverFile::given;
    // A valid driver text of the test's own, placed in the run's folder.
    options.driver_text = "FILTRESP-GRAPHICS-DRIVER 1\n1 640 350 16 7750\n";
    const ProgramRun small = test_support::run_program(options);
    EXPECT_EQ(small.exit_status, 0) << small.summary();
    // The same run with an unreadable text. Status 1 shows that a broken file in the folder is
    // reported and not passed over in favour of the installed one.
    options.driver_text = "broken\n";
    const ProgramRun broken = test_support::run_program(options);
    EXPECT_EQ(broken.exit_status, 1);
    EXPECT_EQ(broken.err, "filtresp-script: Graphics error: Invalid device driver file (EGAVGA.BGI)\n");
}

}  // namespace

namespace {

// The analysis files against scipy (freqz, group_delay, tf2zpk, lfilter), computed by
// the test's own script from the coefficient file alone.
TEST(BatchAnalysis, FilesAgreeWithScipy) {
    if (std::string(DEBIAN_PYTHON).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "no /usr/bin/python3";
    const TempDir dir;
    struct Case {
        const char* filter;
        std::vector<std::string> options;
    };
    // The options reach both the program and the script, so that both work out the same grid,
    // sample rate and number of samples. The last case uses 2, the smallest grid the program
    // accepts.
    const Case cases[] = {
        // a resonator: poles at radius 0.95, zeros on the circle at 0 and pi
        {"1 0 -1\n1 -1.8 0.9025\n", {"--points", "512"}},
        // a Butterworth low-pass as typed into the form, in Hz
        {"0.0048243 0.0192974 0.0289461 0.0192974 0.0048243\n1 -2.369513 2.3139884 -1.0546654 0.1873795\n",
         {"--fs", "48000", "--samples", "100"}},
        // a moving average: zeros on the circle, no poles but at the origin
        {"0.2 0.2 0.2 0.2 0.2\n1\n", {"--points", "1001"}},
        // unstable: the impulse response grows
        {"1 0.5\n1 -1.1\n", {"--samples", "40", "--log-frequency"}},
        // every term of both sums
        {"0.5 -1.0 0.25 2.0 -0.75 1.5 0.125 -2.0 0.3 1.0 -0.6\n"
         "1.0 -0.9 0.81 -0.3 0.2 0.1 -0.05 0.02 0.01 -0.01 0.005\n",
         {"--points", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const fs::path file = dir.write("f.txt", c.filter);
        std::vector<std::string> arguments{"--coefficients", file.string(), "--out", "out", "--quiet"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const BatchRun r = batch(arguments);
        ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
        // --quiet leaves standard output empty even when the run has a summary to show.
        EXPECT_EQ(r.run.out, "");
        // A fresh folder for each case, holding just the four files the script is given to read.
        const TempDir out;
        for (const char* name : {"analysis.csv", "poles_zeros.csv", "impulse.csv", "summary.txt"})
            out.write(name, r.files.at(name));
        std::string command = std::string(DEBIAN_PYTHON) + " " + CHECK_ANALYSIS_SCRIPT + " '" +
                              file.string() + "' '" + out.path().string() + "'";
        // The options are appended without quotes, so a new case must not use one with spaces or
        // shell characters in it.
        for (const std::string& option : c.options) command += " " + option;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

// The eight bytes a PNG file begins with. They show the format, not that the picture is complete,
// which is why the plot test below also looks at the size.
bool is_png(const std::string& bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

TEST(BatchAnalysis, PlotsDrawnByGnuplotOrOneLineSayingHowToGetIt) {
    const TempDir dir;
    const std::string file = dir.write("f.txt", "1 0 -1\n1 -1.8 0.9025\n").string();
    // The test looks at the fixed path and then sets PATH to contain that folder, so the program
    // is bound to find the same gnuplot.
    if (!fs::exists("/usr/bin/gnuplot")) GTEST_SKIP() << "no gnuplot";
    const BatchRun drawn =
        batch({"--coefficients", file, "--out", "out", "--plots"}, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_EQ(drawn.run.exit_status, 0) << drawn.run.summary();
    EXPECT_EQ(drawn.run.err, "");
    for (const char* name :
         {"plot-magnitude-db", "plot-phase", "plot-group-delay", "plot-pole-zero", "plot-impulse-step"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(drawn.files.count(std::string(name) + ".png"));
        EXPECT_TRUE(is_png(drawn.files.at(std::string(name) + ".png")));
        // A plot with its axes, texts and curve, not an empty frame.
        EXPECT_GT(drawn.files.at(std::string(name) + ".png").size(), 10000u);
        ASSERT_TRUE(drawn.files.count(std::string(name) + ".svg"));
        // An SVG is text, so a drawn path can be looked for directly instead of judging by size.
        EXPECT_NE(drawn.files.at(std::string(name) + ".svg").find("<path"), std::string::npos);
    }
    // A run whose plots all succeeded leaves no log behind.
    EXPECT_FALSE(drawn.files.count("plots.log"));

    // A PATH without gnuplot plays the machine that does not have it, although it is installed
    // here.
    const BatchRun without =
        batch({"--coefficients", file, "--out", "out", "--plots"}, {{"PATH", "/nowhere"}});
    // The plots are an extra: without gnuplot the run still succeeds, says so in one line and
    // writes all its usual files.
    EXPECT_EQ(without.run.exit_status, 0) << without.run.summary();
    EXPECT_EQ(
        without.run.err,
        "filtresp-script: --plots needs gnuplot, not found on PATH: apt-get install gnuplot-nox (the other "
        "files are written)\n");
    for (const char* name : outputs) EXPECT_TRUE(without.files.count(name)) << name;
    EXPECT_FALSE(without.files.count("plot-magnitude-db.png"));
}

// H = 0 has no dB and an all-zero denominator no H at all: gnuplot still draws every view,
// an empty frame where a view has no finite value, and the run succeeds.
TEST(BatchAnalysis, PlotsOfAFilterWithNoFiniteValuesAreDrawnEmpty) {
    if (!fs::exists("/usr/bin/gnuplot")) GTEST_SKIP() << "no gnuplot";
    const TempDir dir;
    // In turn: numerator and denominator both zero, so H is undefined; H = 0, whose level is -inf
    // dB; and a zero numerator over a denominator that starts with 0, which leaves no recursion
    // for the impulse response.
    for (const char* coefficients : {"0 0\n0\n", "0\n1\n", "0\n0 1\n"}) {
        SCOPED_TRACE(coefficients);
        const BatchRun r = batch({"--coefficients", dir.write("f.txt", coefficients).string(), "--out", "out",
                                  "--plots", "--quiet", "--log-frequency", "--fs", "100"},
                                 {{"PATH", "/usr/bin:/bin"}});
        EXPECT_EQ(r.run.exit_status, 0) << r.run.summary();
        EXPECT_EQ(r.run.err, "");
        for (const char* name :
             {"plot-magnitude-db", "plot-phase", "plot-group-delay", "plot-pole-zero", "plot-impulse-step"}) {
            // count() comes first because at() would throw for a name that is not there and end
            // the test before the other plots are looked at.
            EXPECT_TRUE(r.files.count(std::string(name) + ".png") &&
                        is_png(r.files.at(std::string(name) + ".png")))
                << name;
            EXPECT_TRUE(r.files.count(std::string(name) + ".svg")) << name;
        }
    }
}

// With a denominator of all zeros H has no value anywhere: no dB either, no poles.
TEST(BatchAnalysis, NoDenominatorNoValues) {
    const TempDir dir;
    const BatchRun r = batch({"--coefficients", dir.write("f.txt", "1 1\n0\n").string(), "--out", "out"});
    ASSERT_EQ(r.run.exit_status, 0) << r.run.summary();
    const auto rows = cells_of(r.files.at("response.csv"));
    ASSERT_EQ(rows.size(), 401u);
    // Starts behind the header row. The cells are compared as text, so a "-nan" would fail too.
    for (std::size_t k = 1; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k][2], "nan");  // magnitude
        EXPECT_EQ(rows[k][6], "nan");  // magnitude_db
    }
    // Standard output is exactly the summary file followed by the closing line, with nothing
    // between them.
    EXPECT_EQ(r.run.out, r.files.at("summary.txt") + written_line(r));
    EXPECT_TRUE(r.run.out.starts_with("response: none: the denominator is all zero")) << r.run.out;
    // The numerator 1 + z^-1 still has its zero at -1, with radius 1 and angle pi. The all-zero
    // denominator adds no row, so the table ends after that zero.
    EXPECT_EQ(r.files.at("poles_zeros.csv"),
              "kind,real,imaginary,radius,angle,multiplicity,common\nzero,-1,0,1,"
              "3.141592653589793,1,0\n");
}

}  // namespace
