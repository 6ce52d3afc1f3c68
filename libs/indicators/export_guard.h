// export_guard.h — runs one export's computation and turns every failure
// into a result code, so that nothing is thrown across the C boundary.
#pragma once
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/m_array.h"

#include <new>

namespace indicalc {

template <class F>
std::int32_t Guarded(F&& compute) noexcept {
    try {
        return compute();
    } catch (const TBoundsFailure&) {
        return MKT_OUT_OF_BOUNDS;
    } catch (const TStageFailure& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return MKT_NO_MEMORY;
    } catch (...) {
        return MKT_INTERNAL;
    }
}

// Whether every array a call reads or writes was given.
inline bool AllGiven(std::initializer_list<const void*> arrays) {
    for (const void* a : arrays)
        if (!a) return false;
    return true;
}

}  // namespace indicalc
