// The command line of flyover-detail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/detail/detail_options.h"

namespace {

// Runs argument lists through the flyover-detail parser and checks the outcome, the options filled
// in and the error text. One helper makes each call and returns all three together, so a failed
// parse can print its own message. The tests go from accepted forms and defaults to help and then
// to a table of refusals, whose limits mirror the extreme values accepted earlier.
struct Parsed {
    DetailParse outcome;
    DetailOptions options;
    std::string error;
};

// The program name goes in front because argument 0 is not an option. The options start fresh on
// every call, so values cannot leak between cases.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "flyover-detail");
    Parsed parsed;
    parsed.outcome =
        ParseDetailArgs(static_cast<int>(args.size()), args.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(DetailOptions, ReadsEveryFlagInBothForms) {
    // 4294967295 is the largest 32-bit seed, and equal bounds are allowed at either end of 0 to
    // 255.
    const Parsed spaced =
        Parse({"--seed", "4294967295", "--octaves", "7", "--low", "0", "--high", "0", "out.raw"});
    ASSERT_EQ(spaced.outcome, DetailParse::kRun) << spaced.error;
    EXPECT_EQ(spaced.options.noise.seed, 4294967295u);
    EXPECT_EQ(spaced.options.noise.octaves, 7);
    EXPECT_EQ(spaced.options.noise.low, 0);
    EXPECT_EQ(spaced.options.noise.high, 0);
    EXPECT_EQ(spaced.options.outputPath, "out.raw");

    // A lone "-" is an output path, not an unknown option, and may come before the flags.
    const Parsed joined = Parse({"-", "--seed=0", "--octaves=1", "--low=255", "--high=255"});
    ASSERT_EQ(joined.outcome, DetailParse::kRun) << joined.error;
    EXPECT_EQ(joined.options.noise.seed, 0u);
    EXPECT_EQ(joined.options.noise.octaves, 1);
    EXPECT_EQ(joined.options.noise.low, 255);
    EXPECT_EQ(joined.options.outputPath, "-");
}

TEST(DetailOptions, ReadsAPicture) {
    // --low goes with a picture, unlike --seed and --octaves, which are refused beside --from.
    const Parsed parsed = Parse({"--from", "photo.gray", "--low=100", "-"});
    ASSERT_EQ(parsed.outcome, DetailParse::kRun) << parsed.error;
    EXPECT_EQ(parsed.options.picturePath, "photo.gray");
    EXPECT_EQ(parsed.options.noise.low, 100);
    EXPECT_EQ(parsed.options.outputPath, "-");
    EXPECT_EQ(Parse({"--from=-", "pic.raw"}).options.picturePath, "-");
    EXPECT_EQ(Parse({"pic.raw"}).options.picturePath, "");
}

TEST(DetailOptions, KeepsTheDefaultsForFlagsNotGiven) {
    const Parsed parsed = Parse({"pic.raw", "--octaves", "2"});
    ASSERT_EQ(parsed.outcome, DetailParse::kRun);
    // Comparing with a fresh DetailNoise keeps this test valid when a default value changes.
    EXPECT_EQ(parsed.options.noise.seed, DetailNoise{}.seed);
    EXPECT_EQ(parsed.options.noise.low, DetailNoise{}.low);
    EXPECT_EQ(parsed.options.noise.high, DetailNoise{}.high);
}

TEST(DetailOptions, HelpWinsOverEverything) {
    EXPECT_EQ(Parse({"--help"}).outcome, DetailParse::kHelp);
    // The unknown option comes first, so the parser must not settle on an error before it has
    // looked for help.
    EXPECT_EQ(Parse({"--bogus", "-h"}).outcome, DetailParse::kHelp);
    EXPECT_NE(std::string(DetailUsage()).find("Usage: flyover-detail"), std::string::npos);
}

TEST(DetailOptions, RejectsBadCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Each message is a fragment to find in the error. "--seed -1" shows that the word after a
    // flag is taken as its value even with a dash, then refused as a number. 4294967296 is one
    // past 32 bits, and " 1" and "12abc" show that the whole value must be digits.
    const Case cases[] = {
        {{}, "no output file"},
        {{"--seed", "1"}, "no output file"},
        {{"a.raw", "b.raw"}, "more than one output file"},
        {{"--colour", "a.raw"}, "unknown option '--colour'"},
        {{"-x", "a.raw"}, "unknown option '-x'"},
        {{"a.raw", "--seed"}, "--seed needs a value"},
        {{"--seed=", "a.raw"}, "--seed takes a whole number"},
        {{"--seed", "-1", "a.raw"}, "--seed takes a whole number"},
        {{"--seed", "4294967296", "a.raw"}, "--seed takes a whole number"},
        {{"--seed", "12abc", "a.raw"}, "not '12abc'"},
        {{"--seed", " 1", "a.raw"}, "--seed takes"},
        {{"--octaves", "0", "a.raw"}, "--octaves takes a whole number from 1 to 7"},
        {{"--octaves", "8", "a.raw"}, "--octaves takes"},
        {{"--low", "256", "a.raw"}, "--low takes a whole number from 0 to 255"},
        {{"--high", "0x10", "a.raw"}, "--high takes"},
        {{"--low", "100", "--high", "99", "a.raw"}, "--low 100 is above --high 99"},
        {{"a.raw", "--from"}, "--from needs a value"},
        {{"--from=", "a.raw"}, "--from needs a file name"},
        {{"--from", "p.gray", "--seed", "3", "a.raw"}, "do not go with --from"},
        {{"--octaves=2", "--from", "p.gray", "a.raw"}, "do not go with --from"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.outcome, DetailParse::kError) << c.message;
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
        // The error must stay on one line, whatever argument it quotes.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

}  // namespace
