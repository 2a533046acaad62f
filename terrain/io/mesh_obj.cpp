#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/worker_pool.h"
#include "terrain/io/buffered_output.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

// The longest text of a float or an index, with room to spare.
constexpr std::size_t longest_number = 32;

// `head`, then each number after a blank as the shortest text that reads
// back the same, then a line feed: "v 1 2.5 3".
template <class... Numbers> char *number_line(char *at, std::string_view head, Numbers... numbers)
{
    at = std::copy(head.begin(), head.end(), at);
    ((*at++ = ' ', at = std::to_chars(at, at + longest_number, numbers).ptr), ...);
    *at++ = '\n';
    return at;
}
constexpr std::size_t longest_number_line = 2 + 3 * (longest_number + 1) + 1;

// "f a/a/a b/b/b c/c/c": each corner's position, texture coordinate and
// normal share their index.
char *face_line(char *at, const std::uint32_t *corners)
{
    *at++ = 'f';
    for (int c = 0; c < 3; ++c) {
        *at++ = ' ';
        char *first = at;
        at = std::to_chars(at, at + longest_number, std::uint64_t(corners[c]) + 1).ptr;
        const std::size_t length = std::size_t(at - first);
        for (int k = 0; k < 2; ++k) {
            *at++ = '/';
            at = std::copy_n(first, length, at);
        }
    }
    *at++ = '\n';
    return at;
}
constexpr std::size_t longest_face_line = 1 + 3 * (3 * longest_number + 3) + 1;

// Writes `count` lines, `line(i, at)` formatting line i at `at` in at most
// `longest` bytes and returning where it ends. Blocks of lines are formatted
// side by side on the pool, then written in order: the same bytes as one
// line after another.
template <class Line>
void write_lines(buffered_output &out, platform::worker_pool &pool, std::size_t count, std::size_t longest,
                 const Line &line)
{
    constexpr std::size_t block = 4096, batch = 32;
    std::vector<std::vector<char>> texts(std::min(batch, (count + block - 1) / block));
    std::vector<std::size_t> lengths(texts.size());
    for (std::size_t start = 0; start < count; start += block * batch) {
        const std::size_t blocks = std::min(batch, (count - start + block - 1) / block);
        pool.for_each(blocks, [&](std::size_t b) {
            const std::size_t first = start + b * block, last = std::min(count, first + block);
            std::vector<char> &text = texts[b];
            text.resize(block * longest);
            char *at = text.data();
            for (std::size_t i = first; i < last; ++i)
                at = line(i, at);
            lengths[b] = std::size_t(at - text.data());
        });
        for (std::size_t b = 0; b < blocks; ++b)
            out.append(std::string_view(texts[b].data(), lengths[b]));
    }
}

} // namespace

std::string write_obj(platform::file &out, const mesh &m, const std::string &material_library)
{
    buffered_output text(out);
    if (!material_library.empty()) {
        text.append("mtllib ");
        text.append(material_library);
        text.append("\nusemtl terrain\n");
    }
    platform::worker_pool pool;
    const float *p = m.positions.data(), *n = m.normals.data(), *uv = m.uvs.data();
    write_lines(text, pool, m.positions.size() / 3, longest_number_line,
                [p](std::size_t i, char *at) { return number_line(at, "v", p[3 * i], p[3 * i + 1], p[3 * i + 2]); });
    write_lines(text, pool, m.normals.size() / 3, longest_number_line,
                [n](std::size_t i, char *at) { return number_line(at, "vn", n[3 * i], n[3 * i + 1], n[3 * i + 2]); });
    // OBJ's v runs up the image.
    write_lines(text, pool, m.uvs.size() / 2, longest_number_line,
                [uv](std::size_t i, char *at) { return number_line(at, "vt", uv[2 * i], 1.0f - uv[2 * i + 1]); });
    const std::uint32_t *corners = m.indices.data();
    write_lines(text, pool, m.indices.size() / 3, longest_face_line,
                [corners](std::size_t i, char *at) { return face_line(at, corners + 3 * i); });
    return text.finish();
}

std::string write_mtl(platform::file &out, const std::string &texture)
{
    buffered_output text(out);
    text.append("newmtl terrain\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd ");
    text.append(texture);
    text.append("\n");
    return text.finish();
}

} // namespace terrainutil
