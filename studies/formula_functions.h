// formula_functions.h — the built-in functions every formula table starts
// with, registered in a fixed order because the longest-name lookup takes the
// first entry in table order.
#pragma once

namespace formula {

class TVariables;

// The plain object the built-ins' routines are bound to; they ignore it.
class TFunctions {};

class TFuncClass {
public:
    virtual ~TFuncClass() = default;
};

// Appends the built-in entries to a new table.
void RegisterBuiltIns(TVariables& table);

}  // namespace formula
