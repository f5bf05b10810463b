#pragma once

// The outline of a form: what its top object is, the properties the top
// object stores, and the names of every object below it at any depth (the
// controls, the components inside them, a frame placed inline and the
// objects of the frame that the form changes). It is noted on the way while
// a form is read anyway, as one more handler of the reader's calls: it keeps
// names and passes every value over.
//
//   object Main: TMain            class TMain, name Main
//     Caption = 'Main'            a property of the top object: Caption
//     Font.Name = 'Arial'         and Font (the name up to its first dot)
//     object Panel1: TPanel       objects Panel1 and btOk
//       object btOk: TButton
//     ...
//
// An inherited form ("inherited Main: TMain") holds only what it changes of
// its ancestor's form: an object it leaves as it is stands in the ancestor's
// outline alone.
//
// Names are compared as the form's components tell them apart: without
// regard to the case of the letters A to Z.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formstream/form_handler.h"

namespace orv {

class TFormOutline final : public TFormHandler {
 public:
  // Forgets everything noted, for the next form.
  void Clear();

  // The top object's class, and its name (empty when it has none).
  const std::string& ClassName() const { return FClassName; }
  const std::string& Name() const { return FName; }
  // The name the form's bindings are grouped by: the top object's name, or
  // its class when it has none.
  const std::string& FormName() const { return FName.empty() ? FClassName : FName; }
  // Whether the top object is inherited from an ancestor form.
  bool Inherited() const { return FInherited; }
  // Whether the whole form has been read: its top object has ended.
  bool Complete() const { return FComplete; }

  // Whether an object below the top object is named Name.
  bool HasObject(std::string_view name) const;
  // Whether the top object stores a property whose name up to its first dot
  // is Name ("Font" for "Font.Name").
  bool HasTopProperty(std::string_view name) const;
  size_t ObjectCount() const { return FObjects.Spans.size(); }

  // The same form read twice gives equal outlines; equal outlines hash alike.
  bool operator==(const TFormOutline& other) const;
  size_t Hash() const;

  // Puts every name noted through Recode: the names of a form text in UTF-8
  // into the code page its bindings are given in.
  void RecodeNames(const std::function<std::string(std::string_view)>& recode);

  void BeginObject(const TObjectHeader& header) override;
  void EndProperties() override {}
  void EndObject() override;
  void Property(std::string_view name) override;
  void Scalar(TValueType) override {}
  void Integer(TValueType, int64_t) override {}
  void Float(TValueType, TFloatBits) override {}
  void Currency(int64_t) override {}
  void Text(TValueType, std::string_view) override {}
  void Ident(std::string_view) override {}
  void Binary(std::string_view) override {}
  void BeginSet() override {}
  void SetElement(std::string_view) override {}
  void EndSet() override {}
  void BeginList() override {}
  void EndList() override {}
  void BeginCollection() override { ++FCollections; }
  void BeginItem(const TItemOrder&) override {}
  void EndItem() override {}
  void EndCollection() override { --FCollections; }

 private:
  // A name in FNames: where it begins and its length.
  struct TSpan {
    uint32_t Start;
    uint32_t Length;
  };
  // Names, each once, found again by their hash: a form's bindings ask for
  // their components one by one, and a large form has thousands.
  struct TNames {
    std::vector<TSpan> Spans;
    std::vector<uint32_t> Slots;  // open addressing: an index into Spans, or kNoSpan
  };
  std::string_view NameAt(TSpan span) const { return std::string_view(FNames).substr(span.Start, span.Length); }
  // Notes Name, lower-cased, in FNames and its place in List.
  void Note(std::string_view name, TNames& list);
  // Keeps each name of a list once and makes its slots, once the form has ended.
  void Index(TNames& list);
  bool Find(const TNames& list, std::string_view name) const;

  std::string FClassName;
  std::string FName;
  bool FInherited = false;
  bool FComplete = false;
  int FDepth = 0;        // the objects open
  int FCollections = 0;  // the collections open: their items' properties are no object's
  std::string FNames;    // every name noted, lower-cased, one after the other
  TNames FObjects;
  TNames FTopProperties;
};

}  // namespace orv
