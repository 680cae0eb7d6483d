// The command line of flyover-detail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/detail/detail_options.h"

namespace {

// Feeds argument lists to ParseDetailArgs and checks the outcome, the options filled in and the
// error text. Parse puts the program name in front and returns all three results in one value.
// Accepted lines are checked field by field, while rejected ones run through a table of message
// fragments.
struct Parsed {
    ParseOutcome outcome;
    DetailOptions options;
    std::string error;
};

// The list is taken by value, so putting the name in front leaves the caller's own alone. The
// outcome holds nothing usable until the call sets it.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "flyover-detail");
    Parsed parsed;
    parsed.outcome =
        ParseDetailArgs(static_cast<int>(args.size()), args.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(DetailOptions, ReadsEveryFlagInBothForms) {
    // Takes the upper ends for seed and octaves, and a low equal to high, which still counts as a
    // range.
    const Parsed spaced =
        Parse({"--seed", "4294967295", "--octaves", "7", "--low", "0", "--high", "0", "out.raw"});
    ASSERT_EQ(spaced.outcome, ParseOutcome::kRun) << spaced.error;
    EXPECT_EQ(spaced.options.noise.seed, 4294967295u);
    EXPECT_EQ(spaced.options.noise.octaves, 7);
    EXPECT_EQ(spaced.options.range.low, 0);
    EXPECT_EQ(spaced.options.range.high, 0);
    EXPECT_EQ(spaced.options.outputPath, "out.raw");

    // The other ends, with the output path ahead of the flags: a lone "-" is read as a path, not
    // as an unknown option.
    const Parsed joined = Parse({"-", "--seed=0", "--octaves=1", "--low=255", "--high=255"});
    ASSERT_EQ(joined.outcome, ParseOutcome::kRun) << joined.error;
    EXPECT_EQ(joined.options.noise.seed, 0u);
    EXPECT_EQ(joined.options.noise.octaves, 1);
    EXPECT_EQ(joined.options.range.low, 255);
    EXPECT_EQ(joined.options.outputPath, "-");
}

TEST(DetailOptions, ReadsAPicture) {
    const Parsed parsed = Parse({"--from", "photo.gray", "--low=100", "-"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
    EXPECT_EQ(parsed.options.picturePath, "photo.gray");
    EXPECT_EQ(parsed.options.range.low, 100);
    EXPECT_EQ(parsed.options.outputPath, "-");
    // As a value of --from, "-" is kept as it stands; without the flag the picture path stays
    // empty.
    EXPECT_EQ(Parse({"--from=-", "pic.raw"}).options.picturePath, "-");
    EXPECT_EQ(Parse({"pic.raw"}).options.picturePath, "");
}

TEST(DetailOptions, KeepsTheDefaultsForFlagsNotGiven) {
    const Parsed parsed = Parse({"pic.raw", "--octaves", "2"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun);
    // Compared with freshly made structs rather than literals, so a changed default needs no edit
    // here.
    EXPECT_EQ(parsed.options.noise.seed, DetailNoise{}.seed);
    EXPECT_EQ(parsed.options.range.low, HeightRange{}.low);
    EXPECT_EQ(parsed.options.range.high, HeightRange{}.high);
}

TEST(DetailOptions, HelpWinsOverEverything) {
    EXPECT_EQ(Parse({"--help"}).outcome, ParseOutcome::kHelp);
    // The unknown option comes first, so parsing must not settle on an error before it has looked
    // for -h.
    EXPECT_EQ(Parse({"--bogus", "-h"}).outcome, ParseOutcome::kHelp);
    EXPECT_NE(std::string(DetailUsage()).find("Usage: flyover-detail"), std::string::npos);
}

TEST(DetailOptions, RejectsBadCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Each message is a fragment looked for anywhere in the error, so a row may leave out the flag
    // or the range. Most number rows sit just outside a limit, such as 4294967296 for the seed or
    // 8 for octaves. In the row with 100 and 99 each value is in range alone, and only the pair is
    // refused.
    const Case cases[] = {
        {{}, "no output file"},
        {{"--seed", "1"}, "no output file"},
        {{"a.raw", "b.raw"}, "more than one output file"},
        {{"--colour", "a.raw"}, "unknown option '--colour'"},
        {{"-x", "a.raw"}, "unknown option '-x'"},
        {{"a.raw", "--seed"}, "--seed: missing value"},
        {{"--seed", "1", "--seed", "2", "a.raw"}, "--seed: given more than once"},
        {{"--seed=", "a.raw"}, "--seed: '' is not a number"},
        {{"--seed", "-1", "a.raw"}, "--seed: '-1' is out of range (0 to 4294967295)"},
        {{"--seed", "4294967296", "a.raw"}, "--seed: '4294967296' is out of range"},
        {{"--seed", "12abc", "a.raw"}, "'12abc' is not a number"},
        {{"--seed", " 1", "a.raw"}, "--seed: ' 1' is not a number"},
        {{"--octaves", "0", "a.raw"}, "--octaves: '0' is out of range (1 to 7)"},
        {{"--octaves", "8", "a.raw"}, "--octaves: '8' is out of range"},
        {{"--low", "256", "a.raw"}, "--low: '256' is out of range (0 to 255)"},
        {{"--high", "0x10", "a.raw"}, "--high: '0x10' is not a number"},
        {{"--low", "100", "--high", "99", "a.raw"}, "--low 100 is above --high 99"},
        {{"a.raw", "--from"}, "--from: missing value"},
        {{"--from=", "a.raw"}, "--from: the path is empty"},
        {{"--from", "p.gray", "--seed", "3", "a.raw"}, "do not go with --from"},
        {{"--octaves=2", "--from", "p.gray", "a.raw"}, "do not go with --from"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.outcome, ParseOutcome::kError) << c.message;
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
        // An error has to stay on one line, whichever row caused it.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

}  // namespace
