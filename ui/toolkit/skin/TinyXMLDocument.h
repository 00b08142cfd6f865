// Every skin document is read through this wrapper: a parsed TinyXML document (it is the
// document and owns the tree) with a cursor on one node, a stack of saved cursors, the cursor
// element's attributes copied into a property map on demand, and a cache of absolute path
// queries.
//
// Path queries: an optional leading "\\" starts at the root element; steps are separated by
// '\'; a step is a tag, or "tag:attr=value" (the value compared without regard to case). The
// index gates every step (there must be more than index children with the step's tag) and
// picks the index-th child in steps without an attribute test. A found absolute path is cached
// by its exact text; a cache hit answers at once and does not look at the index.
//
// Invariants: every cursor move (and every load) clears the attributes-loaded flag, so the
// attribute map always belongs to the cursor before it is read; no cached path or saved cursor
// ever reaches a removed node (RemoveChildren drops the cache and replaces stack entries inside
// what it removed by the cursor). Documents are UTF-16LE text converted to UTF-8 for the parser.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map/jArchive.h"
#include "ui/toolkit/skin/CPropertyMap.h"

namespace toolkit {

// Entries larger than this are refused before anything is allocated.
inline constexpr uint64_t kMaxSkinDocumentBytes = 16u << 20;
// Longest package path and entry name, in characters.
inline constexpr size_t kMaxPackagePathChars = 260;
// Deeper nesting is refused before parsing: the parser recurses once per level.
inline constexpr int kMaxElementDepth = 256;

class CTinyXMLDocument : public TiXmlDocument {
 public:
  CTinyXMLDocument();
  // A wrapper of its own over a node of another document; it owns nothing of that document.
  explicit CTinyXMLDocument(TiXmlNode* cursor);
  ~CTinyXMLDocument() override;
  CTinyXMLDocument(const CTinyXMLDocument&) = delete;
  CTinyXMLDocument& operator=(const CTinyXMLDocument&) = delete;

  // fromPackage false: text is the document; true: text is a package path. 0 or 1 (the
  // document's error fields say why).
  int32_t Load(std::u16string_view text, bool fromPackage);
  bool LoadFromPackage(std::u16string_view packagePath, int encoding = 0);

  TiXmlNode* GetNode() const { return m_cursor; }
  void SetCursor(TiXmlNode* node);
  int32_t GoParent();
  int32_t GoRoot();
  int32_t PushCursor();
  int32_t PopCursor();
  int32_t CountChildren(std::u16string_view tag, int32_t* count) const;
  static int32_t FindChildren(const TiXmlNode* node, std::u16string_view tag,
                              std::vector<TiXmlElement*>* out);
  // The cursor node's tag; empty without a cursor.
  std::u16string GetName() const;
  const CPropertyMap& GetAttributes();
  int32_t LoadAttributes(CPropertyMap& map) const;
  // The attribute's value or def; the attribute "name" comes back unescaped.
  std::u16string GetAttribute(std::u16string_view name, std::u16string_view def = {});
  int32_t GetIntAttribute(std::u16string_view name, int32_t def);
  int32_t SetAttribute(std::u16string_view name, std::u16string_view value);
  int32_t AddChild(std::u16string_view tag, bool moveCursor);
  int32_t RemoveChildren();
  int32_t SelectNode(std::u16string_view path, int32_t index);

  size_t CachedPathCount() const { return m_pathCache.size(); }

  // What a failed load found against what it expected ("line 3, column 7", "entry of 20000000
  // bytes, at most 16777216"); empty when the library's error says all there is.
  const std::string& ErrorDetail() const { return m_errorDetail; }
  void SetErrorDetail(std::string detail) { m_errorDetail = std::move(detail); }

 private:
  void CursorMoved() { m_attributesLoaded = false; }
  void ForgetTree();

  TiXmlElement* m_root = nullptr;
  TiXmlNode* m_cursor = nullptr;
  std::vector<TiXmlNode*> m_cursorStack;
  CPropertyMap m_attributes;
  bool m_attributesLoaded = false;
  std::map<std::u16string, TiXmlNode*, std::less<>> m_pathCache;
  std::string m_errorDetail;
};

// Reads the package's entry whole (at most kMaxSkinDocumentBytes, an odd last byte dropped) and
// parses it into document. The caller holds the package lock.
bool ReadPackageXml(CTinyXMLDocument& document, jArchiveHandle package, std::string_view entry,
                    int encoding = 0);
// The text of a UTF-16LE entry: size / 2 characters, a leading byte-order mark dropped.
std::u16string DecodeUtf16Entry(const uint8_t* bytes, size_t size);
// The deepest element nesting of an XML text, counted roughly (tags only).
int ElementDepth(std::string_view utf8);
// Splits text at every occurrence of separator (an empty or null separator: one piece).
int32_t SplitString(std::u16string_view text, const char16_t* separator,
                    std::vector<std::u16string>* out);
// A "name" attribute's text: '\' takes the next character literally; a final '\' is dropped.
std::u16string UnescapeName(std::u16string_view raw);

}  // namespace toolkit
