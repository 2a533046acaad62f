/*
 * Reads operands from an argument string where quotation marks keep blanks inside a word: either
 * one leading quoted operand is cut off, or the whole string is split. Both give nullopt when a
 * closing mark is missing.
 */
#include "workspace/quoted_operand.h"

namespace v_gui
{

namespace
{

constexpr const char *blank = " \t\r\n";

} // namespace

std::optional<std::string> take_quoted_operand(std::string &args)
{
    const std::string::size_type open = args.find_first_not_of(blank);
    if (open == std::string::npos || args[open] != '"')
        return std::nullopt;
    // Nothing is erased before both marks are found, so a refused `args` is unchanged; an empty ""
    // is refused too.
    const std::string::size_type close = args.find('"', open + 1);
    if (close == std::string::npos || close == open + 1)
        return std::nullopt;
    std::string operand = args.substr(open + 1, close - open - 1);
    args.erase(0, close + 1);
    return operand;
}

std::optional<std::vector<std::string>> operand_words(const std::string &args)
{
    std::vector<std::string> words;
    for (std::string::size_type at = args.find_first_not_of(blank); at != std::string::npos && args[at] != '#';
         at = args.find_first_not_of(blank, at)) {
        if (args[at] == '"') {
            const std::string::size_type close = args.find('"', at + 1);
            if (close == std::string::npos)
                return std::nullopt;
            words.push_back(args.substr(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        // name="value": the value in quotation marks, as a word on its own.
        const std::string::size_type end = args.find_first_of(blank, at), quote = args.find("=\"", at);
        // The mark must lie within this word: in x y="a b" the first word ends at 1 and the mark
        // is at 3, so x is taken plain and y=a b follows.
        if (quote < end) {
            const std::string::size_type close = args.find('"', quote + 2);
            if (close == std::string::npos)
                return std::nullopt;
            words.push_back(args.substr(at, quote + 1 - at) + args.substr(quote + 2, close - quote - 2));
            at = close + 1;
            continue;
        }
        words.push_back(args.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace v_gui
