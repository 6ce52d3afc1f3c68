// swing_file_tables.cpp — see swing_file_tables.h.
#include "swings/swing_file_tables.h"

#include "core/qv_table.h"
#include "core/swings_rec.h"

#include <cctype>

namespace fs = std::filesystem;

// The statement gives the columns the fixed aliases k, n, o and t, so one read loop serves
// whichever table and columns the query names. The name column is "Name" for every table.
std::vector<TNamedRow> ReadNamedRows(const fs::path& db_folder, const TNamedRowQuery& query) {
    TTableDb db(db_folder, {query.table});
    const TTableRef& t = db.Table(query.table);
    // Column names come from the table's own schema (quoted); values are bound.
    std::string sql = "SELECT " + t.Col(query.key_column) + " AS k, " + t.Col("Name") + " AS n, " +
                      t.Col(query.owner_column) + " AS o";
    if (!query.type_column.empty()) sql += ", " + t.Col(query.type_column) + " AS t";
    sql += " FROM " + t.Q();
    // The first filter opens with WHERE and the later ones with AND. Placeholders count from 1, so
    // filters[0] is ?1, the number Bind gets below.
    for (size_t i = 0; i < query.filters.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + t.Col(query.filters[i].first) + " = ?" + std::to_string(i + 1);
    // Names that differ only in case compare equal, so the key breaks the tie and keeps their
    // order steady.
    sql += query.by_name ? " ORDER BY n COLLATE NOCASE, k" : " ORDER BY rowid";
    TTableTransaction tx(db, TTableTransaction::Read);
    std::vector<TNamedRow> rows;
    {
        // The inner block ends the statement's life before the commit, so no open read is left
        // when the transaction closes.
        TStatement st = db.Prepare(t, sql);
        for (size_t i = 0; i < query.filters.size(); ++i) st.Bind(static_cast<int>(i + 1), query.filters[i].second);
        while (st.Step()) {
            TNamedRow row;
            row.key = st.Key("k");
            row.name = st.Text("n");
            row.owner = static_cast<int32_t>(st.Int("o"));
            // Column t exists only when a type column was named; otherwise the row keeps its '\0'.
            if (!query.type_column.empty()) row.type = st.Char("t");
            rows.push_back(std::move(row));
        }
    }
    tx.Commit();
    return rows;
}

int NameFieldSize(const fs::path& db_folder, const std::string& table) {
    TTableDb db(db_folder, {table});
    return db.Table(table).Column("Name").size;
}

std::vector<TNamedRow> ReadSwingFiles(const fs::path& db_folder, int32_t chart_no) {
    return ReadNamedRows(db_folder, {"Swings", "SwingsNo", "ChartNo", "Type", {{"ChartNo", chart_no}}, false});
}

// Portfolios have no owner, so the key column is read a second time to fill that place.
std::vector<TNamedRow> ReadPortfolios(const fs::path& db_folder) {
    return ReadNamedRows(db_folder, {"Portfols", "PortfolioNo", "PortfolioNo", "", {}, false});
}

std::vector<TNamedRow> ReadDataFiles(const fs::path& db_folder, int32_t portfolio_no) {
    return ReadNamedRows(db_folder,
                         {"Charts", "ChartNo", "PortfolioNo", "", {{"PortfolioNo", portfolio_no}}, false});
}

void DeleteSwingFile(const fs::path& db_folder, int32_t swings_no) {
    TSwingsRec set = TSwingsRec::CreateByKey(db_folder, swings_no);
    set.Delete(db_folder);
}

std::optional<size_t> FindRowStartingWith(const std::vector<TNamedRow>& rows, const std::string& text) {
    // An empty text would match the first row whatever its name, so it finds nothing instead.
    if (text.empty()) return std::nullopt;
    // std::tolower is undefined for negative values, hence the step through unsigned char for
    // letters beyond ASCII.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& name = rows[i].name;
        // A shorter name cannot match, and skipping it keeps name[k] in range below.
        if (name.size() < text.size()) continue;
        bool match = true;
        for (size_t k = 0; k < text.size() && match; ++k) match = lower(name[k]) == lower(text[k]);
        if (match) return i;
    }
    return std::nullopt;
}
