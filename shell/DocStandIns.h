// Stand-ins of the document's start-up load, close work, notifications and named menus until
// their own work lands (docs/STANDINS.md). The start-up load opens the program folder's first
// map when the command line named none and shows the start menu while the starter thread draws
// the first frame; the close work joins that thread, stops the GPS and writes the close
// settings, once; a notification is printed on stderr; a named menu is the main-menu stand-in.
#pragma once

#include <string>

namespace shell {

class OrtaviaDoc;

void RunStartupLoadStandIn(OrtaviaDoc& doc);
void RunCloseWorkStandIn(OrtaviaDoc& doc);
void PostNotificationStandIn(std::u16string_view text);

}  // namespace shell
