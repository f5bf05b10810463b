/*
 * Converts between handler calls and a form tree held in memory, in both directions, and compares
 * such trees. The builder tracks its place with stacks of pointers to the open objects, values and
 * items: begin calls push, end calls pop, and a named property waits for the one value that
 * follows it. The walk goes the other way by recursion. The stacked pointers refer to elements of
 * the tree's own vectors, so a vector must not grow while one of its elements is still open;
 * properly nested calls keep to that.
 */
#include "formstream/form_tree.h"

#include <stdexcept>

namespace orv {

// All payload fields are compared, including those the type does not use. A built value has only
// the field of its type filled, but one made by hand with a leftover Integer under a String type
// would differ from it.
bool operator==(const TFormValue& a, const TFormValue& b) {
  return a.Type == b.Type && a.Integer == b.Integer && a.Float == b.Float && a.Bytes == b.Bytes && a.Set == b.Set &&
         a.List == b.List && a.Items == b.Items;
}

bool operator==(const TFormProperty& a, const TFormProperty& b) { return a.Name == b.Name && a.Value == b.Value; }

bool operator==(const TFormItem& a, const TFormItem& b) {
  // The type and value of the order count only when there is an order, so leftovers in an item
  // without one do not matter.
  return a.Order.HasOrder == b.Order.HasOrder &&
         (!a.Order.HasOrder || (a.Order.Type == b.Order.Type && a.Order.Value == b.Order.Value)) &&
         a.Properties == b.Properties;
}

bool operator==(const TFormObject& a, const TFormObject& b) {
  // The position is compared only under its flag. Testing the flag of one side is enough, because
  // the flags must be equal as well.
  const bool positioned = (a.Flags & kObjectHasPosition) != 0;
  return a.Flags == b.Flags && (!positioned || (a.PositionType == b.PositionType && a.Position == b.Position)) &&
         a.ClassName == b.ClassName && a.Name == b.Name && a.Properties == b.Properties && a.Children == b.Children;
}

void TFormTreeBuilder::BeginObject(const TObjectHeader& header) {
  TFormObject* object;
  // The first object fills FRoot; a later one becomes a child of the innermost open object.
  // FStarted stays set, so a builder takes a single top object.
  if (!FStarted) {
    FStarted = true;
    object = &FRoot;
  } else {
    // Growing the vector can move only earlier siblings, and these have ended and left FObjects.
    object = &FObjects.back()->Children.emplace_back();
  }
  object->Flags = header.Flags;
  object->PositionType = header.PositionType;
  object->Position = header.Position;
  object->ClassName = header.ClassName;
  object->Name = header.Name;
  FObjects.push_back(object);
}

void TFormTreeBuilder::EndObject() { FObjects.pop_back(); }

void TFormTreeBuilder::Property(std::string_view name) {
  // Inside a collection item the property belongs to that item; with no item open it belongs to
  // the innermost object.
  auto& properties = FItems.empty() || (!FValues.empty() && FValues.back()->Type != TValueType::Collection)
                         ? FObjects.back()->Properties
                         : FItems.back()->Properties;
  FProperty = &properties.emplace_back();
  FProperty->Name = name;
}

TFormValue& TFormTreeBuilder::NewValue(TValueType type) {
  TFormValue* value;
  // List elements have no names. For a property holding the list (1, 2), BeginList uses up
  // FProperty and opens the list, and the two Integer calls then append List[0] and List[1].
  if (!FValues.empty() && FValues.back()->Type == TValueType::List && FProperty == nullptr) {
    value = &FValues.back()->List.emplace_back();
  } else {
    // Reached, for example, by a second value for one property or by a value placed directly in a
    // collection outside its items' properties.
    if (FProperty == nullptr) throw std::logic_error("a value without a property");
    value = &FProperty->Value;
    FProperty = nullptr;
  }
  value->Type = type;
  // SetElement adds to this value, so the elements of a set must come after BeginSet and before
  // another value begins.
  FLastValue = value;
  return *value;
}

void TFormTreeBuilder::Scalar(TValueType type) { NewValue(type); }
void TFormTreeBuilder::Integer(TValueType type, int64_t value) { NewValue(type).Integer = value; }
void TFormTreeBuilder::Float(TValueType type, TFloatBits bits) { NewValue(type).Float = bits; }
// The amount stays a whole number of 1/10000 units: 1.25 arrives as 12500.
void TFormTreeBuilder::Currency(int64_t units) { NewValue(TValueType::Currency).Integer = units; }
void TFormTreeBuilder::Text(TValueType type, std::string_view bytes) { NewValue(type).Bytes = bytes; }
void TFormTreeBuilder::Ident(std::string_view name) { NewValue(TValueType::Ident).Bytes = name; }
void TFormTreeBuilder::Binary(std::string_view bytes) { NewValue(TValueType::Binary).Bytes = bytes; }
void TFormTreeBuilder::BeginSet() { NewValue(TValueType::Set); }
void TFormTreeBuilder::SetElement(std::string_view name) { FLastValue->Set.emplace_back(name); }
void TFormTreeBuilder::BeginList() { FValues.push_back(&NewValue(TValueType::List)); }
void TFormTreeBuilder::BeginCollection() { FValues.push_back(&NewValue(TValueType::Collection)); }

void TFormTreeBuilder::BeginItem(const TItemOrder& order) {
  TFormItem& item = FValues.back()->Items.emplace_back();
  item.Order = order;
  FItems.push_back(&item);
}

namespace {

// Declared ahead because the recursion is mutual: a collection value holds items, whose properties
// hold values again.
void WalkValue(const TFormValue& value, TFormHandler& handler);

void WalkProperties(const std::vector<TFormProperty>& properties, TFormHandler& handler) {
  for (const TFormProperty& property : properties) {
    handler.Property(property.Name);
    WalkValue(property.Value, handler);
  }
}

void WalkValue(const TFormValue& value, TFormHandler& handler) {
  switch (value.Type) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
      handler.Scalar(value.Type);
      return;
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64:
      handler.Integer(value.Type, value.Integer);
      return;
    case TValueType::Extended:
    case TValueType::Single:
    case TValueType::Date:
    case TValueType::Double:
      handler.Float(value.Type, value.Float);
      return;
    case TValueType::Currency:
      handler.Currency(value.Integer);
      return;
    case TValueType::String:
    case TValueType::LString:
    case TValueType::WString:
    case TValueType::Utf8String:
      handler.Text(value.Type, value.Bytes);
      return;
    case TValueType::Ident:
      handler.Ident(value.Bytes);
      return;
    case TValueType::Binary:
      handler.Binary(value.Bytes);
      return;
    case TValueType::Set:
      handler.BeginSet();
      for (const std::string& element : value.Set) handler.SetElement(element);
      handler.EndSet();
      return;
    case TValueType::List:
      handler.BeginList();
      for (const TFormValue& element : value.List) WalkValue(element, handler);
      handler.EndList();
      return;
    case TValueType::Collection:
      handler.BeginCollection();
      for (const TFormItem& item : value.Items) {
        handler.BeginItem(item.Order);
        WalkProperties(item.Properties, handler);
        handler.EndItem();
      }
      handler.EndCollection();
      return;
  }
}

void WalkObject(const TFormObject& object, TFormHandler& handler) {
  TObjectHeader header;
  header.Flags = object.Flags;
  header.PositionType = object.PositionType;
  header.Position = object.Position;
  header.ClassName = object.ClassName;
  header.Name = object.Name;
  handler.BeginObject(header);
  WalkProperties(object.Properties, handler);
  // Sent for an object without properties too, and before the first child, so a handler can tell
  // where the properties stop.
  handler.EndProperties();
  for (const TFormObject& child : object.Children) WalkObject(child, handler);
  handler.EndObject();
}

}  // namespace

void WalkFormTree(const TFormObject& root, TFormHandler& handler) { WalkObject(root, handler); }

}  // namespace orv
