// Unique scratch directories under the system temporary directory.
#include "tests/support/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& name) : previous_(fs::current_path()) {
    // The clock and a count in the name keep apart the same test run from two build directories
    // at once, and two directories of one name in one run.
    static std::atomic<unsigned> made{0};
    dir_ = fs::temp_directory_path() /
           ("flyover-" + name + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            std::to_string(made++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code code;
    fs::current_path(previous_, code);
    fs::remove_all(dir_, code);
}

void InEmptyDirectory::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name) {
        c = c == '/' ? '_' : c;  // parameterized tests are named Suite/Test/N
    }
    scratch_.emplace(name);
}
