// The shell's document over its context, as the shell's tests make them: a fresh program folder
// and Settings key, the debug output kept quiet. Context may be a test's subclass of the
// program's context. Header-only: the support library does not link the shell.
#pragma once

#include <memory>

#include "platform/files/SettingsStore.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"

namespace testsupport {

template <class Context = shell::OrtaviaContext>
struct ShellDocument {
  QuietDebugOutput quiet;
  ScopedProgramFolder folder;
  TempProfile profile;
  std::unique_ptr<platform::SettingsStore> store = profile.Open();
  Context context{nullptr, *store};
  shell::OrtaviaDoc doc{*store, &context};

  // Ends the traffic worker, as the program's close does before its views go: the worker asks
  // the context's host for redraws from its own thread, and a test's view takes its host along.
  void StopWorkers() { doc.TrafficWorker().Stop(); }
};

}  // namespace testsupport
