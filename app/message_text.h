// Text that came from outside (a script line, an option's value) as an error message shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// `text` with every byte that is not printable ASCII written as an escape (\n, \t, \r, \xNN, and
// a backslash as \\), cut after `maxChars` characters of the result with "..." at the cut: a line
// of binary bytes or a megabyte long cannot garble or flood the terminal that shows it.
std::string messageText(std::string_view text, size_t maxChars = 80);

}  // namespace app
