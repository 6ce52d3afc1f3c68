#include "studies/formula_functions.h"
#include "studies/formula_table.h"
namespace formula {
void RegisterBuiltIns(TVariables&) {}
}
