#include "project.h"

#include <filesystem>

namespace orv::test {

namespace fs = std::filesystem;

TSnapshot Snapshot(const std::string& root) {
  TSnapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    files[relative] = entry.is_regular_file() ? AsString(ReadBytes(entry.path().string())) : "<directory>";
  }
  return files;
}

TBindingList ReadBindings(const std::string& path) {
  TBindingList entries;
  for (const auto& [name, value] : ReadTsv(path)) entries.push_back({name, static_cast<int32_t>(std::stol(value))});
  return entries;
}

std::string OldLangFile(const std::vector<std::pair<uint16_t, std::string>>& idents) {
  std::string table;
  std::string pool;
  const auto u16 = [&](size_t value) {
    table += static_cast<char>(value & 0xFF);
    table += static_cast<char>((value >> 8) & 0xFF);
  };
  u16(idents.size());
  for (const auto& [ident, text] : idents) {
    u16(ident);
    u16(pool.size());
    pool += text;
    pool += '\0';
  }
  return table + pool;
}

std::string FormText(const std::string& head, const std::vector<std::pair<std::string, int32_t>>& bindings,
                     const std::vector<std::string>& body) {
  std::string text = head + "\r\n  LangProps = <";
  for (const auto& [name, ident] : bindings)
    text += "\r\n    item\r\n      Prop = '" + name + "'\r\n      LangID = " + std::to_string(ident) + "\r\n    end";
  text += ">\r\n";
  for (const std::string& line : body) text += line + "\r\n";
  return text + "end\r\n";
}

TProject::TProject() {
  fs::create_directory(Source());
  fs::create_directory(Lang());
}

void TProject::AddForm(const std::string& fixture, const std::string& name) const {
  fs::copy_file(DataPath(fixture), Source() + "/" + name);
}

void TProject::AddLang(const std::string& fixture, const std::string& name) const {
  fs::copy_file(DataPath(fixture), Lang() + "/" + name);
}

void TProject::OpenToEveryone() const {
  constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  for (const auto& entry : fs::recursive_directory_iterator(Root()))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : kReadWrite);
}

TTextProject::TTextProject() {
  const std::string form1 = AsString(ReadBytes(DataPath("forms/Form1.txt")));
  const std::string form2 = AsString(ReadBytes(DataPath("forms/Form2.txt")));
  const std::string form3 = AsString(ReadBytes(DataPath("forms/Form3.txt")));
  Add(Source() + "/Form1.dfm", form1);
  Add(Source() + "/Form2.dfm", CrLfToLf(form2));
  Add(Source() + "/Form3.dfm", kBom + Latin1ToUtf8(form3));
  Add(Lang() + "/Example.lng", AsString(ReadBytes(DataPath("lang/Example.lng"))));
}

void TTextProject::Add(const std::string& path, const std::string& bytes) {
  WriteBytes(path, bytes);
  FOriginals[path] = bytes;
}

}  // namespace orv::test
