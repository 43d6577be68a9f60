// The content folder is found from the executable's own folder: the install
// tree's first, then the build folder's link; a clear error naming both when
// neither holds a build list.

#include "engine/install_dirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace hauler {
namespace {

namespace fs = std::filesystem;

class InstallDirsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / "bin"); }
  void TearDown() override { fs::remove_all(root_); }
  void makeContent(const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "build.json") << "{}";
  }
  const fs::path root_ = fs::temp_directory_path() / ("hauler_install_dirs_" + std::to_string(::getpid()));
};

TEST_F(InstallDirsTest, TheInstallTreeComesBeforeTheBuildFolder) {
  makeContent(root_ / "bin" / "content");
  std::string error;
  EXPECT_EQ(findContentDir(root_ / "bin", error), root_ / "bin" / "content");
  makeContent(root_ / "share" / "hauler" / "content");
  EXPECT_EQ(findContentDir(root_ / "bin", error), root_ / "share" / "hauler" / "content");
}

TEST_F(InstallDirsTest, NoContentNamesEveryFolderLookedAt) {
  // A folder without a build list is not content.
  fs::create_directories(root_ / "bin" / "content");
  std::string error;
  EXPECT_EQ(findContentDir(root_ / "bin", error), fs::path());
  EXPECT_EQ(error, "no game content found in " + (root_ / "share" / "hauler" / "content").string() + " or " +
                       (root_ / "bin" / "content").string() + "; name the content folder with --content DIR");
  EXPECT_EQ(findContentDir({}, error), fs::path());
  EXPECT_EQ(error, "cannot tell where the executable is; name the content folder with --content DIR");
}

TEST_F(InstallDirsTest, TheRunningExecutableHasAFolder) { EXPECT_TRUE(fs::is_directory(executableDir())); }

}  // namespace
}  // namespace hauler
