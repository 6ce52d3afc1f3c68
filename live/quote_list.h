// quote_list.h — the watch list of symbols with live quotes, and the column
// layout of the Quotes window. Each symbol is a responder of the listener
// list, so it hears the same live data as live charts and alerts. The list
// is kept in quotes.qv and the columns in QuoteGrid.qv, both in the alerts
// folder. A file that does not read is kept as "<name>.bak" before the first
// save over it, so a damaged list is never replaced by nothing unseen; both
// files are written beside the old one and renamed into place.
#pragma once
#include "live/listeners.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQuoteRecordList;

class TQuoteRecord : public TResponder {
public:
    // Subscribes to the global listener list (none: no live data).
    TQuoteRecord(TQuoteRecordList& owner, std::string symbol, bool ask_to_connect);
    // Unsubscribes.
    ~TQuoteRecord() override;
    TQuoteRecord(const TQuoteRecord&) = delete;
    TQuoteRecord& operator=(const TQuoteRecord&) = delete;

    // Tells the list's update handler, when one is set.
    void Notify() override;
    std::string GetSymbol() const override { return symbol_; }
    // 32 the listener's title, 33 the symbol, others the listener's field.
    std::string GetQuoteField(int code) const;
    // Whether the listener's request was in place when the record subscribed.
    bool Listening() const { return listening_; }
    TListener* Listener() const { return listener_; }
    TQuoteRecordList& Owner() const { return owner_; }

private:
    TQuoteRecordList& owner_;
    std::string symbol_;
    TListener* listener_ = nullptr;
    bool listening_ = false;
};

class TQuoteRecordList {
public:
    // Bound to `path` (the alerts folder's quotes.qv when empty); not read.
    explicit TQuoteRecordList(std::string path = {});
    ~TQuoteRecordList();
    TQuoteRecordList(const TQuoteRecordList&) = delete;
    TQuoteRecordList& operator=(const TQuoteRecordList&) = delete;

    // A new record at the end, subscribed.
    TQuoteRecord* AddSymbol(const std::string& symbol, bool ask_to_connect = true);
    // Removes and frees it (which unsubscribes it).
    void RemoveRecord(TQuoteRecord* record);
    // Null for an index out of range.
    TQuoteRecord* GetRecord(int index) const;
    int Count() const { return static_cast<int>(records_.size()); }
    int IndexOf(const TQuoteRecord* record) const;
    // Frees every record, last to first.
    void Clear();

    // Nothing when the file is missing. A file that does not read as a quote
    // list shows "error in \"<path>\"" and leaves the list empty; it is kept
    // as "quotes.qv.bak" before the next save. The user is asked to connect
    // the feed at most once per load. False when the file did not read.
    bool LoadFromFile();
    // The whole list in list order; false when it could not be written.
    // False, with the system's reason in `error`, when the file was not written.
    bool SaveToFile(std::string* error = nullptr);
    const std::string& Path() const { return path_; }

    // The Quotes window's row update; none until a window binds itself.
    void SetUpdateHandler(std::function<void(TQuoteRecord&)> handler) { on_update_ = std::move(handler); }
    const std::function<void(TQuoteRecord&)>& UpdateHandler() const { return on_update_; }
    // Expires when the list goes (a window may outlive the main window's list).
    std::weak_ptr<void> Alive() const { return alive_; }

private:
    std::string path_;
    std::vector<std::unique_ptr<TQuoteRecord>> records_;
    std::function<void(TQuoteRecord&)> on_update_;
    bool keep_backup_before_save_ = false;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// ---- the Quotes window's columns ----

inline constexpr int kQuoteColumnCount = 50;
inline constexpr int kQuoteColumnDefaultWidth = 64;

struct TQuoteColumn {
    int type = -1;   // a quote field code, -1 untyped
    std::string header;
    int width = kQuoteColumnDefaultWidth;
};

// The caption of a quote field code ("Symbol" for 33); empty for others.
std::string QuoteFieldCaption(int code);

// The 50 columns; column 0 is always the symbol column.
class TQuoteColumns {
public:
    TQuoteColumns() { SetDefaults(); }

    // Every type -1, then Symbol, Last, Open, High, Low and Net.
    void SetDefaults();
    const TQuoteColumn& operator[](int i) const { return columns_[static_cast<std::size_t>(i)]; }
    TQuoteColumn& operator[](int i) { return columns_[static_cast<std::size_t>(i)]; }

    // Gives up the rightmost untyped column of 1..49 and inserts a column of
    // that code at `position` (1..49), moving the following columns right.
    // False when every column is typed.
    bool Insert(int position, int code, const std::string& header);
    // Removes column `position` (1..49), moving the following ones left; the
    // last becomes untyped.
    void Delete(int position);
    // Moves column `from` to `to` (both 1..49).
    void Move(int from, int to);

    // Reads QuoteGrid.qv over the defaults; a missing file, or one that does
    // not read, leaves the defaults (false for one that does not read).
    bool Load(const std::string& path);
    // Every typed column; false when the file could not be written.
    bool Save(const std::string& path, std::string* error = nullptr);

private:
    std::array<TQuoteColumn, kQuoteColumnCount> columns_;
    bool keep_backup_before_save_ = false;
};

// ---- how a cell of the Quotes window looks ----

struct TQuoteCellStyle {
    int32_t background = -1;   // Windows colour 0x00BBGGRR; -1 the grid's own
    int32_t text = 0;          // Windows colour
    bool right_aligned = false;
};
// The symbol column pale yellow (black text while listening, silver when
// not); Net and Net Percent red below 0, lime above, white at 0 or for
// text that is not a number; Tick right-aligned.
TQuoteCellStyle QuoteCellStyle(int code, const std::string& text, bool listening);

// The sort order of the Title and Symbol columns: blanks last in both
// directions; otherwise the ascending direction runs from Z to A. True when
// `a` goes before `b`.
bool QuoteCellBefore(const std::string& a, const std::string& b, bool ascending);
// Whether clicking the header sorts by a column of this code.
inline bool QuoteColumnSorts(int code) { return code == kQuoteTitle || code == kQuoteSymbol; }

// A symbol as typed: trimmed and upper-cased.
std::string NormalizeQuoteSymbol(const std::string& text);

