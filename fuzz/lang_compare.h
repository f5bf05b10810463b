#pragma once

// Model comparisons shared by the language file fuzz targets.

#include <string>

#include "fuzz_check.h"
#include "langfile/lang_file.h"

namespace orv::fuzz {

// The identifier records: numbers, texts and tags (offsets are where the
// texts stood in the file read, and change with the layout).
inline bool SameIdents(const std::vector<TzIdentRec>& a, const std::vector<TzIdentRec>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Ident != b[i].Ident || a[i].Text != b[i].Text || a[i].Tag != b[i].Tag) return false;
  return true;
}

inline bool SameProps(const TzLangProps& a, const TzLangProps& b) {
  if (a.GroupCount() != b.GroupCount()) return false;
  for (int32_t g = 0; g < a.GroupCount(); ++g) {
    if (a.GroupName(g) != b.GroupName(g)) return false;
    const TzPropList& x = a.GetGroup(g);
    const TzPropList& y = b.GetGroup(g);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i].Name != y[i].Name || x[i].Ident != y[i].Ident) return false;
  }
  return true;
}

// Everything a saved file keeps but the version, which saving sets to 2.00.
inline bool SameModel(const TzLangFile& a, const TzLangFile& b) {
  TzLangHeader headerA = a.Header(), headerB = b.Header();
  headerA.Version = headerB.Version = "";
  headerA.Signature = headerB.Signature = "";
  return headerA == headerB && a.FontLead() == b.FontLead() && a.TailByte() == b.TailByte() && a.Fonts() == b.Fonts() &&
         a.Strings() == b.Strings() && SameIdents(a.Idents(), b.Idents()) && SameProps(a.Props(), b.Props());
}

}  // namespace orv::fuzz
