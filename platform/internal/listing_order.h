// Inside the file family: the order of directory listings.
#pragma once

#include <string>

namespace platform {
// ASCII upper-cased names, then bytes to break ties.
bool ListingOrderLess(const std::string& a, const std::string& b);
}  // namespace platform
