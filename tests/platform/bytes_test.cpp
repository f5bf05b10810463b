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
  EXPECT_EQ(reader.Remaining(), 2u);
}

}  // namespace
}  // namespace orv
