#include <algorithm>
#include <numeric>

#include "script/diagnostics.h"

namespace terrainscript
{

namespace
{

// Insertions, deletions, substitutions and swaps of two neighbours, the
// slips of typing, each counted as one.
std::size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    std::iota(d[0].begin(), d[0].end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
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
