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

}  // namespace rf
