#include "app/xml/XmlEncodings.h"

#include "app/xml/XmlAttributes.h"
#include "app/xml/XmlNodeReader.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct NamedCodePage {
  const char* name;
  int codePage;
};

constexpr NamedCodePage kNames[] = {
#include "app/xml/XmlEncodingNames.inc"
};

// The iconv name of each code page that iconv can convert.
const char* IconvName(int codePage) {
  static const std::map<int, const char*> kIconv = {
      {154, "PT154"}, {437, "CP437"}, {708, "ISO-8859-6"}, {737, "CP737"}, {775, "CP775"},
      {850, "CP850"}, {852, "CP852"}, {855, "CP855"}, {857, "CP857"}, {858, "CP858"}, {860, "CP860"},
      {861, "CP861"}, {862, "CP862"}, {863, "CP863"}, {864, "CP864"}, {865, "CP865"}, {866, "CP866"},
      {869, "CP869"}, {874, "CP874"}, {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "BIG5"},
      {1125, "CP1125"}, {1133, "CP1133"}, {1200, "UTF-16LE"}, {1201, "UTF-16BE"}, {1250, "CP1250"},
      {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},
      {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {1361, "JOHAB"}, {10000, "MACINTOSH"},
      {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"}, {12000, "UTF-32LE"}, {12001, "UTF-32BE"},
      {20127, "ASCII"}, {20866, "KOI8-R"}, {20932, "EUC-JP"}, {21866, "KOI8-U"}, {28591, "ISO-8859-1"},
      {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
      {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
      {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"}, {50220, "ISO-2022-JP"},
      {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {51932, "EUC-JP-MS"},
      {51936, "EUC-CN"}, {51949, "EUC-KR"}, {54936, "GB18030"}, {65000, "UTF-7"}, {65001, "UTF-8"},
      {kCodePageUtf32Internal, "UTF-32LE"},
  };
  const auto found = kIconv.find(codePage == kCodePageSystem ? kCodePageUtf8 : codePage);
  return found == kIconv.end() ? nullptr : found->second;
}

// Targets that cannot report a lost character.
bool ReportsLoss(int codePage) {
  static constexpr int kSilent[] = {65000, 65001, 50220, 50221, 50222, 50225, 50227, 50229, 52936, 54936};
  if (codePage == kCodePageSystem) return false;  // UTF-8
  if (codePage >= 57002 && codePage <= 57011) return false;
  return std::find(std::begin(kSilent), std::end(kSilent), codePage) == std::end(kSilent);
}

// Whether iconv here converts that code page (checked once per code page).
bool Convertible(int codePage) {
  const char* name = IconvName(codePage);
  if (name == nullptr) return false;
  static std::mutex lock;
  static std::map<int, bool> known;
  const std::lock_guard<std::mutex> guard(lock);
  const auto found = known.find(codePage);
  if (found != known.end()) return found->second;
  const iconv_t handle = iconv_open("UTF-32LE", name);
  const bool works = handle != reinterpret_cast<iconv_t>(-1);
  if (works) iconv_close(handle);
  known.emplace(codePage, works);
  return works;
}

int EffectiveCodePage(int codePage) { return codePage == kCodePageSystem ? kCodePageUtf8 : codePage; }

class Iconv {
 public:
  Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Valid()) iconv_close(handle_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return handle_; }

 private:
  iconv_t handle_;
};

size_t UnitSize(int codePage) {
  switch (codePage) {
    case kCodePageUtf16LE:
    case kCodePageUtf16BE:
      return 2;
    case 12000:
    case 12001:
    case kCodePageUtf32Internal:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

int EncodingToCodePage(std::string_view name) {
  if (name.empty()) return kCodePageSystem;
  if (name.starts_with("UTF-32")) return kCodePageUtf32Internal;
  if (name.size() >= 100) return kCodePageUnknown;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto found = std::lower_bound(std::begin(kNames), std::end(kNames), lower,
                                      [](const NamedCodePage& entry, const std::string& key) {
                                        return std::strcmp(entry.name, key.c_str()) < 0;
                                      });
  if (found == std::end(kNames) || lower != found->name) return kCodePageUnknown;
  return found->codePage;
}

bool EncodingsDiffer(std::string_view first, std::string_view second) {
  const int a = EncodingToCodePage(first);
  const int b = EncodingToCodePage(second);
  if (a == kCodePageUnknown || b == kCodePageUnknown || !Convertible(a) || !Convertible(b)) return false;
  return EffectiveCodePage(a) != EffectiveCodePage(b);
}

std::string GetDeclaredEncoding(std::string_view text) {
  size_t offset = 0;
  bool html = false;
  while (true) {
    const XmlNode node = ReadNode(text, offset);
    if (node.kind == kNodeError || node.kind == kNodeEndOfText) return {};
    const size_t end = node.start + node.length;
    if (node.kind == kNodeProcessingInstruction && node.start == 0) {
      size_t targetEnd = 2;
      while (targetEnd < end && !IsXmlWhitespace(text[targetEnd]) && text[targetEnd] != '?') ++targetEnd;
      if (text.substr(2, targetEnd - 2) == "xml") {
        const AttributeMatch match = FindAttribute(text, 2, end, "encoding");
        return match.found ? std::string(text.substr(match.valueStart, match.valueLength)) : std::string();
      }
    } else if (node.kind == kNodeStartTag) {
      const std::string_view name = text.substr(node.nameStart, node.nameLength);
      if (!html) {
        if (name != "html") return {};
        html = true;
      } else if (name == "meta") {
        const AttributeMatch equiv = FindAttribute(text, node.start + 1, end, "http-equiv");
        if (equiv.found && text.substr(equiv.valueStart, equiv.valueLength) == "Content-Type") {
          const AttributeMatch content = FindAttribute(text, node.start + 1, end, "content");
          if (!content.found) return {};
          // Words end at whitespace and the punctuation of a content value.
          const std::string_view value = text.substr(content.valueStart, content.valueLength);
          auto endsWord = [](char c) {
            return IsXmlWhitespace(c) || std::strchr("<>=\\/?!\"';", c) != nullptr;
          };
          std::string previous, beforePrevious;
          size_t at = 0;
          while (at < value.size()) {
            std::string word;
            if (endsWord(value[at])) {
              if (!IsXmlWhitespace(value[at])) word = std::string(1, value[at]);
              ++at;
            } else {
              while (at < value.size() && !endsWord(value[at])) word += value[at++];
            }
            if (word.empty()) continue;
            if (beforePrevious == "charset" && previous == "=") return word;
            beforePrevious = previous;
            previous = word;
          }
          return {};
        }
      }
    } else if (node.kind == kNodeEndTag && html && text.substr(node.nameStart, node.nameLength) == "head") {
      return {};
    }
    offset = end;
  }
}

TextConverter::TextConverter(std::string_view targetName, std::string_view sourceName)
    : target_(targetName), source_(sourceName), targetCodePage_(EncodingToCodePage(targetName)) {}

bool TextConverter::Convert(std::string_view source, std::string& destination) {
  lost_ = false;
  const int sourceCodePage = EncodingToCodePage(source_);
  if (sourceCodePage == kCodePageUnknown || targetCodePage_ == kCodePageUnknown || !Convertible(sourceCodePage) ||
      !Convertible(targetCodePage_))
    return false;
  // Source to UTF-32: invalid bytes become U+FFFD, one source unit at a time.
  std::u32string wide;
  {
    Iconv decoder("UTF-32LE", IconvName(sourceCodePage));
    if (!decoder.Valid()) return false;
    const size_t unit = UnitSize(sourceCodePage);
    wide.reserve(source.size());
    char* in = const_cast<char*>(source.data());
    size_t inLeft = source.size();
    char32_t buffer[1024];
    while (inLeft > 0) {
      char* out = reinterpret_cast<char*>(buffer);
      size_t outLeft = sizeof(buffer);
      const size_t result = iconv(decoder.Handle(), &in, &inLeft, &out, &outLeft);
      wide.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char32_t));
      if (result == static_cast<size_t>(-1) && errno != E2BIG) {
        wide += U'\uFFFD';
        const size_t skip = std::min(unit, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(decoder.Handle(), nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
  // UTF-32 to the target, one character at a time where it cannot be held.
  Iconv encoder(IconvName(targetCodePage_), "UTF-32LE");
  if (!encoder.Valid()) return false;
  destination.clear();
  destination.reserve(wide.size() + wide.size() / 100 + 16);
  char* in = reinterpret_cast<char*>(wide.data());
  size_t inLeft = wide.size() * sizeof(char32_t);
  char buffer[4096];
  const char32_t replacement[1] = {U'?'};
  while (true) {
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t result = iconv(encoder.Handle(), &in, &inLeft, &out, &outLeft);
    destination.append(buffer, sizeof(buffer) - outLeft);
    if (result != static_cast<size_t>(-1)) {
      if (inLeft > 0) continue;
      // Stateful targets close their last shift sequence.
      out = buffer;
      outLeft = sizeof(buffer);
      iconv(encoder.Handle(), nullptr, nullptr, &out, &outLeft);
      destination.append(buffer, sizeof(buffer) - outLeft);
      break;
    }
    if (errno == E2BIG) continue;
    // A character the target cannot hold.
    if (ReportsLoss(targetCodePage_)) lost_ = true;
    in += sizeof(char32_t);
    inLeft -= sizeof(char32_t);
    char* question = const_cast<char*>(reinterpret_cast<const char*>(replacement));
    size_t questionLeft = sizeof(replacement);
    out = buffer;
    outLeft = sizeof(buffer);
    iconv(encoder.Handle(), &question, &questionLeft, &out, &outLeft);
    destination.append(buffer, sizeof(buffer) - outLeft);
  }
  return true;
}
