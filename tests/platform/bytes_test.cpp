/*
 * Checks the helpers for raw bytes: reading fields off the front of a buffer, writing them,
 * appending, copying and searching for a run. The reader's getters return whether the field fitted
 * and hand the value over through their argument; a failed one neither moves the reader nor
 * changes the argument. Fields therefore have to be read in the order they were written, and the
 * calls can be chained with &&. The tests share no state.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(ByteReaderTest, ReadsLittleEndianAndStopsAtTheEnd) {
  const TBytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x03, 'a', 'b', 'c', 0x05, 'x'};
  TByteReader reader(bytes);
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  std::string text;
  ASSERT_TRUE(reader.GetU16(u16));
  EXPECT_EQ(u16, 0x1234);
  ASSERT_TRUE(reader.GetU32(u32));
  EXPECT_EQ(u32, 0x12345678u);
  ASSERT_TRUE(reader.GetShortString(text));
  EXPECT_EQ(text, "abc");
  // The length byte promises 5 bytes where one is left: nothing is consumed.
  EXPECT_FALSE(reader.GetShortString(text));
  EXPECT_EQ(text, "abc");
  // The fields read so far took 2 + 4 + 1 + 3 = 10 of the 12 bytes, which leaves the length byte 5
  // and the 'x'.
  EXPECT_EQ(reader.Remaining(), 2u);
  EXPECT_FALSE(reader.GetU32(u32));
  // Rest hands over the two remaining bytes and also consumes them, which is why the reader is at
  // its end on the next line.
  EXPECT_EQ(reader.Rest().size(), 2u);
  EXPECT_TRUE(reader.AtEnd());
  uint8_t u8 = 9;
  EXPECT_FALSE(reader.GetU8(u8));
  EXPECT_EQ(u8, 9);
}

// Signed fields of every width are two's complement; a field cut short
// leaves its value alone.
TEST(ByteReaderTest, SignedFieldsOfEveryWidth) {
  const TBytes bytes = {0xFE,                                            // -2
                        0x00, 0x80,                                      // -32768
                        0xFF, 0xFF, 0xFF, 0x7F,                          // 2147483647
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // -1
                        0x01};
  TByteReader reader(bytes);
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  // The && keeps the calls in the order of the fields, which take 1 + 2 + 4 + 8 = 15 of the 16
  // bytes.
  ASSERT_TRUE(reader.GetI8(i8) && reader.GetI16(i16) && reader.GetI32(i32) && reader.GetI64(i64));
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(i32, 2147483647);
  EXPECT_EQ(i64, -1);
  EXPECT_FALSE(reader.GetI16(i16));
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(reader.Remaining(), 1u);
}

TEST(ByteWriterTest, WritesWhatTheReaderReads) {
  TByteWriter writer;
  writer.PutU16(0xBEEF);
  writer.PutI32(-2);
  writer.PutU64(0x0102030405060708ull);
  writer.PutShortString("LF");
  writer.PutZeros(2);
  TByteReader reader(writer.Bytes());
  uint16_t u16;
  int32_t i32;
  uint64_t u64;
  std::string text;
  ASSERT_TRUE(reader.GetU16(u16) && reader.GetI32(i32) && reader.GetU64(u64) && reader.GetShortString(text));
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(text, "LF");
  // The short string took three bytes, its length and "LF", so just the two zeros are left.
  EXPECT_EQ(reader.Remaining(), 2u);
}

// Appends of every size, from one byte to more than a buffer of its own
// mapping holds, each keeping what came before it.
TEST(AppendBytesTest, KeepsEveryByteAcrossGrowth) {
  std::vector<uint8_t> expected;
  TBytes bytes;
  uint8_t next = 0;
  // The first append is of an empty chunk, whose data pointer may be null. The large ones are
  // 262144 and 1572864 bytes, and the final 5 show that small appends still work after them.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 18, size_t{3} << 19, size_t{5}}) {
    std::vector<uint8_t> chunk(n);
    for (uint8_t& b : chunk) b = next++;
    AppendBytes(bytes, chunk.data(), chunk.size());
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end())) << "after " << n;
  }
  const TBytes copy = CopyBytes(bytes);
  EXPECT_EQ(copy, bytes);
  EXPECT_TRUE(CopyBytes(TByteSpan()).empty());
}

TEST(ContainsBytesTest, FindsARunOfBytesAnywhereOrNowhere) {
  // The length is given as 10: the length byte 9 and the nine letters of the name.
  const std::string wanted("\x09LangProps", 10);
  // Every filler byte equals the first byte of the run, so each position looks like a beginning
  // and the search must compare the rest. With the run at the end, the true match starts at offset
  // 70000.
  const std::string filler(70000, '\x09');  // length bytes alike, a name never
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
  } cases[] = {
      {"the bytes themselves", wanted, true},
      {"at the start", wanted + filler, true},
      {"at the end", filler + wanted, true},
      {"in the middle", filler + wanted + filler, true},
      {"not there", filler, false},
      {"cut short at the end", filler + wanted.substr(0, 9), false},
      {"one byte differs", filler + "\x09LangProp$" + filler, false},
      {"shorter than the run", "LangProps", false},
      {"empty", "", false},
  };
  // A view of wanted, not a copy, so the string has to stay unchanged while the cases run.
  const TByteSpan run(reinterpret_cast<const uint8_t*>(wanted.data()), wanted.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ContainsBytes(TByteSpan(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), run),
              c.found);
  }
}

}  // namespace
}  // namespace orv
