// Where the UI tests leave their screenshots: ui-shots/ in the build folder, made when missing.
#pragma once

#include <filesystem>
#include <string>

inline std::string ShotPath(const std::string& name) {
    std::filesystem::create_directories(RF_UI_SHOTS_DIR);
    return std::string(RF_UI_SHOTS_DIR) + "/" + name;
}
