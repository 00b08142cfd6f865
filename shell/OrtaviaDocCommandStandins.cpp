// Two document commands the start-up load calls, until the document commands exist: the named
// skin menu runs what the application installed (nothing by default) over the settings records,
// and connecting the GPS starts it on the configured port.
#include "engine/core/OASettings.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"
#include "shell/SettingsRecords.h"
#include "ui/screens/MainMenuStandIn.h"

namespace shell {

void OrtaviaDoc::OpenNamedMenu(std::u16string_view name) {
  // The records live for the menu's run: its items show them and hand back what they changed.
  OASettings records;
  BuildSettingsList(*this, records);
  screens::SetMainMenuSettings(&records);
  if (namedMenuRunner) namedMenuRunner(name);
  screens::SetMainMenuSettings(nullptr);
}

void OrtaviaDoc::ConnectGps() {
  if (m_context != nullptr && m_context->GetPortState() == 0) m_context->StartGps();
}

}  // namespace shell
