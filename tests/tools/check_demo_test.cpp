// The demo world as the build makes it: rvx check finds nothing wrong with
// it, and its floor plan is drawn into the build tree (demo-map.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/world_bytes.h"
#include "tools/commands.h"

namespace torvel {
namespace {

const std::string kDemoWorld = std::string(TORVEL_BINARY_DIR) + "/data/tsunami.rvx";

TEST(CheckDemo, DemoWorldIsCleanAndItsMapIsDrawn) {
  ASSERT_TRUE(std::filesystem::exists(kDemoWorld))
      << kDemoWorld << " is missing: it is made by the torvel_data target";
  const testing::CommandResult check = testing::runCommand(rvx::cmdCheck, {kDemoWorld});
  EXPECT_EQ(check.status, 0) << check.out << check.failure;
  EXPECT_EQ(check.out, "");

  const testing::CommandResult dump = testing::runCommand(rvx::cmdDump, {kDemoWorld});
  EXPECT_NE(dump.out.find("\nloader: takes the file\n"), std::string::npos) << dump.out;

  const std::string map = std::string(TORVEL_BINARY_DIR) + "/demo-map.png";
  const testing::CommandResult drawn = testing::runCommand(rvx::cmdMap, {kDemoWorld, "-o", map});
  EXPECT_EQ(drawn.status, 0) << drawn.failure;
  EXPECT_GT(std::filesystem::file_size(map), 1000u);
}

}  // namespace
}  // namespace torvel
