// The Windows layer itself: its conversions in the code pages a user may
// have, its snapshot of the modules, and its stream operations over files,
// pipes and handles that are not open.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform.h"
#include "windows/code_pages.h"
#include "windows/pipe_waits.h"

namespace max3::platform::windows {
namespace {

std::string encoded(unsigned codePage, std::u16string_view text) {
  std::uint8_t bytes[64];
  std::size_t consumed = 0;
  const std::size_t length = encodeInCodePage(codePage, text, consumed, bytes, sizeof bytes);
  EXPECT_EQ(consumed, text.size());
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

struct EncodingCase {
  unsigned codePage;
  std::u16string_view text;
  std::string bytes;
};

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, TextBecomesTheCodePagesBytes) {
  EXPECT_EQ(encoded(GetParam().codePage, GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, Encoding,
    ::testing::Values(EncodingCase{1250, u"Zadej 3 cisla: ", "Zadej 3 cisla: "},
                      EncodingCase{1250, u"\u010D\u0161", "\xE8\x9A"},  // č š
                      EncodingCase{1252, u"vetsi je: \u00E9", "vetsi je: \xE9"},
                      EncodingCase{932, u"\uFF21", "\x82\x60"},  // full-width A
                      EncodingCase{65001, u"\u00E9\u010D", "\xC3\xA9\xC4\x8D"},
                      EncodingCase{65001, u"\U0001F600", "\xF0\x9F\x98\x80"}));

TEST(Encoding, ACharacterTheCodePageLacksBecomesOneSubstitute) {
  const std::string bytes = encoded(1252, u"\u010D");
  ASSERT_EQ(bytes.size(), 1u);
  EXPECT_TRUE(bytes == "c" || bytes == "?") << bytes;
}

TEST(Encoding, ALongTextGoesInPiecesThatFit) {
  const std::u16string text(300, u'\u010D');  // two bytes each in UTF-8
  std::uint8_t bytes[128];
  std::size_t consumed = 0;
  const std::size_t length = encodeInCodePage(65001, text, consumed, bytes, sizeof bytes);
  EXPECT_GT(consumed, 0u);
  EXPECT_LT(consumed, text.size());
  EXPECT_EQ(length, 2 * consumed);
  EXPECT_LE(length, sizeof bytes);
}

// Pieces that fit a room of 4 bytes: the pair of surrogates of U+1F600 is
// never cut, so the pieces join up to the whole text's bytes.
TEST(Encoding, APairOfSurrogatesIsNeverCutBetweenPieces) {
  std::u16string_view text = u"a\U0001F600b";
  std::string joined;
  while (!text.empty()) {
    std::uint8_t bytes[4];
    std::size_t consumed = 0;
    const std::size_t length = encodeInCodePage(65001, text, consumed, bytes, sizeof bytes);
    ASSERT_GT(consumed, 0u);
    ASSERT_LE(length, sizeof bytes);
    joined.append(reinterpret_cast<const char*>(bytes), length);
    text.remove_prefix(consumed);
  }
  EXPECT_EQ(joined,
            "a\xF0\x9F\x98\x80"
            "b");
}

// The modules are taken once at start-up: a lookup, as a fault handler makes
// it, reads only that snapshot, and each module keeps a name of its own, so
// that a second lookup leaves the first one's name as it was.
int programVariable = 1;

TEST(Modules, EachLookupKeepsItsOwnName) {
  const ModuleInfo program = moduleContaining(reinterpret_cast<std::uintptr_t>(&programVariable));
  const ModuleInfo system = moduleContaining(reinterpret_cast<std::uintptr_t>(&GetTickCount));
  ASSERT_TRUE(program.found);
  ASSERT_TRUE(system.found);
  EXPECT_EQ(std::string(program.name), "unit_tests.exe");
  std::string systemName(system.name);
  for (char& c : systemName)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  EXPECT_EQ(systemName, "kernel32.dll");
  EXPECT_EQ(program.base, reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
  EXPECT_FALSE(moduleContaining(0x10).found);
}

struct NarrowCase {
  unsigned codePage;
  std::string bytes;
  std::string characters;  // ASCII as itself, anything else as 0xFF
};

class Narrowing : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(Narrowing, ATokenIsReadAsItsCharacters) {
  std::string bytes = GetParam().bytes;
  const std::uint32_t count =
      narrowInCodePage(GetParam().codePage, reinterpret_cast<std::uint8_t*>(bytes.data()),
                       static_cast<std::uint32_t>(bytes.size()));
  EXPECT_EQ(bytes.substr(0, count), GetParam().characters);
}

INSTANTIATE_TEST_SUITE_P(CodePages, Narrowing,
                         ::testing::Values(NarrowCase{1252, "12.5e3", "12.5e3"},
                                           NarrowCase{1252, "1\xE9", "1\xFF"},
                                           NarrowCase{1250,
                                                      "\xE8"
                                                      "5",
                                                      "\xFF"
                                                      "5"},
                                           // A lead byte of code page 932 takes the byte after it.
                                           NarrowCase{932,
                                                      "1\x82\x60"
                                                      "5",
                                                      "1\xFF"
                                                      "5"},
                                           NarrowCase{65001,
                                                      "\xC3\xA9"
                                                      "5",
                                                      "\xFF"
                                                      "5"}));

}  // namespace
}  // namespace max3::platform::windows

namespace max3::platform {
namespace {

Handle handleOf(HANDLE native) {
  return reinterpret_cast<Handle>(native);
}

std::wstring temporaryPath() {
  wchar_t directory[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  GetTempFileNameW(directory, L"mx3", 0, path);
  return path;
}

// The stream operations themselves, over a real file: what is written is
// read back, in pieces no larger than asked for, then the end.
TEST(WindowsStreams, AFileIsWrittenAndReadBack) {
  const StreamOperations& streams = standardStreams();
  const std::wstring path = temporaryPath();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::uint8_t bytes[] = {'3', ' ', '7', '.', '5'};
  EXPECT_EQ(streams.write(handleOf(file), bytes, sizeof bytes), 0);
  EXPECT_EQ(streams.kindOf(handleOf(file)), HandleKind::other);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::uint8_t buffer[4];
  ReadResult read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 4u);
  EXPECT_EQ(read.error, 0);
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 1u);
  EXPECT_EQ(buffer[0], '5');
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, 0);
  streams.close(handleOf(file));
  // Closed: its reads and writes fail with code 6.
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.error, ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.write(handleOf(file), bytes, sizeof bytes), ERROR_INVALID_HANDLE);
  DeleteFileW(path.c_str());
}

// A blocking anonymous pipe: the bytes pass; once the writer is gone the
// reader sees the end, as a broken pipe, not an error.
TEST(WindowsStreams, APipeEndsWhenItsWriterCloses) {
  const StreamOperations& streams = standardStreams();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_NE(CreatePipe(&reading, &writing, nullptr, 0), 0);
  const std::uint8_t bytes[] = {'4', '2'};
  EXPECT_EQ(streams.write(handleOf(writing), bytes, sizeof bytes), 0);
  EXPECT_EQ(streams.kindOf(handleOf(reading)), HandleKind::other);
  streams.close(handleOf(writing));
  std::uint8_t buffer[8];
  ReadResult read = streams.read(handleOf(reading), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 2u);
  read = streams.read(handleOf(reading), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, 0);
  EXPECT_TRUE(read.brokenPipe);
  streams.close(handleOf(reading));
}

// A pipe whose reader has gone fails the write with the system's code.
TEST(WindowsStreams, AWriteToAPipeWithoutReaderFailsWithItsCode) {
  const StreamOperations& streams = standardStreams();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_NE(CreatePipe(&reading, &writing, nullptr, 0), 0);
  CloseHandle(reading);
  const std::uint8_t bytes[] = {'x'};
  const std::int32_t code = streams.write(handleOf(writing), bytes, sizeof bytes);
  EXPECT_TRUE(code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ||
              code == ERROR_PIPE_NOT_CONNECTED)
      << code;
  streams.close(handleOf(writing));
}

// Only a pipe is waited on when it takes no byte: a file or a console that
// takes none of a write fails with ERROR_WRITE_FAULT instead of being asked
// for ever. Neither Wine nor Windows has a file that takes 0 of a write's
// bytes and says it succeeded; a write of 0 bytes, which every handle takes
// whole, stands in for it here.
TEST(WindowsStreams, OnlyAPipeIsWaitedOnWhenItTakesNoByte) {
  const std::wstring path = temporaryPath();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_NE(CreatePipe(&reading, &writing, nullptr, 0), 0);
  const std::uint8_t byte = 'x';

  EXPECT_FALSE(windows::isPipe(handleOf(file)));
  const WriteOnce toFile = windows::writeOnce(handleOf(file), &byte, 0);
  EXPECT_EQ(toFile.taken, 0u);
  EXPECT_EQ(toFile.error, ERROR_WRITE_FAULT);

  EXPECT_TRUE(windows::isPipe(handleOf(reading)));
  EXPECT_TRUE(windows::isPipe(handleOf(writing)));
  const WriteOnce toPipe = windows::writeOnce(handleOf(writing), &byte, 0);
  EXPECT_EQ(toPipe.taken, 0u);
  EXPECT_EQ(toPipe.error, 0);  // asked again

  // Wine gives a console only where it runs on one.
  if (console != INVALID_HANDLE_VALUE) {
    EXPECT_EQ(GetFileType(console), static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_FALSE(windows::isPipe(handleOf(console)));
    CloseHandle(console);
  }
  CloseHandle(reading);
  CloseHandle(writing);
  CloseHandle(file);
  DeleteFileW(path.c_str());
}

// A NULL handle is taken as a handle; its reads and writes fail with code 6,
// and its kind is unknown.
TEST(WindowsStreams, ANullHandleFailsWithCode6) {
  const StreamOperations& streams = standardStreams();
  std::uint8_t buffer[4];
  const ReadResult read = streams.read(handleOf(nullptr), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.write(handleOf(nullptr), buffer, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.kindOf(handleOf(nullptr)), HandleKind::unknown);
}

}  // namespace
}  // namespace max3::platform
