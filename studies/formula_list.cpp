// formula_list.cpp — reading and writing formula libraries.
#include "studies/formula_list.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "core/xml_attr.h"
#include "core/damaged_file.h"
#include "platform/file_lookup.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The group as lists show and compare it: trimmed, the empty one by its name.
std::string FormulaGroupKey(const std::string& group) {
    // Trimming comes before the empty test, so a group of blanks only, such as "  ", falls in with
    // "" under "<Not Grouped>".
    const std::string trimmed = Trim(group);
    return trimmed.empty() ? std::string(kNotGroupedText) : trimmed;
}

// The path to open: an existing file in any case, else the path as written.
std::string FormulaLibraryPath(const std::string& path) { return platform::ResolvePathNoCase(path).string(); }

}  // namespace

// The match with "<Not Grouped>" is exact here: "<not grouped>" is stored as written, yet it still
// lists with the empty group, because group keys are compared without regard to case.
TFormulaItem::TFormulaItem(std::string caption_text, std::string hint_text, std::string menu_group,
                           std::string syntax_formula, bool complete_bar_only, bool has_bhl_option,
                           std::string comment_text)
    : caption(std::move(caption_text)),
      menuGroup(menu_group == kNotGroupedText ? std::string() : std::move(menu_group)),
      hint(std::move(hint_text)),
      syntaxFormula(std::move(syntax_formula)),
      comment(std::move(comment_text)),
      completeBarOnly(complete_bar_only),
      hasBHLOption(has_bhl_option) {}

// The attribute names must stay the same as those LoadFromFile reads, or a saved library loses
// that value when it is next loaded.
void TFormulaItem::WriteToXml(pugi::xml_node parent) const {
    pugi::xml_node e = parent.append_child("formula");
    e.append_attribute("caption") = caption.c_str();
    e.append_attribute("hint") = hint.c_str();
    e.append_attribute("menuGroup") = menuGroup.c_str();
    e.append_attribute("syntaxFormula") = syntaxFormula.c_str();
    e.append_attribute("comment") = comment.c_str();
    // Flags as numeric booleans: -1 true, 0 false.
    e.append_attribute("completeBarOnly") = completeBarOnly ? "-1" : "0";
    e.append_attribute("hasBHLOption") = hasBHLOption ? "-1" : "0";
}

TFormulaList::TFormulaList(std::string path) : path_(std::move(path)) { LoadFromFile(); }

// The name is appended as it stands, so the folder text has to end in a separator already.
std::unique_ptr<TFormulaList> TFormulaList::Create(const std::string& file_name) {
    return std::make_unique<TFormulaList>(GetFormulasFolder() + file_name);
}

// Each item has its own allocation, so a reference from Item() survives later additions; it ends
// when the item is deleted or the list is cleared or reloaded.
void TFormulaList::Add(TFormulaItem item) { items_.push_back(std::make_unique<TFormulaItem>(std::move(item))); }

void TFormulaList::LoadFromFile() {
    items_.clear();
    // Cleared on every load, so a file that has since become readable, or is gone, is not copied
    // aside at the next save.
    keep_before_save_ = false;
    const std::string path = FormulaLibraryPath(path_);
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    // Covers a file that cannot be opened as well as malformed XML. The flag set here is what
    // makes SaveToFile keep a copy first.
    if (!parsed || !doc.document_element()) {
        keep_before_save_ = true;
        CurrentPrompt().ShowMessage("Unable to open formulas file: \"" + path_ + "\"", "");
        return;
    }
    // The root element's name is not checked; only its "formulas" child matters.
    const pugi::xml_node formulas = doc.document_element().child("formulas");
    if (!formulas) {
        // Some other document: keep it too before anything is saved over it.
        keep_before_save_ = true;
        return;
    }
    for (pugi::xml_node e = formulas.first_child(); e; e = e.next_sibling()) {
        // Text between elements also appears as sibling nodes. Element names are not compared, so
        // any element with the two required attributes becomes an item.
        if (e.type() != pugi::node_element) continue;
        TFormulaItem item(ReadXmlString(e, "caption", ""), ReadXmlString(e, "hint", ""),
                          ReadXmlString(e, "menuGroup", ""), ReadXmlString(e, "syntaxFormula", ""),
                          ReadXmlBool(e, "completeBarOnly", false), ReadXmlBool(e, "hasBHLOption", false),
                          ReadXmlString(e, "comment", ""));
        if (!item.caption.empty() && !item.syntaxFormula.empty()) Add(std::move(item));
    }
}

void TFormulaList::KeepUnreadableFile() {
    const TDamagedCopy kept = KeepDamagedFile(FormulaLibraryPath(path_), "formulas file");
    if (!kept.may_replace) throw std::runtime_error(kept.refusal);
    // Reached only once the file may be replaced: after a refusal the flag stays set, and the next
    // save tries again.
    keep_before_save_ = false;
}

void TFormulaList::WriteFormulasNode(pugi::xml_node parent) const {
    pugi::xml_node formulas = parent.append_child("formulas");
    for (const auto& item : items_) item->WriteToXml(formulas);
}

void TFormulaList::SaveToFile() {
    // Must come before the write: a refusal throws here, while the file on disk is still
    // untouched.
    if (keep_before_save_) KeepUnreadableFile();
    auto doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV4");
    root.append_attribute("version") = "4.01";
    WriteFormulasNode(root);
    std::string why;
    if (!SaveXmlDocument(*doc, FormulaLibraryPath(path_), &why))
        throw std::runtime_error("Unable to save formulas file: \"" + path_ + "\": " + why);
}

// The range test comes first because Item() throws for an index outside the list; the other
// getters work the same way.
std::string TFormulaList::GetCaption(int index) const {
    return index >= 0 && index < Count() ? Item(index).caption : std::string();
}
std::string TFormulaList::GetMenuGroup(int index) const {
    return index >= 0 && index < Count() ? Item(index).menuGroup : std::string();
}
std::string TFormulaList::GetHint(int index) const {
    return index >= 0 && index < Count() ? Item(index).hint : std::string();
}
std::string TFormulaList::GetSyntaxFormula(int index) const {
    return index >= 0 && index < Count() ? Item(index).syntaxFormula : std::string();
}
// Changes the list in memory only; SaveToFile puts it in the file.
void TFormulaList::SetSyntaxFormula(int index, std::string syntax_formula) {
    if (index >= 0 && index < Count()) items_[static_cast<size_t>(index)]->syntaxFormula = std::move(syntax_formula);
}
std::string TFormulaList::GetComment(int index) const {
    return index >= 0 && index < Count() ? Item(index).comment : std::string();
}
bool TFormulaList::GetCompleteBarOnly(int index) const {
    return index >= 0 && index < Count() && Item(index).completeBarOnly;
}
bool TFormulaList::GetHasBHLOption(int index) const {
    return index >= 0 && index < Count() && Item(index).hasBHLOption;
}

// Compares the stored group untrimmed, unlike InGroup, so an item of the empty group is found with
// "" and not with "<Not Grouped>".
int TFormulaList::IndexOfFormula(const std::string& menu_group, const std::string& caption) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Item(i).menuGroup, menu_group) && SameText(Item(i).caption, caption)) return i;
    return -1;
}

// The first spelling met stands for the group: "Trend", " trend " and "" give "Trend" and "<Not
// Grouped>".
void TFormulaList::GetGroups(std::vector<std::string>& groups) const {
    groups.clear();
    for (const auto& item : items_) {
        const std::string key = FormulaGroupKey(item->menuGroup);
        bool seen = false;
        for (const std::string& g : groups) seen = seen || SameText(g, key);
        if (!seen) groups.push_back(key);
    }
}

// Groups compare trimmed, so a group listed by GetGroups finds all its items.
bool TFormulaList::InGroup(int index, const std::string& menu_group) const {
    return SameText(FormulaGroupKey(Item(index).menuGroup), FormulaGroupKey(menu_group));
}

// The indexes are positions in the whole list, so they hold only until items are removed or
// reloaded.
void TFormulaList::GetGroupFormulas(TFormulaCaptions& captions, const std::string& menu_group) const {
    captions.clear();
    for (int i = 0; i < Count(); ++i)
        if (InGroup(i, menu_group)) captions.emplace_back(Item(i).caption, i);
}

void TFormulaList::DeleteGroup(const std::string& menu_group) {
    // Erasing shifts only the items behind, which are already checked: with groups A, B, A, index
    // 2 goes, then 0, and B moves from 1 to 0. The group text must not be a reference into one of
    // these items, since it is still compared after an erase.
    for (int i = Count() - 1; i >= 0; --i)
        if (InGroup(i, menu_group)) items_.erase(items_.begin() + i);
}
