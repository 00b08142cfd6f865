// Map files that change under the running program. A map file may be cut short, copied over or
// taken away with its card while its map is open; its charts' bytes are the program's own once
// read, but nothing more may be read from the file as the map knew it. Each map pass looks at
// the open maps' files first (two system calls a map) and closes a changed one as a removed
// card closes its maps: every chart of it unloaded, no map current when it was, and the user
// told "No access to ..." (jDrawContext::OnMapFileLost).
#pragma once

class jDrawContext;

// Closes the maps of the table whose files changed since they were opened: their charts are
// unloaded (the base chart too, and with it the route), their archives closed to be opened
// again from the file as it is when a chart is next read, and a current, chosen or further map
// among them is no longer one. Each is logged and handed to OnMapFileLost. The caller holds
// LockMapData. The number of maps closed.
int CloseChangedMapFiles(jDrawContext& context);
