// The XML document on arbitrary bytes: loading (with encoding detection and
// conversion), walking every element, reading every value and editing must
// stay inside the text, and the index must keep describing the text.

#include "app/xml/XmlDocument.h"
#include "app/xml/XmlEncodings.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void CheckIndex(const CXmlDocument& document) {
  const std::string& text = document.Text();
  if (document.Record(0).length != text.size()) __builtin_trap();
  for (int number = 1; number < document.RecordCount(); ++number) {
    const ElementRecord& record = document.Record(number);
    if (record.flags & 0x20000u) continue;
    if (record.End() > text.size() || record.StartTagLength() > record.length) __builtin_trap();
    if (text[record.start] != '<') __builtin_trap();
  }
}

// Every element below the current parent, depth first.
void Walk(CXmlDocument& document, int depth) {
  while (document.FindElement()) {
    (void)document.GetTagName(document.CurrentElement());
    (void)document.GetAttribute("a");
    (void)document.GetElementText();
    while (document.FindChildElement()) (void)document.GetChildText();
    if (depth < 64 && document.EnterElement()) {
      Walk(document, depth + 1);
      if (!document.LeaveElement()) __builtin_trap();
    }
  }
}

// LoadFile reads files: each input goes through one scratch file, removed at exit.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/fuzz-xml-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~Scratch() { unlink(path.c_str()); }
  std::string path;
};

const std::string& ScratchFile() {
  static const Scratch scratch;
  return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)GetDeclaredEncoding(bytes);

  CXmlDocument document;
  if (FILE* file = std::fopen(ScratchFile().c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    document.LoadFile(ScratchFile().c_str());
  }
  CheckIndex(document);
  Walk(document, 0);

  // Edits keep the index in step with the text.
  document.SetDocument(bytes.c_str());
  CheckIndex(document);
  if (document.FindElement()) {
    document.SetAttribute("Year", 1990);
    document.AddElement("n", "v<&", XML_ADD_CHILD);
    CheckIndex(document);
    if (document.EnterElement() && document.FindElement()) document.RemoveElement();
    CheckIndex(document);
    document.AddElement("m");
    CheckIndex(document);
    CXmlDocument again;
    again.SetDocument(document.Text().c_str());
    CheckIndex(again);
  }
  return 0;
}
