// quote_list.cpp — see quote_list.h.
#include "live/quote_list.h"

#include "core/damaged_file.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "core/xml_attr.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// A file that did not read goes aside whole before it is written over; false
// (the refusal in `error`) when no copy of it can be kept.
bool KeepUnreadableQuoteFile(const std::string& path, std::string* error) {
    // When the copy is refused, the caller has to give up its save, because writing would destroy
    // the only data left of the old file.
    const TDamagedCopy kept = KeepDamagedFile(path, "quote list");
    if (!kept.may_replace && error) *error = kept.refusal;
    return kept.may_replace;
}
}  // namespace

// ---- TQuoteRecord ----

TQuoteRecord::TQuoteRecord(TQuoteRecordList& owner, std::string symbol, bool ask_to_connect)
    : owner_(owner), symbol_(std::move(symbol)) {
    // The listener list receives the record while it is still being constructed. `owner_` and
    // `symbol_` are set by then, so GetSymbol and Notify already work, but `listener_` is null
    // until Subscribe returns.
    if (TListenerList* listeners = GlobalListenerList()) {
        listener_ = listeners->Subscribe(*this, ask_to_connect);
        // Taken once, at subscription, and not updated here afterwards; LoadFromFile uses it to
        // decide whether to go on asking.
        listening_ = listener_ && listener_->Active();
    }
}

TQuoteRecord::~TQuoteRecord() {
    // The list may have gone before the record when the program ends.
    if (listener_)
        if (TListenerList* listeners = GlobalListenerList()) listeners->Unsubscribe(*this);
}

void TQuoteRecord::Notify() {
    // The handler is called through a reference to the list's own function object, so it must not
    // replace itself with SetUpdateHandler while it runs.
    if (const auto& handler = owner_.UpdateHandler()) handler(*this);
}

std::string TQuoteRecord::GetQuoteField(int code) const {
    // Answered before the listener is looked at, so a row shows its symbol even without live data;
    // the other fields are then empty.
    if (code == kQuoteSymbol) return symbol_;
    if (!listener_) return {};
    if (code == kQuoteTitle) return listener_->GetTitle();
    return listener_->GetQuoteField(code);
}

// ---- TQuoteRecordList ----

TQuoteRecordList::TQuoteRecordList(std::string path)
    : path_(path.empty() ? GetAlertsFolder() + "/quotes.qv" : std::move(path)) {}

// The records are freed here and not by the members' own destruction, which would destroy
// `on_update_` before `records_`. A notification sent while a record unsubscribes still finds a
// whole handler.
TQuoteRecordList::~TQuoteRecordList() { Clear(); }

TQuoteRecord* TQuoteRecordList::AddSymbol(const std::string& symbol, bool ask_to_connect) {
    // The record subscribes in its constructor, before it is in the list: a handler called at that
    // moment gets -1 from IndexOf. The returned pointer stays valid as the vector grows, until
    // RemoveRecord or Clear frees the record.
    records_.push_back(std::make_unique<TQuoteRecord>(*this, symbol, ask_to_connect));
    return records_.back().get();
}

int TQuoteRecordList::IndexOf(const TQuoteRecord* record) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].get() == record) return static_cast<int>(i);
    return -1;
}

void TQuoteRecordList::RemoveRecord(TQuoteRecord* record) {
    const int i = IndexOf(record);
    // A null pointer or a record that is not in this list is ignored.
    if (i < 0) return;
    // Out of the list before it is freed: its unsubscription may notify.
    std::unique_ptr<TQuoteRecord> gone = std::move(records_[static_cast<std::size_t>(i)]);
    records_.erase(records_.begin() + i);
}

TQuoteRecord* TQuoteRecordList::GetRecord(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return records_[static_cast<std::size_t>(index)].get();
}

void TQuoteRecordList::Clear() {
    while (!records_.empty()) {
        std::unique_ptr<TQuoteRecord> last = std::move(records_.back());
        // Popped before `last` is freed at the end of the loop body, so a notification during
        // unsubscription no longer finds the record in the list.
        records_.pop_back();
    }
}

bool TQuoteRecordList::LoadFromFile() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return true;
    pugi::xml_document doc;
    std::string problem;
    const bool parsed = LoadXmlFile(doc, path_, &problem);
    // An empty node stands for both failures, a file that did not parse and one without the
    // expected elements, so they share the branch below. Only the second needs its own text in
    // `problem`.
    const pugi::xml_node quotes = parsed ? doc.child("QV6").child("quotes") : pugi::xml_node();
    if (!quotes) {
        if (parsed) problem = "there is no \"quotes\" element in a \"QV6\" root";
        CurrentPrompt().ShowMessage("error in \"" + path_ + "\": " + problem, "");
        // Makes the next SaveToFile set the unread file aside first.
        keep_backup_before_save_ = true;
        return false;
    }
    bool ask_to_connect = true;
    for (pugi::xml_node node = quotes.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const std::string symbol = ReadXmlString(node, "symbol", "");
        // A row without a symbol would follow nobody's quotes.
        if (Trim(symbol).empty()) continue;
        const TQuoteRecord* record = AddSymbol(symbol, ask_to_connect);
        // One row that ends up not listening stops the question for the rows after it. If the
        // first of three symbols does not listen, the other two are added without asking.
        if (!record->Listening()) ask_to_connect = false;
    }
    return true;
}

bool TQuoteRecordList::SaveToFile(std::string* error) {
    if (keep_backup_before_save_) {
        if (!KeepUnreadableQuoteFile(path_, error)) return false;
        // Cleared only once the copy is kept, so after a refusal the next save tries again.
        keep_backup_before_save_ = false;
    }
    std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV6");
    root.append_attribute("version") = "6.01";
    pugi::xml_node quotes = root.append_child("quotes");
    for (const auto& record : records_)
        quotes.append_child("quote").append_attribute("symbol") = record->GetSymbol().c_str();
    return SaveXmlDocument(*doc, path_, error);
}

// ---- the columns ----

namespace {

struct QuoteFieldName {
    int code;
    const char* caption;
};
// Searched by code, so the order of the rows does not matter. A code without a row here has an
// empty caption.
constexpr QuoteFieldName kQuoteFieldNames[] = {
    {kQuoteTitle, "Title"},         {kQuoteSymbol, "Symbol"},
    {kQuoteTick, "Tick"},           {kQuoteOpen, "Open"},
    {kQuoteHigh, "High"},           {kQuoteLow, "Low"},
    {kQuoteLast, "Last"},           {kQuoteYesterdayClose, "Yesterday's Close"},
    {kQuoteBid, "Bid"},             {kQuoteAsk, "Ask"},
    {kQuoteVolume, "Volume"},       {kQuoteOpenInterest, "Open Interest"},
    {kQuoteTradeSize, "Trade Size"}, {kQuoteBidSize, "Bid Size"},
    {kQuoteAskSize, "Ask Size"},    {kQuoteTradeTime, "Trade Time"},
    {kQuoteNet, "Net"},             {kQuoteNetPercent, "Net Percent"},
    {kQuoteSettle, "Settle"},
};

// Far wider than any screen; keeps a stored width from sizing the grid absurdly.
constexpr int kQuoteColumnWidestWidth = 2000;

}  // namespace

std::string QuoteFieldCaption(int code) {
    for (const auto& f : kQuoteFieldNames)
        if (f.code == code) return f.caption;
    return {};
}

void TQuoteColumns::SetDefaults() {
    columns_.fill(TQuoteColumn{});
    // The place in this array is the column number, so the symbol has to come first. The loop's
    // bound must match the number of entries.
    const int defaults[] = {kQuoteSymbol, kQuoteLast, kQuoteOpen, kQuoteHigh, kQuoteLow, kQuoteNet};
    for (int i = 0; i < 6; ++i) {
        columns_[static_cast<std::size_t>(i)].type = defaults[i];
        columns_[static_cast<std::size_t>(i)].header = QuoteFieldCaption(defaults[i]);
    }
}

bool TQuoteColumns::Insert(int position, int code, const std::string& header) {
    if (position < 1 || position >= kQuoteColumnCount) return false;
    int given_up = -1;
    // Searches from the right and stops before column 0, which is never given up.
    for (int i = kQuoteColumnCount - 1; i >= 1; --i)
        if ((*this)[i].type < 0) {
            given_up = i;
            break;
        }
    if (given_up < 0) return false;
    auto first = columns_.begin();
    int at = position;
    if (given_up >= position) {
        // Brings the untyped column to `position` and shifts those between one to the right. With
        // position 2 and column 6 given up, columns 2 to 5 become 3 to 6.
        std::rotate(first + position, first + given_up, first + given_up + 1);
    } else {
        // The columns between close up leftwards: the new one still follows
        // the column it was added after.
        std::rotate(first + given_up, first + given_up + 1, first + position);
        // With column 3 given up and position 6, columns 4 and 5 become 3 and 4, and the new one
        // lands at 5, directly behind the former column 5.
        at = position - 1;
    }
    // All fields are set because the reused column may still carry an old header and width.
    TQuoteColumn& c = (*this)[at];
    c.type = code;
    c.header = header;
    c.width = kQuoteColumnDefaultWidth;
    return true;
}

void TQuoteColumns::Delete(int position) {
    if (position < 1 || position >= kQuoteColumnCount) return;
    auto first = columns_.begin();
    // Carries the removed column to the last place, where the next line overwrites it with an
    // untyped one.
    std::rotate(first + position, first + position + 1, columns_.end());
    columns_.back() = TQuoteColumn{};
}

void TQuoteColumns::Move(int from, int to) {
    if (from < 1 || to < 1 || from >= kQuoteColumnCount || to >= kQuoteColumnCount || from == to) return;
    auto first = columns_.begin();
    // Moving 2 to 5 shifts columns 3 to 5 one left; moving 5 to 2 shifts columns 2 to 4 one right.
    // Columns outside that range stay put.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

bool TQuoteColumns::Load(const std::string& path) {
    // Set before anything is read, so the early returns leave a complete layout.
    SetDefaults();
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    pugi::xml_document doc;
    const pugi::xml_node columns =
        doc.load_file(path.c_str()) ? doc.child("quoteGrid").child("columns") : pugi::xml_node();
    if (!columns) {
        Log().LogWarning("The Quote grid layout \"" + path + "\" does not read; the default columns are shown");
        keep_backup_before_save_ = true;
        return false;
    }
    int i = 0;
    for (pugi::xml_node node = columns.first_child(); node && i < kQuoteColumnCount; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        TQuoteColumn& c = (*this)[i];
        // Any negative type becomes -1, the single value for an untyped column.
        c.type = std::max(-1, ReadXmlInt(node, "columnType", -1));
        c.header = ReadXmlString(node, "columnHeader", "");
        const int width = ReadXmlInt(node, "columnWidth", kQuoteColumnDefaultWidth);
        // A negative width falls back to 64 and 5000 is cut to 2000, while 0 is kept.
        c.width = width < 0 ? kQuoteColumnDefaultWidth : std::min(width, kQuoteColumnWidestWidth);
        ++i;
    }
    // Column 0 holds the rows' symbols whatever a file says.
    columns_[0].type = kQuoteSymbol;
    return true;
}

bool TQuoteColumns::Save(const std::string& path, std::string* error) {
    if (keep_backup_before_save_) {
        if (!KeepUnreadableQuoteFile(path, error)) return false;
        keep_backup_before_save_ = false;
    }
    std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
    pugi::xml_node columns = doc->append_child("quoteGrid").append_child("columns");
    for (const TQuoteColumn& c : columns_) {
        // Untyped columns leave no gap in the file: with only 0, 1 and 3 typed, column 3 is read
        // back as column 2.
        if (c.type < 0) continue;
        pugi::xml_node node = columns.append_child("column");
        node.append_attribute("columnType") = c.type;
        node.append_attribute("columnHeader") = c.header.c_str();
        node.append_attribute("columnWidth") = c.width;
    }
    return SaveXmlDocument(*doc, path, error);
}

// ---- cells ----

namespace {

constexpr int32_t kQuoteColorBlack = 0x000000;
constexpr int32_t kQuoteColorSilver = 0xC0C0C0;
// Red is the lowest byte in this colour format, so 0x0000FF is red and not blue.
constexpr int32_t kQuoteColorRed = 0x0000FF;
constexpr int32_t kQuoteColorLime = 0x00FF00;
constexpr int32_t kQuoteColorWhite = 0xFFFFFF;
constexpr int32_t kQuoteColorSymbol = 0xE8FFFF;   // pale yellow: blue E8, green and red FF

}  // namespace

TQuoteCellStyle QuoteCellStyle(int code, const std::string& text, bool listening) {
    TQuoteCellStyle s;
    s.right_aligned = code == kQuoteTick;
    if (code == kQuoteSymbol) {
        s.background = kQuoteColorSymbol;
        s.text = listening ? kQuoteColorBlack : kQuoteColorSilver;
    } else if (code == kQuoteNet || code == kQuoteNetPercent) {
        double value = 0;
        try {
            // "-1.5" turns the cell red and "2" lime. Text on which the conversion throws counts
            // as 0 and leaves it white.
            value = StrToFloatAnySep(Trim(text));
        } catch (const std::exception&) {
            value = 0;
        }
        s.background = value < 0 ? kQuoteColorRed : (value > 0 ? kQuoteColorLime : kQuoteColorWhite);
    }
    return s;
}

bool QuoteCellBefore(const std::string& a, const std::string& b, bool ascending) {
    const std::string ta = Trim(a), tb = Trim(b);
    // Equal texts must give false both ways round, as a sort needs a strict order. This also
    // covers two blanks.
    if (ta == tb) return false;
    // If only `b` is blank, `a` goes first; if only `a` is blank, it does not. The direction is
    // not consulted, which keeps blanks at the end.
    if (ta.empty() || tb.empty()) return tb.empty();
    // "Greater" when the first text is below the second: ascending is Z to A.
    return ascending ? ta > tb : ta < tb;
}

// " es " becomes "ES". Text of blanks only becomes empty, the kind of symbol LoadFromFile skips.
std::string NormalizeQuoteSymbol(const std::string& text) { return UpperCase(Trim(text)); }
