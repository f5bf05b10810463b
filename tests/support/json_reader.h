#pragma once

// JSON read back, for the tests of what the program prints for programs:
// strictly, as a program would read it (RFC 8259), so that a stray comma, a
// raw control character or a repeated member name fails the test. A lone
// surrogate \udc80 to \udcff, which stands for a byte of a file name that
// is not UTF-8, is read as that byte, as Python's os.fsencode gives it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::test {

struct TJsonValue {
  enum class TKind { Null, Bool, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;                                       // UTF-8
  std::vector<TJsonValue> Items;                            // of an array
  std::vector<std::pair<std::string, TJsonValue>> Members;  // of an object, in order

  // The member Name of an object, the item Index of an array; throw
  // std::out_of_range when there is none.
  const TJsonValue& operator[](const std::string& name) const;
  const TJsonValue& operator[](size_t index) const;
  bool Has(const std::string& name) const;
  // The items of an array or the members of an object.
  size_t Size() const { return Kind == TKind::Array ? Items.size() : Members.size(); }
};

// Reads Text as one JSON value with nothing but blanks after it; throws
// std::runtime_error naming the offset of the fault when it is not JSON.
TJsonValue ParseJson(std::string_view text);

}  // namespace orv::test
