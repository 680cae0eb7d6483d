// Scratch directories for tests: fresh, empty, unique to the run, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

// Makes a fresh empty directory, named after `name` and unique to this run, the working directory
// for the object's lifetime; the previous working directory comes back and the directory goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory's absolute path.
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// A fixture that runs each test in a scratch directory of its own, named after the test.
class InEmptyDirectory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { scratch_.reset(); }
    // The test's directory.
    const std::filesystem::path& dir() const { return scratch_->path(); }

private:
    std::optional<ScratchDir> scratch_;
};
