/*
 * Forwards a form's calls to a pair of handlers, the first before the second, with the arguments
 * untouched and no state beyond the two references. Both see the calls in the order they arrive
 * here, so Begin and End calls pair up for both if they do for the reader. When the first handler
 * throws, the second does not get that call and is left with an unfinished form.
 */
#pragma once

// A handler that hands every call on to two others, in turn: one reading of
// a form serves both, as a check that writes the form and an outline that
// notes its objects (form_outline.h).

#include "formstream/form_handler.h"

namespace orv {

class TFormHandlerTee final : public TFormHandler {
 public:
  // Neither handler is owned: both must outlive the reading. A tee is a handler too, so passing
  // one as First or Second serves a third.
  TFormHandlerTee(TFormHandler& first, TFormHandler& second) : FFirst(first), FSecond(second) {}

  void BeginObject(const TObjectHeader& header) override {
    FFirst.BeginObject(header);
    FSecond.BeginObject(header);
  }
  void EndProperties() override {
    FFirst.EndProperties();
    FSecond.EndProperties();
  }
  void EndObject() override {
    FFirst.EndObject();
    FSecond.EndObject();
  }
  void Property(std::string_view name) override {
    FFirst.Property(name);
    FSecond.Property(name);
  }
  void Scalar(TValueType type) override {
    FFirst.Scalar(type);
    FSecond.Scalar(type);
  }
  void Integer(TValueType type, int64_t value) override {
    FFirst.Integer(type, value);
    FSecond.Integer(type, value);
  }
  void Float(TValueType type, TFloatBits bits) override {
    FFirst.Float(type, bits);
    FSecond.Float(type, bits);
  }
  void Currency(int64_t units) override {
    FFirst.Currency(units);
    FSecond.Currency(units);
  }
  // Both handlers get the same view. The text parser reuses its buffer for the next text, so a
  // handler that needs the bytes later has to copy them.
  void Text(TValueType type, std::string_view bytes) override {
    FFirst.Text(type, bytes);
    FSecond.Text(type, bytes);
  }
  void Ident(std::string_view name) override {
    FFirst.Ident(name);
    FSecond.Ident(name);
  }
  void Binary(std::string_view bytes) override {
    FFirst.Binary(bytes);
    FSecond.Binary(bytes);
  }
  void BeginSet() override {
    FFirst.BeginSet();
    FSecond.BeginSet();
  }
  void SetElement(std::string_view name) override {
    FFirst.SetElement(name);
    FSecond.SetElement(name);
  }
  void EndSet() override {
    FFirst.EndSet();
    FSecond.EndSet();
  }
  void BeginList() override {
    FFirst.BeginList();
    FSecond.BeginList();
  }
  void EndList() override {
    FFirst.EndList();
    FSecond.EndList();
  }
  void BeginCollection() override {
    FFirst.BeginCollection();
    FSecond.BeginCollection();
  }
  void BeginItem(const TItemOrder& order) override {
    FFirst.BeginItem(order);
    FSecond.BeginItem(order);
  }
  void EndItem() override {
    FFirst.EndItem();
    FSecond.EndItem();
  }
  void EndCollection() override {
    FFirst.EndCollection();
    FSecond.EndCollection();
  }

 private:
  TFormHandler& FFirst;
  TFormHandler& FSecond;
};

}  // namespace orv
