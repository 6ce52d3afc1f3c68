// table_restructure.h — bringing tables carried over from a previous
// installation to today's field sizes: a text field declared narrower is
// widened, a missing field is added. Each change is made in one transaction
// after a consistent backup copy of the table (SQLite's backup) in
// db/ResturctureBackup, so a failure leaves the table as it was; the rows,
// their order and the column order never change.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

enum class TRestructureResult { kChanged, kUnchanged, kFailed };

// Messages for the user are added to `messages`; nothing is shown here.
// `table` is the file name in the data folder ("charts.cds"), matched
// without regard to case, as are field names.
TRestructureResult WidenTableField(const std::filesystem::path& db_folder, const std::string& table,
                                   const std::string& field, int size, std::vector<std::string>& messages);
// Adds `field` (stored in upper case) of the declared `type`, not required,
// with `value` in every row.
TRestructureResult AddTableField(const std::filesystem::path& db_folder, const std::string& table,
                                 const std::string& field, const std::string& type, int value,
                                 std::vector<std::string>& messages);
// Copies the table's file into db_folder/ResturctureBackup under its own
// name, replacing an earlier copy only when the new one is complete.
bool BackupTable(const std::filesystem::path& table_file, const std::string& table,
                 std::vector<std::string>& messages);

// The fields the restructuring adds to the tables of older installations,
// which may therefore lack them: table name (without ".cds"), field,
// declared type and the value every row gets.
struct TAddedTableField {
    const char* table;
    const char* field;
    const char* type;
    int value;
};
inline constexpr TAddedTableField kAddedTableFields[] = {{"SymbolGroups", "All_Day", "BOOLEAN", 0}};

// The five changes of today's tables, in order; a failed or missing table
// is reported and the next change still runs.
void RestructureTables(const std::filesystem::path& db_folder, std::vector<std::string>& messages);

// The declaration `create_sql` with the text size of `column` set to `size`;
// unchanged when the column has no size.
std::string WithColumnSize(const std::string& create_sql, const std::string& column, int size);

// Tests only: called inside each change's transaction, before it commits;
// an exception thrown from it fails the change.
void SetRestructureFaultHook(std::function<void(const std::string& table)> hook);
