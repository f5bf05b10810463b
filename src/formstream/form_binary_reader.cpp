#include "formstream/form_binary_reader.h"

#include <string>

#include "base/errors.h"

namespace orv {

namespace {

const char* const kSignature = "TPF0";

class TFormBinaryReader {
 public:
  TFormBinaryReader(TByteSpan file, TFormHandler& handler)
      : FBegin(file.data()), FPos(file.data()), FEnd(file.data() + file.size()), FHandler(handler) {}

  void Read() {
    ReadHeader();
    ReadObject();
    if (FPos != FEnd) Damaged(std::to_string(FEnd - FPos) + " bytes follow the end of the top object", Offset());
  }

 private:
  size_t Offset() const { return static_cast<size_t>(FPos - FBegin); }
  size_t Remaining() const { return static_cast<size_t>(FEnd - FPos); }

  [[noreturn]] static void Damaged(const std::string& what, size_t offset) {
    throw EReadError("Invalid stream format: " + what + " at offset " + std::to_string(offset));
  }

  // Makes sure that n bytes of `what` are there.
  void Need(uint64_t n, const char* what) const {
    if (n > Remaining())
      Damaged(std::string("the stream ends inside ") + what + " (" + std::to_string(n) + " bytes needed, " +
                  std::to_string(Remaining()) + " left)",
              Offset());
  }

  uint8_t Byte(const char* what) {
    Need(1, what);
    return *FPos++;
  }
  uint8_t PeekByte(const char* what) const {
    Need(1, what);
    return *FPos;
  }
  uint64_t Unsigned(unsigned size, const char* what) {
    Need(size, what);
    uint64_t value = 0;
    for (unsigned i = size; i-- > 0;) value = (value << 8) | FPos[i];
    FPos += size;
    return value;
  }
  std::string_view Bytes(uint64_t n, const char* what) {
    Need(n, what);
    std::string_view bytes(reinterpret_cast<const char*>(FPos), static_cast<size_t>(n));
    FPos += n;
    return bytes;
  }
  std::string_view ShortString(const char* what) {
    uint8_t length = Byte(what);
    return Bytes(length, what);
  }

  void Enter(size_t offset) {
    if (++FDepth > kMaxFormDepth)
      Damaged("objects and values nest deeper than " + std::to_string(kMaxFormDepth) + " levels", offset);
  }
  void Leave() { --FDepth; }

  void ReadHeader() {
    if (FPos == FEnd || *FPos != 0xFF) throw EReadError();
    ++FPos;
    if (Remaining() < 2 || FPos[0] != 10 || FPos[1] != 0) throw EReadError();
    FPos += 2;
    while (FPos != FEnd && *FPos != 0) ++FPos;
    if (FPos == FEnd) Damaged("the resource name has no end", Offset());
    ++FPos;
    Need(6, "the resource header");
    FPos += 6;
    if (Remaining() < 4 || std::string_view(reinterpret_cast<const char*>(FPos), 4) != kSignature) throw EReadError();
    FPos += 4;
  }

  void ReadObject() {
    const size_t start = Offset();
    Enter(start);
    TObjectHeader header;
    uint8_t first = PeekByte("an object");
    if ((first & 0xF0) == 0xF0) {
      ++FPos;
      header.Flags = first & 0x0F;
      if ((header.Flags & ~(kObjectInherited | kObjectHasPosition | kObjectInline)) != 0)
        Damaged("unknown object flags " + std::to_string(first & 0x0F), start);
      if ((header.Flags & kObjectHasPosition) != 0) {
        const size_t at = Offset();
        auto type = static_cast<TValueType>(Byte("the child position"));
        if (!IsInteger(type)) Damaged("the child position is not an integer (value type " + TypeText(type) + ")", at);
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
    ++FPos;
    FHandler.EndObject();
    Leave();
  }

  // Properties up to a zero byte.
  void ReadProperties(const char* what) {
    while (PeekByte(what) != 0) {
      FHandler.Property(ShortString("a property name"));
      ReadValue();
    }
    ++FPos;
  }

  static bool IsInteger(TValueType type) {
    return type == TValueType::Int8 || type == TValueType::Int16 || type == TValueType::Int32 ||
           type == TValueType::Int64;
  }
  static std::string TypeText(TValueType type) { return std::to_string(static_cast<int>(type)); }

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
    Damaged("unknown value type " + TypeText(type), start);
  }

  void ReadList(size_t start) {
    Enter(start);
    FHandler.BeginList();
    while (PeekByte("a list") != 0) ReadValue();
    ++FPos;
    FHandler.EndList();
    Leave();
  }

  void ReadCollection(size_t start) {
    Enter(start);
    FHandler.BeginCollection();
    while (PeekByte("a collection") != 0) {
      const size_t itemStart = Offset();
      Enter(itemStart);
      TItemOrder order;
      auto type = static_cast<TValueType>(*FPos);
      if (IsInteger(type)) {
        ++FPos;
        order.HasOrder = true;
        order.Type = type;
        order.Value = ReadInteger(type);
      }
      const size_t listAt = Offset();
      if (Byte("a collection item") != static_cast<uint8_t>(TValueType::List))
        Damaged("a collection item does not begin with a list marker", listAt);
      FHandler.BeginItem(order);
      ReadProperties("a collection item");
      FHandler.EndItem();
      Leave();
    }
    ++FPos;
    FHandler.EndCollection();
    Leave();
  }

  const uint8_t* FBegin;
  const uint8_t* FPos;
  const uint8_t* FEnd;
  TFormHandler& FHandler;
  int FDepth = 0;
};

}  // namespace

void ReadFormFile(TByteSpan file, TFormHandler& handler) { TFormBinaryReader(file, handler).Read(); }

}  // namespace orv
