// Stand-in of the saved routes screen until it is built (docs/STANDINS.md): `CRouteDlg` with
// the screen's constructor and results, which ends with Cancel at once (or with what a test
// answers), and `ShowRoutesDialog`, which runs it and changes nothing.
#pragma once

#include <cstdint>
#include <functional>

class jRouteList;
struct jPointNode;

namespace screens {

class CRouteDlg {
 public:
  // parent: none in the program.
  explicit CRouteDlg(void* parent = nullptr);

  // The saved-routes list's first-group pointer.
  void SetListHead(jRouteList** head) { m_head = head; }
  // 1 OK, 2 Cancel.
  int DoModal();
  // 0, or 1 load the chosen group with fitting, 2 mark the chosen point, 3 load without fitting.
  int32_t EndCode() const { return m_endCode; }
  jRouteList* ChosenGroup() const { return m_chosenGroup; }
  jPointNode* ChosenPoint() const { return m_chosenPoint; }
  bool Changed() const { return m_changed != 0; }

 private:
  jRouteList** m_head = nullptr;
  int32_t m_endCode = 0;
  jRouteList* m_chosenGroup = nullptr;
  jPointNode* m_chosenPoint = nullptr;
  uint8_t m_changed = 0;
};

// What the stand-in screen answers instead of Cancel (tests); empty: Cancel.
std::function<int(CRouteDlg&)>& RouteDlgAnswer();
// How many times the saved routes screen was run.
int RouteDlgRuns();

// The saved routes screen in the interface code page.
void ShowRoutesDialog(int codePage);

}  // namespace screens
