#pragma once

#include <optional>
#include <string>
#include <vector>

namespace v_gui
{

// The operand in quotation marks that `args` starts with, blanks before it
// aside, taken off the front of `args`. Nothing, and `args` left alone, when
// it does not start with a quotation mark, has no closing one or is empty.
std::optional<std::string> take_quoted_operand(std::string &args);

// The words of `args` up to a "#" that starts a comment: a word in quotation
// marks (a file name, which may hold blanks and "#") without them, a
// name="value" as name=value, any other up to the next blank. Nothing when a
// quotation mark is not closed.
std::optional<std::vector<std::string>> operand_words(const std::string &args);

} // namespace v_gui
