// base_layout.h — laying out the base folder of a new installation: the
// program folder `bin`, the user-file sub-folders, an empty `db` and the
// default QV.INI and Holidays.Qv. Whatever is already there (in any case) is
// left exactly as it is: nothing is ever overwritten.
#pragma once
#include <string>
#include <vector>

struct TLayoutResult {
    bool ok = false;
    std::vector<std::string> created;  // the folders and files made, in order
    std::string error;                 // why it stopped, when not ok
};

TLayoutResult LayOutBaseFolder(const std::string& base_folder);
