// The named command "s_buttons": the hardware-key page over the document's key lists and its
// game-input state, outside full screen while it is shown; then the whole-settings save and a
// redraw of the map.
#pragma once

namespace shell {

class OrtaviaDoc;

// The page's result (1 OK, 2 closed otherwise, -1 when it could not be shown).
int OpenHardwareKeysSettings(OrtaviaDoc& doc);

}  // namespace shell
