// An engine context without a screen, for tests: it fills the operations that the screen and
// GPS levels fill in the program. The program folder is platform::ProgramFolder() (tests move
// it with ScopedProgramFolder), and the five locks are recursive locks, as the screen level's
// critical sections are. It also counts how often each lock was taken, so tests can check that
// an operation took the lock it should.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/jContext.h"
#include "tests/support/contexts/HeadlessLocks.h"

namespace testsupport {

class HeadlessContext : public jContext {
 public:
  // Pixels per millimetre of a typical handheld display (about 100 dpi).
  static constexpr double kDefaultPixelsPerMm = 4.0;

  using LockId = HeadlessLocks::LockId;
  static constexpr LockId kMapData = HeadlessLocks::kMapData;
  static constexpr LockId kView = HeadlessLocks::kView;
  static constexpr LockId kTrail = HeadlessLocks::kTrail;
  static constexpr LockId kPositionLog = HeadlessLocks::kPositionLog;
  static constexpr LockId kRoute = HeadlessLocks::kRoute;

  explicit HeadlessContext(double pixelsPerMm = kDefaultPixelsPerMm) : jContext(pixelsPerMm) {}

  std::u16string GetModulePath(std::u16string_view fileName) const override;
  int LockMapData(int flag) override { return Lock(kMapData, flag); }
  int LockView(int flag) override { return Lock(kView, flag); }
  int LockTrail(int flag) override { return Lock(kTrail, flag); }
  int LockPositionLog(int flag) override { return Lock(kPositionLog, flag); }
  int LockRoute(int flag) override { return Lock(kRoute, flag); }

  // How many times lock id was entered, and how deep it is held now.
  int TimesTaken(LockId id) const { return m_locks.TimesTaken(id); }
  int Depth(LockId id) const { return m_locks.Depth(id); }

 private:
  int Lock(LockId id, int flag) { return m_locks.Lock(id, flag); }

  HeadlessLocks m_locks;
};

}  // namespace testsupport
