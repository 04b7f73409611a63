// A file dialog a batch dialog's model asks its window for. filter is written as the class library
// writes it ("Text files (*.txt)|*.txt||"); the window converts it.
#pragma once

#include <string>

namespace rf {

struct BatchFileChoice {
    bool save = false;
    std::string title;
    std::string filter;
    std::string defaultExt;   // ".txt": added to a chosen name that has no extension
    std::string defaultName;  // the file name proposed
    std::string folder;       // where the dialog starts
    bool hideReadOnly = true;
    bool mustExist = false;        // open: the file must exist
    bool promptOverwrite = false;  // save: ask before replacing a file
};

// A chosen path with the choice's default extension added when its file name has none.
inline std::string WithDefaultExtension(std::string path, const BatchFileChoice& choice) {
    const std::size_t slash = path.rfind('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += choice.defaultExt;
    return path;
}

}  // namespace rf
