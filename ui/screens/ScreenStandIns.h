// Stand-ins of the application screens the shell's commands open before those screens exist
// (docs/STANDINS.md): the address search. It has the screen's own
// name, construction and result interface; run, it shows nothing and gives the neutral answer
// (closed, nothing chosen), unless a test or a script installed an answer with Answer(). Every
// run is counted in Runs() and its menu or list name kept in LastName(), so callers can be
// checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jGeoPoint.h"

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

}  // namespace screens
