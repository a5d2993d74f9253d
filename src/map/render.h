// Rendering the map through Graphviz's dot program.
#pragma once

#include <string>
#include <string_view>

enum class RenderResult {
  kDone,
  kNoProgram,  // dot is not installed (not found on the PATH)
  kFailed,     // dot ran and failed, or could not be started
};

struct Rendered {
  RenderResult result = RenderResult::kFailed;
  std::string why;  // for kFailed: what went wrong
};

// Runs program (found on the PATH unless it holds a "/") as
// `program -T<format> -o <file>` with the DOT text on its standard input.
// No shell is involved.
Rendered RenderDot(std::string_view dot, const std::string& format, const std::string& file,
                   const std::string& program = "dot");
