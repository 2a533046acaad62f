#include <charconv>
#include <string_view>

#include "terrain/io/buffered_output.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

// Numbers as the shortest text that reads back the same.
class text_output
{
  public:
    explicit text_output(platform::file &out) : out_(out) {}

    text_output &operator<<(std::string_view s)
    {
        out_.append(s);
        return *this;
    }
    text_output &operator<<(float v) { return number(v); }
    text_output &operator<<(std::uint64_t v) { return number(v); }
    std::string finish() { return out_.finish(); }

  private:
    template <class Number> text_output &number(Number v)
    {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out_.append(std::string_view(digits, std::size_t(end - digits)));
        return *this;
    }

    buffered_output out_;
};

} // namespace

std::string write_obj(platform::file &out, const mesh &m, const std::string &material_library)
{
    text_output text(out);
    if (!material_library.empty())
        text << "mtllib " << material_library << "\nusemtl terrain\n";
    for (std::size_t i = 0; i < m.positions.size(); i += 3)
        text << "v " << m.positions[i] << " " << m.positions[i + 1] << " " << m.positions[i + 2] << "\n";
    for (std::size_t i = 0; i < m.normals.size(); i += 3)
        text << "vn " << m.normals[i] << " " << m.normals[i + 1] << " " << m.normals[i + 2] << "\n";
    // OBJ's v runs up the image.
    for (std::size_t i = 0; i < m.uvs.size(); i += 2)
        text << "vt " << m.uvs[i] << " " << 1.0f - m.uvs[i + 1] << "\n";
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        text << "f";
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint64_t v = std::uint64_t(m.indices[i + k]) + 1;
            text << " " << v << "/" << v << "/" << v;
        }
        text << "\n";
    }
    return text.finish();
}

std::string write_mtl(platform::file &out, const std::string &texture)
{
    text_output text(out);
    text << "newmtl terrain\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd " << texture << "\n";
    return text.finish();
}

} // namespace terrainutil
