// The file name a parameter set is saved under.
#pragma once

#include <string>

// `chosen` is the path from the save dialog, `date_text` today's date as
// "dd mmm yyyy". The ".vtecu" test and the extension are taken from the file
// name alone, never from the folders: "car" and "car.vtecu" become
// "car.<date>.vtecu", "car.txt" becomes "car.txt.<date>.vtecu".
std::string parameter_save_name(const std::string& chosen, const std::string& date_text);
