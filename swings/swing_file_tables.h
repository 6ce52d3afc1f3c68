// swing_file_tables.h — the rows the swing file dialogs list: swing files of
// a chart, saved histograms of a chart and report type, portfolios and the
// data files of a portfolio, each read in one read transaction from the data
// folder's tables; and the deletion of one swing file with its pivots.
// Reading never changes a table; a missing or damaged table raises
// ETableError naming the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One listed row: its key, its name, the number it is filtered by (a swing
// file's or histogram's chart, a data file's portfolio) and a type letter.
struct TNamedRow {
    int32_t key = 0;
    std::string name;
    int32_t owner = 0;
    char type = '\0';
};

// The rows of a table whose integer columns equal the given values, in the
// table's order or by name (then key). The key, name, owner and type columns
// are named; an empty type column reads no type.
struct TNamedRowQuery {
    std::string table;
    std::string key_column;
    std::string owner_column;
    std::string type_column;
    std::vector<std::pair<std::string, int64_t>> filters;
    bool by_name = false;
};
std::vector<TNamedRow> ReadNamedRows(const std::filesystem::path& db_folder, const TNamedRowQuery& query);
// The declared size of the table's Name column (0 when unsized).
int NameFieldSize(const std::filesystem::path& db_folder, const std::string& table);

// The swing files of a chart ("Swings.cds": SwingsNo, Name, ChartNo, Type)
// in the table's order.
std::vector<TNamedRow> ReadSwingFiles(const std::filesystem::path& db_folder, int32_t chart_no);
// The portfolios ("Portfols.cds") and the data files of one ("Charts.cds"),
// in the tables' order.
std::vector<TNamedRow> ReadPortfolios(const std::filesystem::path& db_folder);
std::vector<TNamedRow> ReadDataFiles(const std::filesystem::path& db_folder, int32_t portfolio_no);

// Deletes a swing file's pivots and its row in one transaction: a failure
// leaves both. Raises ETableError naming the file.
void DeleteSwingFile(const std::filesystem::path& db_folder, int32_t swings_no);

// The first row whose name starts with `text` without regard to case.
std::optional<size_t> FindRowStartingWith(const std::vector<TNamedRow>& rows, const std::string& text);
