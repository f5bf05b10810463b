#include "platform/bytes.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(reader.Remaining(), 2u);
  EXPECT_FALSE(reader.GetU32(u32));
  EXPECT_EQ(reader.Rest().size(), 2u);
  EXPECT_TRUE(reader.AtEnd());
  uint8_t u8 = 9;
  EXPECT_FALSE(reader.GetU8(u8));
  EXPECT_EQ(u8, 9);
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
  EXPECT_EQ(reader.Remaining(), 2u);
}

}  // namespace
}  // namespace orv
