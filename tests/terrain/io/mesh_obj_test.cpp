/*
 * Checks the OBJ text written for a mesh, once against an exact string and once by parsing a large
 * mesh back. Both tests go through obj_text, which writes a real file and returns its contents.
 * The large test tallies mismatches and checks the totals at the end, so hundreds of thousands of
 * numbers do not make as many assertions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/file.h"
#include "support/scratch_dir.h"
#include "terrain/io/mesh.h"

namespace
{

std::string obj_text(const terrainutil::mesh &m, const std::string &library)
{
    scratch_dir scratch("vellacor-obj-");
    const std::string path = scratch.at("m.obj").string();
    {
        // The inner scope ends the writer's life before the file is read back.
        platform::file out(path, platform::file::mode::create_write);
        EXPECT_TRUE(out.is_open());
        // write_obj returns its error as text, empty on success.
        EXPECT_EQ(terrainutil::write_obj(out, m, library), "");
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every number as the shortest text that reads back the same, and the
// texture's v turned to run up the image.
TEST(ObjText, NumbersAreTheShortestTextThatReadsBack)
{
    terrainutil::mesh m;
    m.positions = {0.0f, 0.1f, 1e-7f, -2.5f, 1024.0f, 3.4028235e38f, 1.0f / 3.0f, -0.0f, 65535.0f};
    m.normals = {0.0f, 1.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.0f, 0.0f, -1.0f};
    m.uvs = {0.0f, 0.0f, 0.5f, 0.25f, 1.0f, 1.0f};
    m.indices = {0, 1, 2, 2, 1, 0};
    // Indices from 0 become OBJ's numbers from 1, and v becomes 1 - v: 0.25 gives 0.75.
    EXPECT_EQ(obj_text(m, "m.mtl"), "mtllib m.mtl\nusemtl terrain\n"
                                    "v 0 0.1 1e-07\nv -2.5 1024 3.4028235e+38\nv 0.33333334 -0 65535\n"
                                    "vn 0 1 0\nvn 0.6 0.8 0\nvn 0 0 -1\n"
                                    "vt 0 1\nvt 0.5 0.75\nvt 1 0\n"
                                    "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 2/2/2 1/1/1\n");
}

// A mesh of many megabytes of text, formatted in blocks on several threads,
// reads back line for line, bit for bit, across every boundary of the
// blocks and of the writer's buffer.
TEST(ThreadedObjText, ALargeMeshReadsBackBitForBit)
{
    terrainutil::mesh m;
    constexpr std::uint32_t vertices = 200000;
    // The odd multiplier scatters i over the 23 mantissa bits without repeats in this range. i = 1
    // gives 0x3f800000 + 0x3779b1 = 0x3fb779b1, and k adds 0, 1 and 2, so a vertex has three
    // neighbouring floats that too few digits would merge.
    for (std::uint32_t i = 0; i < vertices; ++i)
        for (int k = 0; k < 3; ++k)
            m.positions.push_back(std::bit_cast<float>(0x3f800000u + i * 2654435761u % 0x00800000u + k));
    for (std::uint32_t i = 0; i + 2 < vertices; ++i)
        m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
    std::istringstream text(obj_text(m, ""));
    std::string line;
    std::size_t vertex = 0, face = 0, wrong = 0;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "v") {
            for (int k = 0; k < 3; ++k) {
                std::string number;
                words >> number;
                wrong += std::strtof(number.c_str(), nullptr) != m.positions[3 * vertex + k];
            }
            ++vertex;
        } else if (head == "f") {
            for (int k = 0; k < 3; ++k) {
                const std::string one = std::to_string(m.indices[3 * face + k] + 1);
                std::string corner;
                words >> corner;
                wrong += corner != one + "/" + one + "/" + one;
            }
            ++face;
        } else {
            // With no library, normals or uvs, lines other than v and f count as wrong, though a
            // corner still repeats its number three times.
            ++wrong;
        }
    }
    EXPECT_EQ(vertex, vertices);
    EXPECT_EQ(face, m.indices.size() / 3);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
