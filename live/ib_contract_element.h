// ib_contract_element.h — a broker chart's contract in its pane's "chartbox"
// element. The pane writes the symbol ("symbol") and the bar size
// ("interval") itself; these attributes carry the rest of what the chart was
// asked for, so that a workspace opened again asks the workstation for the
// same history. An element without them (written before they were kept)
// reads as the contract dialog's stock: SMART, ISLAND, USD, midpoints.
#pragma once
#include <pugixml.hpp>

#include <string>

class TBrokerContract;

void WriteBrokerContract(const TBrokerContract& contract, pugi::xml_node chartbox);
// The contract of `chartbox`; `symbol` and `bar_size` are the pane's own.
TBrokerContract ReadBrokerContract(const pugi::xml_node& chartbox, const std::string& symbol,
                                   const std::string& bar_size);
