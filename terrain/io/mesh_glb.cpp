/*
 * Builds a glTF model in memory from one mesh and an optional PNG, then serialises it as a single
 * binary GLB. All bulk data goes into one buffer: each array is appended as a view, and for mesh
 * data an accessor describes how to read it, with both linked by index. Those indices are
 * positions in the model's vectors, so elements are only appended, never reordered. The model
 * holds one mesh, node and scene, which is why their references are a plain 0.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>

#include <tiny_gltf.h>

#include "platform/atomic_write.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

// Appends `values` to the one buffer, four-byte aligned, as a view of its own (target 0: none).
template <class T> int add_view(tinygltf::Model &model, const std::vector<T> &values, int target)
{
    std::vector<unsigned char> &data = model.buffers[0].data;
    // Padding comes before the offset is taken: 10 bytes grow to 12, while 12 stay 12.
    data.resize((data.size() + 3) / 4 * 4, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    const auto *bytes = reinterpret_cast<const unsigned char *>(values.data());
    data.insert(data.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

// `count` is in elements, not numbers or bytes: the positions of 4 vertices are 12 floats and 48
// bytes but count 4.
int add_accessor(tinygltf::Model &model, int view, int component, std::size_t count, int type)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = component;
    accessor.count = count;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The shaded image, embedded, as the base colour of a rough, non-metallic surface.
void add_texture(tinygltf::Model &model, const std::vector<std::uint8_t> &texture_png, tinygltf::Primitive &primitive)
{
    // The zeros below hold because a model gets at most one image, sampler, texture and material;
    // a second call would need real indices.
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = add_view(model, texture_png, 0);
    model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    // Clamping keeps linear filtering at the terrain's edge from blending in the opposite side.
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = 0;
    texture.sampler = 0;
    model.textures.push_back(texture);
    tinygltf::Material material;
    material.name = "terrain";
    material.pbrMetallicRoughness.baseColorTexture.index = 0;
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    model.materials.push_back(material);
    primitive.material = 0;
}

tinygltf::Model model_of(const mesh &m, const std::vector<std::uint8_t> &texture_png)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "vellacor";
    // add_view writes to buffers[0], so the buffer has to exist before the first call.
    model.buffers.emplace_back();

    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    const std::size_t vertices = m.vertex_count();
    const int positions = add_accessor(model, add_view(model, m.positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                                       TINYGLTF_COMPONENT_TYPE_FLOAT, vertices, TINYGLTF_TYPE_VEC3);
    // POSITION must state its bounds.
    std::vector<double> low(3, std::numeric_limits<double>::infinity()), high(3, -low[0]);
    // The remainder picks the axis: element 7 is the y of vertex 2. Starting from infinities lets
    // the first vertex set both bounds.
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], double(m.positions[i]));
        high[i % 3] = std::max(high[i % 3], double(m.positions[i]));
    }
    model.accessors[positions].minValues = low;
    model.accessors[positions].maxValues = high;
    primitive.attributes["POSITION"] = positions;
    primitive.attributes["NORMAL"] = add_accessor(model, add_view(model, m.normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, vertices, TINYGLTF_TYPE_VEC3);
    primitive.attributes["TEXCOORD_0"] = add_accessor(model, add_view(model, m.uvs, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                      TINYGLTF_COMPONENT_TYPE_FLOAT, vertices, TINYGLTF_TYPE_VEC2);
    primitive.indices = add_accessor(model, add_view(model, m.indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, m.indices.size(), TINYGLTF_TYPE_SCALAR);

    // Without an image the primitive refers to no material; its texture coordinates are still
    // written.
    if (!texture_png.empty())
        add_texture(model, texture_png, primitive);

    tinygltf::Mesh surface;
    surface.name = "terrain";
    surface.primitives.push_back(primitive);
    model.meshes.push_back(surface);
    tinygltf::Node node;
    node.mesh = 0;
    node.name = "terrain";
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // The binary chunk of a GLB has to be a multiple of 4 bytes long, and a PNG can end anywhere.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);
    return model;
}

} // namespace

std::string write_glb(platform::file &out, const mesh &m, const std::vector<std::uint8_t> &texture_png)
{
    std::ostringstream bytes;
    {
        // The scope frees the model before the bytes are taken out, so its buffer and the finished
        // file overlap for less time.
        const tinygltf::Model model = model_of(m, texture_png);
        tinygltf::TinyGLTF writer;
        if (!writer.WriteGltfSceneToStream(&model, bytes, false, true))
            return "the glTF writer failed";
    }
    const std::string glb = std::move(bytes).str();
    errno = 0;
    return out.write_all(glb.data(), glb.size()) ? std::string() : platform::describe_error(errno);
}

} // namespace terrainutil
