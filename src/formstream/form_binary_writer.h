#pragma once

// Writes the parts reported to it as a binary form file (the layout is in
// form_binary_reader.h). The resource header is made from the class of the
// top object: 0xFF, the type 10, the class name upper-cased (a to z) with a
// zero byte, the memory flags 0x1030 and the size of the stream that follows.
// Values are written with the types they are given.
//
// A long text or binary value that lies within the bytes the writer is told
// to view (ViewValuesOf: the form file that a reader reads) is not copied:
// the form file comes out in pieces, the value a view of those bytes.

#include "formstream/form_handler.h"
#include "base/bytes.h"

namespace orv {

class TFormBinaryWriter : public TFormHandler {
 public:
  explicit TFormBinaryWriter(size_t expectedSize = 0);

  // Text and binary values of kViewedValue bytes or more that lie within
  // Source become views of it (TakePieces): Source must outlive the pieces.
  void ViewValuesOf(TByteSpan source) { FSource = source; }
  static constexpr size_t kViewedValue = 1024;

  // The form file, once the top object has ended: in pieces, or whole.
  TPiecedBytes TakePieces();
  TBytes Take() { return TakePieces().Join(); }

  void BeginObject(const TObjectHeader& header) override;
  void EndProperties() override { PutByte(0); }
  void EndObject() override { PutByte(0); }
  void Property(std::string_view name) override { PutShortString(name, "a property name"); }
  void Scalar(TValueType type) override { PutType(type); }
  void Integer(TValueType type, int64_t value) override;
  void Float(TValueType type, TFloatBits bits) override;
  void Currency(int64_t units) override;
  void Text(TValueType type, std::string_view bytes) override;
  void Ident(std::string_view name) override;
  void Binary(std::string_view bytes) override;
  void BeginSet() override { PutType(TValueType::Set); }
  void SetElement(std::string_view name) override;
  void EndSet() override { PutByte(0); }
  void BeginList() override { PutType(TValueType::List); }
  void EndList() override { PutByte(0); }
  void BeginCollection() override { PutType(TValueType::Collection); }
  void BeginItem(const TItemOrder& order) override;
  void EndItem() override { PutByte(0); }
  void EndCollection() override { PutByte(0); }

 private:
  void PutByte(uint8_t value) { FOut.Own().push_back(value); }
  void PutType(TValueType type) { PutByte(static_cast<uint8_t>(type)); }
  void PutUnsigned(uint64_t value, unsigned size);
  void PutBytes(std::string_view bytes) { AppendBytes(FOut.Own(), bytes.data(), bytes.size()); }
  // A value's bytes: viewed where ViewValuesOf allows, else copied.
  void PutValueBytes(std::string_view bytes);
  void PutShortString(std::string_view text, const char* what);
  void PutLength(size_t length, const char* what);

  TPiecedBytes FOut;
  TByteSpan FSource;   // the bytes that long values may be views of
  size_t FSizeAt = 0;  // where the stream size goes
  size_t FStreamStart = 0;
};

}  // namespace orv
