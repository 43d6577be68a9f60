/*
 * Reads binary glTF models into one flat triangle mesh and caches them by name. ModelFiles::find
 * loads the file's bytes and hands them to meshFromGlb, which parses them with tinygltf and walks
 * the node tree; each node's primitives are appended with the placement of all their parents
 * already applied. Broken data is reported by throwing Failure, which meshFromGlb catches and
 * turns into an error text with an empty mesh. The mirroring into the game's space comes last,
 * over the finished vertices, so all the steps before it work in glTF's own axes.
 */
#include "engine/desktop/render/gltf_model.h"

// tinygltf's code is compiled here, once. It reads only from memory: no file
// system (a .glb's buffers are in the file; a glTF pointing at other files is
// refused) and no images outside the file; embedded images are decoded by
// stb_image, which the front-end links anyway.
#include <fstream>  // tinygltf's writer needs it even without a file system

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "engine/content_file.h"

namespace hauler::render {

namespace {

// Node trees deeper than this are taken as broken (or a cycle).
constexpr int kMaxNodeDepth = 64;

// Thrown by the helpers below and caught in meshFromGlb, which puts the file's label before the
// reason.
struct Failure {
  std::string reason;
};

// One accessor's elements as floats, bounds checked once.
class Reader {
 public:
  // Follows accessor to view to buffer and checks each index on the way, since the file may name
  // things it does not hold. The reader keeps a pointer into the model's buffer, so the model must
  // outlive it.
  Reader(const tinygltf::Model& m, int index, const char* what) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) throw Failure{std::string(what) + ": no accessor"};
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
      throw Failure{std::string(what) + ": accessor without data"};
    const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size()))
      throw Failure{std::string(what) + ": view without buffer"};
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
    type_ = a.componentType;
    size_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(type_));
    components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (size_ <= 0 || components_ <= 0) throw Failure{std::string(what) + ": unknown component type"};
    normalized_ = a.normalized;
    count_ = a.count;
    const std::size_t element = static_cast<std::size_t>(size_ * components_);
    // A stride of 0 in the view means the elements are packed one after another.
    stride_ = view.byteStride ? view.byteStride : element;
    const std::size_t start = view.byteOffset + a.byteOffset;
    const std::size_t viewEnd = view.byteOffset + view.byteLength;
    // The last element needs its own size, not a whole stride: 3 elements of 12 bytes at stride 16
    // take 2 * 16 + 12 = 44 bytes. An empty accessor needs nothing past its start, and taking
    // count_ - 1 there would wrap around.
    const std::size_t need = count_ == 0 ? start : start + (count_ - 1) * stride_ + element;
    if (stride_ < element || need > viewEnd || viewEnd > data.size())
      throw Failure{std::string(what) + ": accessor reaches past its buffer"};
    base_ = data.data() + start;
  }

  [[nodiscard]] std::size_t count() const { return count_; }
  [[nodiscard]] int components() const { return components_; }

  // Components the accessor lacks read as 0, the fourth as 1, so a three-part colour comes out
  // opaque. The element number is not checked here: callers keep i below count().
  [[nodiscard]] float at(std::size_t i, int c) const {
    if (c >= components_) return c == 3 ? 1.0f : 0.0f;
    const unsigned char* p = base_ + i * stride_ + static_cast<std::size_t>(c * size_);
    switch (type_) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: return load<float>(p, 1);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return load<std::uint8_t>(p, 255);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return load<std::uint16_t>(p, 65535);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return load<std::uint32_t>(p, 1);
      case TINYGLTF_COMPONENT_TYPE_BYTE: return load<std::int8_t>(p, 127);
      case TINYGLTF_COMPONENT_TYPE_SHORT: return load<std::int16_t>(p, 32767);
      default: return 0;
    }
  }

  // Reads whole numbers without going through float, which could not hold large indices exactly.
  // Signed and float types are refused.
  [[nodiscard]] std::uint32_t index(std::size_t i) const {
    const unsigned char* p = base_ + i * stride_;
    switch (type_) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return raw<std::uint16_t>(p);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return raw<std::uint32_t>(p);
      default: throw Failure{"indices are not unsigned integers"};
    }
  }

 private:
  template <typename T>
  static T raw(const unsigned char* p) {
    // Copied byte by byte because the file's offsets need not suit the alignment of T.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  template <typename T>
  [[nodiscard]] float load(const unsigned char* p, float range) const {
    // Integers marked as normalized are scaled to their range, so an unsigned byte of 255 becomes
    // 1; unmarked ones keep their value, 255 staying 255.
    const float v = static_cast<float>(raw<T>(p));
    if (type_ == TINYGLTF_COMPONENT_TYPE_FLOAT || !normalized_) return v;
    return std::max(v / range, -1.0f);  // signed normalized: -128 and -127 both mean -1
  }

  const unsigned char* base_ = nullptr;
  int type_ = 0, size_ = 0, components_ = 0;
  bool normalized_ = false;
  std::size_t count_ = 0, stride_ = 0;
};

// The node's transform relative to its parent. A full matrix wins; otherwise it is built from
// translation, rotation and scale, where a missing part falls back to no movement, no turn or a
// scale of 1.
Mat4 nodeMatrix(const tinygltf::Node& n) {
  Mat4 m = Mat4::identity();
  if (n.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    return m;
  }
  const auto value = [](const std::vector<double>& v, std::size_t i, double fallback) {
    return static_cast<float>(i < v.size() ? v[i] : fallback);
  };
  // The quaternion is stored x, y, z, w, so only the fourth value defaults to 1. It is used as it
  // stands, without normalizing.
  const float x = value(n.rotation, 0, 0), y = value(n.rotation, 1, 0), z = value(n.rotation, 2, 0),
              w = value(n.rotation, 3, 1);
  const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                         {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                         {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  // Scaling the columns applies the scale before the rotation: a scale of (2, 1, 1) doubles the
  // first column, which is the node's own x axis.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.at(row, col) = r[row][col] * value(n.scale, static_cast<std::size_t>(col), 1);
  for (int row = 0; row < 3; ++row) m.at(row, 3) = value(n.translation, static_cast<std::size_t>(row), 0);
  return m;
}

// The determinant of the upper 3x3 part; it is negative when the placement mirrors.
float determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// A material's base colour texture, decoded, when it has an 8-bit one.
struct Texture {
  // Null when there is no usable texture. Test it before calling sample, which reads through it.
  // It points into the model.
  const tinygltf::Image* image = nullptr;
  // Takes the nearest texel and repeats the image outside 0 to 1: u = -0.25 wraps to 0.75, which
  // in an image 4 wide is column 3. The clamp catches a fraction that rounds up to 1. Images with
  // one or two channels give grey from the first.
  [[nodiscard]] Vec3 sample(float u, float v) const {
    const int w = image->width, h = image->height;
    const int x = std::clamp(static_cast<int>((u - std::floor(u)) * static_cast<float>(w)), 0, w - 1);
    const int y = std::clamp(static_cast<int>((v - std::floor(v)) * static_cast<float>(h)), 0, h - 1);
    const unsigned char* p = image->image.data() +
                             (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                 static_cast<std::size_t>(image->component);
    return image->component >= 3 ? Vec3{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}
                                 : Vec3{p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f};
  }
};

// A texture that is absent or not usable gives an empty Texture, not a Failure, so the model still
// loads with its plain colours.
Texture textureOf(const tinygltf::Model& m, const tinygltf::Material& mat) {
  const int t = mat.pbrMetallicRoughness.baseColorTexture.index;
  if (t < 0 || t >= static_cast<int>(m.textures.size())) return {};
  const int source = m.textures[static_cast<std::size_t>(t)].source;
  if (source < 0 || source >= static_cast<int>(m.images.size())) return {};
  const tinygltf::Image& image = m.images[static_cast<std::size_t>(source)];
  // Negative sizes are raised to 0 before the cast, which would otherwise make them huge.
  const std::size_t need = static_cast<std::size_t>(std::max(image.width, 0)) *
                           static_cast<std::size_t>(std::max(image.height, 0)) *
                           static_cast<std::size_t>(std::max(image.component, 0));
  if (image.bits != 8 || image.width <= 0 || image.height <= 0 || image.component <= 0 || image.image.size() < need)
    return {};
  return {&image};
}

// Adds one primitive's vertices and triangles to the mesh, placed by the node's full transform.
// Textures are baked into the vertex colours here, one sample for each vertex, so detail between
// vertices is not kept.
void appendPrimitive(MeshData& out, const tinygltf::Model& m, const tinygltf::Primitive& p, const Mat4& place) {
  // tinygltf's -1 stands for a mode that was not set, and triangles are glTF's default.
  if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
    throw Failure{"primitive mode " + std::to_string(p.mode) + " is not triangles"};
  const auto attribute = [&](const char* name) {
    const auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  };
  if (attribute("POSITION") < 0) throw Failure{"a primitive has no POSITION"};
  const Reader position(m, attribute("POSITION"), "POSITION");
  const std::size_t count = position.count();
  // An attribute may be left out, but one that is there must have as many elements as POSITION,
  // because the loop below reads them all with the same i.
  const auto optional = [&](const char* name) -> std::optional<Reader> {
    if (attribute(name) < 0) return std::nullopt;
    Reader r(m, attribute(name), name);
    if (r.count() != count) throw Failure{std::string(name) + " count differs from POSITION"};
    return r;
  };
  const std::optional<Reader> normal = optional("NORMAL"), colour = optional("COLOR_0"), uv = optional("TEXCOORD_0"),
                              kind = optional("_KIND");

  std::vector<double> factor{1, 1, 1, 1};
  Texture texture;
  if (p.material >= 0 && p.material < static_cast<int>(m.materials.size())) {
    const tinygltf::Material& mat = m.materials[static_cast<std::size_t>(p.material)];
    if (mat.pbrMetallicRoughness.baseColorFactor.size() == 4) factor = mat.pbrMetallicRoughness.baseColorFactor;
    // Looked up only when there are texture coordinates, so a set texture.image also means that uv
    // holds a value.
    if (uv) texture = textureOf(m, mat);
  }

  // The file counts indices from 0 in each primitive, while the mesh holds them all in one list:
  // with 100 vertices already there, index 2 becomes 102.
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  float normals[9];
  // Normals get a matrix of their own, since an uneven scale would tilt them off the surface if
  // they were moved like positions.
  normalMatrix(place, normals);
  for (std::size_t i = 0; i < count; ++i) {
    const Vec3 at = transformPoint(place, {position.at(i, 0), position.at(i, 1), position.at(i, 2)});
    Vec3 n{0, 1, 0};
    if (normal) {
      const Vec3 raw{normal->at(i, 0), normal->at(i, 1), normal->at(i, 2)};
      n = Vec3{normals[0] * raw.x + normals[3] * raw.y + normals[6] * raw.z,
               normals[1] * raw.x + normals[4] * raw.y + normals[7] * raw.z,
               normals[2] * raw.x + normals[5] * raw.y + normals[8] * raw.z}
              .normalized();
    }
    Vec3 c{static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2])};
    bool paint = false;
    if (colour) {
      c = {c.x * colour->at(i, 0), c.y * colour->at(i, 1), c.z * colour->at(i, 2)};
      // A fourth colour component of exactly 0 marks a vertex as paint. Three-component colours
      // cannot carry the mark.
      paint = colour->components() == 4 && colour->at(i, 3) == 0;
    }
    if (texture.image) {
      const Vec3 t = texture.sample(uv->at(i, 0), uv->at(i, 1));
      c = {c.x * t.x, c.y * t.y, c.z * t.z};
    }
    // A paint vertex drops the colour worked out above; the others are stored opaque, whatever
    // alpha the file gave.
    const Rgba rgba = paint ? Rgba::paint() : Rgba::of(Color{c.x, c.y, c.z, 1});
    out.vertices.push_back({{at.x, at.y, at.z}, {n.x, n.y, n.z}, rgba, {0, 0, 0, kind ? kind->at(i, 0) : 0}});
  }

  // Triangles, wound the right way round after a mirroring placement.
  const bool mirrored = determinant3(place) < 0;
  // Where this primitive's triangles start, so that the normals below are summed over them alone.
  const std::size_t firstIndex = out.indices.size();
  // Indices are checked against this primitive's own count before base is added; past it they
  // could reach another primitive's vertices or none.
  const auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (a >= count || b >= count || c >= count) throw Failure{"an index is past the vertices"};
    if (mirrored) std::swap(b, c);
    out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
  };
  if (p.indices >= 0) {
    const Reader indices(m, p.indices, "indices");
    // Leftover indices that do not fill a triangle are dropped: 7 indices make two triangles.
    for (std::size_t i = 0; i + 2 < indices.count(); i += 3)
      triangle(indices.index(i), indices.index(i + 1), indices.index(i + 2));
  } else {
    for (std::size_t i = 0; i + 2 < count; i += 3)
      triangle(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 2));
  }

  // Without normals, each vertex takes the mean of its triangles' faces.
  if (!normal) {
    std::vector<Vec3> sum(count);
    for (std::size_t t = firstIndex; t < out.indices.size(); t += 3) {
      const Vertex &a = out.vertices[out.indices[t]], &b = out.vertices[out.indices[t + 1]],
                   &c = out.vertices[out.indices[t + 2]];
      const Vec3 pa{a.position[0], a.position[1], a.position[2]}, pb{b.position[0], b.position[1], b.position[2]},
          pc{c.position[0], c.position[1], c.position[2]};
      // The cross product is left unnormalized. Its length is twice the triangle's area, so larger
      // faces weigh more in the sum. The corners are already placed and their winding corrected,
      // so the result needs no further transform.
      const Vec3 face = cross(pb - pa, pc - pa);
      for (int k = 0; k < 3; ++k) sum[out.indices[t + static_cast<std::size_t>(k)] - base] += face;
    }
    for (std::size_t i = 0; i < count; ++i) {
      // A vertex in no triangle, or one whose faces cancel out, has no direction to normalize and
      // points up instead.
      const Vec3 n = sum[i].length() > 0 ? sum[i].normalized() : Vec3{0, 1, 0};
      Vertex& v = out.vertices[base + i];
      v.normal[0] = n.x;
      v.normal[1] = n.y;
      v.normal[2] = n.z;
    }
  }
}

// Appends a node and then its children, each placed by parent * own. path holds the nodes from the
// root down to this one, so a node met again below itself is a loop.
void appendNode(MeshData& out, const tinygltf::Model& m, int index, const Mat4& parent, int depth,
                std::set<int>& path) {
  if (index < 0 || index >= static_cast<int>(m.nodes.size())) throw Failure{"a scene names a node it lacks"};
  if (depth > kMaxNodeDepth || !path.insert(index).second) throw Failure{"the node tree loops or is too deep"};
  const tinygltf::Node& node = m.nodes[static_cast<std::size_t>(index)];
  const Mat4 place = parent * nodeMatrix(node);
  if (node.mesh >= 0) {
    if (node.mesh >= static_cast<int>(m.meshes.size())) throw Failure{"a node names a mesh the file lacks"};
    for (const tinygltf::Primitive& p : m.meshes[static_cast<std::size_t>(node.mesh)].primitives)
      appendPrimitive(out, m, p, place);
  }
  for (int child : node.children) appendNode(out, m, child, place, depth + 1, path);
  // Taken out on the way back up, so that two branches may share a node without it counting as a
  // loop.
  path.erase(index);
}

// Model names are plain words, so a scene's name never reaches elsewhere.
bool plainName(std::string_view name) {
  // "truck_2" passes; "Truck", "a.b" and "../a" do not. The casts are needed because the character
  // tests are undefined for negative values.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

}  // namespace

// Returns either a mesh with at least one triangle or an error that starts with the label. Nothing
// is read from disk here: the bytes come from the caller.
GltfMesh meshFromGlb(std::string_view bytes, std::string_view label) {
  GltfMesh result;
  const auto fail = [&](const std::string& reason) {
    // Earlier nodes may have been appended before a later one failed, so the half-built mesh is
    // emptied.
    result.mesh.clear();
    result.error = std::string(label) + ": " + reason;
    return result;
  };
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  // The loader takes the length as an unsigned int, and a larger size would be cut short by the
  // cast below.
  if (bytes.size() > 0xffffffffu) return fail("larger than a glTF file can be");
  const bool loaded =
      loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<unsigned int>(bytes.size()));
  if (!loaded) return fail("not a binary glTF model (" + (err.empty() ? std::string("unreadable") : err) + ")");
  try {
    std::vector<int> roots;
    if (!model.scenes.empty()) {
      // A default scene that is unset or out of range falls back to the first one.
      const int s = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                        ? model.defaultScene
                        : 0;
      roots = model.scenes[static_cast<std::size_t>(s)].nodes;
    } else {
      for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) roots.push_back(i);
    }
    std::set<int> path;
    for (int root : roots) appendNode(result.mesh, model, root, Mat4::identity(), 0, path);
    // glTF is right-handed, its +X the model's left; the game's world is
    // left-handed, +X to the right. Mirroring X turns one into the other and
    // also turns glTF's front faces into the game's.
    for (Vertex& v : result.mesh.vertices) {
      v.position[0] = -v.position[0];
      v.normal[0] = -v.normal[0];
    }
  } catch (const Failure& f) {
    return fail(f.reason);
  }
  // A file can parse well and still hold no mesh, or only primitives too short for a triangle.
  if (result.mesh.indices.empty()) return fail("holds no triangles");
  return result;
}

std::filesystem::path ModelFiles::folder_;
// Holds an entry for each name asked for since the folder was set, failed ones too.
std::map<std::string, ModelFiles::Entry, std::less<>> ModelFiles::cache_;

// Setting the same folder again keeps the cache. A new folder destroys the loaded meshes, so
// pointers that find gave out before must not be used afterwards.
void ModelFiles::useFolder(const std::filesystem::path& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  cache_.clear();
}

const MeshData* ModelFiles::find(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second.ok ? &it->second.mesh : nullptr;
  // Entered before the checks, so a name that fails is remembered: later calls return nullptr
  // without reading the file or printing again. A file added later is therefore not seen until the
  // folder changes.
  Entry& entry = cache_[std::string(name)];
  if (!plainName(name) || folder_.empty()) return nullptr;
  const std::string relative = "models/" + std::string(name) + ".glb";
  const ContentFile file = readContentFile(folder_, relative);
  // A model that is not there is passed over quietly; one that cannot be read or parsed is
  // reported on stderr.
  if (file.missing) return nullptr;
  if (!file.ok()) {
    std::fprintf(stderr, "hauler: %s\n", file.error.c_str());
    return nullptr;
  }
  GltfMesh read = meshFromGlb(file.bytes, (folder_ / relative).string());
  if (!read.ok()) {
    std::fprintf(stderr, "hauler: %s\n", read.error.c_str());
    return nullptr;
  }
  entry.ok = true;
  entry.mesh = std::move(read.mesh);
  // Entries of a std::map stay where they are when others are added, so this pointer holds until
  // the cache is cleared.
  return &entry.mesh;
}

}  // namespace hauler::render
