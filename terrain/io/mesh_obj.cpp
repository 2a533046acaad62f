#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "terrain/io/buffered_output.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

// The longest text of a float or an index, with room to spare.
constexpr std::size_t longest_number = 32;

// Numbers as the shortest text that reads back the same, formatted straight
// into the output's buffer a line at a time.
class text_output
{
  public:
    explicit text_output(platform::file &out) : out_(out) {}

    text_output &operator<<(std::string_view s)
    {
        out_.append(s);
        return *this;
    }
    // `head`, then each number after a blank, then a line feed: "v 1 2.5 3".
    template <class... Numbers> void line(std::string_view head, Numbers... numbers)
    {
        out_.append_in_place(head.size() + sizeof...(Numbers) * (longest_number + 1) + 1, [&](char *at) {
            at = std::copy(head.begin(), head.end(), at);
            ((*at++ = ' ', at = std::to_chars(at, at + longest_number, numbers).ptr), ...);
            *at++ = '\n';
            return at;
        });
    }
    // "f a/a/a b/b/b c/c/c": each corner's position, texture coordinate and
    // normal share their index.
    void face(std::uint64_t a, std::uint64_t b, std::uint64_t c)
    {
        out_.append_in_place(2 + 3 * (3 * longest_number + 3) + 1, [&](char *at) {
            *at++ = 'f';
            for (const std::uint64_t v : {a, b, c}) {
                *at++ = ' ';
                char *first = at;
                at = std::to_chars(at, at + longest_number, v).ptr;
                const std::size_t length = std::size_t(at - first);
                for (int k = 0; k < 2; ++k) {
                    *at++ = '/';
                    at = std::copy_n(first, length, at);
                }
            }
            *at++ = '\n';
            return at;
        });
    }
    std::string finish() { return out_.finish(); }

  private:
    buffered_output out_;
};

} // namespace

std::string write_obj(platform::file &out, const mesh &m, const std::string &material_library)
{
    text_output text(out);
    if (!material_library.empty())
        text << "mtllib " << material_library << "\nusemtl terrain\n";
    for (std::size_t i = 0; i < m.positions.size(); i += 3)
        text.line("v", m.positions[i], m.positions[i + 1], m.positions[i + 2]);
    for (std::size_t i = 0; i < m.normals.size(); i += 3)
        text.line("vn", m.normals[i], m.normals[i + 1], m.normals[i + 2]);
    // OBJ's v runs up the image.
    for (std::size_t i = 0; i < m.uvs.size(); i += 2)
        text.line("vt", m.uvs[i], 1.0f - m.uvs[i + 1]);
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        text.face(std::uint64_t(m.indices[i]) + 1, std::uint64_t(m.indices[i + 1]) + 1,
                  std::uint64_t(m.indices[i + 2]) + 1);
    return text.finish();
}

std::string write_mtl(platform::file &out, const std::string &texture)
{
    text_output text(out);
    text << "newmtl terrain\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd " << texture << "\n";
    return text.finish();
}

} // namespace terrainutil
