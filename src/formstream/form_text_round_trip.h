#pragma once

// The parts of a form as they come back from a trip through the text form.
//
// Writing a binary form as text and reading the text again (FormFileToText,
// then TextToFormFile) keeps values but not always their types: integers
// and positions take the smallest type that holds them, a double comes back
// as an extended, an 8-bit string as String up to 255 bytes and LString
// beyond, a wide string without a character above 127 as an 8-bit one. A
// TFormTextRoundTrip passes each part it is given on to its target as that
// trip would give it, without writing the whole text: the common values by
// those rules, floats, currency and UTF-8 strings through the text writer
// and the text parser themselves, one value at a time.
//
// Where the trip would fail (a name the text cannot hold, a value the writer
// refuses or the parser would not read back, nesting too deep for the
// parser, a class name the binary writer cannot store without its prefix
// byte) it raises ETextTripRefused, which says which part it refuses: the
// trip itself, on the whole text, gives the user's message. A reader that
// drives a trip stops there, before any part after the refused one.

#include <string>
#include <vector>

#include "formstream/form_handler.h"
#include "base/errors.h"

namespace orv {

// "The form cannot make the trip through its text form: <reason>".
class ETextTripRefused : public Exception {
 public:
  explicit ETextTripRefused(std::string reason);
  // The part refused: "a name that is not an identifier: 1st".
  const std::string& Reason() const { return FReason; }

 private:
  std::string FReason;
};

class TFormTextRoundTrip : public TFormHandler {
 public:
  explicit TFormTextRoundTrip(TFormHandler& target) : FTarget(target) {}

  void BeginObject(const TObjectHeader& header) override;
  void EndProperties() override { FTarget.EndProperties(); }
  void EndObject() override;
  void Property(std::string_view name) override;
  void Scalar(TValueType type) override;
  void Integer(TValueType type, int64_t value) override;
  void Float(TValueType type, TFloatBits bits) override;
  void Currency(int64_t units) override;
  void Text(TValueType type, std::string_view bytes) override;
  void Ident(std::string_view name) override;
  void Binary(std::string_view bytes) override { FTarget.Binary(bytes); }
  void BeginSet() override { FTarget.BeginSet(); }
  void SetElement(std::string_view name) override;
  void EndSet() override { FTarget.EndSet(); }
  void BeginList() override;
  void EndList() override;
  void BeginCollection() override;
  void BeginItem(const TItemOrder& order) override;
  void EndItem() override;
  void EndCollection() override;

 private:
  enum class TFrameKind : uint8_t { Object, List, Collection, Item };

  void Enter(TFrameKind kind);
  void Leave() { FFrames.pop_back(); }
  bool InList() const { return !FFrames.empty() && FFrames.back() == TFrameKind::List; }
  // Writes one value with the text writer, reads its text back and passes
  // on what the parser reports.
  template <typename Write>
  void ThroughText(Write write);

  TFormHandler& FTarget;
  std::vector<TFrameKind> FFrames;  // as deep as the parser would count
  std::string FUnitBytes;
};

}  // namespace orv
