// The test program doubles as a helper process for the tests that need a second process: started
// with RF_TEST_HELPER in its environment, it does that work before main and ends.
#pragma once

#include <string>
#include <vector>

#include "platform/Process.h"

namespace rf::test {

// Options that start the test program as the helper `mode`, with further NAME=value entries.
ProcessOptions HelperOptions(const std::string& mode, std::vector<std::string> environment = {});

// Waits until the file exists, at most timeoutMs; true when it does.
bool WaitForFile(const std::string& path, int timeoutMs);

// Sets an environment variable for its lifetime (TZ also takes effect at once).
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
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
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace rf::test
