// Models from the content folder: the shipped .glb files load, stand on the
// ground and face the way the game expects; every model a scene names is
// one the renderer can build; broken files are refused with the file named.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/desktop/render/gltf_model.h"
#include "engine/desktop/render/models.h"

namespace hauler::render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Exercises model loading at two levels. The reader tests hand bytes straight to meshFromGlb:
// triangleFile describes a tiny valid model, an optional edit spoils its JSON, and glb packs the
// result. The folder tests go through ModelFiles and buildModel with files on disk. The folder
// picked by useFolder is shared and outlasts a test, so every test that looks models up by name
// selects its own folder first and does not rely on the order of tests.
const fs::path kContent = HAULER_TEST_CONTENT_DIR;

// Binary mode keeps the bytes exactly as stored. A file that can't be opened gives an empty
// string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A binary glTF file from its JSON and its binary chunk.
std::string glb(const json& doc, const std::string& bin) {
  std::string text = doc.dump();
  // Chunks must end on a 4-byte boundary. JSON is padded with spaces, which a parser skips, so 61
  // characters become 64; the binary chunk below is padded with zeros.
  text.resize((text.size() + 3) / 4 * 4, ' ');
  std::string data = bin;
  data.resize((data.size() + 3) / 4 * 4, '\0');
  // Copies the number in the machine's own byte order, which matches glTF's little-endian words
  // only on a little-endian host.
  const auto word = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // 12 bytes of file header, then 8 bytes of chunk header before each chunk. The lengths count the
  // padding, so this must come after both resizes.
  const auto total = static_cast<std::uint32_t>(12 + 8 + text.size() + (data.empty() ? 0 : 8 + data.size()));
  std::string out = "glTF" + word(2) + word(total) + word(static_cast<std::uint32_t>(text.size())) + "JSON" + text;
  // The explicit length 4 keeps the closing zero of the chunk type, which a plain literal would
  // lose.
  if (!data.empty()) out += word(static_cast<std::uint32_t>(data.size())) + std::string("BIN\0", 4) + data;
  return out;
}

// One triangle with vertex colours (the second vertex is paint), drawn
// through a node that moves it 2 m up; `edit` breaks it for a case.
std::string triangleFile(const std::function<void(json&)>& edit = {}) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::uint8_t colours[12] = {255, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 255};
  // The order 0, 2, 1 makes the face point up: (0,0,1) cross (1,0,0) is (0,1,0). With 0, 1, 2 it
  // would point down and the normal check would fail.
  const std::uint16_t indices[3] = {0, 2, 1};
  std::string bin(reinterpret_cast<const char*>(positions), sizeof positions);
  bin.append(reinterpret_cast<const char*>(colours), sizeof colours);
  bin.append(reinterpret_cast<const char*>(indices), sizeof indices);
  // The views lie end to end in the buffer: 36 bytes of positions, 12 of colours, 6 of indices, 54
  // in all. The declared buffer length is that unpadded 54, while glb pads the chunk to 56.
  json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"mesh", 0}, {"translation", {0, 2, 0}}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"COLOR_0", 1}}}, {"indices", 2}}}}}}},
      {"accessors",
       {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
        {{"bufferView", 1}, {"componentType", 5121}, {"normalized", true}, {"count", 3}, {"type", "VEC4"}},
        {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 12}},
        {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 6}}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
  };
  // Runs before packing, so an edit changes only what the JSON claims; the binary data stays the
  // same and the chunk lengths still fit.
  if (edit) edit(doc);
  return glb(doc, bin);
}

TEST(GltfModel, ReadsATriangleWithItsPlacementColoursAndPaint) {
  const GltfMesh read = meshFromGlb(triangleFile(), "triangle.glb");
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.mesh.vertices.size(), 3u);
  ASSERT_EQ(read.mesh.indices.size(), 3u);
  const Vertex& first = read.mesh.vertices[0];
  EXPECT_FLOAT_EQ(first.position[1], 2);
  EXPECT_EQ(first.color.r, 255);
  EXPECT_EQ(first.color.g, 0);
  EXPECT_EQ(read.mesh.vertices[1].color.a, 0);  // paint stays paint
  // glTF's +X is the model's left, the game's its right.
  EXPECT_FLOAT_EQ(read.mesh.vertices[1].position[0], -1);
  // No normals in the file: the face's own, up for this winding.
  EXPECT_NEAR(first.normal[1], 1, 1e-5);
}

// One refusal: name becomes the test's suffix, so it must be unique and alphanumeric, and reason
// is a piece of the expected error. bytes is a function so that the file is made when the test
// runs, not when the cases are registered.
struct BadFile {
  const char* name;
  std::function<std::string()> bytes;
  const char* reason;
};

class GltfModelRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(GltfModelRefuses, NamingTheFile) {
  const GltfMesh read = meshFromGlb(GetParam().bytes(), "content/models/bad.glb");
  EXPECT_FALSE(read.ok());
  EXPECT_TRUE(read.mesh.vertices.empty());
  // rfind with position 0 matches only at the very start, so the path must open the message.
  EXPECT_EQ(read.error.rfind("content/models/bad.glb: ", 0), 0u) << read.error;
  EXPECT_NE(read.error.find(GetParam().reason), std::string::npos) << read.error;
}

// Each edit should trip just the check it names. Where one trips two, the reason also fixes their
// order: 30 colours need 120 bytes of a 12-byte view, but also differ from the 3 positions, and
// the buffer error must win.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfModelRefuses,
    ::testing::Values(
        BadFile{"Empty", [] { return std::string(); }, "not a binary glTF"},
        BadFile{"Truncated",
                [] {
                  const std::string whole = slurp(kContent / "models" / "sedan.glb");
                  return whole.substr(0, whole.size() / 2);
                },
                "not a binary glTF"},
        BadFile{"TextGltf", [] { return std::string(R"({"asset":{"version":"2.0"}})"); }, "not a binary glTF"},
        BadFile{"AttributeCountsDiffer", [] { return triangleFile([](json& d) { d["accessors"][0]["count"] = 2; }); },
                "count differs"},
        BadFile{"IndexPastTheVertices",
                [] {
                  return triangleFile([](json& d) {
                    // Both counts drop to 2 so that they still agree; index 2 is then beyond
                    // vertices 0 and 1.
                    d["accessors"][0]["count"] = 2;
                    d["accessors"][1]["count"] = 2;
                  });
                },
                "past the vertices"},
        BadFile{"AccessorPastItsBuffer", [] { return triangleFile([](json& d) { d["accessors"][1]["count"] = 30; }); },
                "past its buffer"},
        BadFile{"Lines", [] { return triangleFile([](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; }); },
                "not triangles"},
        BadFile{"NodeLoop",
                [] {
                  return triangleFile([](json& d) {
                    // The new node gets index 1 and lists itself as its child; the scene must
                    // start there for the loop to be reached.
                    d["nodes"].push_back({{"children", {1}}});
                    d["scenes"][0]["nodes"] = {1};
                  });
                },
                "loops"},
        BadFile{"NoTriangles", [] { return triangleFile([](json& d) { d["nodes"][0].erase("mesh"); }); },
                "no triangles"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFiles, FindsFilesByPlainNameOnly) {
  const fs::path folder = fs::temp_directory_path() / "hauler_model_files_test";
  fs::remove_all(folder);
  fs::create_directories(folder / "models");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything looks it up.
  std::ofstream(folder / "models" / "triangle.glb", std::ios::binary) << triangleFile();
  std::ofstream(folder / "models" / "broken.glb", std::ios::binary) << "glTF and no more";
  ModelFiles::useFolder(folder);
  ASSERT_NE(ModelFiles::find("triangle"), nullptr);
  EXPECT_EQ(ModelFiles::find("triangle"), ModelFiles::find("triangle"));  // read once, kept
  // Several of these could reach the real file if simply joined to a path: "../models/triangle"
  // from within models, or "Triangle" on a file system that ignores case.
  for (const char* name : {"broken", "absent", "../models/triangle", "models/triangle", "Triangle", ""})
    EXPECT_EQ(ModelFiles::find(name), nullptr) << name;
  ModelFiles::useFolder(kContent);
  EXPECT_EQ(ModelFiles::find("triangle"), nullptr);  // another folder, another set
  fs::remove_all(folder);
}

// Every shipped model: a few hundred triangles, on the ground at its centre,
// and no larger than a bus.
TEST(ModelFiles, ShippedModelsStandOnTheGround) {
  ModelFiles::useFolder(kContent);
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "models")) {
    if (entry.path().extension() != ".glb") continue;
    ++seen;
    const std::string name = entry.path().stem().string();
    const MeshData* mesh = ModelFiles::find(name);
    ASSERT_NE(mesh, nullptr) << name;
    // The bounds start inside out so the first vertex sets both. A mesh without vertices keeps
    // lo.y at 1e9 and fails the ground check.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : mesh->vertices) {
      lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
      hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
    }
    EXPECT_NEAR(lo.y, 0, 0.01) << name;
    // The sum of the two ends is twice the centre's offset, so 0.02 allows the centre to be 0.01
    // off.
    EXPECT_NEAR(lo.x + hi.x, 0, 0.02) << name;
    EXPECT_NEAR(lo.z + hi.z, 0, 0.02) << name;
    EXPECT_LT(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 14) << name;
    EXPECT_LE(mesh->indices.size() / 3, 1500u) << name;
  }
  // Without this an empty folder would pass, as the loop would check nothing.
  EXPECT_GT(seen, 0);
}

// Walks the whole document, since "model" may sit at any depth, and goes on into an object's
// values after finding one. A "model" that isn't a string is not collected, and the set drops
// repeats.
void collectModels(const json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto it = j.find("model"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
    for (const auto& [key, value] : j.items()) collectModels(value, out);
  } else if (j.is_array()) {
    for (const json& v : j) collectModels(v, out);
  }
}

TEST(ModelFiles, EveryModelTheScenesNameIsBuilt) {
  ModelFiles::useFolder(kContent);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(kContent / "scenes"))
    if (entry.path().extension() == ".json") collectModels(json::parse(slurp(entry.path())), names);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_TRUE(knownModel(name)) << name;
    EXPECT_FALSE(buildModel(name, {}).vertices.empty()) << name;
  }
}

// A file model fitted into a box collider keeps its proportions and stands
// on the box's floor.
TEST(ModelFiles, FitsIntoTheObjectsBox) {
  ModelFiles::useFolder(kContent);
  // The box is 1 by 1 by 2 around (0, 1.5, 0), so its floor is at 1.5 - 0.5 = 1 and its ends are
  // at z = -1 and 1.
  const MeshData mesh = buildModel("sedan", {true, {1, 1, 2}, {0, 1.5f, 0}, false});
  ASSERT_FALSE(mesh.vertices.empty());
  float lowest = 1e9f, longest = 0;
  for (const Vertex& v : mesh.vertices) {
    lowest = std::min(lowest, v.position[1]);
    longest = std::max(longest, std::fabs(v.position[2]));
  }
  EXPECT_NEAR(lowest, 1.0f, 0.01f);
  // An upper bound only: with one scale for all axes, width or height may be the limit and leave
  // room along z.
  EXPECT_LE(longest, 1.0f + 1e-3f);
}

}  // namespace
}  // namespace hauler::render
