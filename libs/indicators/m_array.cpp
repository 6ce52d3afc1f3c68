// m_array.cpp — work-array allocation for the array view.
#include "libs/indicators/m_array.h"
#include "libs/indicators/indicalc4.h"

#include <new>

namespace indicalc {

namespace {
thread_local Idx work_array_limit = -1;
}

void SetWorkArrayLimitForThread(Idx max_floats) { work_array_limit = max_floats; }

int MArray::Allocate(Idx length) {
    if (owned_) return MKT_ALLOCATED_TWICE;
    if (length < 0) length = 0;
    if (work_array_limit >= 0 && length > work_array_limit) return MKT_NO_MEMORY;
    // Zero-filled so that a stage reading below where its previous stage
    // started sees 0 and every result is reproducible.
    float* block = new (std::nothrow) float[static_cast<std::size_t>(length) + 1]();
    if (!block) return MKT_NO_MEMORY;
    block_.reset(block);
    data_ = block;
    length_ = length;
    owned_ = true;
    return MKT_OK;
}

void AllocateOrFail(MArray& work, Idx length) {
    const int rc = work.Allocate(length);
    if (rc != MKT_OK) throw TStageFailure(rc);
}

}  // namespace indicalc
