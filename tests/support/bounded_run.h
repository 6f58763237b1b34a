#pragma once
// Running part of a test in a forked child under a time limit, for code that might wait
// forever (on a FIFO with no writer, say): the child is killed at the limit, and the test
// learns that it waited instead of hanging with it.

#include <functional>
#include <optional>
#include <string>

/// What `body` returned in the child, or nothing when it was still running after `seconds`
/// (or ended without returning).
std::optional<std::string> runWithin(double seconds, const std::function<std::string()>& body);
