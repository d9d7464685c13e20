/*
 * Checks data files: the byte order of typed reads, reads past the end, creation of a missing file
 * and closing at program end. Each test works in a scratch folder of its own and opens its file
 * through the Pc, which keeps track of the open one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;

struct Files : ::testing::Test {
  void SetUp() override {
    // The test name keeps the tests of one run apart; the removal below clears what a broken-off
    // run left.
    folder = fs::temp_directory_path() /
             ("torvel-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = folder / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is used.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path folder;
  VirtualClock clock;
  Pc pc{clock, nullptr};
};

TEST_F(Files, ShortFileReadsItsBytesThenZeros) {
  const std::string path = write("short.bin", std::string("\x34\x12\xAB", 3));
  DataFile f = openDataFile(pc, path.c_str());
  EXPECT_EQ(readInt16(pc, f), 0x1234);
  EXPECT_EQ(readInt16(pc, f), 0xAB);  // byte 2 low, a zero high byte
  // The position counts real bytes only, so it stops at 3 although four were asked for.
  EXPECT_EQ(f.position, 3u);
  EXPECT_EQ(readInt16(pc, f), 0);
  EXPECT_EQ(readInt32(pc, f), 0);
  EXPECT_EQ(f.position, 3u);
  closeDataFile(pc, f);
  EXPECT_EQ(pc.openFile, nullptr);
}

TEST_F(Files, TypedReadsAreLittleEndian) {
  // The length is given because the data holds zero bytes, which would end a plain C string. 00 00
  // C0 7F is 0x7FC00000, a NaN, and 00 00 80 FF is 0xFF800000, minus infinity.
  const std::string path = write("typed.bin", std::string("\xFF\xFF\xFF\x7F"
                                                          "\x00\x00\xC0\x7F"
                                                          "\x00\x00\x80\xFF"
                                                          "\xC8RKv10",
                                                          18));
  DataFile f = openDataFile(pc, path.c_str());
  EXPECT_EQ(readInt32(pc, f), INT32_MAX);
  EXPECT_TRUE(std::isnan(readSingle(pc, f)));
  EXPECT_EQ(readSingle(pc, f), -INFINITY);
  EXPECT_EQ(readByte(pc, f), 200);
  // Five bytes are left of the seven asked for; the rest come as zeros.
  EXPECT_EQ(readText(pc, f, 7), std::string("RKv10\0\0", 7));
  closeDataFile(pc, f);
}

TEST_F(Files, MissingFileIsCreatedEmptyAndNamedOnStandardError) {
  const std::string path = (folder / "absent.rvx").string();
  ::testing::internal::CaptureStderr();
  DataFile f = openDataFile(pc, path.c_str());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("absent.rvx"), std::string::npos);
  EXPECT_EQ(said.find('\n'), said.size() - 1);  // one line
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(readInt16(pc, f), 0);
  closeDataFile(pc, f);
}

TEST_F(Files, EndProgramClosesTheOpenFileAndExitsWithZero) {
  const std::string path = write("open.bin", "x");
  openDataFile(pc, path.c_str());
  ASSERT_NE(pc.openFile, nullptr);
  // The exit is caught here so that the check on the open file below still runs.
  try {
    endProgram(pc);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(e.message.empty());
  }
  EXPECT_EQ(pc.openFile, nullptr);
}

}  // namespace
}  // namespace torvel
