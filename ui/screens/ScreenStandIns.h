// Stand-ins of the application screens the shell's commands open before those screens exist
// (docs/STANDINS.md): the map list, the address search, the bookmarks, the route points, the
// route legend and the main menu's palette. Each has the screen's own name, construction and
// result interface; run, it shows nothing and gives the neutral answer (closed, nothing chosen,
// no rows), unless a test or a script installed an answer with Answer(). Every run is counted
// in Runs() and its menu or list name kept in LastName(), so callers can be checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jGeoPoint.h"

class jPointList;
struct jPointNode;
class jRouter;

namespace platform::fw {
class Window;
}

namespace screens {

// What every stand-in shares: the answer a test or script installed, the runs counted and the
// last menu or list name run.
template <class Dialog>
class StandInRecord {
 public:
  static std::function<int(Dialog&)>& Answer() {
    static std::function<int(Dialog&)> answer;
    return answer;
  }
  static int& Runs() {
    static int runs = 0;
    return runs;
  }
  static std::u16string& LastName() {
    static std::u16string name;
    return name;
  }

 protected:
  // One modal run: the installed answer, else the neutral result.
  static int Run(Dialog& dialog, std::u16string_view name, int neutral) {
    ++Runs();
    LastName() = name;
    return Answer() ? Answer()(dialog) : neutral;
  }
};

// The dialogs' modal results.
inline constexpr int kStandInOk = 1;
inline constexpr int kStandInClosed = 2;

// One entry of the map list: an owner field the screen never reads, the entry's text and its
// check mark (nonzero = ticked).
struct AtlasEntry {
  std::u16string owner;
  const char16_t* text = nullptr;
  uint8_t checked = 0;
};

// The map choice and check-list screen.
class CAtlasDlg : public StandInRecord<CAtlasDlg> {
 public:
  CAtlasDlg(std::u16string_view menuName, platform::fw::Window* parent);
  void SetItems(AtlasEntry* entries, int32_t count, bool singleChoice, bool split);
  // 1 closed by a choice, 2 closed; the stand-in closes.
  int DoModal();
  std::u16string GetSelectedText() const;
  int32_t GetSelectedIndex() const { return m_selected; }

  // What an answer sees and sets.
  const std::u16string& MenuName() const { return m_menuName; }
  AtlasEntry* Entries() const { return m_entries; }
  int32_t Count() const { return m_count; }
  void Select(int32_t index) { m_selected = index; }


 private:
  std::u16string m_menuName;
  AtlasEntry* m_entries = nullptr;
  int32_t m_count = 0;
  int32_t m_selected = 0;
  bool m_single = false;
};

// The address search. GetResult's codes: 0 nothing, 1 show, 2 show all, 3 start, 4 finish,
// 5 bookmark, 6 intermediate point.
class CFullSearch : public StandInRecord<CFullSearch> {
 public:
  CFullSearch() = default;
  void SetFastFind(bool on) { m_fastFind = on; }
  void SetStartScreen(std::u16string_view screen) { m_startScreen = screen; }
  void SetPurpose(std::u16string_view purpose) { m_purpose = purpose; }
  int DoModal();
  int GetResult(jGeoPoint& a, jGeoPoint& b, std::u16string& name) const;

  bool FastFind() const { return m_fastFind; }
  const std::u16string& StartScreen() const { return m_startScreen; }
  const std::u16string& Purpose() const { return m_purpose; }
  // Set by an answer.
  void SetResult(int action, const jGeoPoint& a, const jGeoPoint& b, std::u16string_view name);

  uint8_t directFinish = 0;
  uint8_t recordDestination = 0;


 private:
  bool m_fastFind = false;
  std::u16string m_startScreen;
  std::u16string m_purpose;
  int m_action = 0;
  jGeoPoint m_a;
  jGeoPoint m_b;
  std::u16string m_name;
};

// The bookmarks screen. End codes 377 finish, 378 start, 380 intermediate point, 379 show,
// 400 pick, 401 back, 1 closed.
class CBMarksDlg : public StandInRecord<CBMarksDlg> {
 public:
  CBMarksDlg(jPointList* listHead, uint8_t t9, std::u16string_view menuName,
             std::u16string_view actionMenuName, platform::fw::Window* parent);
  int DoModal();
  jPointNode* GetSelectedBookmark() const { return m_selected; }

  jPointList* ListHead() const { return m_listHead; }
  const std::u16string& MenuName() const { return m_menuName; }
  const std::u16string& ActionMenuName() const { return m_actionMenuName; }
  void Select(jPointNode* node) { m_selected = node; }

  jGeoPoint chosenPosition;
  uint8_t changed = 0;
  int32_t closedByBack = 0;
  uint8_t finishAtOnce = 0;
  uint8_t pickMode = 0;
  uint8_t actionFirst = 0;
  jPointNode* renameNode = nullptr;


 private:
  jPointList* m_listHead;
  std::u16string m_menuName;
  std::u16string m_actionMenuName;
  jPointNode* m_selected = nullptr;
};

// The route legend: rows over the route the current map set's router found.
class CLegendDlg : public StandInRecord<CLegendDlg> {
 public:
  explicit CLegendDlg(platform::fw::Window* parent);
  // 1 when it ran; the stand-in builds no rows.
  int Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish);
  int RowCount() const { return m_rows; }
  int DoModal();
  // 1 and the point when a row was chosen.
  int GetChosenPoint(jGeoPoint& out) const;

  int codePage = 0;
  uint8_t automatic = 0;

  // Set by an answer.
  void SetRows(int rows) { m_rows = rows; }
  void Choose(const jGeoPoint& point) { m_chosen = point; }
  const jGeoPoint* Start() const { return m_hasStart ? &m_start : nullptr; }
  const jGeoPoint* Finish() const { return m_hasFinish ? &m_finish : nullptr; }

  // Called by Build (rows); Answer() by DoModal (result).
  static std::function<int(CLegendDlg&)>& BuildAnswer();

 private:
  int m_rows = 0;
  jGeoPoint m_chosen;
  jGeoPoint m_start;
  jGeoPoint m_finish;
  bool m_hasStart = false;
  bool m_hasFinish = false;
};

// The route points screen over the current route, in the interface code page.
void ShowRoutePointsDialog(int codePage);
int& RoutePointsDialogRuns();

// Re-applies the day or night palette to the main menu.
void ApplyMenuPalette(bool night);
// The palettes applied, oldest first (tests).
std::vector<bool>& AppliedMenuPalettes();

}  // namespace screens
