/*
 * Loading ignores the document and returns S_OK; clearing does nothing.
 */
#include "ui/toolkit/T9CharMap.h"

#include "ui/toolkit/SkinStatus.h"

namespace toolkit {

int32_t LoadT9CharMap(CTinyXMLDocument& /*document*/) { return S_OK; }

void ClearT9CharMap() {}

}  // namespace toolkit
