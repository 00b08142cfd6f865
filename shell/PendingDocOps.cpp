// Document and context operations whose own work is not in yet: one line each.
#include "shell/DocStandIns.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"

namespace shell {

void OrtaviaDoc::LoadMaps() { RunStartupLoadStandIn(*this); }
void OrtaviaDoc::SaveOnClose() { RunCloseWorkStandIn(*this); }
void OrtaviaDoc::PostNotification(std::u16string_view text) { PostNotificationStandIn(text); }
void OrtaviaContext::Paint(DeviceContext dc, const jBox& rect) { Present(dc, rect); }

}  // namespace shell
