// guarded.h — runs the body of a series routine so that an exception inside
// it (an index outside an array) answers false like any other failure.
#pragma once
#include <exception>

template <typename F>
bool Guarded(F body) {
    try {
        return body();
    } catch (const std::exception&) {
        return false;
    }
}
