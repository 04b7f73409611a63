// The test program doubles as a helper process for the tests that need a second process: started
// with RF_TEST_HELPER in its environment, it does that work before main and ends.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/Process.h"

namespace rf::test {

// Options that start the test program as the helper `mode`, with further NAME=value entries.
ProcessOptions HelperOptions(const std::string& mode, std::vector<std::string> environment = {});

// A helper mode of a test file's own, constructed at namespace scope: a helper started as `mode`
// runs `work` once the program is initialised, before any test, and ends with its result as the
// exit status.
//   const rf::test::HelperMode kAppend("append-results", [] { ...; return 0; });
// A helper started as a mode nobody has ends with status 99 before any test runs.
class HelperMode {
public:
    HelperMode(std::string mode, int (*work)());
};

// Waits until the file exists, at most timeoutMs; true when it does.
bool WaitForFile(const std::string& path, int timeoutMs);

// Sets an environment variable for its lifetime (TZ also takes effect at once). Inline, for the
// benchmarks and fuzzers that share the test harness.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        const char* old = std::getenv(name_.c_str());
        had_ = old != nullptr;
        if (had_) saved_ = old;
        ::setenv(name_.c_str(), value.c_str(), 1);
        if (name_ == "TZ") ::tzset();
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), saved_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
        if (name_ == "TZ") ::tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string saved_;
    bool had_ = false;
};

// A fresh private folder under the temporary folder, ending with "/", removed by the destructor.
class TempFolder {
public:
    TempFolder() : path_(MakePrivateTempFolder()) {}
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace rf::test
