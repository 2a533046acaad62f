#include <algorithm>
#include <numeric>

#include "script/diagnostics.h"

namespace terrainscript
{

namespace
{

std::size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string nearest_name(const std::string &typed, const std::vector<std::string> &names)
{
    // Two slips, or fewer for a short name, still look like the name meant.
    const std::size_t allowed = std::min<std::size_t>(2, std::max<std::size_t>(1, typed.size() / 3));
    std::string best;
    std::size_t best_distance = allowed + 1;
    for (const std::string &name : names)
        if (const std::size_t d = edit_distance(typed, name); d < best_distance) {
            best = name;
            best_distance = d;
        }
    return best;
}

} // namespace terrainscript
