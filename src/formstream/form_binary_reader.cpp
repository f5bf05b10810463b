/*
 * Decodes a binary form file in one forward pass and reports each part to a TFormHandler as soon
 * as it is read, without building a tree. Control runs from the header to the top object, which
 * recurses into child objects and into values that hold lists or collections. They share one read
 * position, FIn, and one nesting count, FDepth. The loops peek at the next byte to tell a closing
 * zero from another element. Damage raises EReadError, by which time the handler has already
 * received the parts before it.
 */
#include "formstream/form_binary_reader.h"

#include <string>

#include "base/errors.h"

namespace orv {

namespace {

class TFormBinaryReader {
 public:
  TFormBinaryReader(TByteSpan file, TFormHandler& handler)
      : FIn(file), FHandler(handler) {}

  void Read() {
    ReadHeader();
    ReadObject();
    if (!FIn.AtEnd()) Damaged(std::to_string(Remaining()) + " bytes follow the end of the top object", Offset());
  }

 private:
  size_t Offset() const { return FIn.Position(); }
  size_t Remaining() const { return FIn.Remaining(); }

  [[noreturn]] static void Damaged(const std::string& what, size_t offset) {
    throw EReadError("Invalid stream format: " + what + " at offset " + std::to_string(offset));
  }

  // Makes sure that n bytes of `what` are there.
  void Need(uint64_t n, const char* what) const {
    // Nothing is consumed here, so the offset in the message is where the missing bytes should
    // have begun.
    if (n > Remaining())
      Damaged(std::string("the stream ends inside ") + what + " (" + std::to_string(n) + " bytes needed, " +
                  std::to_string(Remaining()) + " left)",
              Offset());
  }

  uint8_t Byte(const char* what) {
    uint8_t value = 0;
    // A failed read leaves no byte, so Need throws and the initial 0 is not returned as data.
    if (!FIn.GetU8(value)) Need(1, what);
    return value;
  }
  uint8_t PeekByte(const char* what) const {
    uint8_t value = 0;
    if (!FIn.PeekU8(value)) Need(1, what);
    return value;
  }
  uint64_t Unsigned(unsigned size, const char* what) {
    uint64_t value = 0;
    if (!FIn.GetUnsigned(size, value)) Need(size, what);
    return value;
  }
  std::string_view Bytes(uint64_t n, const char* what) {
    // Checking first keeps the cast below lossless: n is then at most Remaining(), which is itself
    // a size_t. The result of GetView needs no test for the same reason.
    Need(n, what);
    std::string_view bytes;
    FIn.GetView(static_cast<size_t>(n), bytes);
    return bytes;
  }
  // Steps over a byte that PeekByte has seen.
  void SkipByte() { FIn.Skip(1); }
  std::string_view ShortString(const char* what) {
    uint8_t length = Byte(what);
    return Bytes(length, what);
  }

  // Bounds the recursion, so a small file of deeply nested lists cannot exhaust the stack. The top
  // object is level 1. A matching Leave is skipped when an exception passes, which ends the whole
  // read anyway.
  void Enter(size_t offset) {
    if (++FDepth > kMaxFormDepth)
      Damaged("objects and values nest deeper than " + std::to_string(kMaxFormDepth) + " levels", offset);
  }
  void Leave() { --FDepth; }

  void ReadHeader() {
    uint8_t marker = 0;
    uint16_t type = 0;
    // A mismatch here means another kind of file and gives the plain error; once the type has
    // matched, a broken name or a short header is reported as damage with its offset.
    if (!FIn.GetU8(marker) || marker != kResourceTypeMarker) throw EReadError();
    if (!FIn.GetU16(type) || type != kFormResourceType) throw EReadError();
    if (!FIn.SkipTo(0)) {
      FIn.Rest();
      Damaged("the resource name has no end", Offset());
    }
    SkipByte();
    Need(6, "the resource header");  // the memory flags and the size of the stream
    // The stored stream size is not used: the end of the stream is found from the zero bytes that
    // close the top object.
    FIn.Skip(6);
    std::string_view signature;
    if (!FIn.GetView(kFormSignature.size(), signature) || signature != kFormSignature) throw EReadError();
  }

  void ReadObject() {
    const size_t start = Offset();
    Enter(start);
    TObjectHeader header;
    uint8_t first = PeekByte("an object");
    // The high nibble decides: 0xF2 is a prefix with flag 2, so a position follows, while 0x05 is
    // the length of a five-byte class name and stays unread for ShortString.
    if ((first & kObjectPrefix) == kObjectPrefix) {
      SkipByte();
      header.Flags = first & 0x0F;
      if ((header.Flags & ~(kObjectInherited | kObjectHasPosition | kObjectInline)) != 0)
        Damaged("unknown object flags " + std::to_string(first & 0x0F), start);
      if ((header.Flags & kObjectHasPosition) != 0) {
        const size_t at = Offset();
        auto type = static_cast<TValueType>(Byte("the child position"));
        if (!IsInteger(type)) Damaged("the child position is not an integer (value type " + TypeText(type) + ")", at);
        // The type is kept beside the value so that a writer can store the position in the same
        // width again.
        header.PositionType = type;
        header.Position = ReadInteger(type);
      }
    }
    header.ClassName = ShortString("the class name of an object");
    header.Name = ShortString("the name of an object");
    FHandler.BeginObject(header);
    ReadProperties("the properties of an object");
    FHandler.EndProperties();
    while (PeekByte("the child objects of an object") != 0) ReadObject();
    SkipByte();
    FHandler.EndObject();
    Leave();
  }

  // Properties up to a zero byte.
  void ReadProperties(const char* what) {
    // A property name cannot be empty, because its zero length byte is the end mark. Collection
    // items use the same layout and come through here too.
    while (PeekByte(what) != 0) {
      FHandler.Property(ShortString("a property name"));
      ReadValue();
    }
    SkipByte();
  }

  static bool IsInteger(TValueType type) {
    return type == TValueType::Int8 || type == TValueType::Int16 || type == TValueType::Int32 ||
           type == TValueType::Int64;
  }
  static std::string TypeText(TValueType type) { return std::to_string(static_cast<int>(type)); }

  // The caller has checked the type with IsInteger, so the default case is Int64. Narrowing to the
  // signed type of the same width restores the sign: the byte 0xFF is read as 255 and becomes -1.
  int64_t ReadInteger(TValueType type) {
    switch (type) {
      case TValueType::Int8:
        return static_cast<int8_t>(Unsigned(1, "an 8-bit integer"));
      case TValueType::Int16:
        return static_cast<int16_t>(Unsigned(2, "a 16-bit integer"));
      case TValueType::Int32:
        return static_cast<int32_t>(Unsigned(4, "a 32-bit integer"));
      default:
        return static_cast<int64_t>(Unsigned(8, "a 64-bit integer"));
    }
  }

  void ReadValue() {
    // Taken before the type byte, so that errors about the value point at its start.
    const size_t start = Offset();
    auto type = static_cast<TValueType>(Byte("a value"));
    switch (type) {
      case TValueType::Null:
      case TValueType::False:
      case TValueType::True:
      case TValueType::Nil:
        FHandler.Scalar(type);
        return;
      case TValueType::List:
        ReadList(start);
        return;
      case TValueType::Int8:
      case TValueType::Int16:
      case TValueType::Int32:
      case TValueType::Int64:
        FHandler.Integer(type, ReadInteger(type));
        return;
      case TValueType::Extended: {
        TFloatBits bits;
        // The mantissa is stored before the sign and exponent, so these two reads must keep their
        // order.
        bits.Low = Unsigned(8, "an extended value");
        bits.High = static_cast<uint16_t>(Unsigned(2, "an extended value"));
        FHandler.Float(type, bits);
        return;
      }
      case TValueType::Single:
        FHandler.Float(type, TFloatBits{Unsigned(4, "a single value"), 0});
        return;
      case TValueType::Date:
      case TValueType::Double:
        // Date and Double have the same eight bytes; only the type passed on tells them apart.
        FHandler.Float(type, TFloatBits{Unsigned(8, "a floating-point value"), 0});
        return;
      case TValueType::Currency:
        FHandler.Currency(static_cast<int64_t>(Unsigned(8, "a currency value")));
        return;
      case TValueType::String:
        FHandler.Text(type, ShortString("a string"));
        return;
      case TValueType::LString:
      case TValueType::Utf8String: {
        uint64_t length = Unsigned(4, "the length of a string");
        FHandler.Text(type, Bytes(length, "a string"));
        return;
      }
      case TValueType::WString: {
        uint64_t count = Unsigned(4, "the length of a wide string");
        // The count is in UTF-16 units of two bytes. In 64 bits the doubling cannot wrap: even
        // 0xFFFFFFFF gives 8589934590, which Need then compares with what is left.
        FHandler.Text(type, Bytes(count * 2, "a wide string"));
        return;
      }
      case TValueType::Ident:
        FHandler.Ident(ShortString("an identifier"));
        return;
      case TValueType::Binary: {
        uint64_t length = Unsigned(4, "the length of binary data");
        FHandler.Binary(Bytes(length, "binary data"));
        return;
      }
      case TValueType::Set:
        FHandler.BeginSet();
        for (;;) {
          // Elements carry no type byte, so the empty string is the end mark and is not reported.
          std::string_view element = ShortString("a set");
          if (element.empty()) break;
          FHandler.SetElement(element);
        }
        FHandler.EndSet();
        return;
      case TValueType::Collection:
        ReadCollection(start);
        return;
    }
    // Every named type returns from the switch, so only bytes outside the enumeration, such as 22,
    // arrive here.
    Damaged("unknown value type " + TypeText(type), start);
  }

  void ReadList(size_t start) {
    Enter(start);
    FHandler.BeginList();
    while (PeekByte("a list") != 0) ReadValue();
    SkipByte();
    FHandler.EndList();
    Leave();
  }

  void ReadCollection(size_t start) {
    Enter(start);
    FHandler.BeginCollection();
    // An item starts with an integer type byte or the List marker, both nonzero, so a zero here
    // can only close the collection.
    while (PeekByte("a collection") != 0) {
      const size_t itemStart = Offset();
      // The item counts as a level of its own: a collection in a property of the top object is
      // level 2 and its items are level 3.
      Enter(itemStart);
      TItemOrder order;
      auto type = static_cast<TValueType>(PeekByte("a collection item"));
      if (IsInteger(type)) {
        SkipByte();
        order.HasOrder = true;
        order.Type = type;
        order.Value = ReadInteger(type);
      }
      const size_t listAt = Offset();
      // This byte is consumed here rather than by ReadValue, because what follows is named
      // properties and not a list of values.
      if (Byte("a collection item") != static_cast<uint8_t>(TValueType::List))
        Damaged("a collection item does not begin with a list marker", listAt);
      FHandler.BeginItem(order);
      ReadProperties("a collection item");
      FHandler.EndItem();
      Leave();
    }
    SkipByte();
    FHandler.EndCollection();
    Leave();
  }

  TByteReader FIn;
  TFormHandler& FHandler;
  int FDepth = 0;
};

}  // namespace

void ReadFormFile(TByteSpan file, TFormHandler& handler) { TFormBinaryReader(file, handler).Read(); }

}  // namespace orv
