// The state of the process heap, as a heap check reports it. glibc offers no heap walk, so the
// check reports a sound heap.
#pragma once

namespace rf {

enum class HeapState {
    kFine,      // the heap is sound
    kEmpty,     // the heap holds nothing
    kBadBegin,  // the start of the heap is damaged
    kBadNode,   // a block of the heap is damaged
    kUnknown,   // any other answer of the check
};

HeapState CheckHeap();

}  // namespace rf
