// The notes on the data files allocate nothing: the viewer reloads its
// palette when play starts, and a note may be given there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#include "tests/support/counting_new.h"
#include "tests/support/scratch_folder.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;

// Each entry meets a different trouble below: a short file, a folder, a read past the end and a
// missing file. The zeros for cut.rvx give it neither an exact size nor a limit, so only the read
// past its end can earn a note.
constexpr DataFileExpectation kExpected[] = {
    {"grad.pal", 768, 0, nullptr, "all colours black", "colours", "are black"},
    {"tsunami.rvx", 0, 1000, "any test world", nullptr, "bytes", "are zeros"},
    {"cut.rvx", 0, 0, nullptr, nullptr, "bytes", "are zeros"},
    {"gone.pal", 768, 0, nullptr, "all colours black", "colours", "are black"},
};

TEST(FileNoteAllocations, LoadsThatNoteTheirFilesAllocateNothing) {
  testing::InScratchFolder folder("torvel-notes");
  ASSERT_TRUE(folder.made());
  std::ofstream("grad.pal", std::ios::binary) << std::string(700, 'a');
  fs::create_directory("tsunami.rvx");
  std::ofstream("cut.rvx", std::ios::binary) << std::string(10, 'b');
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  expectDataFiles(*pc, kExpected, 4);
  // Recorded too: the recorder notes each file it sees opened.
  StringRecordingSink sink;
  // Reserves 65536 bytes before counting starts, so recorded text that fits does not make the
  // string grow and add an allocation of its own.
  sink.text.reserve(1 << 16);
  auto recorder = std::make_unique<SessionRecorder>(sink);
  pc->recorder = recorder.get();

  ::testing::internal::CaptureStderr();
  // Counting starts after the capture is set up and stops before the captured text is fetched into
  // a string, so the test's own allocations stay out of the difference.
  const uint64_t before = allocationCount();
  uint8_t bytes[768];
  // The palette comes round twice, like the reload when play starts. Five loads must therefore
  // give four notes.
  for (const char* file : {"grad.pal", "tsunami.rvx", "cut.rvx", "gone.pal", "grad.pal"}) {
    DataFile f = openDataFile(*pc, file);
    readBytes(*pc, f, bytes, sizeof bytes);
    closeDataFile(*pc, f);
  }
  const uint64_t after = allocationCount();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The Pc holds only a plain pointer, and the recorder is destroyed before it, being declared
  // later.
  pc->recorder = nullptr;

  EXPECT_EQ(after - before, 0u) << "operator new calls";
  // Each file was noted, once.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
  for (const char* file : {"'grad.pal' has 700", "'tsunami.rvx' is a folder", "'cut.rvx' ends at",
                           "'gone.pal' was missing"})
    EXPECT_NE(said.find(file), std::string::npos) << said;
}

}  // namespace
}  // namespace torvel
