// The engine context's operations on its point lists: marks on the map, found points, bookmarks
// and the three point-list files beside the program.
#include <cstdio>

#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jHelpers.h"
#include "engine/core/points/jPointListFile.h"

namespace {

// The node stays in the list even when the name copy fails; it is then unnamed.
jPointNode* PushNamed(jPointList& list, double latitude, double longitude, const char16_t* name) {
  jPointNode* node = list.Push(latitude, longitude);
  if (node != nullptr && name != nullptr) node->SetName(name);
  return node;
}

}  // namespace

jPointNode* jContext::AddMark(double latitude, double longitude, const char16_t* name) {
  return PushNamed(m_marks, latitude, longitude, name);
}

jPointNode* jContext::AddFoundPoint(double latitude, double longitude, const char16_t* name) {
  return PushNamed(m_foundPoints, latitude, longitude, name);
}

jPointNode* jContext::AddMarkObject(jChart* chart, uint32_t objectRef) {
  jPointNode* node = PushNamed(m_marks, 0.0, 0.0, kObjectMarkName);
  if (node == nullptr) return nullptr;
  // SetName leaves the name null when its copy fails, so this name test is what shows the copy
  // worked.
  if (!node->IsObjectMark()) {
    // Without its name the node would pass for a mark at (0, 0).
    m_marks.Remove(node);
    return nullptr;
  }
  node->chart = chart;
  node->objectRef = objectRef;
  return node;
}

bool jContext::RemoveObjectMarks(const jChart* chart) {
  // A null chart removes the object marks of every chart. Returns true when at least one node was
  // removed.
  return m_marks.RemoveIf([chart](const jPointNode* node) {
           return node->IsObjectMark() && (chart == nullptr || node->chart == chart);
         }) > 0;
}

// Clearing marks also drops the marked flag of every bookmark. Returns true when either the mark
// list or any flag changed.
bool jContext::ClearMarks() {
  bool changed = !m_marks.IsEmpty();
  m_marks.Clear();
  for (jPointNode* node = m_bookmarks.Head(); node != nullptr; node = node->next) {
    if (node->flag != 0) {
      node->flag = 0;
      changed = true;
    }
  }
  return changed;
}

// Mirrors ClearMarks: a flagged bookmark counts as a mark.
bool jContext::HasMarks() const {
  if (!m_marks.IsEmpty()) return true;
  for (const jPointNode* node = m_bookmarks.Head(); node != nullptr; node = node->next) {
    if (node->flag != 0) return true;
  }
  return false;
}

jPointNode* jContext::AddBookmark(double latitude, double longitude) {
  const jLocalDateTime now = GetLocalDateTime();
  char text[32];
  // The bookmark is named by the local time as YYYY-MM-DD hh:mm:ss, and each ASCII byte is widened
  // to one UTF-16 unit.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  std::u16string name;
  for (const char* c = text; *c != '\0'; ++c) name += static_cast<char16_t>(*c);
  return PushNamed(m_bookmarks, latitude, longitude, name.c_str());
}

bool jContext::AddRecentPoint(double latitude, double longitude, jPointList& recent,
                              const jUpdatableChart* chart) {
  std::u16string label;
  // With no labeller installed, or one that returns 0, the point gets the dated label instead.
  if (m_pointLabeller == nullptr || m_pointLabeller(latitude, longitude, chart, label) == 0) {
    label = DatedPointLabel();
  }
  return recent.PushRecent(latitude, longitude, label.c_str());
}

int jContext::LoadBookmarks(std::u16string_view path) {
  // All three list files are read and written in the UI code page.
  return LoadPointListFile(path, m_bookmarks, GetUiCodePage());
}

int jContext::LoadRecentPoints(std::u16string_view path) {
  return LoadPointListFile(path, m_recentPoints, GetUiCodePage());
}

int jContext::LoadFavorites(std::u16string_view path) {
  return LoadPointListFile(path, m_favorites, GetUiCodePage());
}

int jContext::SaveBookmarks(std::u16string_view path) {
  return SavePoints(path, m_bookmarks);
}

int jContext::SaveRecentPoints(std::u16string_view path) {
  return SavePoints(path, m_recentPoints);
}

int jContext::SaveFavorites(std::u16string_view path) {
  return SavePoints(path, m_favorites);
}

int jContext::SavePoints(std::u16string_view path, const jPointList& list) {
  // A nonzero result from SavePointListFile counts as saved and returns 1. Otherwise
  // OnFileNotSaved is given the path and 0 is returned.
  if (SavePointListFile(path, list, GetUiCodePage()) != 0) return 1;
  OnFileNotSaved(path);
  return 0;
}
