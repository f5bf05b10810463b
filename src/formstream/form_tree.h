#pragma once

// A form held whole in memory as a tree of objects, properties and values:
// for tests, and for code that needs to look at a form rather than stream it.
// TFormTreeBuilder fills a tree from a reader; WalkFormTree reports a tree to
// a writer.

#include <string>
#include <vector>

#include "formstream/form_handler.h"

namespace orv {

struct TFormItem;

struct TFormValue {
  TValueType Type = TValueType::Null;
  int64_t Integer = 0;           // Int8 to Int64, Currency (units of 1/10000)
  TFloatBits Float;              // Extended, Single, Date, Double
  std::string Bytes;             // strings (WString: UTF-16 little-endian), Ident, Binary
  std::vector<std::string> Set;  // Set
  std::vector<TFormValue> List;  // List
  std::vector<TFormItem> Items;  // Collection
};

struct TFormProperty {
  std::string Name;
  TFormValue Value;
};

struct TFormItem {
  TItemOrder Order;
  std::vector<TFormProperty> Properties;
};

struct TFormObject {
  uint8_t Flags = 0;
  TValueType PositionType = TValueType::Int8;
  int64_t Position = 0;
  std::string ClassName;
  std::string Name;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
};

bool operator==(const TFormValue& a, const TFormValue& b);
bool operator==(const TFormProperty& a, const TFormProperty& b);
bool operator==(const TFormItem& a, const TFormItem& b);
bool operator==(const TFormObject& a, const TFormObject& b);

class TFormTreeBuilder : public TFormHandler {
 public:
  // The top object, once it has ended.
  TFormObject& Root() { return FRoot; }

  void BeginObject(const TObjectHeader& header) override;
  void EndProperties() override {}
  void EndObject() override;
  void Property(std::string_view name) override;
  void Scalar(TValueType type) override;
  void Integer(TValueType type, int64_t value) override;
  void Float(TValueType type, TFloatBits bits) override;
  void Currency(int64_t units) override;
  void Text(TValueType type, std::string_view bytes) override;
  void Ident(std::string_view name) override;
  void Binary(std::string_view bytes) override;
  void BeginSet() override;
  void SetElement(std::string_view name) override;
  void EndSet() override {}
  void BeginList() override;
  void EndList() override { FValues.pop_back(); }
  void BeginCollection() override;
  void BeginItem(const TItemOrder& order) override;
  void EndItem() override { FItems.pop_back(); }
  void EndCollection() override { FValues.pop_back(); }

 private:
  // Where the next value goes: into the open list, or as the value of the
  // property just named.
  TFormValue& NewValue(TValueType type);

  TFormObject FRoot;
  bool FStarted = false;
  std::vector<TFormObject*> FObjects;
  std::vector<TFormValue*> FValues;    // open lists and collections
  std::vector<TFormItem*> FItems;      // open collection items
  TFormProperty* FProperty = nullptr;  // named, waiting for its value
  TFormValue* FLastValue = nullptr;
};

// Reports the tree to a handler, as a reader would.
void WalkFormTree(const TFormObject& root, TFormHandler& handler);

}  // namespace orv
