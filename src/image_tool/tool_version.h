#pragma once
// The version of the tool, as its package and its logs name it.

#include <string_view>

std::string_view toolVersion();
