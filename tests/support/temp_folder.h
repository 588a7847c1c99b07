#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace orbrail {

// A fresh, empty folder of this test process under the test's temporary folder: `name` and
// the process id, so two test runs on one machine (or two tests of one program, which ctest
// runs as processes of their own) never share one. Removed with what it holds when it goes.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::path(testing::TempDir()) /
                (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }  // NOLINT: reads as a path
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }
    std::string string() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace orbrail
