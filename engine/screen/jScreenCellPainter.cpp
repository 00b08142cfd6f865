#include "engine/screen/jScreenCellPainter.h"

void jScreenCellPainter::BeginCell(DeviceContext /*dc*/, int32_t /*left*/, int32_t /*top*/,
                                   int32_t /*right*/, int32_t /*bottom*/) {}

void jScreenCellPainter::EndCell(DeviceContext /*dc*/, int32_t /*left*/, int32_t /*top*/,
                                 int32_t /*right*/, int32_t /*bottom*/) {}
