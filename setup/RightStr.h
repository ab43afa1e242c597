#pragma once
#include <string>

// The last N characters of S; all of S when N is at least its length; empty when N <= 0.
std::string RightStr(const std::string& s, int n);
