// File input and output of the XML document, with the detection and
// conversion of encodings. The document text is always the program's own
// UTF-8; a file's bytes are converted into it on loading (an undeclared file
// that is not UTF-8 is read as Shift_JIS, the code page of the Windows
// machines that write such files) and out of it on saving.

#include "app/xml/XmlDocument.h"
#include "app/xml/XmlEncodings.h"
#include "app/xml/XmlLog.h"
#include "platform/paths/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUndeclaredNonUtf8 = "CP932";
constexpr size_t kDetectionBytes = 1024;

struct ByteOrderMark {
  const char* bytes;
  size_t length;
  const char* encoding;
  uint32_t flag;
  size_t characterSize;
};

// In the order they are tried when reading and chosen when writing.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8", XML_BOM_UTF8, 1},
    {"\xFF\xFE", 2, "UTF-16LE", XML_BOM_UTF16LE, 2},
    {"\xFE\xFF", 2, "UTF-16BE", XML_BOM_UTF16BE, 2},
};
constexpr uint32_t kAllMarks = XML_BOM_UTF8 | XML_BOM_UTF16LE | XML_BOM_UTF16BE;

XmlLogEntry FileError(int error) {
  std::string message = error != 0 ? std::strerror(error) : "";
  message = message.substr(0, std::min<size_t>(message.find_first_of("\r\n"), 100));
  XmlLogEntry entry("file_error");
  entry.Text("msg", message).Number("n", error);
  return entry;
}

// 16- and 32-bit encodings are used only when a byte-order mark says so: a
// declaration readable as 8-bit text proves the file is not in one of them.
bool IsWideEncoding(const std::string& name) {
  const int codePage = EncodingToCodePage(name);
  return codePage == kCodePageUtf16LE || codePage == kCodePageUtf16BE || codePage == 12000 || codePage == 12001 ||
         codePage == kCodePageUtf32Internal;
}

void SwapUnits(std::string& bytes) {
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) std::swap(bytes[at], bytes[at + 1]);
}

bool IsSoundUtf8(const std::string& bytes, bool& sawHighByte) {
  sawHighByte = false;
  const size_t end = std::min(bytes.find('\0'), bytes.size());
  for (size_t at = 0; at < end;) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    sawHighByte = true;
    size_t length;
    if ((lead & 0x20) == 0) length = 2;
    else if ((lead & 0x10) == 0) length = 3;
    else if ((lead & 0x08) == 0) length = 4;
    else return false;
    if (at + length > end) return false;
    for (size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(bytes[at + i]) & 0x80) == 0) return false;
    at += length;
  }
  return true;
}

bool ReadWholeFile(FILE* file, std::string& bytes, int& error) {
  if (std::fseek(file, 0, SEEK_END) != 0) return error = errno, false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return error = errno, false;
  bytes.resize(static_cast<size_t>(size));
  const size_t got = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  if (got != bytes.size()) {
    error = std::ferror(file) ? errno : EIO;  // fewer bytes than the size promised
    return false;
  }
  return true;
}

}  // namespace

bool CXmlDocument::LoadFile(const char* path) {
  log_.clear();
  std::vector<XmlLogEntry> events;
  auto fail = [&](int error) {
    for (const XmlLogEntry& event : events) AppendLog(log_, event);
    AppendLog(log_, FileError(error));
    text_.clear();
    ParseDocument();
    return false;
  };
  FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) return fail(path != nullptr ? errno : EINVAL);
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(file, bytes, error)) {
    std::fclose(file);
    return fail(error);
  }

  std::string encoding;
  size_t characterSize = 1;
  std::string text;
  if (!bytes.empty()) {
    flags_ &= ~kAllMarks;
    size_t markLength = 0;
    for (const ByteOrderMark& mark : kMarks) {
      if (bytes.compare(0, mark.length, mark.bytes, mark.length) == 0) {
        flags_ |= mark.flag;
        encoding = mark.encoding;
        characterSize = mark.characterSize;
        markLength = mark.length;
        events.emplace_back("bom");
        break;
      }
    }
    if (markLength == 0) {
      encoding = GetDeclaredEncoding(std::string_view(bytes).substr(0, kDetectionBytes));
      if (encoding.empty() && bytes[0] == '<') encoding = "UTF-8";
    }
    bytes.erase(0, markLength);
    if (characterSize == 2 && bytes.size() % 2 != 0) bytes.pop_back();  // half a unit
    const size_t readEntry = events.size();
    events.emplace_back("read");
    const long long units = static_cast<long long>(bytes.size() / characterSize);

    // Zero characters are dropped.
    size_t kept = 0;
    long long dropped = 0;
    for (size_t at = 0; at < bytes.size(); at += characterSize) {
      const bool zero = characterSize == 1 ? bytes[at] == '\0' : bytes[at] == '\0' && bytes[at + 1] == '\0';
      if (zero) {
        ++dropped;
        continue;
      }
      for (size_t i = 0; i < characterSize; ++i) bytes[kept++] = bytes[at + i];
    }
    bytes.resize(kept);
    if (dropped > 0) events.emplace_back("nulls_removed").Number("count", dropped);
    if (flags_ & XML_BOM_UTF16BE) {
      SwapUnits(bytes);
      events.emplace_back("endian_swap");
    }

    std::string source;  // the encoding to convert from; empty: the bytes are the text
    if (characterSize == 2) {
      source = "UTF-16LE";
    } else if (encoding.empty()) {
      bool sawHighByte = false;
      if (IsSoundUtf8(bytes, sawHighByte)) {
        encoding = "UTF-8";
        if (sawHighByte) source = "UTF-8";
      } else {
        source = kUndeclaredNonUtf8;
      }
      events.emplace_back("utf8_detection");
    } else if (!IsWideEncoding(encoding) && EncodingToCodePage(encoding) != kCodePageUnknown) {
      source = encoding;
    }
    events[readEntry].Text("encoding", encoding).Number("length", units);

    bool converted = false;
    if (!source.empty()) {
      TextConverter converter("", source);
      converted = converter.Convert(bytes, text);
      if (converted) {
        events.emplace_back("converted_to").Text("encoding", "").Number("length", static_cast<long long>(text.size()));
        if (converter.Lost()) events.emplace_back("conversion_loss");
      }
    }
    if (!converted) text = std::move(bytes);
  }
  if (std::fclose(file) != 0) return fail(errno);
  for (const XmlLogEntry& event : events) AppendLog(log_, event);
  text_ = std::move(text);
  return ParseDocument();
}

bool CXmlDocument::SaveFile(const char* path) {
  std::string log;
  if (path == nullptr) {
    AppendLog(log, FileError(EINVAL));
    log_ = std::move(log);
    return false;
  }
  std::string encoding;
  size_t characterSize = 1;
  std::string out;
  bool marked = false;
  for (const ByteOrderMark& mark : kMarks) {
    if ((flags_ & mark.flag) != 0) {
      encoding = mark.encoding;
      characterSize = mark.characterSize;
      out.assign(mark.bytes, mark.length);
      AppendLog(log, XmlLogEntry("bom"));
      marked = true;
      break;
    }
  }
  if (!marked && !text_.empty()) {
    encoding = GetDeclaredEncoding(text_);
    if (encoding.empty()) encoding = "UTF-8";
  }
  const size_t headerLength = out.size();
  if (characterSize == 2) {
    std::string wide;
    TextConverter("UTF-16LE", "").Convert(text_, wide);
    AppendLog(log, XmlLogEntry("converted_from").Text("encoding", "").Number("length", static_cast<long long>(text_.size())));
    if ((flags_ & XML_BOM_UTF16BE) != 0 && (flags_ & XML_BOM_UTF8) == 0 && (flags_ & XML_BOM_UTF16LE) == 0) {
      SwapUnits(wide);
      AppendLog(log, XmlLogEntry("endian_swap"));
    }
    out += wide;
  } else if (!IsWideEncoding(encoding) && EncodingsDiffer(encoding, "")) {
    std::string converted;
    TextConverter converter(encoding, "");
    if (converter.Convert(text_, converted)) {
      AppendLog(log, XmlLogEntry("converted_from").Text("encoding", "").Number("length", static_cast<long long>(text_.size())));
      if (converter.Lost()) AppendLog(log, XmlLogEntry("conversion_loss"));
      out += converted;
    } else {
      out += text_;
    }
  } else {
    out += text_;
  }
  // Whole or not at all, private, through the one writer of the program's files.
  int error = 0;
  if (!tavrin::paths::WriteBytesBeside(path, tavrin::paths::Placement::ReplaceExisting, out, error)) {
    AppendLog(log, FileError(error));
    log_ = std::move(log);
    return false;
  }
  AppendLog(log, XmlLogEntry("write").Text("encoding", encoding).Number("length", static_cast<long long>((out.size() - headerLength) / characterSize)));
  log_ = std::move(log);
  return true;
}
