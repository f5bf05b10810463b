/*
 * Joins one reader to one writer for each direction, with a tee between them when a watcher
 * listens. The result is taken only after the reader returns, so an exception yields no partial
 * output.
 */
#include "formstream/form_stream.h"

#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_handler_tee.h"
#include "formstream/form_text_parser.h"
#include "formstream/form_text_writer.h"

namespace orv {

std::string FormFileToText(TByteSpan formFile) {
  TFormTextWriter writer(formFile.size() * 2 + 64);
  ReadFormFile(formFile, writer);
  return writer.Take();
}

std::string FormFileToText(TByteSpan formFile, TFormHandler& watcher) {
  TFormTextWriter writer(formFile.size() * 2 + 64);
  // The writer comes first, so the watcher sees only calls the writer has accepted, and keeps
  // those if the reading fails later.
  TFormHandlerTee both(writer, watcher);
  ReadFormFile(formFile, both);
  return writer.Take();
}

TBytes TextToFormFile(std::string_view text) {
  TFormBinaryWriter writer(text.size() / 2 + 64);
  ParseFormText(text, writer);
  return writer.Take();
}

TBytes TextToFormFile(std::string_view text, TFormHandler& watcher) {
  TFormBinaryWriter writer(text.size() / 2 + 64);
  TFormHandlerTee both(writer, watcher);
  ParseFormText(text, both);
  return writer.Take();
}

}  // namespace orv
