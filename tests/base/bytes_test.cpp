/*
 * Exercises the byte buffer helpers: reading and writing little-endian fields, appending, locating
 * one span inside another, byte sequences pieced together from own bytes and views, and digests.
 * The writer is checked by reading its output back through the reader. Several tests compare data
 * pointers and not just contents, because whether bytes are copied or merely viewed is part of
 * what they check. The buffers that views point into must therefore outlive the objects that view
 * them.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;

TEST(ByteReaderTest, ReadsLittleEndianAndStopsAtTheEnd) {
  // Taken in order: 34 12 is the 16-bit 0x1234, 78 56 34 12 the 32-bit 0x12345678, 03 the length
  // of "abc", and 05 the length of a string that is cut off after 'x'.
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
  // The two bytes left are too few for four. This failure consumes nothing either, so Rest still
  // finds both, and taking the rest moves the reader to the end.
  EXPECT_FALSE(reader.GetU32(u32));
  EXPECT_EQ(reader.Rest().size(), 2u);
  EXPECT_TRUE(reader.AtEnd());
  // The 9 is a marker: a failed read must not write to its argument.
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
  // The && chain reads from left to right, in the order the fields are laid out, and stops at the
  // first failure.
  ASSERT_TRUE(reader.GetI8(i8) && reader.GetI16(i16) && reader.GetI32(i32) && reader.GetI64(i64));
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(i32, 2147483647);
  EXPECT_EQ(i64, -1);
  // One byte is left where two are needed. The earlier value stays, and so does the byte.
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
  // These start without values. The assertion on the Get calls ends the test before they are
  // looked at if one of the reads fails.
  uint16_t u16;
  int32_t i32;
  uint64_t u64;
  std::string text;
  ASSERT_TRUE(reader.GetU16(u16) && reader.GetI32(i32) && reader.GetU64(u64) && reader.GetShortString(text));
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(text, "LF");
  // What remains is the two zero bytes, which have not been read.
  EXPECT_EQ(reader.Remaining(), 2u);
}

// Appends of every size, from one byte to more than a buffer of its own
// mapping holds, each keeping what came before it.
TEST(AppendBytesTest, KeepsEveryByteAcrossGrowth) {
  std::vector<uint8_t> expected;
  TBytes bytes;
  uint8_t next = 0;
  // The sizes go from nothing through 262144 bytes (1 << 18) to 1572864 (3 << 19), and a last
  // small append follows the largest. The empty chunk comes first, when the buffer is empty too,
  // and its data() may be null.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 18, size_t{3} << 19, size_t{5}}) {
    std::vector<uint8_t> chunk(n);
    // The counter runs on from chunk to chunk and wraps from 255 to 0, so the chunks do not all
    // begin with the same byte.
    for (uint8_t& b : chunk) b = next++;
    AppendBytes(bytes, chunk.data(), chunk.size());
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end())) << "after " << n;
  }
  // The copy has to be equal in content, and copying an empty span gives an empty buffer.
  const TBytes copy = CopyBytes(bytes);
  EXPECT_EQ(copy, bytes);
  EXPECT_TRUE(CopyBytes(TByteSpan()).empty());
}

// A part is located by its address, not by its content: equal bytes in another buffer have no
// offset.
TEST(OffsetInTest, TellsWhetherAllOfAPartLiesWithin) {
  const TBytes buffer = AsBytes("<0123456789>");
  const TBytes elsewhere = AsBytes("0123456789");
  // Covers the ten digits without the angle brackets. The bracket on either side lets a part stick
  // out at the front or the back and still lie in the same buffer: subspan(9, 3) is "89>", which
  // starts inside and ends one byte too far.
  const TByteSpan all = TByteSpan(buffer).subspan(1, 10);
  const struct {
    const char* name;
    TByteSpan part;
    std::optional<size_t> offset;
  } cases[] = {
      {"the whole", all, 0},
      {"in the middle", all.subspan(3, 4), 3},
      {"at the end", all.subspan(8), 8},
      {"empty, at the end", all.subspan(10), 10},
      {"running past the end", TByteSpan(buffer).subspan(9, 3), std::nullopt},
      {"before the start", TByteSpan(buffer).subspan(0, 2), std::nullopt},
      {"equal bytes elsewhere", TByteSpan(elsewhere), std::nullopt},
  };
  // An empty part at the very end counts as inside, with the size of the whole, 10, as its offset.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OffsetIn(all, c.part), c.offset);
  }
}

TEST(PiecedBytesTest, ViewsAndOwnBytesComeOutInOrder) {
  const TBytes read = AsBytes("0123456789");
  const TByteSpan all(read);
  TPiecedBytes bytes;
  AppendBytes(bytes.Own(), "ab", 2);
  bytes.AppendView(all.subspan(2, 3));
  // An empty view adds no piece, so the views before and after it are neighbours in the list.
  bytes.AppendView(all.subspan(7, 0));  // nothing
  bytes.AppendView(all.subspan(8, 2));
  // Own bytes added after a view form a new piece behind it. They do not join the "ab" at the
  // front, or the order would be lost.
  AppendBytes(bytes.Own(), "c", 1);
  bytes.AppendView(all.subspan(0, 1));

  // 2 + 3 + 0 + 2 + 1 + 1 bytes.
  EXPECT_EQ(bytes.Size(), 9u);
  const std::vector<TByteSpan> pieces = bytes.Pieces();
  std::vector<std::string> texts;
  for (const TByteSpan piece : pieces) texts.emplace_back(piece.begin(), piece.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", "234", "89", "c", "0"}));
  EXPECT_EQ(pieces[1].data(), read.data() + 2) << "a view is not a copy";
  // Joins a copy, which leaves the original as it was.
  EXPECT_EQ(AsString(TPiecedBytes(bytes).Join()), "ab23489c0");
}

TEST(PiecedBytesTest, SameAsComparesWhatIsNotTheVerySameBytes) {
  const TBytes read = AsBytes("the bytes of a file");
  TBytes copy = read;
  TBytes other = read;
  // Changes the 't' of "bytes" and keeps the length, so only a comparison of contents can tell the
  // two apart.
  other[6] = 'X';
  // Four own bytes, then a view from offset 4 on: together the same text, with a piece boundary in
  // the middle.
  TPiecedBytes head(AsBytes("the "));
  head.AppendView(TByteSpan(read).subspan(4));
  struct Case {
    const char* name;
    TPiecedBytes bytes;
    bool same;
  } cases[] = {
      {"a view of the bytes themselves", TPiecedBytes::ViewOf(read), true},
      {"a view of an equal copy", TPiecedBytes::ViewOf(copy), true},
      {"own bytes, equal", TPiecedBytes(AsBytes("the bytes of a file")), true},
      {"own bytes, then a view", std::move(head), true},
      {"one byte differs", TPiecedBytes::ViewOf(other), false},
      {"shorter", TPiecedBytes::ViewOf(TByteSpan(read).first(5)), false},
      {"nothing", TPiecedBytes(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes.SameAs(read), c.same);
  }
  // Nothing equals nothing, while the table shows that nothing differs from a text.
  EXPECT_TRUE(TPiecedBytes().SameAs(TByteSpan()));
}

TEST(PiecedBytesTest, MovedToViewsTheSamePlacesOfACopy) {
  const TBytes read = AsBytes("0123456789");
  const TBytes copy = read;
  TPiecedBytes bytes(AsBytes("ab"));
  bytes.AppendView(TByteSpan(read).subspan(2, 3));
  AppendBytes(bytes.Own(), "c", 1);
  bytes.AppendView(TByteSpan(read).subspan(8, 2));

  // Each view keeps its offset and changes its buffer: the one at read + 2 becomes copy + 2, the
  // one at read + 8 becomes copy + 8. Own bytes are duplicated, so the result does not depend on
  // the object it came from.
  const TPiecedBytes moved = bytes.MovedTo(read, copy);
  const std::vector<TByteSpan> pieces = moved.Pieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[1].data(), copy.data() + 2);
  EXPECT_EQ(pieces[3].data(), copy.data() + 8);
  EXPECT_NE(pieces[0].data(), bytes.Pieces()[0].data()) << "the own bytes are its own";
  EXPECT_EQ(moved.Size(), bytes.Size());
  EXPECT_EQ(AsString(TPiecedBytes(moved).Join()), "ab234c89");
}

// Files that differ in one byte anywhere, or in their length alone, have
// different digests; equal files the same. Lengths around the 32 bytes
// taken at a time and the 8 of the tail.
TEST(DigestTest, TellsFilesApartByEveryByteAndTheirLength) {
  // Collects the digests of all lengths together, so a buffer is compared with shorter ones as
  // well. Length n adds n + 1 digests, 2701 in all for 0 to 72.
  std::vector<TByteDigest> seen;
  const auto note = [&](const TBytes& bytes) {
    const TByteDigest digest = DigestOf(bytes);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), digest), 0) << AsString(bytes);
    seen.push_back(digest);
  };
  for (size_t length = 0; length <= 72; ++length) {
    TBytes bytes(length, 0);
    note(bytes);
    EXPECT_EQ(DigestOf(bytes), DigestOf(TBytes(length, 0))) << "equal bytes, equal digests";
    for (size_t at = 0; at < length; ++at) {
      bytes[at] = 1;
      note(bytes);
      // Back to zero, so the next buffer again differs from the all-zero one in a single place.
      bytes[at] = 0;
    }
  }
  // Eight-byte words in another order.
  const TBytes words = AsBytes("aaaaaaaabbbbbbbbccccccccdddddddd");
  // The same four words with two neighbours swapped, in the first half and then in the second. A
  // digest that merely summed the words would miss this.
  EXPECT_NE(DigestOf(words), DigestOf(AsBytes("bbbbbbbbaaaaaaaaccccccccdddddddd")));
  EXPECT_NE(DigestOf(words), DigestOf(AsBytes("aaaaaaaabbbbbbbbddddddddcccccccc")));
}

}  // namespace
}  // namespace orv
