// table_schema.h — the tables an installation provides in its data folder,
// with their columns, declared types and text sizes, and the maker of the
// empty tables.
//
// The programs never create or restructure a table: the installation does,
// through CreateInstallationTables (the qvmaketables tool), and the
// installers' restructuring helper reads these declarations to widen or add
// columns. Declared sizes are kept in the column types ("VARCHAR(60)"): the
// table layer cuts texts to them on write, as a fixed-size field would.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct TColumnDef {
    std::string name;
    std::string type;  // SQL declaration after the name, e.g. "VARCHAR(60)"
};

struct TTableDef {
    std::string name;                      // table and file name without ".cds"
    std::vector<TColumnDef> columns;       // in order
    std::vector<std::string> indexed;      // columns rows are looked up by
};

// Every table of an installation's data folder, in a fixed order.
const std::vector<TTableDef>& InstallationTables();
// The declaration of one table (matched without regard to case), or nullptr.
const TTableDef* FindTableDef(const std::string& name);

// Makes each table file of InstallationTables that is missing from `dbFolder`
// (made when missing), empty, with its columns; a file already there, in any
// case of its name, is never opened or changed. Returns the file names made.
// Raises ETableError naming the file when one cannot be made.
std::vector<std::string> CreateInstallationTables(const std::filesystem::path& dbFolder);

// What a program tells at its start when the data folder, or a table the
// portfolios, charts and swing files are kept in, is missing: one text
// naming the folder (and the files it lacks); empty when all are there.
std::string MissingTablesText(const std::filesystem::path& dbFolder);
