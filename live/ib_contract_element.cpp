// ib_contract_element.cpp — see ib_contract_element.h.
#include "live/ib_contract_element.h"

#include "core/xml_attr.h"
#include "live/ib_connection.h"

#include <vector>

namespace {

// The period of history an element without one asks for: a day when the
// bar size offers it, else the first period it offers.
std::string DefaultDuration(const std::string& bar_size) {
    std::vector<std::string> offered;
    IBBarsizes().FillDurations(offered, bar_size);
    for (const std::string& d : offered)
        if (d == "1 day" || d == "1 Day") return d;
    return offered.empty() ? std::string("1 day") : offered.front();
}

// A text attribute as written, an empty one included; `def` when missing.
std::string Text(const pugi::xml_node& n, const char* name, const char* def) {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.value() : def;
}

}  // namespace

void WriteBrokerContract(const TBrokerContract& c, pugi::xml_node n) {
    n.append_attribute("duration") = c.duration.c_str();
    n.append_attribute("securityType") = c.security_type.c_str();
    n.append_attribute("expiry") = c.expiry.c_str();
    WriteXmlFloat(n, "strike", c.strike);
    n.append_attribute("right") = c.right.c_str();
    n.append_attribute("multiplier") = c.multiplier.c_str();
    n.append_attribute("exchange") = c.exchange.c_str();
    n.append_attribute("primaryExchange") = c.primary_exchange.c_str();
    n.append_attribute("currency") = c.currency.c_str();
    n.append_attribute("localSymbol") = c.local_symbol.c_str();
    n.append_attribute("includeExpired") = c.include_expired;
    n.append_attribute("whatToShow") = c.what_to_show.c_str();
    n.append_attribute("regularHoursOnly") = c.regular_hours_only;
}

TBrokerContract ReadBrokerContract(const pugi::xml_node& n, const std::string& symbol, const std::string& bar_size) {
    TBrokerContract c;
    c.symbol = symbol;
    c.bar_size = bar_size;
    c.duration = Text(n, "duration", "");
    if (c.duration.empty()) c.duration = DefaultDuration(bar_size);
    // An element that describes its contract is taken as written; an older
    // one is the dialog's stock contract.
    const bool described = n.attribute("securityType");
    c.security_type = Text(n, "securityType", "STK");
    c.expiry = Text(n, "expiry", "");
    c.strike = ReadXmlFloat(n, "strike", 0);
    c.right = Text(n, "right", "");
    c.multiplier = Text(n, "multiplier", "");
    c.exchange = Text(n, "exchange", described ? "" : "SMART");
    c.primary_exchange = Text(n, "primaryExchange", described ? "" : "ISLAND");
    c.currency = Text(n, "currency", described ? "" : "USD");
    c.local_symbol = Text(n, "localSymbol", "");
    c.include_expired = ReadXmlInt(n, "includeExpired", 0);
    c.what_to_show = Text(n, "whatToShow", "MIDPOINT");
    c.regular_hours_only = ReadXmlInt(n, "regularHoursOnly", 0);
    return c;
}
