// The exit code every program of the project gives for a failure it explains in one line on
// standard error: a wrong command line, and any failed run of a tool.
#pragma once

inline constexpr int kExitFailure = 2;
