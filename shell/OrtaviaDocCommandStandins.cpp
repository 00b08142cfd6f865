// Two document commands the start-up load calls, until the document commands exist: the named
// skin menu runs what the application installed (nothing by default), and connecting the GPS
// starts it on the configured port.
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"

namespace shell {

void OrtaviaDoc::OpenNamedMenu(std::u16string_view name) {
  if (namedMenuRunner) namedMenuRunner(name);
}

void OrtaviaDoc::ConnectGps() {
  if (m_context != nullptr && m_context->GetPortState() == 0) m_context->StartGps();
}

}  // namespace shell
