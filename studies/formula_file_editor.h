// formula_file_editor.h — what the formula table hands a folder of formula
// files to. The formula-file editor reads the files and defines their
// formulas in the table; it installs its maker at start-up. Until one is
// installed a table loads nothing from a folder (logged at debug level).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace formula {

class TVariables;

class TFormulaFileEditor {
public:
    virtual ~TFormulaFileEditor() = default;
    // Loads every formula file of the folder into the editor's table.
    virtual void LoadFolder(const std::string& folder) = 0;
};

using TFormulaFileEditorMaker = std::function<std::unique_ptr<TFormulaFileEditor>(TVariables& table)>;
// Installs the maker every new table uses (an empty maker: none); returns the previous one.
TFormulaFileEditorMaker SetFormulaFileEditorMaker(TFormulaFileEditorMaker maker);
std::unique_ptr<TFormulaFileEditor> MakeFormulaFileEditor(TVariables& table);

}  // namespace formula
