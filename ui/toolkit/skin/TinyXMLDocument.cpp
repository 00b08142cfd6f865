/*
 * Loads skin XML either from text or from a resource package entry and walks it with a cursor. A
 * package path is split into package and entry, the entry is read whole under the package lock,
 * decoded from UTF-16LE, checked for nesting depth and only then parsed as UTF-8, with a root
 * element required. Every cursor move goes through SetCursor or CursorMoved, which marks the
 * copied attribute map stale. SelectNode walks path steps through FindChildren and caches absolute
 * results, and RemoveChildren repairs the cursor stack, the root and the cache before freeing
 * nodes.
 */
#include "ui/toolkit/skin/TinyXMLDocument.h"

#include <algorithm>
#include <set>

#include "engine/map/jInStream.h"
#include "platform/Text.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace toolkit {

namespace {

// A null text, which TinyXML returns for a missing attribute, becomes an empty string.
std::u16string Wide(const char* utf8) { return utf8 ? platform::Utf8ToUtf16(utf8) : std::u16string(); }
std::string Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

bool IsDocumentNode(const TiXmlNode* node) { return node && node->ToDocument() != nullptr; }

// Whether node lies strictly inside ancestor's subtree.
bool IsInside(const TiXmlNode* node, const TiXmlNode* ancestor) {
  // The walk starts at node's parent, so a node is not inside itself, and a null node is inside
  // nothing.
  for (const TiXmlNode* up = node ? node->Parent() : nullptr; up; up = up->Parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

// Open, size and read failures all carry this one library error; ErrorDetail tells them apart.
void SetOpenError(TiXmlDocument& document) {
  document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
}

bool ParseText(CTinyXMLDocument& document, std::u16string_view text) {
  const std::string utf8 = Narrow(text);
  // The depth is checked before Parse because the parser recurses once per level; a document
  // nested too deep gets a parsing error and a detail naming its depth.
  if (const int depth = ElementDepth(utf8); depth > kMaxElementDepth) {
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UTF8);
    document.SetErrorDetail("elements nested " + std::to_string(depth) + " deep, at most " +
                            std::to_string(kMaxElementDepth));
    return false;
  }
  // Whatever the declaration says, the text is UTF-8 by now.
  document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
  // The detail records where the parser stopped.
  if (document.Error()) {
    document.SetErrorDetail("at line " + std::to_string(document.ErrorRow()) + ", column " +
                            std::to_string(document.ErrorCol()));
    return false;
  }
  // A text holding only a declaration or comments parses without error but has no root element, so
  // it is refused as empty.
  if (!document.RootElement()) {
    document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UTF8);
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers

std::u16string DecodeUtf16Entry(const uint8_t* bytes, size_t size) {
  const size_t chars = size / 2;
  std::u16string text(chars, u'\0');
  for (size_t i = 0; i < chars; ++i) {
    // Little-endian, the low byte first: the bytes 0x41, 0x00 give 'A'. An odd last byte is never
    // read, since chars is size / 2.
    text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  // Only one byte-order mark, at the very front, is dropped; any later one stays in the text.
  if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
  return text;
}

int ElementDepth(std::string_view xml) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    const size_t at = xml.find(end, i);
    i = at == std::string_view::npos ? xml.size() : at + end.size();
  };
  // Counts tags instead of parsing: comments, CDATA sections, declarations and processing
  // instructions are skipped whole, an end tag lowers the depth but never below 0, and a
  // self-closing element nests nothing. For '<a><b/><c></c></a>' a gives depth 1, b adds none, c
  // gives 2, so the result is 2.
  while (i < xml.size()) {
    if (xml[i] != '<') {
      ++i;
      continue;
    }
    ++i;
    if (xml.substr(i, 3) == "!--") {
      skipPast("-->");
    } else if (xml.substr(i, 8) == "![CDATA[") {
      skipPast("]]>");
    } else if (i < xml.size() && (xml[i] == '!' || xml[i] == '?')) {
      skipPast(">");
    } else if (i < xml.size() && xml[i] == '/') {
      depth = std::max(0, depth - 1);
      skipPast(">");
    } else {
      // Quote tracking keeps a '>' inside an attribute value from ending the tag.
      char quote = 0;
      char last = 0;
      for (; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
        // last ignores blanks, so '<b />' ends in '/' and counts as self-closing, not as an open
        // element.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') last = c;
      }
      ++i;
      if (last != '/') deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

int32_t SplitString(std::u16string_view text, const char16_t* separator,
                    std::vector<std::u16string>* out) {
  // Null out gives E_POINTER; otherwise at least one piece is always produced.
  if (!out) return E_POINTER;
  out->clear();
  const std::u16string_view sep = separator ? std::u16string_view(separator) : std::u16string_view();
  // An empty separator would match everywhere without moving on.
  if (sep.empty()) {
    out->emplace_back(text);
    return S_OK;
  }
  size_t start = 0;
  // Each match ends one piece, and adjacent separators give empty pieces: 'a::b' split at ':'
  // gives 'a', '', 'b'; text without the separator, or empty text, gives one piece.
  for (size_t at = text.find(sep); at != std::u16string_view::npos; at = text.find(sep, start)) {
    out->emplace_back(text.substr(start, at - start));
    start = at + sep.size();
  }
  out->emplace_back(text.substr(start));
  return S_OK;
}

std::u16string UnescapeName(std::u16string_view raw) {
  std::u16string out;
  out.reserve(raw.size());
  // A backslash is skipped and the character after it is copied whatever it is: 'a\:b' gives 'a:b'
  // and 'a\\b' gives 'a\b'.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'\\') {
      if (++i >= raw.size()) break;
    }
    out += raw[i];
  }
  return out;
}

bool ReadPackageXml(CTinyXMLDocument& document, jArchiveHandle package, std::string_view entry,
                    int /*encoding*/) {
  // Tree, error and detail are reset first, so a failure never reports an earlier load's detail.
  document.Clear();
  document.ClearError();
  document.SetErrorDetail({});
  jArchiveInStream stream(package, entry, kLangPackName);
  if (!stream.IsOpen()) {
    SetOpenError(document);
    return false;
  }
  const uint64_t size = stream.EntryInfo().uncompressedSize;
  // Both limits are checked against the size from the entry's header, before any buffer is
  // allocated.
  if (size == 0) {
    document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    document.SetErrorDetail("the entry has 0 bytes");
    return false;
  }
  if (size > kMaxSkinDocumentBytes) {
    SetOpenError(document);
    document.SetErrorDetail("entry of " + std::to_string(size) + " bytes, at most " +
                            std::to_string(kMaxSkinDocumentBytes));
    return false;
  }
  // Rounded down to an even count, so a 7-byte entry reads its first 6 bytes and gives three
  // characters.
  std::vector<uint8_t> bytes(static_cast<size_t>(size & ~uint64_t{1}));
  // The entry is read in one call; a short read reports the position where the stream stopped.
  if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data())) {
    SetOpenError(document);
    document.SetErrorDetail("entry of " + std::to_string(size) + " bytes cut short at byte " +
                            std::to_string(stream.Position()));
    return false;
  }
  return ParseText(document, DecodeUtf16Entry(bytes.data(), bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// CTinyXMLDocument

CTinyXMLDocument::CTinyXMLDocument() = default;

// Over a node of another tree, m_root starts null and GoRoot finds it through that node's
// document.
CTinyXMLDocument::CTinyXMLDocument(TiXmlNode* cursor) : m_cursor(cursor) {}

CTinyXMLDocument::~CTinyXMLDocument() = default;

// Every raw pointer into the tree is dropped before the tree is cleared or replaced, and the
// attribute copy is marked stale.
void CTinyXMLDocument::ForgetTree() {
  m_root = nullptr;
  m_cursor = nullptr;
  m_cursorStack.clear();
  m_pathCache.clear();
  CursorMoved();
}

// S_OK leaves the cursor on the root element; S_FALSE leaves an empty tree with no root and no
// cursor.
int32_t CTinyXMLDocument::Load(std::u16string_view text, bool fromPackage) {
  // A new tree: nothing cached or saved may point into the old one.
  ForgetTree();
  bool ok;
  if (fromPackage) {
    ok = LoadFromPackage(text, 0);
  } else {
    Clear();
    ClearError();
    m_errorDetail.clear();
    ok = ParseText(*this, text);
  }
  if (!ok) {
    Clear();
    return S_FALSE;
  }
  m_root = RootElement();
  m_cursor = m_root;
  return S_OK;
}

bool CTinyXMLDocument::LoadFromPackage(std::u16string_view packagePath, int encoding) {
  Clear();
  ClearError();
  m_errorDetail.clear();
  // The last backslash splits the path: everything before it names the package and everything
  // after it the entry, so 'skins\main.pak\menu.xml' opens entry 'menu.xml' of 'skins\main.pak'. A
  // path without a backslash, ending in one, or longer than kMaxPackagePathChars is refused.
  const size_t slash = packagePath.rfind(u'\\');
  if (packagePath.size() > kMaxPackagePathChars || slash == std::u16string_view::npos ||
      slash + 1 == packagePath.size()) {
    SetOpenError(*this);
    return false;
  }
  std::string entry;
  for (char16_t c : packagePath.substr(slash + 1)) {
    // Entry names are 8-bit; a character the name cannot hold would name another entry.
    if (c == 0 || c >= 0x80) {
      SetOpenError(*this);
      return false;
    }
    entry += static_cast<char>(c);
  }
  // The lock object lives until the function returns, so the package stays locked through the
  // whole read in ReadPackageXml, as that function requires.
  auto lock = LockResourcePackages();
  jArchiveHandle package = OpenResourcePackage(packagePath.substr(0, slash));
  if (!package) {
    SetOpenError(*this);
    return false;
  }
  return ReadPackageXml(*this, package, entry, encoding);
}

void CTinyXMLDocument::SetCursor(TiXmlNode* node) {
  m_cursor = node;
  CursorMoved();
}

int32_t CTinyXMLDocument::GoParent() {
  if (!m_cursor) return E_POINTER;
  TiXmlNode* parent = m_cursor->Parent();
  // The document node above the root element is no place for a cursor.
  if (!parent || IsDocumentNode(parent)) return S_FALSE;
  SetCursor(parent);
  return S_OK;
}

int32_t CTinyXMLDocument::GoRoot() {
  if (!m_cursor) return E_POINTER;
  // m_root is found lazily, which covers a wrapper built over a node of another document and a
  // root forgotten by RemoveChildren.
  if (!m_root) {
    TiXmlDocument* document = m_cursor->GetDocument();
    m_root = document ? document->RootElement() : nullptr;
  }
  if (!m_root) return E_POINTER;
  SetCursor(m_root);
  return S_OK;
}

int32_t CTinyXMLDocument::PushCursor() {
  // A null cursor is pushed as it is; PopCursor restores pushes in reverse order and answers
  // S_FALSE on an empty stack.
  m_cursorStack.push_back(m_cursor);
  return S_OK;
}

int32_t CTinyXMLDocument::PopCursor() {
  if (m_cursorStack.empty()) return S_FALSE;
  SetCursor(m_cursorStack.back());
  m_cursorStack.pop_back();
  return S_OK;
}

int32_t CTinyXMLDocument::CountChildren(std::u16string_view tag, int32_t* count) const {
  if (!count) return E_POINTER;
  *count = 0;
  if (!m_cursor) return E_POINTER;
  const std::string name = Narrow(tag);
  for (const TiXmlElement* child = m_cursor->FirstChildElement(name); child;
       child = child->NextSiblingElement(name)) {
    ++*count;
  }
  return S_OK;
}

int32_t CTinyXMLDocument::FindChildren(const TiXmlNode* node, std::u16string_view tag,
                                       std::vector<TiXmlElement*>* out) {
  if (!out) return E_POINTER;
  // out is cleared before the node check, so a failed call never leaves an earlier result in it.
  out->clear();
  if (!node) return E_POINTER;
  const std::string name = Narrow(tag);
  for (const TiXmlElement* child = node->FirstChildElement(name); child;
       child = child->NextSiblingElement(name)) {
    // The const_cast hands out elements the caller may change, as SelectNode does by moving the
    // cursor onto them.
    out->push_back(const_cast<TiXmlElement*>(child));
  }
  return S_OK;
}

std::u16string CTinyXMLDocument::GetName() const {
  return m_cursor ? Wide(m_cursor->Value()) : std::u16string();
}

const CPropertyMap& CTinyXMLDocument::GetAttributes() {
  // The copy is made at most once per cursor position; CursorMoved and SetAttribute clear the flag
  // so the next read copies again.
  if (!m_attributesLoaded) {
    LoadAttributes(m_attributes);
    m_attributesLoaded = true;
  }
  return m_attributes;
}

int32_t CTinyXMLDocument::LoadAttributes(CPropertyMap& map) const {
  map.Clear();
  const TiXmlElement* element = m_cursor ? m_cursor->ToElement() : nullptr;
  // A cursor on a text, comment or other non-element node gives an empty map and 0.
  if (!element) return 0;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    map.SetString(Wide(a->Name()), Wide(a->Value()));
  }
  return static_cast<int32_t>(map.Count());
}

std::u16string CTinyXMLDocument::GetAttribute(std::u16string_view name, std::u16string_view def) {
  std::u16string value;
  if (!GetAttributes().Lookup(name, value)) return std::u16string(def);
  // The name is compared without regard to case, so the values of 'Name' and 'NAME' are unescaped
  // too.
  return platform::EqualsNoCase(name, u"name") ? UnescapeName(value) : value;
}

int32_t CTinyXMLDocument::GetIntAttribute(std::u16string_view name, int32_t def) {
  return GetAttributes().GetInt(name, def);
}

int32_t CTinyXMLDocument::SetAttribute(std::u16string_view name, std::u16string_view value) {
  TiXmlElement* element = m_cursor ? m_cursor->ToElement() : nullptr;
  if (!element) return E_POINTER;
  element->SetAttribute(Narrow(name), Narrow(value));
  // The copied attributes no longer match the element.
  m_attributesLoaded = false;
  return S_OK;
}

int32_t CTinyXMLDocument::AddChild(std::u16string_view tag, bool moveCursor) {
  if (!m_cursor) return E_POINTER;
  // LinkEndChild takes ownership of the new element; the cursor moves onto it only when moveCursor
  // is set.
  TiXmlNode* added = m_cursor->LinkEndChild(new TiXmlElement(Narrow(tag)));
  if (!added) return E_FAIL;
  if (moveCursor) SetCursor(added);
  return S_OK;
}

int32_t CTinyXMLDocument::RemoveChildren() {
  if (!m_cursor) return E_POINTER;
  std::vector<TiXmlNode*> children;
  // Children are collected first because removing one while following NextSibling would step
  // through a freed node.
  for (TiXmlNode* child = m_cursor->FirstChild(); child; child = child->NextSibling()) {
    children.push_back(child);
  }
  if (children.empty()) return S_OK;
  // Saved cursors inside what goes are found before anything is freed.
  for (TiXmlNode*& saved : m_cursorStack) {
    if (IsInside(saved, m_cursor)) saved = m_cursor;
  }
  // The root lies inside the cursor's subtree only when the cursor is above it, on the document
  // node; the root is then forgotten.
  if (IsInside(m_root, m_cursor)) m_root = nullptr;
  // The whole cache is dropped, entries outside the removed subtree included, rather than checking
  // entry by entry.
  m_pathCache.clear();
  for (TiXmlNode* child : children) m_cursor->RemoveChild(child);
  return S_OK;
}

int32_t CTinyXMLDocument::SelectNode(std::u16string_view path, int32_t index) {
  std::u16string_view rest = path;
  // A path starting with two backslashes is absolute; any other path is walked from the current
  // cursor.
  const bool absolute = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
  if (absolute) {
    auto cached = m_pathCache.find(path);
    // A hit moves straight to the cached node without checking the index or the node's current
    // children.
    if (cached != m_pathCache.end()) {
      SetCursor(cached->second);
      return S_OK;
    }
    const int32_t rooted = GoRoot();
    if (rooted != S_OK) return rooted;
    rest.remove_prefix(2);
  }
  // The walk below writes m_cursor directly, so the attribute copy is marked stale once here.
  CursorMoved();
  std::vector<std::u16string> steps;
  SplitString(rest, u"\\", &steps);
  std::vector<TiXmlElement*> children;
  for (const std::u16string& step : steps) {
    std::u16string tag = step, attrName, attrValue;
    // 'item:id=ok' gives tag 'item', attribute 'id' and value 'ok'; a step with ':' but no '='
    // after it, such as 'item:id', is treated as a plain tag step.
    if (step.find(u':') != std::u16string::npos) {
      std::vector<std::u16string> pieces;
      SplitString(step, u":", &pieces);
      tag = pieces[0];
      if (pieces.size() > 1 && pieces[1].find(u'=') != std::u16string::npos) {
        std::vector<std::u16string> test;
        SplitString(pieces[1], u"=", &test);
        attrName = test[0];
        attrValue = test[1];
      }
    }
    if (!m_cursor) return E_POINTER;
    // An empty step names no element.
    if (tag.empty()) return S_FALSE;
    FindChildren(m_cursor, tag, &children);
    const auto count = static_cast<int64_t>(children.size());
    // The index gates attribute steps too: with index 2 and two matching children the step fails
    // before any attribute is compared. A failed step returns with the cursor left on the last
    // element the walk reached, partway along the path.
    if (index >= count) return S_FALSE;
    TiXmlElement* chosen = nullptr;
    if (!attrName.empty() && !attrValue.empty()) {
      const std::string nameUtf8 = Narrow(attrName);
      for (TiXmlElement* child : children) {
        if (platform::EqualsNoCase(Wide(child->Attribute(nameUtf8.c_str())), attrValue)) {
          chosen = child;
          break;
        }
      }
      if (!chosen) return S_FALSE;
    } else {
      // A negative index passes the gate but fails here, in steps without an attribute test.
      if (index < 0) return E_FAIL;
      chosen = children[static_cast<size_t>(index)];
    }
    m_cursor = chosen;
  }
  // Only absolute paths that matched every step are cached, keyed by their exact text.
  if (absolute) m_pathCache.emplace(std::u16string(path), m_cursor);
  return S_OK;
}

}  // namespace toolkit
