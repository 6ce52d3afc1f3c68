// symbol_info_service.cpp — the program-wide symbol-information service.
#include "core/symbol_info_service.h"

namespace {
// Shares one unowned pointer among all callers; its owner must reset it before destroying the
// service.
ISymbolInfoService* g_service = nullptr;
}

ISymbolInfoService* SymbolInfoService() { return g_service; }
void SetSymbolInfoService(ISymbolInfoService* service) { g_service = service; }
