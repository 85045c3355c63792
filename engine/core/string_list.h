// The search in a list of strings that the pack writer uses to number its types, names
// and methods.
#pragma once

#include <string>
#include <vector>

// Index of the first element equal to text (exact bytes), or -1.
int IndexOfString(const std::vector<std::string>& list, const std::string& text);
