#include "engine/draw/jRouteServices.h"

#include "engine/draw/jDrawContext.h"

int ApplyJamSpeeds(jDrawContext& /*context*/, int32_t /*count*/, const int32_t* /*roads*/,
                   const int32_t* /*forward*/, const int32_t* /*backward*/) {
  return 0;
}

void ReloadRoute(jDrawContext& context, int /*flag*/) { context.UndoJamSpeeds(); }

int CalcRoute(jDrawContext& /*context*/, int /*flag*/) { return 0; }
