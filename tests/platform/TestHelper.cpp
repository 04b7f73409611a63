#include "tests/platform/TestHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/FileUtil.h"
#include "platform/Folders.h"

namespace rf::test {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void Touch(const std::string& path, const std::string& text = "") { std::ofstream(path, std::ios::binary) << text; }

// The helper modes of the test files (HelperMode), registered during static initialisation.
struct Registered {
    std::string mode;
    int (*work)();
};
std::vector<Registered>& Modes() {
    static std::vector<Registered> modes;
    return modes;
}

// Runs a test file's helper mode once every file is initialised, before the first test prints
// anything; a mode nobody registered ends the helper with 99 instead of running the tests.
class RegisteredModeRunner final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        const std::string mode = Env("RF_TEST_HELPER");
        for (const Registered& r : Modes())
            if (r.mode == mode) std::_Exit(r.work());
        std::_Exit(99);
    }
};

// The helper's work; runs before main when RF_TEST_HELPER is set.
struct HelperHook {
    HelperHook() {
        std::string mode = Env("RF_TEST_HELPER");
        if (mode.empty()) return;
        int code = 0;
        if (mode == "hold-lock") {
            // Takes the lock of the folder, says so, holds it, says it lets go, lets go.
            std::string folder = Env("RF_TEST_FOLDER");
            LockSemaphoreFile(folder);
            Touch(folder + "held");
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(Env("RF_TEST_HOLD_MS").c_str())));
            Touch(folder + "released");
            UnlockSemaphoreFile(folder);
        } else if (mode == "args") {
            // Writes its arguments, one per line, and ends with status 7.
            std::ifstream in("/proc/self/cmdline", std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string out = ss.str();
            for (char& c : out)
                if (c == '\0') c = '\n';
            Touch(Env("RF_TEST_OUT"), out);
            code = 7;
        } else if (mode == "read-fd") {
            // Reads the inherited descriptor to its end and writes what came.
            int fd = std::atoi(Env("RF_TEST_FD").c_str());
            std::string text;
            char buf[256];
            for (ssize_t r; (r = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(r));
            Touch(Env("RF_TEST_OUT"), text);
        } else if (mode == "sleep") {
            std::this_thread::sleep_for(std::chrono::seconds(30));
        } else {
            // A test file's own mode: it runs when the tests would start.
            ::testing::UnitTest::GetInstance()->listeners().Append(new RegisteredModeRunner);
            return;
        }
        std::_Exit(code);
    }
};

HelperHook hook;

}  // namespace

HelperMode::HelperMode(std::string mode, int (*work)()) { Modes().push_back({std::move(mode), work}); }

ProcessOptions HelperOptions(const std::string& mode, std::vector<std::string> environment) {
    ProcessOptions options;
    options.environment = std::move(environment);
    options.environment.push_back("RF_TEST_HELPER=" + mode);
    return options;
}

bool WaitForFile(const std::string& path, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace rf::test
