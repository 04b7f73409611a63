/*
 * Answers kFine unconditionally, without looking at the heap at all.
 */
#include "platform/Heap.h"

namespace rf {

HeapState CheckHeap() { return HeapState::kFine; }

}  // namespace rf
