/*
 * Checks how data files are opened, read and closed through a Pc, and what is said on standard
 * error when a file is not as expected. Files are made on disk first, then read back through the
 * typed or raw read calls, where bytes past the end come back as zeros. A table of expectations,
 * handed to the Pc before the first open, decides which troubles earn a note and how it is worded.
 * The later tests capture standard error around the loads and compare it whole, so an extra or
 * repeated note fails as surely as a missing one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_names.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the test, under the system's temporary folder.
struct Files : ::testing::Test {
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("torvel-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left this folder behind; old files in it would spoil tests
    // that rely on a file being absent.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Returns the full path of the new file. The stream is a temporary that closes at the end of its
  // statement, so the bytes are on disk before a test opens the path.
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = folder / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path folder;
  VirtualClock clock;
  Pc pc{clock, nullptr};
};

// The position stops at the file's length, 3, however many reads follow, and the reads past it
// yield zeros without an error.
TEST_F(Files, ShortFileReadsItsBytesThenZeros) {
  const std::string path = write("short.bin", std::string("\x34\x12\xAB", 3));
  DataFile f = openDataFile(pc, path.c_str());
  EXPECT_EQ(readInt16(pc, f), 0x1234);
  EXPECT_EQ(readInt16(pc, f), 0xAB);  // byte 2 low, a zero high byte
  EXPECT_EQ(f.position, 3u);
  EXPECT_EQ(readInt16(pc, f), 0);
  EXPECT_EQ(readInt32(pc, f), 0);
  EXPECT_EQ(f.position, 3u);
  closeDataFile(pc, f);
  EXPECT_EQ(pc.openFile, nullptr);
}

TEST_F(Files, TypedReadsAreLittleEndian) {
  // The explicit length of 18 is needed because the text contains zero bytes, where a plain C
  // string would end. The parts are 4 + 4 + 4 + 1 + 5 bytes: an integer, two singles, one byte and
  // the text.
  const std::string path = write("typed.bin", std::string("\xFF\xFF\xFF\x7F"
                                                          "\x00\x00\xC0\x7F"
                                                          "\x00\x00\x80\xFF"
                                                          "\xC8RKv10",
                                                          18));
  DataFile f = openDataFile(pc, path.c_str());
  // FF FF FF 7F read low byte first is 0x7FFFFFFF. The singles that follow are 0x7FC00000, a NaN,
  // and 0xFF800000, minus infinity.
  EXPECT_EQ(readInt32(pc, f), INT32_MAX);
  // A NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(readSingle(pc, f)));
  EXPECT_EQ(readSingle(pc, f), -INFINITY);
  EXPECT_EQ(readByte(pc, f), 200);
  // Only 5 bytes are left of the 7 asked for. The result keeps its full length, with two zero
  // bytes at the end.
  EXPECT_EQ(readText(pc, f, 7), std::string("RKv10\0\0", 7));
  closeDataFile(pc, f);
}

TEST_F(Files, MissingFileIsCreatedEmptyAndNamedOnStandardError) {
  const std::string path = (folder / "absent.rvx").string();
  ::testing::internal::CaptureStderr();
  DataFile f = openDataFile(pc, path.c_str());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "torvel: '" + path + "' was missing; created it empty in '" +
                      fs::current_path().string() + "'\n");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  // The file just created can be read at once and behaves like any other that has ended.
  EXPECT_EQ(readInt16(pc, f), 0);
  closeDataFile(pc, f);
}

TEST_F(Files, EndProgramClosesTheOpenFileAndExitsWithZero) {
  const std::string path = write("open.bin", "x");
  // The returned DataFile is dropped, so endProgram can reach the open file only through
  // pc.openFile.
  openDataFile(pc, path.c_str());
  ASSERT_NE(pc.openFile, nullptr);
  // endProgram leaves by throwing ProgramExit; an ordinary end carries status 0 and no message.
  try {
    endProgram(pc);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(e.message.empty());
  }
  EXPECT_EQ(pc.openFile, nullptr);
}

// ---- The notes on the files a program expects ----
//
// Each case makes one file in a fresh current folder, then loads it twice,
// as the viewer loads its palette at start-up and again entering play: one
// note, naming the file and the reason, and the bytes as the file always
// read (zeros past its end, all zeros for a file that reads as empty).

constexpr DataFileExpectation kExpected[] = {
    {"grad.pal", 768, 0, nullptr, "all colours black", "colours", "are black"},
    {"tsunami.rvx", 0, 1000, "any test world", nullptr, "bytes", "are zeros"},
};

// With the seed 'A' the bytes run from 66 to 115 and repeat after 50. None is zero or 'x', so file
// contents can't be mistaken for padding or for the filler put in the read buffer.
std::string bytesOf(size_t n, char seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + static_cast<char>(i % 50) + 1);
  return bytes;
}

// What stands at the name before the load. Unreadable is written like Bytes and then loses its
// permissions.
enum class Make { Nothing, Bytes, Folder, Pipe, Device, Unreadable };

// One file and the single note its two loads should give. The size matters only where contents are
// written or the final length is checked; elsewhere it stays 0.
struct NoteCase {
  const char* about;
  const char* name;  // the file made and loaded
  Make make;
  size_t size;       // of the file made, for Make::Bytes and Make::Unreadable
  size_t read;       // bytes the program asks for at each load
  std::string note;  // the line, "" for none; @ stands for the current folder
};

void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.about;
}

class FileNotes : public ::testing::TestWithParam<NoteCase> {
 protected:
  // A failed assertion here keeps the test body from running, so a case doesn't make its files,
  // whose names are relative, in some other folder.
  void SetUp() override { ASSERT_TRUE(folder_.made()); }
  testing::InScratchFolder folder_{"torvel-notes"};
};

TEST_P(FileNotes, OneLineNamesTheFileAndTheReasonAndItReadsAsBefore) {
  const NoteCase& c = GetParam();
  if (c.make == Make::Unreadable && ::geteuid() == 0)
    GTEST_SKIP() << "as root a file without read permission is still read";
  const std::string contents = bytesOf(c.size, 'A');
  switch (c.make) {
    case Make::Nothing:
      break;
    case Make::Bytes:
    case Make::Unreadable:
      std::ofstream(c.name, std::ios::binary) << contents;
      // Permissions go last, since the contents could not be written once they were gone.
      if (c.make == Make::Unreadable) fs::permissions(c.name, fs::perms::none);
      break;
    case Make::Folder:
      fs::create_directory(c.name);
      break;
    case Make::Pipe:
      ASSERT_EQ(::mkfifo(c.name, 0644), 0);  // no writer: an open that waits would hang
      break;
    case Make::Device:
      fs::create_symlink("/dev/urandom", c.name);  // never ends, and not zeros
      break;
  }
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  // The count must match the entries of kExpected. The call comes before the first open because
  // that open may already have to give a note.
  expectDataFiles(*pc, kExpected, 2);

  ::testing::internal::CaptureStderr();
  std::string loads[2];
  // Both loads happen inside one capture, which is how a note given twice would be caught.
  for (std::string& bytes : loads) {
    // The filler shows up any byte that readBytes leaves alone: an 'x' is neither file contents
    // nor a zero.
    bytes.assign(c.read, 'x');
    DataFile f = openDataFile(*pc, c.name);
    readBytes(*pc, f, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    closeDataFile(*pc, f);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();

  std::string note = c.note;
  // The scratch folder's path is known only at run time, so the table writes @ for it. Only the
  // first @ is replaced, and no note has more than one.
  if (const size_t at = note.find('@'); at != std::string::npos)
    note.replace(at, 1, folder_.path().string());
  EXPECT_EQ(said, note.empty() ? "" : "torvel: " + note + "\n");
  std::string expected(c.read, '\0');
  // Copies the part of the contents that the read can reach. The short palette gives 700 bytes and
  // 68 zeros; the 1500-byte world gives its first 64. For the other kinds the expectation stays at
  // zeros, even where the file has contents, as with the unreadable one.
  if (c.make == Make::Bytes) expected.replace(0, std::min(c.size, c.read), contents, 0, c.read);
  EXPECT_EQ(loads[0], expected);
  EXPECT_EQ(loads[1], expected);
  // Folders, pipes, links and unreadable files are left out of the length check. For a missing
  // file the size is 0, which also confirms that it was created empty.
  if (c.make == Make::Bytes || c.make == Make::Nothing) {
    EXPECT_EQ(fs::file_size(c.name), c.size);  // nothing written, nothing cut
  }
}

// The palette has an exact size, 768, so 700 and 800 bytes are both noted. A world has only an
// upper limit, 1000: 900 bytes pass in silence and 1500 do not. Since its proper length isn't
// known beforehand, a cut world is noticed only when a read passes its end, as with 64 bytes asked
// of 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNotes,
    ::testing::Values(
        NoteCase{"palette of 768 bytes", "grad.pal", Make::Bytes, 768, 768, ""},
        NoteCase{"world read within its size", "tsunami.rvx", Make::Bytes, 900, 900, ""},
        NoteCase{"missing palette", "grad.pal", Make::Nothing, 0, 768,
                 "'grad.pal' was missing; created it empty in '@' (all colours black)"},
        NoteCase{"missing world", "tsunami.rvx", Make::Nothing, 0, 64,
                 "'tsunami.rvx' was missing; created it empty in '@'"},
        NoteCase{"empty palette", "grad.pal", Make::Bytes, 0, 768,
                 "'grad.pal' is empty (all colours black)"},
        NoteCase{"empty world", "tsunami.rvx", Make::Bytes, 0, 64, "'tsunami.rvx' is empty"},
        NoteCase{"short palette", "grad.pal", Make::Bytes, 700, 768,
                 "'grad.pal' has 700 bytes, not 768: the colours past byte 700 are black"},
        NoteCase{"long palette", "grad.pal", Make::Bytes, 800, 768,
                 "'grad.pal' has 800 bytes, not 768: the bytes past byte 768 are not read"},
        NoteCase{"cut world", "tsunami.rvx", Make::Bytes, 40, 64,
                 "'tsunami.rvx' ends at byte 40, before its contents do; the rest reads as "
                 "zeros"},
        NoteCase{"world larger than any", "tsunami.rvx", Make::Bytes, 1500, 64,
                 "'tsunami.rvx' is larger than any test world can be (1500 bytes)"},
        NoteCase{"palette folder", "grad.pal", Make::Folder, 0, 768,
                 "'grad.pal' is a folder; it reads as empty (all colours black)"},
        NoteCase{"world folder", "tsunami.rvx", Make::Folder, 0, 64,
                 "'tsunami.rvx' is a folder; it reads as empty"},
        NoteCase{"palette pipe", "grad.pal", Make::Pipe, 0, 768,
                 "'grad.pal' is a named pipe, not a file; it reads as empty (all colours black)"},
        NoteCase{"world device", "tsunami.rvx", Make::Device, 0, 64,
                 "'tsunami.rvx' is a device, not a file; it reads as empty"},
        NoteCase{"unreadable palette", "grad.pal", Make::Unreadable, 768, 768,
                 "cannot open 'grad.pal': Permission denied; it reads as empty (all colours "
                 "black)"},
        NoteCase{"unreadable world", "tsunami.rvx", Make::Unreadable, 900, 64,
                 "cannot open 'tsunami.rvx': Permission denied; it reads as empty"},
        // Files the program does not expect get the missing note only.
        NoteCase{"other file cut", "other.bin", Make::Bytes, 10, 64, ""},
        NoteCase{"other file a folder", "other.bin", Make::Folder, 0, 64, ""},
        NoteCase{"other file a pipe", "other.bin", Make::Pipe, 0, 64, ""}),
    [](const ::testing::TestParamInfo<NoteCase>& caseInfo) {
      // GoogleTest accepts only letters, digits and underscores in a case name, and each must be
      // unique, so the description goes through caseName with its index.
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

// A missing file that cannot be made (its folder is missing too).
TEST(FileNotesMissing, AFileThatCannotBeMadeReadsAsEmptyAndSaysWhy) {
  // The scratch folder starts without a "gone" folder, which is what makes creating the file fail.
  testing::InScratchFolder folder("torvel-notes");
  ASSERT_TRUE(folder.made());
  static constexpr DataFileExpectation kInMissingFolder[] = {
      {"gone/grad.pal", 768, 0, nullptr, "all colours black", "colours", "are black"}};
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  expectDataFiles(*pc, kInMissingFolder, 1);
  ::testing::internal::CaptureStderr();
  DataFile f = openDataFile(*pc, "gone/grad.pal");
  // The DataFile stays usable although nothing could be opened: it reads as zeros and can be
  // closed.
  EXPECT_EQ(readInt32(*pc, f), 0);
  closeDataFile(*pc, f);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The missing folder must not be made just to hold the file.
  EXPECT_FALSE(fs::exists("gone"));
  EXPECT_EQ(said,
            "torvel: 'gone/grad.pal' is missing and cannot be created: No such file or directory; "
            "it reads as empty (all colours black)\n");
}

// A file that changes into another kind of trouble between loads is noted
// again; the same trouble once.
TEST(FileNotesMissing, EachThingIsSaidOnceARun) {
  testing::InScratchFolder folder("torvel-notes");
  ASSERT_TRUE(folder.made());
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  expectDataFiles(*pc, kExpected, 2);
  // Reads the full 768 bytes, as a palette load would, so that a short file is really read past
  // its end.
  auto load = [&] {
    DataFile f = openDataFile(*pc, "grad.pal");
    uint8_t bytes[768];
    readBytes(*pc, f, bytes, sizeof bytes);
    closeDataFile(*pc, f);
  };
  ::testing::internal::CaptureStderr();
  load();  // missing: made empty
  // The first load left an empty file. Its creation note already covers that, so no "is empty"
  // line follows.
  load();  // empty: the same thing
  // Ten bytes is a different trouble from an empty file, so the first of the next two loads gives
  // a new note.
  std::ofstream("grad.pal", std::ios::binary) << std::string(10, 'a');
  load();
  load();
  // The file has to go first, because a folder cannot be created where a file of that name stands.
  fs::remove("grad.pal");
  fs::create_directory("grad.pal");
  load();
  load();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Six loads give three lines, one for each state of the file and in the order the states
  // appeared.
  EXPECT_EQ(said, "torvel: 'grad.pal' was missing; created it empty in '" + folder.path().string() +
                      "' (all colours black)\n"
                      "torvel: 'grad.pal' has 10 bytes, not 768: the colours past byte 10 are "
                      "black\n"
                      "torvel: 'grad.pal' is a folder; it reads as empty (all colours black)\n");
}

}  // namespace
}  // namespace torvel
